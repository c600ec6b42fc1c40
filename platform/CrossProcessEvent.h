#pragma once

#include "WaitableSignal.h"

#include <QString>

// A signal shared by the user's processes under one name that resets itself when a waiter takes it (several
// sets before a wait wake it once). The first process to create a name owns it and is the only one that
// can wait on it; other processes open it and set it. The name exists exactly as long as its owner keeps it:
// ownership is an flock'ed file, so an owner that dies, even by SIGKILL, frees the name for the next process.
// Sets travel through a named pipe in the user's private runtime folder.
class CrossProcessEvent : public WaitableSignal
{
public:
    enum class Result { Failed, Created, Opened };

    CrossProcessEvent() = default;
    ~CrossProcessEvent() override;
    CrossProcessEvent(const CrossProcessEvent &) = delete;
    CrossProcessEvent &operator=(const CrossProcessEvent &) = delete;

    // Becomes the owner when no live process owns the name (Created), else refers to it (Opened).
    Result create(const QString &name);
    // Gives the name up; an owner frees it for the next process.
    void close();

    bool isOpen() const { return !m_name.isEmpty(); }
    bool isOwner() const { return m_ownerFd >= 0; }
    // False when there is no live owner to receive it.
    bool set();

    // Only the owner can wait.
    int waitDescriptor() const override { return m_pipeFd; }
    bool take() override;

private:
    QString m_name;
    int m_ownerFd = -1;
    int m_pipeFd = -1;
};

#pragma once

#include <QString>

#include <mutex>

// A lock shared by every process of the user under one name: one holder at a time, across processes and
// across threads of one process. It rests on an flock'ed file in the user's runtime folder, so a holder
// that dies, even by SIGKILL, releases it at once.
class CrossProcessMutex
{
public:
    explicit CrossProcessMutex(const QString &name);
    ~CrossProcessMutex();
    CrossProcessMutex(const CrossProcessMutex &) = delete;
    CrossProcessMutex &operator=(const CrossProcessMutex &) = delete;

    // False when the lock file could not be opened; every lock then fails.
    bool isValid() const { return m_fd >= 0; }
    // Waits without limit.
    bool lock();
    // Waits at most the given time; false when the lock could not be had by then.
    bool tryLock(int timeoutMs);
    void unlock();

private:
    int m_fd = -1;
    // flock does not exclude threads sharing one open file, so the threads of this process queue here first.
    std::timed_mutex m_threads;
};

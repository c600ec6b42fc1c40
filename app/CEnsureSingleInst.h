#pragma once

#include "platform/SharedMemoryBlock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <memory>
#include <thread>

class CrossProcessMutex;
class QObject;
class QThread;

// Keeps one client running per user. The first client to start owns the guard and runs a notify thread;
// a later start wakes it, hands it its command-line arguments through a small shared block and ends. The
// notify thread hands "bring to front" and each argument to the GUI thread as messages. A client gives the
// guard up (Stop) as soon as it begins to end, so that a start from then on becomes the running client.
class CEnsureSingleInst
{
public:
    // Receives a message on the GUI thread: the activate message with an empty text, or the parameter
    // message with one argument.
    using MessageHandler = std::function<void(quint32 message, const QString &text)>;

    // The argument block: count (int32), bytes used from offset 0 (int32), then the arguments one after
    // another as UTF-16 texts, each followed by one zero unit, all little-endian.
    static constexpr int ParamBlockSize = 1050;
    static constexpr int ParamBlockHeaderSize = 8;

    // The process's guard; it is stopped at process exit.
    static CEnsureSingleInst &instance();

    CEnsureSingleInst();
    ~CEnsureSingleInst();
    CEnsureSingleInst(const CEnsureSingleInst &) = delete;
    CEnsureSingleInst &operator=(const CEnsureSingleInst &) = delete;

    // True when this process is the running client (null guiThread: the calling thread). False when another
    // client runs (it was woken and handed this process's arguments) or the guard's objects cannot be made.
    // The handler is called on guiThread, never after Stop has returned.
    bool Create(QThread *guiThread, quint32 activateMessage, quint32 paramMessage, MessageHandler handler);
    // Writes this process's arguments into the running client's block and wakes it; false when there are
    // none or they could not be handed over.
    bool NotifyProcessParam();
    // Tells the notify thread to end and waits at most the given time; false when it did not end in time
    // (it still ends by itself and delivers nothing more). Gives up the guard's objects.
    bool Stop(int milliseconds);
    // Creates the shared argument block unless this guard has it already.
    bool CreateParamMapInfo();

    // The block for the arguments: whole arguments in order while they fit into ParamBlockSize bytes; the
    // first one that does not fit and all after it are left out. The result holds the used bytes only.
    static QByteArray BuildParamBlock(const QStringList &arguments);
    // The non-empty texts of a block (empty ones are counted but not returned). Reads at most count texts
    // from offset 8 while below both the bytes used and ParamBlockSize; a text without its zero unit ends at
    // the block's end.
    static QStringList ReadParamBlock(const QByteArray &block);

private:
    struct NotifyState;
    enum class StartRole { Running, HandedOver, Refused, Failed };

    // One look for a running client: takes the guard, or hands this process's arguments over, or finds that the
    // client it saw gave the guard up before the hand-over (Refused).
    StartRole takeOrHandOver(
        QThread *guiThread, quint32 activateMessage, quint32 paramMessage, const MessageHandler &handler);

    static void runNotifyThread(const std::shared_ptr<NotifyState> &state);
    static void readProcessParam(NotifyState &state);
    void closeObjects();

    std::shared_ptr<CrossProcessMutex> m_mutex;
    std::shared_ptr<NotifyState> m_state;
    QObject *m_receiver = nullptr;
    std::thread m_notifyThread;
    std::future<void> m_notifyThreadDone;
    SharedMemoryBlock m_paramMap;
};

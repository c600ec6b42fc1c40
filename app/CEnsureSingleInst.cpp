#include "CEnsureSingleInst.h"

#include "platform/CrossProcessEvent.h"
#include "platform/CrossProcessMutex.h"
#include "platform/WakeupEvent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QThread>
#include <QtEndian>

#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>

namespace {

const QString kBlockMutexName = QStringLiteral("zelaudio platform");
const QString kActivateEventName = QStringLiteral("Secure audio platform");
const QString kParamEventName = QStringLiteral("zelaudio param");
const QString kParamMapName = QStringLiteral("zelaudioParamMapFile");

// Holds an optional lock for the life of a scope; an invalid mutex is simply not taken.
class MutexHolder
{
public:
    explicit MutexHolder(CrossProcessMutex &mutex)
        : m_mutex(mutex)
        , m_held(mutex.lock())
    { }
    ~MutexHolder()
    {
        if (m_held)
            m_mutex.unlock();
    }

private:
    CrossProcessMutex &m_mutex;
    bool m_held;
};

} // namespace

// What the notify thread works with. Shared with the thread, so that a thread that does not end in time
// can be left to end by itself without touching a destroyed guard.
struct CEnsureSingleInst::NotifyState
{
    quint32 activateMessage = 0;
    quint32 paramMessage = 0;
    CEnsureSingleInst::MessageHandler handler;
    std::shared_ptr<CrossProcessMutex> blockMutex;
    CrossProcessEvent activateEvent;
    CrossProcessEvent paramEvent;
    WakeupEvent shutdownEvent;

    // Guards receiver: null once the guard is stopped, so nothing is posted after that.
    std::mutex postLock;
    QObject *receiver = nullptr;

    void post(quint32 message, const QString &text)
    {
        std::lock_guard<std::mutex> guard(postLock);
        if (!receiver || !handler)
            return;
        QMetaObject::invokeMethod(
            receiver, [handler = handler, message, text] { handler(message, text); }, Qt::QueuedConnection);
    }
};

CEnsureSingleInst &CEnsureSingleInst::instance()
{
    static CEnsureSingleInst guard;
    return guard;
}

CEnsureSingleInst::CEnsureSingleInst()
    : m_mutex(std::make_shared<CrossProcessMutex>(kBlockMutexName))
{ }

CEnsureSingleInst::~CEnsureSingleInst()
{
    Stop(3000);
}

bool CEnsureSingleInst::Create(
    QThread *guiThread, quint32 activateMessage, quint32 paramMessage, MessageHandler handler)
{
    // This process already is the running client.
    if (m_notifyThread.joinable())
        return true;

    // A client that ends gives the guard up; one that did so between our look and our hand-over refused it, and
    // this start looks again, now to find no running client.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const StartRole role = takeOrHandOver(guiThread, activateMessage, paramMessage, handler);
        if (role != StartRole::Refused)
            return role == StartRole::Running;
    }
    return false;
}

CEnsureSingleInst::StartRole CEnsureSingleInst::takeOrHandOver(
    QThread *guiThread, quint32 activateMessage, quint32 paramMessage, const MessageHandler &handler)
{
    auto state = std::make_shared<NotifyState>();
    state->blockMutex = m_mutex;
    CrossProcessEvent::Result activate;
    CrossProcessEvent::Result param;
    {
        // Both events are taken together, so two clients starting at once never split them between them.
        MutexHolder startUp(*m_mutex);
        qDebug("--------EnsureSingleInst create SINGLE_INSTANCE_EVENT----------------");
        activate = state->activateEvent.create(kActivateEventName);
        if (activate == CrossProcessEvent::Result::Failed)
            return StartRole::Failed;
        qDebug("--------EnsureSingleInst create SINGLE_PROCESSPARAM_EVENT----------------");
        param = state->paramEvent.create(kParamEventName);
    }
    if (param == CrossProcessEvent::Result::Failed) {
        // Without it this process could neither hand over nor hear later starts.
        qDebug("--------EnsureSingleInst create SINGLE_PROCESSPARAM_EVENT failed----------------");
        return StartRole::Failed;
    }
    if (param == CrossProcessEvent::Result::Opened) {
        m_state = std::move(state);
        if (!m_state->activateEvent.set()) {
            qDebug("--------EnsureSingleInst the running client ended before the hand-over----------------");
            closeObjects();
            return StartRole::Refused;
        }
        NotifyProcessParam();
        return StartRole::HandedOver;
    }

    qDebug("--------EnsureSingleInst CreateParamMapInfo----------------");
    CreateParamMapInfo();

    state->activateMessage = activateMessage;
    state->paramMessage = paramMessage;
    state->handler = handler;

    qDebug("--------EnsureSingleInst Create ShutdownEvent----------------");
    if (!state->shutdownEvent.isValid())
        return StartRole::Failed;

    qDebug("--------EnsureSingleInst Create NotifyThread ----------------");
    // Messages reach the GUI thread through an object living there; deleting it drops what was not delivered.
    m_receiver = new QObject;
    if (guiThread && guiThread != QThread::currentThread())
        m_receiver->moveToThread(guiThread);
    state->receiver = m_receiver;

    std::promise<void> done;
    m_notifyThreadDone = done.get_future();
    try {
        m_notifyThread = std::thread([state, done = std::move(done)]() mutable {
            runNotifyThread(state);
            done.set_value_at_thread_exit();
        });
    } catch (const std::system_error &) {
        state->receiver = nullptr;
        delete m_receiver;
        m_receiver = nullptr;
        return StartRole::Failed;
    }
    m_state = std::move(state);
    return StartRole::Running;
}

bool CEnsureSingleInst::NotifyProcessParam()
{
    QStringList arguments;
    // The arguments as the runtime decoded them from the system's 8-bit encoding, without the program path.
    if (QCoreApplication::instance())
        arguments = QCoreApplication::arguments().mid(1);
    const QByteArray block = BuildParamBlock(arguments);

    QString line = QStringLiteral("[CEnsureSingleInst::NotifyProcessParam]cmdline params：");
    for (const QString &argument : arguments)
        line += argument + QLatin1Char(' ');
    qDebug().noquote() << line;

    if (arguments.isEmpty())
        return false;
    const int written = qFromLittleEndian<qint32>(block.constData());
    if (written < arguments.size())
        qDebug("--------EnsureSingleInst NotifyProcessParam: %d of %d params do not fit, left out----------------",
            int(arguments.size()) - written, int(arguments.size()));

    SharedMemoryBlock map;
    if (!map.open(kParamMapName, ParamBlockSize))
        return false;
    if (!m_mutex->lock())
        return false;
    std::memcpy(map.data(), block.constData(), size_t(block.size()));
    m_mutex->unlock();
    map.close();

    if (m_state && m_state->paramEvent.isOpen())
        return m_state->paramEvent.set();
    CrossProcessEvent paramEvent;
    return paramEvent.create(kParamEventName) == CrossProcessEvent::Result::Opened && paramEvent.set();
}

bool CEnsureSingleInst::Stop(int milliseconds)
{
    if (!m_notifyThread.joinable())
        return true;

    m_state->shutdownEvent.set();
    bool answer = true;
    if (m_notifyThreadDone.wait_for(std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds))
        == std::future_status::ready) {
        m_notifyThread.join();
    } else {
        // It is never killed: it sees the shutdown event at its next step, and from here on posts nothing.
        qDebug("--------EnsureSingleInst NotifyThread did not end in time----------------");
        m_notifyThread.detach();
        answer = false;
    }
    {
        std::lock_guard<std::mutex> guard(m_state->postLock);
        m_state->receiver = nullptr;
    }
    delete m_receiver;
    m_receiver = nullptr;
    closeObjects();
    return answer;
}

bool CEnsureSingleInst::CreateParamMapInfo()
{
    return m_paramMap.isOpen() || m_paramMap.create(kParamMapName, ParamBlockSize);
}

void CEnsureSingleInst::closeObjects()
{
    if (m_state) {
        // Given up together, as they were taken, so a client starting now finds both or neither.
        MutexHolder startUp(*m_mutex);
        if (m_state.use_count() == 1) {
            m_state->activateEvent.close();
            m_state->paramEvent.close();
        }
        // A thread still running holds the last reference and gives the events up when it ends.
        m_state.reset();
    }
    m_paramMap.close();
}

void CEnsureSingleInst::runNotifyThread(const std::shared_ptr<NotifyState> &state)
{
    const std::vector<WaitableSignal *> waitables
        = { &state->shutdownEvent, &state->activateEvent, &state->paramEvent };
    for (;;) {
        const int which = WaitableSignal::waitAny(waitables);
        if (which == 0)
            return;
        if (which == 1) {
            state->post(state->activateMessage, QString());
        } else if (which == 2) {
            readProcessParam(*state);
        } else if (state->shutdownEvent.isSet()) {
            return;
        } else {
            // A broken wait would otherwise spin: pause briefly, still listening for the shutdown.
            WaitableSignal::waitAny({ &state->shutdownEvent }, 100);
        }
    }
}

void CEnsureSingleInst::readProcessParam(NotifyState &state)
{
    SharedMemoryBlock map;
    if (!map.open(kParamMapName, ParamBlockSize) || !state.blockMutex->isValid())
        return;
    // The writer holds the lock only while it copies; still, a stop request is never kept waiting on it.
    while (!state.blockMutex->tryLock(100)) {
        if (state.shutdownEvent.isSet())
            return;
    }
    const QByteArray block(reinterpret_cast<const char *>(map.data()), ParamBlockSize);
    state.blockMutex->unlock();
    map.close();

    for (const QString &text : ReadParamBlock(block))
        state.post(state.paramMessage, text);
}

QByteArray CEnsureSingleInst::BuildParamBlock(const QStringList &arguments)
{
    QByteArray block(ParamBlockHeaderSize, '\0');
    qint32 count = 0;
    for (const QString &argument : arguments) {
        const int bytes = 2 * argument.size() + 2;
        if (bytes > ParamBlockSize - block.size())
            break;
        const int offset = block.size();
        block.resize(offset + bytes);
        char *out = block.data() + offset;
        for (const QChar unit : argument) {
            qToLittleEndian<quint16>(unit.unicode(), out);
            out += 2;
        }
        qToLittleEndian<quint16>(0, out);
        ++count;
    }
    qToLittleEndian<qint32>(count, block.data());
    qToLittleEndian<qint32>(qint32(block.size()), block.data() + 4);
    return block;
}

QStringList CEnsureSingleInst::ReadParamBlock(const QByteArray &block)
{
    QStringList texts;
    if (block.size() < ParamBlockHeaderSize)
        return texts;
    const char *data = block.constData();
    const qint32 count = qFromLittleEndian<qint32>(data);
    const qint32 used = qFromLittleEndian<qint32>(data + 4);
    const int end = qMin(block.size(), ParamBlockSize);

    int offset = ParamBlockHeaderSize;
    for (qint32 read = 0; read < count && offset < used && offset < end; ++read) {
        QString text;
        // A text without its zero unit ends at the block's end.
        while (offset + 2 <= end) {
            const quint16 unit = qFromLittleEndian<quint16>(data + offset);
            offset += 2;
            if (unit == 0)
                break;
            text += QChar(unit);
        }
        // No whole unit left: no further text.
        if (offset + 2 > end)
            offset = end;
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

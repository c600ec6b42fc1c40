#include "QuitSignalWatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int QuitSignals[] = { SIGTERM, SIGINT, SIGHUP };
constexpr int QuitSignalCount = sizeof QuitSignals / sizeof QuitSignals[0];

// Read by the handler, so set before any handler is installed and cleared only after all are removed.
int g_pipe[2] = { -1, -1 };
struct sigaction g_previousActions[QuitSignalCount];
bool g_handled[QuitSignalCount] = {};
QuitSignalWatcher *g_watcher = nullptr;

// When the first signal came (monotonic nanoseconds, 0 for none yet). Two signals of different numbers may be
// handled at the same time on two threads, so the first is decided by one atomic exchange, which a handler may use.
std::atomic<int64_t> g_firstSignalAt { 0 };
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler needs a lock-free clock mark");

int64_t monotonicNanoseconds()
{
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Never 0, which marks "no signal yet".
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + 1;
}

void writeError(const char *text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

// The second request: the signal gets its default handling back and is sent again. It is blocked while its
// handler runs, so it ends the process as soon as the handler returns.
void endAtOnce(int number)
{
    writeError(program_invocation_short_name);
    writeError(": a second signal while ending; ended at once\n");
    struct sigaction standard;
    std::memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(number, &standard, nullptr);
    ::raise(number);
}

void onQuitSignal(int number)
{
    const int savedErrno = errno;
    const int64_t now = monotonicNanoseconds();
    int64_t first = 0;
    if (g_firstSignalAt.compare_exchange_strong(first, now)) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds a request; the byte may be dropped.
        (void)!::write(g_pipe[1], &byte, 1);
    } else if (now - first >= int64_t(QuitSignalWatcher::kBurstMs) * 1000000) {
        endAtOnce(number);
    }
    errno = savedErrno;
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(QObject *parent)
    : QObject(parent)
{
    if (g_watcher || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_watcher = this;
    m_installed = true;
    g_firstSignalAt = 0;

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onQuitSignal;
    // One handler at a time on a thread, whichever of the signals comes.
    sigemptyset(&action.sa_mask);
    for (int number : QuitSignals)
        sigaddset(&action.sa_mask, number);
    // Calls the signal interrupts are taken up again, so no code of the program sees EINTR because of it.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < QuitSignalCount; ++i) {
        struct sigaction previous;
        if (::sigaction(QuitSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        g_handled[i] = ::sigaction(QuitSignals[i], &action, &g_previousActions[i]) == 0;
    }

    // The notifier needs the thread's event dispatcher, which the application object brings.
    if (QCoreApplication::instance())
        listen();
    else
        qAddPreRoutine(&QuitSignalWatcher::listenOnApplication);
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (!m_installed)
        return;
    // Once a signal asked the program to end, it ends on that request: the handlers stay to the end of the
    // process, so that the rest of a burst does not end it by default handling, and a second request still ends
    // it at once. They write into the pipe no more, since only the first signal does.
    const bool ending = g_firstSignalAt.load() != 0;
    for (int i = 0; i < QuitSignalCount; ++i) {
        if (g_handled[i] && !ending)
            ::sigaction(QuitSignals[i], &g_previousActions[i], nullptr);
        g_handled[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_watcher = nullptr;
}

void QuitSignalWatcher::listenOnApplication()
{
    // Called by every application object made later; only a watcher still there without a notifier listens.
    if (g_watcher && !g_watcher->m_notifier)
        g_watcher->listen();
}

void QuitSignalWatcher::listen()
{
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readPipe);
    // A watcher that outlives the application object gives the notifier up while that object's dispatcher is there.
    connect(QCoreApplication::instance(), &QObject::destroyed, this, [this] {
        delete m_notifier;
        m_notifier = nullptr;
    });
}

void QuitSignalWatcher::readPipe()
{
    unsigned char bytes[16];
    int first = 0;
    ssize_t got;
    while ((got = ::read(g_pipe[0], bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0 && first == 0)
            first = bytes[0];
    }
    if (first == 0 || m_sent)
        return;
    m_sent = true;
    emit quitRequested(first);
}

#include "QuitSignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int QuitSignals[] = { SIGTERM, SIGINT, SIGHUP };
constexpr int QuitSignalCount = sizeof QuitSignals / sizeof QuitSignals[0];

// Read by the handler, so set before any handler is installed and cleared only after all are removed.
int g_pipe[2] = { -1, -1 };
struct sigaction g_previousActions[QuitSignalCount];
bool g_handled[QuitSignalCount] = {};
bool g_installed = false;

void onQuitSignal(int number)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request; the byte may be dropped.
    (void)::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(QObject *parent)
    : QObject(parent)
{
    if (g_installed || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::readPipe);

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts are taken up again, so no code of the program sees EINTR because of it.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < QuitSignalCount; ++i) {
        struct sigaction previous;
        if (::sigaction(QuitSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        g_handled[i] = ::sigaction(QuitSignals[i], &action, &g_previousActions[i]) == 0;
    }
    g_installed = true;
}

QuitSignalWatcher::~QuitSignalWatcher()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < QuitSignalCount; ++i) {
        if (g_handled[i])
            ::sigaction(QuitSignals[i], &g_previousActions[i], nullptr);
        g_handled[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_installed = false;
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

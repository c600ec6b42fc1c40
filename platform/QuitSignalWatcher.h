#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end into a Qt signal on the thread that made the watcher, so that the
// program leaves by its own quit road instead of dying where it stands: SIGTERM (a desktop's log-out, the machine's
// shut-down), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away).
//
// The handler only writes the signal's number into a pipe, which is async-signal-safe; a socket notifier reads it
// on the watcher's thread once its event loop runs. A signal the program was started with ignored (nohup, a
// background job) stays ignored. Programs started later get the default handling back, since exec resets handled
// signals; nothing is blocked, so no mask is passed on to them either.
//
// The signals that come within kBurstMs of the first belong to its request: a log-out or a closed terminal sends
// several at once. A signal that comes later, while the program still ends, is a second try at a quit that hangs:
// the handler gives that signal its default handling back and sends it again, so the program ends at once, by that
// signal, as a program without a watcher would; the terminal is told so.
//
// Made before the application object, the watcher takes the signals at once and reads them once that object is
// made; so it can be the first thing made in main() and the last to go, and no signal of a burst meets the
// default handling while the program ends by its own road.
//
// One watcher per process: a second one made while one is installed installs nothing. The destructor restores
// the previous handlers, unless a signal asked the program to end: then they stay to the end of the process. A
// signal that comes after the event loop has ended does nothing more than the first one did, unless it is a
// second request.
class QuitSignalWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBurstMs = 500;

    explicit QuitSignalWatcher(QObject *parent = nullptr);
    ~QuitSignalWatcher() override;

    bool isInstalled() const { return m_installed; }

signals:
    // Sent once, for the first of the signals to come.
    void quitRequested(int signalNumber);

private:
    static void listenOnApplication();
    void listen();
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
    bool m_sent = false;
};

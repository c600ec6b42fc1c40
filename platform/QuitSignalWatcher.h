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
// One watcher per process: a second one made while one is installed installs nothing. The destructor restores
// the previous handlers; a signal that comes after that, or after the event loop has ended, does nothing more
// than the first one did.
class QuitSignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignalWatcher(QObject *parent = nullptr);
    ~QuitSignalWatcher() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    // Sent once, for the first of the signals to come.
    void quitRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_sent = false;
};

#pragma once

#include <QString>

// Writes a dump file when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; an
// unhandled C++ exception and a pure virtual call end in SIGABRT), then lets the signal end the process as it
// would have without us, so the exit status and any core file stay the same.
//
// The dump, "crash-<yyyyMMdd-hhmmss>-<process id>.dmp" in the dump folder, a new file of the owner's alone (nothing
// is written when anything, a link included, is at that name already), is text: the signal and its name,
// the signal code, the faulting address (for a fault the kernel found), the process and thread ids, then one
// backtrace line per frame. Its path is fixed at installation, since nothing may be allocated once the process
// has crashed; the handler only makes async-signal-safe calls.
//
// The handler runs on an alternate signal stack of its own, so a stack overflow is dumped too. That stack is
// set for the thread that installs the handler (the GUI thread); the other threads' faults are dumped on their
// own stacks.
//
// One handler is installed per process: the object installs it in its constructor and restores the previous
// handlers in its destructor; a second object made while one is installed installs nothing. Create and delete
// it on the same thread.
class CrashHandler
{
public:
    // An empty folder installs nothing: there is nowhere to write.
    explicit CrashHandler(const QString &dumpFolder);
    ~CrashHandler();
    CrashHandler(const CrashHandler &) = delete;
    CrashHandler &operator=(const CrashHandler &) = delete;

    // A limit on the size of the files the process writes (RLIMIT_FSIZE, "ulimit -f") ends the process with SIGXFSZ
    // at the first write past it, in the middle of any log line or settings file. Caught, the write fails with
    // EFBIG instead and takes the road of any failed write: the log line is lost, the old settings file stays
    // whole and the user is told. Programs started from this one get the default handling back. Called once at
    // the start of each program.
    static void letFileSizeLimitFailWrites();

    bool isInstalled() const { return m_installed; }
    // The file a crash would write; empty when nothing is installed.
    QString dumpPath() const { return m_dumpPath; }

private:
    bool m_installed = false;
    QString m_dumpPath;
};

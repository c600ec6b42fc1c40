#pragma once

#include <QString>

// Writes a dump file when the process dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT; an
// unhandled C++ exception and a pure virtual call end in SIGABRT), then lets the signal end the process as it
// would have without us, so the exit status and any core file stay the same.
//
// The dump, "crash-<yyyyMMdd-hhmmss>-<process id>.dmp" in the dump folder, is a new file of the owner's alone: when
// anything, a link included, is at that name already, it is never written into, and the dump takes the name with
// "-2" (then "-3" and so on, up to "-99") before ".dmp". Its path is said on the terminal ("<program>: fatal signal
// <n>; the crash dump is <path>") and written into the note file when one is given, for the next start to tell;
// a dump that cannot be written is said on the terminal too. The dump is text: the signal and its name,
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
    // An empty folder installs nothing: there is nowhere to write. noteFile, when not empty, is the file (in a folder
    // of the user's alone) that keeps the dump's path after a crash.
    explicit CrashHandler(const QString &dumpFolder, const QString &noteFile = QString());
    ~CrashHandler();
    CrashHandler(const CrashHandler &) = delete;
    CrashHandler &operator=(const CrashHandler &) = delete;

    // A limit on the size of the files the process writes (RLIMIT_FSIZE, "ulimit -f") ends the process with SIGXFSZ
    // at the first write past it, in the middle of any log line or settings file. Caught, the write fails with
    // EFBIG instead and takes the road of any failed write: the log line is lost, the old settings file stays
    // whole and the user is told. Programs started from this one get the default handling back. Called once at
    // the start of each program.
    static void letFileSizeLimitFailWrites();

    // The note file that a program started by another (the live-video host) leaves in the folder its starter gave
    // it, named after its process id so that the starter finds the one of the process that ended.
    static QString noteFor(const QString &folder, qint64 processId);

    // The dump's path a crash left in the note file, once: the note is taken away. Empty when there is none, or
    // when what is there is no note of ours (a link, another's file, more than a path).
    static QString takeNote(const QString &noteFile);

    bool isInstalled() const { return m_installed; }
    // The file a crash would write; empty when nothing is installed.
    QString dumpPath() const { return m_dumpPath; }

private:
    bool m_installed = false;
    QString m_dumpPath;
};

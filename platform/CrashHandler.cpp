#include "CrashHandler.h"

#include "files/OutsideFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct FatalSignal
{
    int number;
    const char *name;
};

const FatalSignal FatalSignals[] = {
    { SIGSEGV, "SIGSEGV" },
    { SIGBUS, "SIGBUS" },
    { SIGFPE, "SIGFPE" },
    { SIGILL, "SIGILL" },
    { SIGABRT, "SIGABRT" },
};
constexpr int FatalSignalCount = sizeof FatalSignals / sizeof FatalSignals[0];
constexpr int MaxFrames = 128;

// Everything the handler reads is prepared here before any crash; the handler itself allocates nothing.
char g_dumpPath[PATH_MAX];
// The dump's path without ".dmp", for another name when something is at the first one; and that name.
char g_dumpStem[PATH_MAX];
char g_otherPath[PATH_MAX + 16];
// The file that keeps the path of the dump for the next start; empty for none.
char g_notePath[PATH_MAX];
// The program's name, which begins its terminal lines.
char g_program[64];
// A bound on the names a dump tries, "crash-<time>-<pid>.dmp" and then "crash-<time>-<pid>-2.dmp" up to this number.
constexpr int DumpNamesMax = 99;
struct sigaction g_previousActions[FatalSignalCount];
stack_t g_previousStack;
bool g_installed = false;
alignas(16) char g_alternateStack[256 * 1024];
// 0 = no crash yet, 1 = a thread is writing the dump, 2 = written.
std::atomic<int> g_dumpState { 0 };

void writeBytes(int fd, const char *bytes, long long length)
{
    long long done = 0;
    while (done < length) {
        const ssize_t n = write(fd, bytes + done, size_t(length - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

void writeText(int fd, const char *text)
{
    writeBytes(fd, text, static_cast<long long>(strlen(text)));
}

// A small fixed buffer of text for one line, formatted without the C library.
class LineBuffer
{
public:
    void text(const char *s)
    {
        while (*s)
            put(*s++);
    }
    void decimal(long long value)
    {
        char digits[24];
        int count = 0;
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            digits[count++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            put('-');
        while (count)
            put(digits[--count]);
    }
    void hex(unsigned long long value)
    {
        text("0x");
        for (int shift = 60; shift >= 0; shift -= 4)
            put("0123456789abcdef"[(value >> shift) & 0xF]);
    }
    void writeTo(int fd)
    {
        writeBytes(fd, m_bytes, m_length);
        m_length = 0;
    }
    // Copies the line to the end of the buffer (of size bytes), ending it with a zero; answers the new end.
    std::size_t copyTo(char *buffer, std::size_t size, std::size_t end) const
    {
        for (int i = 0; i < m_length && end + 1 < size; ++i)
            buffer[end++] = m_bytes[i];
        buffer[end] = 0;
        return end;
    }

private:
    void put(char c)
    {
        if (m_length < int(sizeof m_bytes))
            m_bytes[m_length++] = c;
    }

    char m_bytes[256];
    int m_length = 0;
};

const char *signalName(int number)
{
    for (const FatalSignal &fatal : FatalSignals) {
        if (fatal.number == number)
            return fatal.name;
    }
    return "unknown";
}

// Copies the text to the end of the buffer (of size bytes), always ending it with a zero; answers the new end.
std::size_t appendText(char *buffer, std::size_t size, std::size_t end, const char *text)
{
    while (*text && end + 1 < size)
        buffer[end++] = *text++;
    buffer[end] = 0;
    return end;
}

// A new file of the process's own for the dump: whatever is at a name already, a link above all, is not written
// into; the dump takes the next name instead. Answers the descriptor and leaves its path in *path; -1 when none
// could be made.
int openDumpFile(const char **path)
{
    *path = g_dumpPath;
    int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    for (int number = 2; fd < 0 && errno == EEXIST && number <= DumpNamesMax; ++number) {
        LineBuffer digits;
        digits.decimal(number);
        std::size_t end = appendText(g_otherPath, sizeof g_otherPath, 0, g_dumpStem);
        end = appendText(g_otherPath, sizeof g_otherPath, end, "-");
        end = digits.copyTo(g_otherPath, sizeof g_otherPath, end);
        appendText(g_otherPath, sizeof g_otherPath, end, ".dmp");
        *path = g_otherPath;
        fd = open(g_otherPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    }
    return fd;
}

// Where the dump went, on the terminal and, for the next start, in the note file (replaced, the owner's alone).
void tellDump(int number, const char *path, bool written)
{
    LineBuffer line;
    line.text(g_program);
    line.text(": fatal signal ");
    line.decimal(number);
    line.text(written ? "; the crash dump is " : "; no crash dump could be written at ");
    line.writeTo(STDERR_FILENO);
    writeText(STDERR_FILENO, path);
    writeText(STDERR_FILENO, "\n");
    if (!written || !g_notePath[0])
        return;
    const int note = open(g_notePath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (note < 0)
        return;
    writeText(note, path);
    writeText(note, "\n");
    close(note);
}

void writeDump(int number, const siginfo_t *info)
{
    const int savedErrno = errno;
    const char *path = g_dumpPath;
    const int fd = openDumpFile(&path);
    if (fd < 0) {
        tellDump(number, g_dumpPath, false);
        errno = savedErrno;
        return;
    }
    LineBuffer line;
    line.text("fatal signal: ");
    line.decimal(number);
    line.text(" (");
    line.text(signalName(number));
    line.text(")\nsignal code: ");
    line.decimal(info ? info->si_code : 0);
    // Only a fault found by the kernel has an address; for a signal sent by a process the field holds its id.
    if (info && info->si_code > 0) {
        line.text("\naddress: ");
        line.hex(reinterpret_cast<unsigned long long>(info->si_addr));
    }
    line.text("\nprocess: ");
    line.decimal(getpid());
    line.text("\nthread: ");
    line.decimal(gettid());
    line.text("\nbacktrace:\n");
    line.writeTo(fd);

    void *frames[MaxFrames];
    const int count = backtrace(frames, MaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    tellDump(number, path, true);
    errno = savedErrno;
}

void onFatalSignal(int number, siginfo_t *info, void *)
{
    int expected = 0;
    if (g_dumpState.compare_exchange_strong(expected, 1)) {
        writeDump(number, info);
        g_dumpState.store(2);
    } else {
        // Another thread crashed first and is writing the dump: give it a few seconds before this signal ends
        // the process under it.
        for (int i = 0; i < 100 && g_dumpState.load() == 1; ++i) {
            const timespec pause { 0, 50 * 1000 * 1000 };
            nanosleep(&pause, nullptr);
        }
    }
    // The signal is blocked while we run, so the raised one is delivered on return, now to the default action.
    struct sigaction fallback;
    memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
}

} // namespace

CrashHandler::CrashHandler(const QString &dumpFolder, const QString &noteFile)
{
    if (dumpFolder.isEmpty() || g_installed)
        return;
    const QString stem = QDir::cleanPath(dumpFolder) + QStringLiteral("/crash-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) + QLatin1Char('-')
        + QString::number(QCoreApplication::applicationPid());
    const QString path = stem + QStringLiteral(".dmp");
    const QByteArray encoded = QFile::encodeName(path);
    const QByteArray note = QFile::encodeName(noteFile);
    if (encoded.size() >= int(sizeof g_dumpPath) || note.size() >= int(sizeof g_notePath))
        return;
    memcpy(g_dumpPath, encoded.constData(), size_t(encoded.size()) + 1);
    const QByteArray encodedStem = QFile::encodeName(stem);
    memcpy(g_dumpStem, encodedStem.constData(), size_t(encodedStem.size()) + 1);
    memcpy(g_notePath, note.constData(), size_t(note.size()) + 1);
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
    g_program[0] = 0;
    appendText(g_program, sizeof g_program, 0, program.isEmpty() ? "crash" : program.constData());

    // The first backtrace() loads the unwinder, which allocates; do it now rather than inside the handler.
    void *frame[1];
    backtrace(frame, 1);

    stack_t alternate;
    memset(&alternate, 0, sizeof alternate);
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    if (sigaltstack(&alternate, &g_previousStack) != 0)
        return;

    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one fatal signal is handled the others wait, so the handler is never entered twice on one thread.
    sigemptyset(&action.sa_mask);
    for (const FatalSignal &fatal : FatalSignals)
        sigaddset(&action.sa_mask, fatal.number);
    g_dumpState.store(0);
    for (int i = 0; i < FatalSignalCount; ++i)
        sigaction(FatalSignals[i].number, &action, &g_previousActions[i]);

    g_installed = true;
    m_installed = true;
    m_dumpPath = path;
}

CrashHandler::~CrashHandler()
{
    if (!m_installed)
        return;
    for (int i = 0; i < FatalSignalCount; ++i)
        sigaction(FatalSignals[i].number, &g_previousActions[i], nullptr);
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == g_alternateStack && !(current.ss_flags & SS_ONSTACK))
        sigaltstack(&g_previousStack, nullptr);
    g_installed = false;
}

void CrashHandler::letFileSizeLimitFailWrites()
{
    // Caught rather than ignored: the write fails with EFBIG either way, but exec resets a caught signal to its
    // default and keeps an ignored one ignored, so the programs this one starts, by whatever road (the desktop's
    // URL opener included), get the default handling back.
    struct sigaction fail;
    std::memset(&fail, 0, sizeof fail);
    fail.sa_handler = [](int) {};
    fail.sa_flags = SA_RESTART;
    sigemptyset(&fail.sa_mask);
    ::sigaction(SIGXFSZ, &fail, nullptr);
}

QString CrashHandler::noteFor(const QString &folder, qint64 processId)
{
    return QDir::cleanPath(folder) + QStringLiteral("/crash-note-") + QString::number(processId);
}

QString CrashHandler::takeNote(const QString &noteFile)
{
    const QFileInfo info(noteFile);
    if (noteFile.isEmpty() || (!info.exists() && !info.isSymLink()))
        return QString();
    // Only a note of ours is read: a regular file of the user's own, no link, one path long.
    const bool ours = !info.isSymLink() && info.isFile() && info.ownerId() == ::geteuid();
    const OutsideFile::Result read = ours ? OutsideFile::read(noteFile, 2 * PATH_MAX) : OutsideFile::Result();
    // Told once: the next start finds no note.
    QFile::remove(noteFile);
    return read.status == OutsideFile::Status::Read ? QFile::decodeName(read.data.trimmed()) : QString();
}

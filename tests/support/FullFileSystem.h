#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <vector>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace halvi::test {

// A small file system of its own (a tmpfs) over a folder, in a mount namespace of this process alone, which the
// test fills to the last byte: a real disk that is full, for the files the client keeps in that folder. What the
// folder held is copied onto it. Made in main() before the application object, so that every thread it starts
// later writes there too; nothing outside the process sees it, and it goes with the process.
//
// Mounting needs CAP_SYS_ADMIN, which root has. Any other user has it in a user namespace of its own, mapped to root
// there as "unshare -Urm" does; a process enters one only while it has one thread, which a suite's main() has no
// longer (libraries start threads as they load), so such a suite runs itself again in one: runInOwnNamespaces().
// A process of one thread (a child a test forks) enters one on its own. Where neither can be had, isValid() is
// false and why() says so.
class FullFileSystem
{
public:
    // First thing in the main() of a suite that makes one: -1 when this process goes on with the suite (it may
    // mount, it is the run in namespaces of its own, or none could be made, which isValid() then tells); else the
    // exit status of the run of this program in namespaces of its own, for main() to return.
    static int runInOwnNamespaces(char **argv)
    {
        if (::geteuid() == 0 || qEnvironmentVariableIsSet(kInsideVariable))
            return -1;
        // Everything the child needs is made before the fork: a child of a process with threads may only make
        // system calls until it runs the program again.
        const QByteArray user = "0 " + QByteArray::number(::geteuid()) + " 1";
        const QByteArray group = "0 " + QByteArray::number(::getegid()) + " 1";
        const QByteArray inside = QByteArray(kInsideVariable) + "=1";
        std::vector<char *> environment;
        for (char **variable = environ; *variable; ++variable)
            environment.push_back(*variable);
        environment.push_back(const_cast<char *>(inside.constData()));
        environment.push_back(nullptr);
        int channel[2];
        if (::pipe2(channel, O_CLOEXEC) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (enterOwnUserNamespace(user, group))
                ::execve("/proc/self/exe", argv, environment.data());
            const int error = errno;
            (void)!::write(channel[1], &error, sizeof error);
            ::_exit(127);
        }
        ::close(channel[1]);
        if (child < 0) {
            ::close(channel[0]);
            return -1;
        }
        // Nothing comes through the channel once the program runs again: it closes with the exec.
        int error = 0;
        ssize_t got = 0;
        while ((got = ::read(channel[0], &error, sizeof error)) < 0 && errno == EINTR) { }
        ::close(channel[0]);
        // The suite's deadline ends this process with TERM; the run it waits for hears it too.
        s_child = child;
        for (int number : { SIGTERM, SIGINT, SIGHUP })
            std::signal(number, [](int received) { ::kill(s_child, received); });
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
        if (got > 0)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    explicit FullFileSystem(const QString &folder, int kibibytes = 256)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
        QList<QPair<QString, QByteArray>> kept;
        QDirIterator entries(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QFile file(entries.next());
            if (file.open(QIODevice::ReadOnly))
                kept.append({ QDir(folder).relativeFilePath(file.fileName()), file.readAll() });
        }
        const QByteArray mountPoint = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0700";
        const auto mountHere = [&] {
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) == 0;
        };
        const bool mounted = (::unshare(CLONE_NEWNS) == 0 && mountHere())
            || (enterOwnUserNamespace(
                    "0 " + QByteArray::number(::geteuid()) + " 1", "0 " + QByteArray::number(::getegid()) + " 1")
                && ::unshare(CLONE_NEWNS) == 0 && mountHere());
        if (!mounted) {
            m_why = QStringLiteral("a tmpfs cannot be mounted here, neither with CAP_SYS_ADMIN nor in a user "
                                   "namespace of its own: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        for (const auto &entry : kept) {
            const QString path = folder + QLatin1Char('/') + entry.first;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(entry.second) != entry.second.size()) {
                m_why = QStringLiteral("%1 could not be copied onto the file system").arg(entry.first);
                return;
            }
        }
        m_valid = true;
    }

    // The folder is left as it was, so that the test's temporary folders can be removed.
    ~FullFileSystem()
    {
        if (m_valid)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool isValid() const { return m_valid; }
    QString why() const { return m_why; }

    // Fills the file system with a file of its own until no byte more fits; whether it is full.
    bool fill() const
    {
        const int fd = ::open(filler().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        int error = 0;
        for (int size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.constData(), size_t(size)) == size) { }
            error = errno;
        }
        ::close(fd);
        return error == ENOSPC;
    }

    // Makes room again.
    bool empty() const { return ::unlink(filler().constData()) == 0 || errno == ENOENT; }

private:
    // The variable that marks the run in namespaces of its own.
    static constexpr const char *kInsideVariable = "HALVI_TEST_OWN_NAMESPACES";
    static inline pid_t s_child = 0;

    // Enters a user namespace of its own, with the user and the group mapped as given ("<inside> <outside> 1").
    // System calls only, so that a child forked from a process with threads may call it.
    static bool enterOwnUserNamespace(const QByteArray &userMap, const QByteArray &groupMap)
    {
        if (::unshare(CLONE_NEWUSER) != 0)
            return false;
        // A process without CAP_SETGID in the parent namespace may map its group only once it gives up setgroups().
        return (writeProcFile("/proc/self/setgroups", "deny") || errno == ENOENT)
            && writeProcFile("/proc/self/uid_map", userMap.constData())
            && writeProcFile("/proc/self/gid_map", groupMap.constData());
    }

    // One write, as the kernel takes these files.
    static bool writeProcFile(const char *path, const char *text)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const ssize_t size = ssize_t(std::strlen(text));
        const bool written = ::write(fd, text, size_t(size)) == size;
        const int error = errno;
        ::close(fd);
        errno = error;
        return written;
    }

    QByteArray filler() const { return QFile::encodeName(m_folder + QStringLiteral("/.filler")); }

    QString m_folder;
    QString m_why;
    bool m_valid = false;
};

} // namespace halvi::test

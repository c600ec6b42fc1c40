#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace halvi::test {

// A small file system of its own (a tmpfs) over a folder, in a mount namespace of this process alone, which the
// test fills to the last byte: a real disk that is full, for the files the client keeps in that folder. What the
// folder held is copied onto it. Made in main() while the process has one thread, so that every thread it starts
// later writes there too; nothing outside the process sees it, and it goes with the process. Mounting needs
// CAP_SYS_ADMIN: without it isValid() is false and why() says so.
class FullFileSystem
{
public:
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
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_why = QStringLiteral("a tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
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
    QByteArray filler() const { return QFile::encodeName(m_folder + QStringLiteral("/.filler")); }

    QString m_folder;
    QString m_why;
    bool m_valid = false;
};

} // namespace halvi::test

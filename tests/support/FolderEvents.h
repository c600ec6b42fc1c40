#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace halvi::test {

// What happens to the names of one folder while the object lives, as the kernel reports it: "create NAME",
// "attrib NAME" (its permissions or times changed) and "moved NAME" (renamed into the folder). With the umask at 0,
// a file that never had an "attrib" has the permissions it was made with.
class FolderEvents
{
public:
    explicit FolderEvents(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_valid
                = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_ATTRIB | IN_MOVED_TO)
                >= 0;
    }
    ~FolderEvents()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderEvents(const FolderEvents &) = delete;
    FolderEvents &operator=(const FolderEvents &) = delete;

    bool isValid() const { return m_valid; }

    // The events reported since the last call, in their order.
    QStringList take()
    {
        QStringList events;
        alignas(struct inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return events;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_CREATE)
                    events << QStringLiteral("create ") + name;
                if (event->mask & IN_ATTRIB)
                    events << QStringLiteral("attrib ") + name;
                if (event->mask & IN_MOVED_TO)
                    events << QStringLiteral("moved ") + name;
                at += ssize_t(sizeof(struct inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd = -1;
    bool m_valid = false;
};

} // namespace halvi::test

// Writes one file through StoreFile in a process of its own, for tests that change what the process finds around
// it (a library loaded before its own, such as one that refuses locks).
//   started as: store_writer <path> <text>
// It prints "lock: ok", or "lock: " and the reason a lock on a file of its own was refused, so that a test sees
// what the store met; then "written", or "failed: " and the reason. Exit code 0 when the file was written.
#include "platform/files/StoreFile.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer <path> <text>\n");
        return 2;
    }
    const int probe = ::open(argv[0], O_RDONLY | O_CLOEXEC);
    const bool locked = probe >= 0 && ::flock(probe, LOCK_SH | LOCK_NB) == 0;
    std::printf("lock: %s\n", locked ? "ok" : std::strerror(errno));
    if (probe >= 0)
        ::close(probe);
    QString why;
    if (!StoreFile::write(QFile::decodeName(argv[1]), QByteArray(argv[2]), &why)) {
        std::printf("failed: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    std::printf("written\n");
    return 0;
}

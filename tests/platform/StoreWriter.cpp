// Writes one file through StoreFile in a process of its own, for tests that change what the process finds around
// it (a library loaded before its own, such as one that refuses locks or the rename that refuses to replace).
//   started as: store_writer [--new] <path> <text>
// It prints "lock: ok", or "lock: " and the reason a lock on a file of its own was refused, and "no-replace rename: "
// and what a rename that refuses to replace answers for a name that does not exist, so that a test sees what the
// store met; then "written", "taken: " and the reason (--new: something stood at the name), or "failed: " and the
// reason. Exit code 0 when the file was written. --new writes a new file where nothing stands (StoreFile::writeNew);
// without it the file is written in place of the old one.
#include "platform/files/StoreFile.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const bool writeNew = argc == 4 && std::strcmp(argv[1], "--new") == 0;
    if (argc != (writeNew ? 4 : 3)) {
        std::fprintf(stderr, "usage: store_writer [--new] <path> <text>\n");
        return 2;
    }
    const char *path = argv[writeNew ? 2 : 1];
    const char *text = argv[writeNew ? 3 : 2];
    const int probe = ::open(argv[0], O_RDONLY | O_CLOEXEC);
    const bool locked = probe >= 0 && ::flock(probe, LOCK_SH | LOCK_NB) == 0;
    std::printf("lock: %s\n", locked ? "ok" : std::strerror(errno));
    if (probe >= 0)
        ::close(probe);
    ::renameat2(AT_FDCWD, "", AT_FDCWD, "", RENAME_NOREPLACE);
    std::printf("no-replace rename: %s\n", std::strerror(errno));
    std::fflush(stdout);
    QString why;
    bool taken = false;
    const bool written = writeNew ? StoreFile::writeNew(QFile::decodeName(path), QByteArray(text), &taken, &why)
                                  : StoreFile::write(QFile::decodeName(path), QByteArray(text), &why);
    if (!written) {
        std::printf("%s: %s\n", taken ? "taken" : "failed", why.toLocal8Bit().constData());
        return 1;
    }
    std::printf("written\n");
    return 0;
}

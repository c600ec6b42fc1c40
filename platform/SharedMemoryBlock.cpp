/*
 * Maps a file in the user's runtime folder into memory, so processes that use the same name see
 * each other's writes. Creating and opening share one path that differs only in whether the file
 * may be made and sized. An object holds one mapping at a time: attaching drops the previous one
 * first, even if the new attempt then fails.
 */
#include "SharedMemoryBlock.h"

#include "UserRuntimeFolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

SharedMemoryBlock::~SharedMemoryBlock()
{
    close();
}

bool SharedMemoryBlock::create(const QString &name, int size)
{
    return attach(name, size, true);
}

bool SharedMemoryBlock::open(const QString &name, int size)
{
    return attach(name, size, false);
}

void SharedMemoryBlock::close()
{
    if (m_data)
        ::munmap(m_data, size_t(m_size));
    m_data = nullptr;
    m_size = 0;
}

bool SharedMemoryBlock::attach(const QString &name, int size, bool create)
{
    close();
    if (size <= 0)
        return false;
    const QString path = UserRuntimeFolder::filePath(name, ".shm");
    if (path.isEmpty())
        return false;
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0)
        return false;
    struct stat info;
    // Checked on the open descriptor rather than the path, so the file examined is the file
    // mapped.
    bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
    // The creator sets the size; a block that another process may have mapped is never made shorter than that.
    if (usable && create && info.st_size != size)
        usable = ::ftruncate(fd, size) == 0;
    else if (usable && info.st_size < size)
        usable = false;
    // The mapping outlives the descriptor, which is closed right after on success and failure
    // alike.
    void *data = usable ? ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<unsigned char *>(data);
    m_size = size;
    return true;
}

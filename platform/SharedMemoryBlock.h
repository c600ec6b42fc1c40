#pragma once

#include <QString>

// A block of memory of fixed size shared by the user's processes under one name: a file in the user's
// private runtime folder, mapped read-write. The creator sizes it; a process that opens it maps it only when
// it is at least the size asked for, so no access can run past the end of the file.
class SharedMemoryBlock
{
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock &) = delete;
    SharedMemoryBlock &operator=(const SharedMemoryBlock &) = delete;

    // Creates the block, or opens it when it exists, with exactly size bytes (a new block is zero-filled).
    bool create(const QString &name, int size);
    // Opens an existing block only.
    bool open(const QString &name, int size);
    void close();

    bool isOpen() const { return m_data != nullptr; }
    unsigned char *data() const { return m_data; }
    int size() const { return m_size; }

private:
    bool attach(const QString &name, int size, bool create);

    unsigned char *m_data = nullptr;
    int m_size = 0;
};

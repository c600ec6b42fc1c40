#pragma once

#include <cstddef>

// Memory taken from the system as a mapping of its own and given back to it the moment it goes, never passing
// through the C library's heap: that heap keeps large freed blocks for later allocations, so a large buffer that
// goes through it leaves the process that much larger. Fresh pages are zero. Movable, not copyable.
class MappedBlock
{
public:
    MappedBlock() = default;
    // At least `bytes` bytes. With an alignment (a power of two and a multiple of the page size), the block
    // starts on it, is a whole number of alignments long, and asks for huge pages, which the system gives where
    // an aligned stretch is free in one piece. Null when the system refuses, or for 0 bytes.
    explicit MappedBlock(std::size_t bytes, std::size_t alignment = 0);
    MappedBlock(MappedBlock &&other) noexcept;
    MappedBlock &operator=(MappedBlock &&other) noexcept;
    MappedBlock(const MappedBlock &) = delete;
    MappedBlock &operator=(const MappedBlock &) = delete;
    ~MappedBlock();

    void *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isNull() const { return m_data == nullptr; }

    // Hands the mapping to the caller, who gives it back with unmap(data, size()) when it goes.
    void *release();
    static void unmap(void *data, std::size_t bytes) noexcept;

private:
    void *m_data = nullptr;
    std::size_t m_size = 0;
};

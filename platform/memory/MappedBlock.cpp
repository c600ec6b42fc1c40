/*
 * A block is an address and the size munmap needs with it: both are set only once the mapping
 * stands, and a move or release() empties the source, whose destructor then unmaps nothing.
 */
#include "platform/memory/MappedBlock.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>

MappedBlock::MappedBlock(std::size_t bytes, std::size_t alignment)
{
    if (bytes == 0)
        return;
    if (alignment == 0) {
        void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return;
        m_data = data;
        m_size = bytes;
        return;
    }
    const std::size_t rounded = (bytes + alignment - 1) / alignment * alignment;
    // One alignment more than asked, then trimmed at both ends to the aligned stretch, so that each aligned part
    // can be one huge page.
    void *raw = mmap(nullptr, rounded + alignment, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // With an alignment of 0x200000, 0x200000 bytes asked and a start of 0x10001000, aligned is
    // 0x10200000: 0x1FF000 bytes go at the front and 0x1000 at the end.
    const std::uintptr_t aligned = (start + alignment - 1) / alignment * alignment;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + rounded;
    const std::uintptr_t mapEnd = start + rounded + alignment;
    if (mapEnd > tail)
        munmap(reinterpret_cast<void *>(tail), mapEnd - tail);
    // Only a hint, so its result is ignored: the block is usable without huge pages.
    madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    m_data = reinterpret_cast<void *>(aligned);
    m_size = rounded;
}

MappedBlock::MappedBlock(MappedBlock &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{ }

MappedBlock &MappedBlock::operator=(MappedBlock &&other) noexcept
{
    if (this != &other) {
        // Takes the old mapping, which is unmapped when this scope ends.
        MappedBlock gone(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedBlock::~MappedBlock()
{
    unmap(m_data, m_size);
}

void *MappedBlock::release()
{
    // The size is gone after this, so a caller reads size() before release() to have it for
    // unmap().
    m_size = 0;
    return std::exchange(m_data, nullptr);
}

void MappedBlock::unmap(void *data, std::size_t bytes) noexcept
{
    if (data && bytes)
        munmap(data, bytes);
}

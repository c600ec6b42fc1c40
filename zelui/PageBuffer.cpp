#include "zelui/PageBuffer.h"

#include "zelui/PagePool.h"

#include <algorithm>

PageBuffer::~PageBuffer()
{
    PagePool::releaseRegion(m_bytes, m_capacity);
}

void *PageBuffer::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity && m_bytes)
        return m_bytes;
    PagePool::releaseRegion(m_bytes, m_capacity);
    m_capacity = 0;
    m_written = 0;
    const std::size_t rounded = (bytes + PagePool::kRegionBytes - 1) / PagePool::kRegionBytes * PagePool::kRegionBytes;
    m_bytes = PagePool::takeRegion(std::max(rounded, PagePool::kRegionBytes));
    if (m_bytes)
        m_capacity = std::max(rounded, PagePool::kRegionBytes);
    return m_bytes;
}

void PageBuffer::noteWritten(std::size_t bytes)
{
    m_written = std::max(m_written, std::min(bytes, m_capacity));
}

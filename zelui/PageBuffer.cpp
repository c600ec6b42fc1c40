/*
 * Keeps one block of pool regions for reuse, replacing it only when a larger size is asked for.
 * Reserving, prefetching and destruction first join the populating thread, so the block never goes
 * away under it.
 */
#include "zelui/PageBuffer.h"

#include "zelui/PagePool.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>

PageBuffer::~PageBuffer()
{
    waitForPages();
    PagePool::releaseRegion(m_bytes, m_capacity);
}

void *PageBuffer::reserve(std::size_t bytes)
{
    waitForPages();
    if (bytes <= m_capacity && m_bytes)
        return m_bytes;
    PagePool::releaseRegion(m_bytes, m_capacity);
    // Cleared before the new request, so a refusal leaves an empty buffer.
    m_capacity = 0;
    m_written = 0;
    // A request for 3 MiB becomes 4 MiB; zero bytes still take one region.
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

void PageBuffer::prefetch(std::size_t bytes)
{
    waitForPages();
    // What an earlier use wrote is in memory already.
    if (bytes == 0 || (m_bytes && bytes <= m_written))
        return;
    auto *start = static_cast<char *>(reserve(bytes));
    if (!start)
        return;
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounded down because madvise needs a page-aligned start: with 4096-byte pages, 5000 written
    // bytes give 4096.
    const std::size_t from = m_written / page * page;
    try {
        m_pages = std::thread(PagePool::populate, start + from, bytes - from);
    } catch (const std::system_error &) {
        // Without a thread the pages come in at the first writes, as without a prefetch.
    }
}

void PageBuffer::waitForPages()
{
    if (m_pages.joinable())
        m_pages.join();
}

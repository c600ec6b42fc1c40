#pragma once

#include <cstddef>
#include <thread>

// One buffer kept for reuse: grown to the largest size asked for and never shrunk, its pages taken from the system
// as regions that ask for huge pages, so that a large buffer costs a few page faults the first time and none once
// it has been used. It does not keep its contents when it grows, and it never zeroes what it hands out: fresh
// pages come zero, and a caller that needs zeros in reused bytes writes them itself (written() says how far an
// earlier use reached). Where the size is known a while before the buffer is used, prefetch() has a thread of its
// own bring the pages into memory meanwhile, so that the user's first writes take no page faults.
class PageBuffer
{
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    // At least `bytes` bytes; null when the system refuses them. Waits for a prefetch still running.
    void *reserve(std::size_t bytes);
    // Takes at least `bytes` bytes now and brings their pages into memory on a thread of its own; the next
    // reserve() of at most that size hands out the same pages, still zero where no earlier use wrote.
    void prefetch(std::size_t bytes);
    // Notes how far the caller has written, for the next use's zeroing.
    void noteWritten(std::size_t bytes);
    // How far any earlier use wrote since the pages were taken: beyond it the buffer is still zero.
    std::size_t written() const { return m_written; }
    std::size_t capacity() const { return m_capacity; }

private:
    void waitForPages();

    void *m_bytes = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_written = 0;
    std::thread m_pages;
};

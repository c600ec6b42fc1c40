#pragma once

#include <cstddef>

// One buffer kept for reuse: grown to the largest size asked for and never shrunk, its pages taken from the system
// as regions that ask for huge pages, so that a large buffer costs a few page faults the first time and none once
// it has been used. It does not keep its contents when it grows, and it never zeroes what it hands out: fresh
// pages come zero, and a caller that needs zeros in reused bytes writes them itself (written() says how far an
// earlier use reached).
class PageBuffer
{
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer &) = delete;
    PageBuffer &operator=(const PageBuffer &) = delete;

    // At least `bytes` bytes; null when the system refuses them.
    void *reserve(std::size_t bytes);
    // Notes how far the caller has written, for the next use's zeroing.
    void noteWritten(std::size_t bytes);
    // How far any earlier use wrote since the pages were taken: beyond it the buffer is still zero.
    std::size_t written() const { return m_written; }
    std::size_t capacity() const { return m_capacity; }

private:
    void *m_bytes = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_written = 0;
};

#pragma once

#include <cstdint>

// A handle on a running process that stays bound to that process even after its id is reused: the kernel's
// process descriptor (pidfd). It is closed when the handle goes. Not copyable; movable.
class ProcessHandle
{
public:
    ProcessHandle() = default;
    // Opens the process; an invalid handle when it does not exist (any more) or cannot be opened.
    explicit ProcessHandle(int64_t processId);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle &&other) noexcept;
    ProcessHandle &operator=(ProcessHandle &&other) noexcept;
    ProcessHandle(const ProcessHandle &) = delete;
    ProcessHandle &operator=(const ProcessHandle &) = delete;

    bool isValid() const { return m_fd >= 0; }
    int64_t processId() const { return m_processId; }
    // Waits at most waitMs milliseconds for the process to end; true when it has ended (an invalid handle
    // counts as ended). Safe from any thread while the handle is not replaced or closed.
    bool hasEnded(int waitMs) const;
    void close();

private:
    int m_fd = -1;
    int64_t m_processId = 0;
};

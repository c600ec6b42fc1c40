#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelsim {

// Which engine object a piece of pending work answers for; releasing an object drops its work.
enum class Owner { ClientApp, AudioApp };

// The engine's own thread: runs posted work when it is due, in due order and, for equal times, in the order
// it was posted. Background work (the live room's pace) does not count when waiting for the engine to be idle.
class SimWorker
{
public:
    using Task = std::function<void()>;

    SimWorker() = default;
    SimWorker(const SimWorker &) = delete;
    SimWorker &operator=(const SimWorker &) = delete;
    ~SimWorker();

    // Runs the task delayMs milliseconds from now on the worker thread, starting the thread when needed.
    void post(Owner owner, int delayMs, Task task, bool background = false);
    // Forgets every pending task of the owner (a task already running finishes).
    void dropOwner(Owner owner);
    // Forgets every pending task.
    void dropAll();
    // Waits until no foreground task is pending or running; false after the time-out.
    bool waitIdle(int timeoutMs);
    // Forgets every pending task and ends the thread; returns after it ended unless called on the worker
    // itself (from inside a task), which ends the thread once that task returns.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Item
    {
        Clock::time_point due;
        uint64_t sequence;
        Owner owner;
        bool background;
        Task task;
    };

    void run();
    bool idleLocked() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Item> m_items;
    uint64_t m_sequence = 0;
    bool m_stopping = false;
    bool m_running = false;
    bool m_busy = false;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace zelsim

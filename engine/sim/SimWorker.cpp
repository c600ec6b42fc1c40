/*
 * Runs delayed tasks one at a time on a thread that post starts on demand. Callers and the thread
 * share a list sorted by due time, guarded by m_mutex; m_wake tells the thread that the list or
 * the stop flag changed, and m_idle tells waitIdle to look again.
 */
#include "engine/sim/SimWorker.h"

#include <algorithm>

namespace zelsim {

SimWorker::~SimWorker()
{
    stop();
    // After a stop from inside a task, stop may find m_running already false and return early; the
    // thread must still be joined, as destroying a joinable std::thread ends the program.
    if (m_thread.joinable())
        m_thread.join();
}

void SimWorker::post(Owner owner, int delayMs, Task task, bool background)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping) {
        // A task that runs while its engine object is being released posts nothing more.
        if (std::this_thread::get_id() == m_threadId)
            return;
        lock.unlock();
        if (m_thread.joinable())
            m_thread.join();
        lock.lock();
    }
    if (!m_running) {
        if (m_thread.joinable()) {
            lock.unlock();
            m_thread.join();
            lock.lock();
        }
        m_stopping = false;
        m_running = true;
        m_thread = std::thread([this] { run(); });
        // Set while the mutex is held; run needs that mutex first, so no task sees an old id.
        m_threadId = m_thread.get_id();
    }
    Item item { Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), m_sequence++, owner, background,
        std::move(task) };
    const auto later
        = [](const Item &a, const Item &b) { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; };
    m_items.insert(std::upper_bound(m_items.begin(), m_items.end(), item, later), std::move(item));
    // The new item may be due before the one the thread is sleeping for.
    m_wake.notify_all();
}

void SimWorker::dropOwner(Owner owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [owner](const Item &i) { return i.owner == owner; }),
        m_items.end());
    m_idle.notify_all();
}

void SimWorker::dropAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.clear();
    m_idle.notify_all();
}

bool SimWorker::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On the worker itself (a callback waiting for the engine) there is nothing to wait for.
    if (m_running && std::this_thread::get_id() == m_threadId)
        return idleLocked();
    return m_idle.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)), [this] { return idleLocked(); });
}

void SimWorker::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_items.clear();
    if (!m_running)
        return;
    m_stopping = true;
    m_wake.notify_all();
    m_idle.notify_all();
    if (std::this_thread::get_id() == m_threadId)
        return;
    lock.unlock();
    if (m_thread.joinable())
        m_thread.join();
}

// Needs m_mutex held. Inside a task m_busy is true, so waitIdle called there answers false at
// once.
bool SimWorker::idleLocked() const
{
    if (m_busy)
        return false;
    return std::none_of(m_items.begin(), m_items.end(), [](const Item &i) { return !i.background; });
}

void SimWorker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_items.empty()) {
            m_idle.notify_all();
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_items.front().due;
        if (Clock::now() < due) {
            m_idle.notify_all();
            m_wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(m_items.front().task);
        // Taken off the list before it runs, so a drop cannot touch it; m_busy stands for it
        // meanwhile.
        m_items.erase(m_items.begin());
        m_busy = true;
        // Unlocked, so that the task itself can post, drop or stop.
        lock.unlock();
        task();
        // Frees what the task captured before waitIdle can report idle, and outside the lock.
        task = nullptr;
        lock.lock();
        m_busy = false;
        m_idle.notify_all();
    }
    m_items.clear();
    m_busy = false;
    m_running = false;
    m_idle.notify_all();
}

} // namespace zelsim

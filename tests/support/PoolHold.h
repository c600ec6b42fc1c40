#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace halvi::test {

// Every worker of the global thread pool held until the hold ends, so that work started meanwhile waits: a test
// shows that something runs on a worker, not on the GUI thread, by what does not happen while it holds.
class PoolHold
{
public:
    PoolHold()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_count; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
    }
    ~PoolHold() { end(); }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    // Whether every worker is held (waits for them to start).
    bool holds()
    {
        if (!m_started.tryAcquire(m_count, 30000))
            return false;
        m_started.release(m_count);
        return true;
    }
    void end()
    {
        m_release.release(m_count);
        m_count = 0;
    }

private:
    int m_count;
    QSemaphore m_started;
    QSemaphore m_release;
};

} // namespace halvi::test

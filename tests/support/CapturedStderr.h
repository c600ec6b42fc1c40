#pragma once

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace halvi::test {

// Sends what the process writes to standard error into a pipe of its own while the object lives, so that a test can
// read what a user would have seen on the terminal. The stream is given back at the end.
//
// A pipe, like a terminal, is bound by no file-size limit and by no file system: a test that holds such a limit or
// fills a disk still reads every byte, wherever the temporary folder is. A thread of its own keeps the pipe from
// filling while nobody reads.
class CapturedStderr
{
public:
    CapturedStderr()
    {
        std::fflush(stderr);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_read = ends[0];
        ::fcntl(m_read, F_SETFL, ::fcntl(m_read, F_GETFL) | O_NONBLOCK);
        m_saved = ::dup(STDERR_FILENO);
        m_valid = m_saved >= 0 && ::dup2(ends[1], STDERR_FILENO) >= 0;
        ::close(ends[1]);
        m_drain = std::thread([this] {
            while (!m_stop) {
                pollfd ready { m_read, POLLIN, 0 };
                ::poll(&ready, 1, 50);
                const std::lock_guard<std::mutex> lock(m_mutex);
                readAvailable();
            }
        });
    }
    ~CapturedStderr()
    {
        release();
        if (m_read >= 0)
            ::close(m_read);
    }
    CapturedStderr(const CapturedStderr &) = delete;
    CapturedStderr &operator=(const CapturedStderr &) = delete;

    bool isValid() const { return m_valid; }

    // Gives the stream back; what was captured stays readable.
    void release()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        m_stop = true;
        if (m_drain.joinable())
            m_drain.join();
    }

    // What was written so far.
    QByteArray text()
    {
        std::fflush(stderr);
        const std::lock_guard<std::mutex> lock(m_mutex);
        // What the thread has not taken yet is still in the pipe.
        readAvailable();
        return m_text;
    }

private:
    // The caller holds the lock.
    void readAvailable()
    {
        if (m_read < 0)
            return;
        char block[4096];
        ssize_t got = 0;
        while ((got = ::read(m_read, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0)
                m_text.append(block, int(got));
        }
    }

    std::mutex m_mutex;
    std::thread m_drain;
    std::atomic<bool> m_stop { false };
    QByteArray m_text;
    int m_read = -1;
    int m_saved = -1;
    bool m_valid = false;
};

} // namespace halvi::test

#pragma once

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace halvi::test {

// Sends what the process writes to standard error into a file of its own while the object lives, so that a test can
// read what a user would have seen on the terminal. The stream is given back at the end.
class CapturedStderr
{
public:
    CapturedStderr()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_valid = m_saved >= 0 && m_file.open() && ::dup2(m_file.handle(), STDERR_FILENO) >= 0;
    }
    ~CapturedStderr() { release(); }
    CapturedStderr(const CapturedStderr &) = delete;
    CapturedStderr &operator=(const CapturedStderr &) = delete;

    bool isValid() const { return m_valid; }

    // Gives the stream back; what was captured stays readable.
    void release()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    // What was written so far.
    QByteArray text()
    {
        std::fflush(stderr);
        QFile read(m_file.fileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    bool m_valid = false;
};

} // namespace halvi::test

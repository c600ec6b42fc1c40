#pragma once

#include <csignal>
#include <sys/resource.h>

namespace halvi::test {

// Holds the process's file-size limit (RLIMIT_FSIZE) at the given bytes for the life of the object: a write that
// would make any file bigger fails with EFBIG, as on a disk that fills up. SIGXFSZ, which would otherwise end the
// process, is ignored meanwhile. No privileges are needed, so it holds for root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_valid = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_valid = m_valid && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isValid() const { return m_valid; }

private:
    struct rlimit m_old
    {
    };
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_valid = false;
};

} // namespace halvi::test

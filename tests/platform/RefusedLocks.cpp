// A file system that refuses locks, for a child process started with this library in LD_PRELOAD: every flock()
// fails with ENOLCK, as it does on an NFS mount whose lock service does not answer.
#include <cerrno>

extern "C" __attribute__((visibility("default"))) int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}

// What a new file may meet when it is put at its name, for a child process started with this library in
// LD_PRELOAD. The variable HALVI_TEST_PLACING lists, separated by commas:
//   no-noreplace       the file system has no rename that refuses to replace: renameat2() with RENAME_NOREPLACE
//                      fails with EINVAL, as it does where a file system lacks it;
//   taken              another process makes a file at the name ("theirs") just before the new one is put there,
//                      after every check the writer made;
//   killed-after-link  the process is killed (SIGKILL) as soon as link() has put a hard link at the name.
// Everything else is done by the real calls, on the real file system.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

bool asked(const char *word)
{
    const char *list = std::getenv("HALVI_TEST_PLACING");
    const size_t size = std::strlen(word);
    for (const char *at = list; at && *at;) {
        const char *end = std::strchr(at, ',');
        const size_t length = end ? size_t(end - at) : std::strlen(at);
        if (length == size && std::strncmp(at, word, size) == 0)
            return true;
        at = end ? end + 1 : nullptr;
    }
    return false;
}

void comeToTheName(int folder, const char *name)
{
    if (!asked("taken") || !name || !*name)
        return;
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    (void)!::write(fd, "theirs", 6);
    ::close(fd);
}

template <typename Call> Call real(const char *name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int renameat2(
    int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    if (flags & RENAME_NOREPLACE) {
        comeToTheName(toFolder, to);
        if (asked("no-noreplace")) {
            errno = EINVAL;
            return -1;
        }
    }
    using Call = int (*)(int, const char *, int, const char *, unsigned int);
    return real<Call>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" __attribute__((visibility("default"))) int link(const char *from, const char *to) noexcept
{
    using Call = int (*)(const char *, const char *);
    const int result = real<Call>("link")(from, to);
    if (result == 0 && asked("killed-after-link"))
        ::raise(SIGKILL);
    return result;
}

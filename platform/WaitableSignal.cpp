/*
 * Waits on several signals with one poll call. The poll list keeps the order of the waitables, so
 * an index fits both; readiness only hints at a set signal, and take, called in list order,
 * decides.
 */
#include "WaitableSignal.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>

int WaitableSignal::waitAny(const std::vector<WaitableSignal *> &waitables, int timeoutMs)
{
    std::vector<pollfd> fds(waitables.size());
    bool any = false;
    for (size_t i = 0; i < waitables.size(); ++i) {
        // poll skips an entry of -1 and leaves its revents 0, so a null waitable is not called
        // below.
        fds[i].fd = waitables[i] ? waitables[i]->waitDescriptor() : -1;
        fds[i].events = POLLIN;
        any = any || fds[i].fd >= 0;
    }
    if (!any)
        return Failed;

    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    for (;;) {
        // Taken anew each round, so that interruptions do not stretch the timeout.
        const qint64 remaining = deadline.remainingTime();
        const int ready = ::poll(fds.data(), fds.size(), remaining < 0 ? -1 : int(remaining));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Failed;
        }
        if (ready == 0)
            return TimedOut;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & (POLLERR | POLLNVAL))
                return Failed;
            if ((fds[i].revents & POLLIN) && waitables[i]->take())
                return int(i);
        }
        // Someone else took what woke us: sleep on for the rest of the time.
        if (deadline.hasExpired())
            return TimedOut;
    }
}

#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace halvi::test {

// Runs the work on a thread of its own and answers whether it ended within the deadline. Work that could block
// on what it opens (a FIFO with no writer) runs this way, so that such a fault fails the test instead of hanging
// the suite. A thread that never ends is left behind: the work must hold its own copies of what it uses.
inline bool endsWithin(std::chrono::seconds deadline, std::function<void()> work)
{
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([work = std::move(work), ended] {
        work();
        ended->set_value();
    }).detach();
    return done.wait_for(deadline) == std::future_status::ready;
}

} // namespace halvi::test

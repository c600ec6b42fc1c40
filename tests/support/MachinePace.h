#pragma once

namespace halvi::test {

// How many times longer than on an idle machine work takes here now, for the deadlines of waits for another
// thread or process: HALVI_TEST_PACE when it is set to a number (for a build that runs slower throughout, such as
// one with sanitizers), otherwise the load per processor over the last minute. Never below 1, so that no deadline
// shrinks, and never above kMostPace, so that a wait still ends well before the suite's own deadline.
class MachinePace
{
public:
    static constexpr double kMostPace = 4.0;

    static double factor();
    // The deadline for a wait that takes at most ms on an idle machine.
    static int paced(int ms);
    // The factor for a pace given in the text of HALVI_TEST_PACE and a load per processor: the text's number when
    // it is one, otherwise the load; bounded as above.
    static double factorFor(const char *paceText, double loadPerProcessor);
};

} // namespace halvi::test

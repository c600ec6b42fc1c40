#pragma once

#include <QString>

namespace halvi::test {

// Where the end-to-end helpers find the client's application directory and the X test tool, and where they save
// screenshots. The suites use the build's own; a benchmark run by hand, perhaps from a copy elsewhere, takes them
// from its own folder instead (useBesideProgram).
class E2ePlaces
{
public:
    static QString appDir();
    static QString xtool();
    static QString screenshotDir();

    // The client and the X tool beside this program, the screenshots in "screenshots" beside it; the environment
    // variable HALVI_BENCH_APP_DIR names another application directory and HALVI_BENCH_SHOT_DIR another folder
    // for the screenshots. Call before the first session starts.
    static void useBesideProgram();
};

} // namespace halvi::test

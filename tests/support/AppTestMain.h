#pragma once

#include "TestUserFolders.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"

#include <QtTest>

// A QtTest main for suites that need the client's application object (string bundle, window registry,
// action-URL queue), run against temporary user folders; the logs and INI files it writes go there too, never into
// the build's application directory.
#define HALVI_APP_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        halvi::test::TestUserFolders userFolders;                                                                      \
        CLogManager::SetApplicationDir(userFolders.logAppFolder());                                                    \
        AudioApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

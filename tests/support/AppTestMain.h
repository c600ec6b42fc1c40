#pragma once

#include "TestUserFolders.h"
#include "app/AudioApplication.h"

#include <QtTest>

// A QtTest main for suites that need the client's application object (string bundle, window registry,
// action-URL queue), run against temporary user folders.
#define HALVI_APP_TEST_MAIN(TestObject)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        halvi::test::TestUserFolders userFolders;                                                                      \
        AudioApplication app(argc, argv);                                                                              \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

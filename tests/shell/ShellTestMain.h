#pragma once

#include "support/AppTestMain.h"

#include "shell/ShellWindowFactories.h"

// A QtTest main for suites of the shell's windows: the application object with the shell's window factories
// registered, as the client's start-up leaves it.
#define HALVI_SHELL_TEST_MAIN(TestObject)                                                                              \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        halvi::test::TestUserFolders userFolders;                                                                      \
        CLogManager::SetApplicationDir(userFolders.logAppFolder());                                                    \
        AudioApplication app(argc, argv);                                                                              \
        registerShellWindowFactories(*app.getWndManager());                                                            \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

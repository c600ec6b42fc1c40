#pragma once

#include "support/AppTestMain.h"

#include "dialogs/DialogWindowFactories.h"

// A QtTest main for suites of the room dialogs: the application object with the dialogs' window factories
// registered, as the client's start-up leaves it.
#define HALVI_DIALOG_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        halvi::test::TestUserFolders userFolders;                                                                      \
        CLogManager::SetApplicationDir(userFolders.logAppFolder());                                                    \
        AudioApplication app(argc, argv);                                                                              \
        registerDialogWindowFactories(*app.getWndManager());                                                           \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

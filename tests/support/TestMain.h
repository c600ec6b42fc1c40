#pragma once

#include "TestUserFolders.h"

#include <QApplication>
#include <QtTest>

// A QtTest main that runs the suite against temporary user folders.
#define HALVI_TEST_MAIN(TestObject)                                                                                    \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        halvi::test::TestUserFolders userFolders;                                                                      \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

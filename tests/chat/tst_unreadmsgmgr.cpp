#include "support/TestMain.h"
#include "support/TwoScreens.h"

#include "chat/unreadmsgmgr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

class tst_unreadmsgmgr : public QObject
{
    Q_OBJECT

private slots:
    void windowsCascadeInCyclesOfTen()
    {
        // Without a main window, in the middle of the primary screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint centre(area.left() + (area.width() - 300) / 2, area.top() + (area.height() - 200) / 2);
        std::vector<std::unique_ptr<QWidget>> windows;
        for (int i = 0; i < 2 * unreadmsgmgr::kCascadeLength + 1; ++i) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->resize(300, 200);
            unreadmsgmgr::instance()->cascadewnd(windows.back().get());
        }
        for (int i = 0; i < int(windows.size()); ++i) {
            const int inCycle = i % unreadmsgmgr::kCascadeLength;
            QCOMPARE(windows[size_t(i)]->pos(), centre + QPoint(inCycle, inCycle));
        }
        // A null window changes nothing.
        unreadmsgmgr::instance()->cascadewnd(nullptr);
    }

    // On two monitors side by side (see the tests' CMakeLists), with the main window on the second: a cycle of
    // message windows starts in the middle of that screen, not of the whole desktop across both. Skipped on one
    // screen.
    void cascadeOnTheMainWindowsScreen()
    {
        HALVI_NEED_TWO_SCREENS();
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QRect area = screens.at(1)->availableGeometry();
        QWidget main;
        main.setGeometry(QRect(area.topLeft() + QPoint(100, 50), QSize(800, 600)));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        unreadmsgmgr::instance()->setmainwnd(&main);
        std::vector<std::unique_ptr<QWidget>> windows;
        bool started = false;
        // One cycle: wherever the one before ended, a new one starts within it.
        for (int i = 0; i < unreadmsgmgr::kCascadeLength; ++i) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->resize(300, 200);
            unreadmsgmgr::instance()->cascadewnd(windows.back().get());
            started = started || windows.back()->pos() == area.topLeft() + QPoint(362, 284);
        }
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        QVERIFY2(started,
            qPrintable(
                QStringLiteral("the last window stands at %1,%2").arg(windows.back()->x()).arg(windows.back()->y())));
    }

    void storeChangesArePassedOnAsWhatIsLeft()
    {
        // Whatever flag a store passes, the listeners hear 0 while both stores are empty.
        QSignalSpy shown(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        unreadmsgmgr::instance()->broadcastmsgcome(2);
        unreadmsgmgr::instance()->broadcastmsgcome(0);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).at(0).toInt(), 0);
        QCOMPARE(shown.at(1).at(0).toInt(), 0);
    }
};

HALVI_TEST_MAIN(tst_unreadmsgmgr)
#include "tst_unreadmsgmgr.moc"

#include "support/TestMain.h"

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
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const QPoint centre((desktop.width() - 300) / 2, (desktop.height() - 200) / 2);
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

// Shows each room dialog on a real X server with its page filled from the simulated engine and saves what the
// screen shows of it, as the user would see it.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/WindowShot.h"

#include "app/CLogManager.h"
#include "framework/cusWebCtrl.h"

#include <QGuiApplication>
#include <QtTest>

#include <functional>

using namespace dialogtest;

// How a row opens its dialog.
using Opener = std::function<void()>;
Q_DECLARE_METATYPE(Opener)

class shot_dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(enterZone(kManaged));
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Opener>("open");
        QTest::newRow("roomInfo") << "zoneinfoWidget" << QSize(452, 211)
                                  << Opener([] { registry().showZoneinfoWnd(kManaged, kManaged); });
        QTest::newRow("roomSet") << "zoneinfosetWidget" << QSize(552, 383)
                                 << Opener([] { registry().showZoneinfosetWnd(kManaged, kManaged); });
        QTest::newRow("roomChildrenInfo")
            << "groupinfoWidget" << QSize(402, 381)
            << Opener([] { registry().showGroupinfoWnd(kManaged, kManagedFull); });
        QTest::newRow("subRoomSettings")
            << "groupinfosetWidget" << QSize(552, 383)
            << Opener([] { registry().showGroupinfosetWnd(kManaged, kManagedFull, kMe); });
        QTest::newRow("createSubRoom")
            << "creategroupWidget" << QSize(492, 381)
            << Opener([] { registry().showCreategroupWnd(kManaged, 0, kManaged); });
        QTest::newRow("createRoom") << "createzoneWidget" << QSize(400, 208)
                                    << Opener([] { registry().showCreatezoneWnd(2, 1010); });
        QTest::newRow("createRoomSuccess")
            << "createzoneresWidget" << QSize(400, 208)
            << Opener([] { registry().showCreatezoneresWnd(1010, QStringLiteral("Demo's room #1")); });
        QTest::newRow("roomInputPass") << "inputpassWidget" << QSize(344, 183)
                                       << Opener([] { registry().showInputpassWnd(kClub, 0, 1); });
        QTest::newRow("kickAlert") << "kickuserWidget" << QSize(324, 215) << Opener([] {
            registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QStringLiteral("Mira"));
        });
        QTest::newRow("blackAlert") << "addblackWidget" << QSize(324, 213) << Opener([] {
            registry().showAddblackWnd(kManaged, kManaged, kMe, kMira, QString());
        });
    }

    void dialogs()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(Opener, open);
        open();
        QWidget *dialog = registry().getWnd(name);
        QVERIFY(dialog);
        auto *view = dialog->findChild<cusWebCtrl *>(QStringLiteral("webView"));
        QVERIFY(view);
        QVERIFY(loadedPage(view));
        QSize shot;
        const QString error = halvi::test::saveWindowShot(
            dialog, QStringLiteral(HALVI_SCREENSHOT_DIR "/dialog_%1.png").arg(QTest::currentDataTag()), &shot);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shot, size);
        dialog->close();
    }
};

HALVI_DIALOG_TEST_MAIN(shot_dialogs)
#include "shot_dialogs.moc"

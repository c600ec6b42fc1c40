// The room-password dialog: opened only for a zone or a group, told the engine's answers through the registry,
// sending a room password as UTF-16 and a group password as UTF-8 with its byte count, never logging either;
// inside a room a wrong group password keeps the dialog with its error.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "app/CLogManager.h"
#include "dialogs/inputpassLogic.h"
#include "dialogs/inputpassWidget.h"
#include "engine/include/GateResultCodes.h"
#include "framework/AppClock.h"
#include "framework/cusWebCtrl.h"
#include "framework/gateResultText.h"
#include "room/roomLogic.h"
#include "room/roomWidget.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

// Stands for the main window in a room: the engine's answers reach the room view through it.
class RoomHost : public SelfWnd
{
public:
    RoomHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }

    roomWidget room { nullptr };
};

inputpassWidget *openDialog()
{
    return qobject_cast<inputpassWidget *>(registry().getWnd(QStringLiteral("inputpassWidget")));
}

} // namespace

class tst_inputpassWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init() { QVERIFY(EngineFixture::signedIn(world())); }

    void cleanup()
    {
        AppClock::setSpeedUp(1);
        if (QWidget *open = openDialog())
            open->close();
        QVERIFY(closeEverything());
    }

    // Zone and group 0 open nothing; with a dialog open they close it as accepted.
    void noIdsOpenNothingAndCloseAnOpenDialog()
    {
        registry().showInputpassWnd(0, 0, 0);
        halvi::test::settleWindows();
        QVERIFY(!openDialog());

        registry().showInputpassWnd(kClub, 0, 1);
        QPointer<inputpassWidget> dialog = openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->capital(), QStringLiteral("Enter the room"));

        registry().showInputpassWnd(0, 0, 0);
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!registry().getWnd(QStringLiteral("inputpassWidget")));
    }

    // A wrong-password answer reaches the open dialog's page; no second dialog opens.
    void wrongAnswerShowsTheErrorInTheOpenDialog()
    {
        registry().showInputpassWnd(kClub, 0, 1);
        QPointer<inputpassWidget> dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(
            dialog->webView(), { QStringLiteral("on_show_loading"), QStringLiteral("on_show_password_error") });
        QVERIFY(page);
        QCOMPARE(page->text(QStringLiteral("#room")), QStringLiteral("Club"));

        registry().showInputpassWnd(kClub, 0, 1);
        halvi::test::settleWindows();
        QCOMPARE(openDialog(), dialog.data());
        QCOMPARE(page->calls(QStringLiteral("on_show_password_error")).size(), 1);
        QCOMPARE(page->calls(QStringLiteral("on_show_loading")),
            (QVariantList { QVariant(QVariantList { QStringLiteral("0") }) }));
        QVERIFY(page->text(QStringLiteral("#error")).contains(QStringLiteral("wrong")));
        QVERIFY(dialog->isVisible());
    }

    // A room password goes to enterZone with the zone's server, as UTF-16; the page shows the loading state.
    // Neither the call log nor the main log holds it.
    void roomPasswordEntersTheZone()
    {
        registry().showInputpassWnd(kClub, 0, 1);
        inputpassWidget *dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(
            dialog->webView(), { QStringLiteral("on_show_loading"), QStringLiteral("on_show_password_error") });
        QVERIFY(page);
        page->eval(QStringLiteral("document.getElementById('password').value = 'club123'"));
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(
            EngineFixture::calls(QStringLiteral("enterZone")), QStringList { QStringLiteral("(14, 1004, 0, ***, 0)") });
        QCOMPARE(page->calls(QStringLiteral("on_show_loading")),
            (QVariantList { QVariant(QVariantList { QStringLiteral("1") }) }));
        QVERIFY(!halvi::test::mainLog().contains(QStringLiteral("club123")));
    }

    // A group password goes to enterGroup as UTF-8 with its byte count, not its character count.
    void groupPasswordIsUtf8WithItsByteLength()
    {
        registry().showInputpassWnd(0, kManagedLocked, 1);
        inputpassWidget *dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(
            dialog->webView(), { QStringLiteral("on_show_loading"), QStringLiteral("on_show_password_error") });
        QVERIFY(page);
        QCOMPARE(page->text(QStringLiteral("#room")), QStringLiteral("Quiet"));
        const QString password = QStringLiteral("qu\u00efet\u20ac");
        dialog->logic()->btn_ok_click(password);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterGroup")),
            QStringList { QStringLiteral("(1001002, ***, %1)").arg(password.toUtf8().size()) });
        QCOMPARE(password.toUtf8().size(), 9);
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterZone")).size(), 0);
    }

    // The page's close button closes and deletes the dialog and frees its name.
    void closeButtonEndsTheDialog()
    {
        registry().showInputpassWnd(kClub, 0, 1);
        QPointer<inputpassWidget> dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(
            dialog->webView(), { QStringLiteral("on_show_loading"), QStringLiteral("on_show_password_error") });
        QVERIFY(page);
        QVERIFY(page->click(QStringLiteral("#btnCancel")));
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!registry().getWnd(QStringLiteral("inputpassWidget")));
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterZone")).size(), 0);
    }

    // In a room, a protected group asks for its password; a wrong one keeps the dialog with its error (the
    // dialog enters the group, not the zone), the right one enters the group and closes the dialog.
    void wrongGroupPasswordInTheRoomKeepsTheDialog()
    {
        auto *host = new RoomHost;
        registry().registerWnd(QStringLiteral("MainWidget"), host);
        QVERIFY(client()->enterZone(zoneRecord(kVisited).serverId(), kVisited, 0, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(host->room.in_groupid(), qulonglong(kVisited));
        EngineFixture::engine()->clearCallLog();

        host->room.enterGroup(kVisitedLocked, false);
        QPointer<inputpassWidget> dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(
            dialog->webView(), { QStringLiteral("on_show_loading"), QStringLiteral("on_show_password_error") });
        QVERIFY(page);

        dialog->logic()->btn_ok_click(QStringLiteral("wrong"));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterGroup")).size(), 1);
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterZone")).size(), 0);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(page->calls(QStringLiteral("on_show_password_error")).size(), 1);
        QCOMPARE(host->room.in_groupid(), qulonglong(kVisited));

        dialog->logic()->btn_ok_click(QStringLiteral("s3cr3tpw"));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(host->room.in_groupid(), qulonglong(kVisitedLocked));
        QVERIFY(!halvi::test::mainLog().contains(QStringLiteral("s3cr3tpw")));
    }

    // The engine's verdict on a password comes after the dialog's time-out: it is shown as one in time is (a right
    // password closes the dialog, a wrong one shows its error), and the time-out's box, which asks to try again, goes.
    void aVerdictAfterTheTimeOut_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("right") << true;
        QTest::newRow("wrong") << false;
    }
    void aVerdictAfterTheTimeOut()
    {
        QFETCH(bool, right);
        registry().showInputpassWnd(kClub, 0, 1);
        QPointer<inputpassWidget> dialog = openDialog();
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView(), { QStringLiteral("on_show_password_error") });
        QVERIFY(page);
        // The engine takes the password and leaves its verdict to the test; the dialog waits a thousandth of its time.
        EngineFixture::engine()->failNextCall(QStringLiteral("enterZone"), 1);
        AppClock::setSpeedUp(1000);
        dialog->logic()->btn_ok_click(right ? QStringLiteral("club123") : QStringLiteral("wrong"));
        const bool timedOut = halvi::test::waitForBox(EngineFixture::kWait) != nullptr;
        AppClock::setSpeedUp(1);
        QVERIFY(timedOut);
        QCOMPARE(halvi::test::boxTexts(), QStringList { gateResultText(TIME_OUT) });

        registry().showInputpassWnd(right ? 0 : kClub, 0, right ? 0 : 1);
        halvi::test::settleWindows();
        QTRY_VERIFY(halvi::test::openBoxes().isEmpty());
        if (right) {
            QTRY_VERIFY(dialog.isNull());
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(page->calls(QStringLiteral("on_show_password_error")).size(), 1);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_inputpassWidget)
#include "tst_inputpassWidget.moc"

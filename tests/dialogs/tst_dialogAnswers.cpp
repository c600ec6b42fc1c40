// The dialogs whose OK sends to the engine close on the engine's acceptance only: a refusal, whether the engine
// answers it or does not take the call, keeps the dialog open with what was typed, a box says why and OK takes a
// press again; a second press while the answer is awaited sends nothing twice.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "app/CLogManager.h"
#include "dialogs/addblackWidget.h"
#include "dialogs/creategroupWidget.h"
#include "dialogs/createzoneWidget.h"
#include "dialogs/groupinfosetWidget.h"
#include "dialogs/kickuserWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "engine/include/GateResultCodes.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

// How a row ends: the dialog gone, or open with a box of this text.
struct Ending
{
    bool closes = false;
    QString box;
};

// Waits for the row's ending after a press, and checks that a refused dialog takes a press again.
bool endsAs(QWidget *dialog, PageHarness &page, bool closes, const QString &box)
{
    if (closes) {
        return QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, EngineFixture::kWait)
            && halvi::test::openBoxes().isEmpty();
    }
    if (!box.isEmpty()) {
        if (!halvi::test::waitForBox(EngineFixture::kWait))
            return false;
        if (halvi::test::boxTexts() != QStringList { box }) {
            qWarning() << halvi::test::boxTexts();
            return false;
        }
        halvi::test::closeBoxes();
    }
    if (!EngineFixture::waitIdle() || !dialog->isVisible())
        return false;
    // The answer is in: OK takes a press again.
    return page.waitFor(QStringLiteral("!document.getElementById('btnOk').disabled"));
}

// Presses the page's button, the call log starting with the press. Twice in a row when the engine takes the call:
// the second press comes while the first one's answer is awaited. Once when the engine is to fail the next call
// of the operation named, which is refused at once: a second press would be a new try.
bool press(PageHarness &page, const QString &button, const QString &failing)
{
    if (!failing.isEmpty())
        EngineFixture::engine()->failNextCall(failing, 0);
    EngineFixture::engine()->clearCallLog();
    const QString selector = QLatin1Char('#') + button;
    return page.click(selector) && (!failing.isEmpty() || page.click(selector));
}

QString refusedText(int32_t code)
{
    return gateResultText(code);
}

} // namespace

class tst_dialogAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void cleanup() { QVERIFY(closeEverything()); }

    // The sub-room settings: a room manager's change goes; a group manager's change of a group he is not in is
    // refused by the engine; a call the engine does not take is refused at once. OK and Apply alike.
    void groupSettings_data()
    {
        QTest::addColumn<uint>("zone");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("box");
        const QString refused = refusedText(GATE_NO_PERMISSIONS);
        const QString notTaken = refusedText(GATE_OPERATE_ERROR);
        QTest::newRow("accepted, OK") << uint(kManaged) << qulonglong(kManagedSub) << QString() << "btnOk" << true
                                      << QString();
        QTest::newRow("accepted, Apply") << uint(kManaged) << qulonglong(kManagedSub) << QString() << "btnApply"
                                         << false << QString();
        QTest::newRow("refused, OK") << uint(kGroupManaged) << qulonglong(kOtherGroup) << QString() << "btnOk" << false
                                     << refused;
        QTest::newRow("refused, Apply") << uint(kGroupManaged) << qulonglong(kOtherGroup) << QString() << "btnApply"
                                        << false << refused;
        QTest::newRow("not taken, OK") << uint(kManaged) << qulonglong(kManagedSub) << "setGroupProperty"
                                       << "btnOk" << false << notTaken;
    }

    void groupSettings()
    {
        QFETCH(uint, zone);
        QFETCH(qulonglong, group);
        QFETCH(QString, failing);
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QFETCH(QString, box);
        QVERIFY(enterZone(zone));
        registry().showGroupinfosetWnd(zone, group, kMe);
        QPointer<groupinfosetWidget> dialog = registered<groupinfosetWidget>("groupinfosetWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        const GroupRecord before = groupRecord(group);
        page->eval(QStringLiteral("bridge.field('groupname').value = 'Jazz'; bridge.field('b_set_password').checked "
                                  "= true; bridge.field('set_password_content').value = 'pw42';"));
        QVERIFY(press(*page, button, failing));
        QVERIFY(endsAs(dialog, *page, closes, box));
        QCOMPARE(EngineFixture::calls(QStringLiteral("setGroupProperty")).size(), 3);
        const NoticeReader name(&before, int(sizeof before));
        const GroupRecord after = groupRecord(group);
        const QString nameNow = NoticeReader(&after, int(sizeof after)).text16(GroupRecord::kNameOffset, 512);
        if (box.isEmpty()) {
            QCOMPARE(nameNow, QStringLiteral("Jazz"));
            return;
        }
        // Refused: the group is as it was, and the dialog still holds what was typed.
        QCOMPARE(nameNow, name.text16(GroupRecord::kNameOffset, 512));
        QCOMPARE(page->eval(QStringLiteral("bridge.field('groupname').value")).toString(), QStringLiteral("Jazz"));
        QCOMPARE(page->eval(QStringLiteral("bridge.field('set_password_content').value")).toString(),
            QStringLiteral("pw42"));
        QVERIFY(page->eval(QStringLiteral("bridge.field('b_set_password').checked")).toBool());
    }

    // An answer that does not come in time ends the wait: the dialog stays with what was typed, a box says the
    // time ran out and OK takes a press again; the late answer changes nothing.
    void groupSettingsWithoutAnAnswer()
    {
        QVERIFY(enterZone(kManaged));
        registry().showGroupinfosetWnd(kManaged, kManagedSub, kMe);
        QPointer<groupinfosetWidget> dialog = registered<groupinfosetWidget>("groupinfosetWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(QStringLiteral("bridge.field('groupname').value = 'Jazz';"));
        // The engine answers after two seconds; the dialog waits a thousandth of its time.
        EngineFixture::engine()->setAnswerDelay(2000);
        AppClock::setSpeedUp(1000);
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        const bool ended = halvi::test::waitForBox(EngineFixture::kWait) != nullptr;
        AppClock::setSpeedUp(1);
        EngineFixture::engine()->setAnswerDelay(0);
        QVERIFY(ended);
        QCOMPARE(halvi::test::boxTexts(), QStringList { refusedText(TIME_OUT) });
        halvi::test::closeBoxes();
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QVERIFY(dialog->isVisible());
        QVERIFY(halvi::test::openBoxes().isEmpty());
        QCOMPARE(page->eval(QStringLiteral("bridge.field('groupname').value")).toString(), QStringLiteral("Jazz"));
        QVERIFY(page->waitFor(QStringLiteral("!document.getElementById('btnOk').disabled")));
    }

    // The room settings: a room manager's change goes; a group manager's is refused by the engine (the dialog's
    // own refusal text says so); a call the engine does not take is told the same way.
    void roomSettings_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("accepted, OK") << 5u << QString() << "btnOk" << true;
        QTest::newRow("accepted, Apply") << 5u << QString() << "btnApply" << false;
        QTest::newRow("refused, OK") << 4u << QString() << "btnOk" << false;
        QTest::newRow("refused, Apply") << 4u << QString() << "btnApply" << false;
        QTest::newRow("not taken, OK") << 5u << "setZoneInfo"
                                       << "btnOk" << false;
    }

    void roomSettings()
    {
        QFETCH(uint, identity);
        QFETCH(QString, failing);
        QFETCH(QString, button);
        QFETCH(bool, closes);
        QVERIFY(enterZone(kManaged, 0, identity));
        registry().showZoneinfosetWnd(kManaged, kManaged);
        QPointer<zoneinfosetWidget> dialog = registered<zoneinfosetWidget>("zoneinfosetWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(QStringLiteral("bridge.field('name').value = 'Renamed';"));
        QVERIFY(press(*page, button, failing));
        const bool accepted = failing.isEmpty() && identity == 5;
        QVERIFY(
            endsAs(dialog, *page, closes, accepted ? QString() : GetString(QStringLiteral("CHG_ROOM_DATA_FAILURE"))));
        QCOMPARE(EngineFixture::calls(QStringLiteral("setZoneInfo")).size(), 1);
        QCOMPARE(zoneRecord(kManaged).name(), accepted ? QStringLiteral("Renamed") : QStringLiteral("Lobby"));
        if (!accepted)
            QCOMPARE(page->eval(QStringLiteral("bridge.field('name').value")).toString(), QStringLiteral("Renamed"));
    }

    // The kick-out and black-list dialogs: a user of lower rank goes; one of the own rank is refused by the engine,
    // and the dialog keeps the choice and the reason typed.
    void punish_data()
    {
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<qulonglong>("target");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("box");
        const QString refused = refusedText(GATE_NO_PERMISSIONS);
        const QString notTaken = refusedText(GATE_OPERATE_ERROR);
        for (const char *name : { "kickuserWidget", "addblackWidget" }) {
            const QString dialog = QString::fromLatin1(name);
            QTest::addRow("%s: accepted", name) << dialog << qulonglong(kMira) << QString() << true << QString();
            QTest::addRow("%s: refused", name) << dialog << qulonglong(kKaito) << QString() << false << refused;
            QTest::addRow("%s: not taken", name) << dialog << qulonglong(kMira) << "punishUser" << false << notTaken;
        }
    }

    void punish()
    {
        QFETCH(QString, dialogName);
        QFETCH(qulonglong, target);
        QFETCH(QString, failing);
        QFETCH(bool, closes);
        QFETCH(QString, box);
        QVERIFY(enterZone(kManaged));
        const bool kick = dialogName == QLatin1String("kickuserWidget");
        cusWebCtrl *view = nullptr;
        if (kick) {
            registry().showKickuserWnd(kManaged, kManaged, kMe, target, QString());
            view = registered<kickuserWidget>("kickuserWidget")->webView();
        } else {
            registry().showAddblackWnd(kManaged, kManaged, kMe, target, QString());
            view = registered<addblackWidget>("addblackWidget")->webView();
        }
        QPointer<QWidget> dialog = registry().getWnd(dialogName);
        QVERIFY(dialog);
        const auto page = loadedPage(view);
        QVERIFY(page);
        page->eval(QStringLiteral("bridge.field('reason').value = 'too loud';"));
        QVERIFY(press(*page, QStringLiteral("btnOk"), failing));
        QVERIFY(endsAs(dialog, *page, closes, box));
        QCOMPARE(EngineFixture::calls(QStringLiteral("punishUser")).size(), 1);
        if (!closes)
            QCOMPARE(page->eval(QStringLiteral("bridge.field('reason').value")).toString(), QStringLiteral("too loud"));
    }

    // The create-sub-room dialog: a room manager's new group is made and the dialog goes; a group manager's is
    // refused by the engine and the dialog keeps the name typed; a call the engine does not take is told at once.
    void createSubRoom_data()
    {
        QTest::addColumn<uint>("zone");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("box");
        QTest::newRow("accepted") << uint(kManaged) << qulonglong(kManagedSub) << QString() << true << QString();
        QTest::newRow("refused") << uint(kGroupManaged) << qulonglong(kOwnGroup) << QString() << false
                                 << refusedText(GATE_NO_PERMISSIONS);
        QTest::newRow("not taken") << uint(kManaged) << qulonglong(kManagedSub) << "createGroup" << false
                                   << refusedText(GATE_OPERATE_ERROR);
    }

    void createSubRoom()
    {
        QFETCH(uint, zone);
        QFETCH(qulonglong, group);
        QFETCH(QString, failing);
        QFETCH(bool, closes);
        QFETCH(QString, box);
        QVERIFY(enterZone(zone));
        registry().showCreategroupWnd(group, 0, zone);
        QPointer<creategroupWidget> dialog = registered<creategroupWidget>("creategroupWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(QStringLiteral("bridge.field('groupname').value = 'Jazz';"));
        QVERIFY(press(*page, QStringLiteral("btnOk"), failing));
        QVERIFY(endsAs(dialog, *page, closes, box));
        QCOMPARE(EngineFixture::calls(QStringLiteral("createGroup")).size(), 1);
        if (!closes)
            QCOMPARE(page->eval(QStringLiteral("bridge.field('groupname').value")).toString(), QStringLiteral("Jazz"));
    }

    // The create-room dialog: a free number makes the room and the dialog goes; a number taken already is refused
    // (the hall's box tells it) and the dialog stays; a call the engine does not take is told over the dialog.
    void createRoom_data()
    {
        QTest::addColumn<uint>("offered");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("box");
        QTest::newRow("accepted") << 1099u << QString() << true << QString();
        QTest::newRow("refused") << uint(kVisited) << QString() << false << QString();
        QTest::newRow("not taken") << 1099u << "createZone" << false << refusedText(GATE_OPERATE_ERROR);
    }

    void createRoom()
    {
        QFETCH(uint, offered);
        QFETCH(QString, failing);
        QFETCH(bool, closes);
        QFETCH(QString, box);
        QVERIFY(enterZone(kManaged));
        registry().showCreatezoneWnd(0, offered);
        QPointer<createzoneWidget> dialog = registered<createzoneWidget>("createzoneWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        QVERIFY(press(*page, QStringLiteral("btnOk"), failing));
        QVERIFY(endsAs(dialog, *page, closes, box));
        QCOMPARE(EngineFixture::calls(QStringLiteral("createZone")).size(), 1);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_dialogAnswers)
#include "tst_dialogAnswers.moc"

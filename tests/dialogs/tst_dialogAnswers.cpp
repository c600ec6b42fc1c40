// The dialogs whose OK sends to the engine close on the engine's acceptance only: a refusal, whether the engine
// answers it or does not take the call, keeps the dialog open with what was typed, a box says why and OK takes a
// press again; a second press while the answer is awaited sends nothing twice. A press's answers are its own:
// one that comes after the dialog was closed, or after its time-out, is told where the user looks and the dialog
// follows it; it never ends the wait of a later press, and a closed dialog leaves no box over a hidden window.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "support/FakeMainWnd.h"

#include "app/CLogManager.h"
#include "dialogs/EngineAnswerWait.h"
#include "dialogs/addblackWidget.h"
#include "dialogs/creategroupWidget.h"
#include "dialogs/createzoneWidget.h"
#include "dialogs/groupinfosetWidget.h"
#include "dialogs/kickuserWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "engine/include/GateResultCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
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

// The main window of the cases that need one: shown, so that the dialogs belong to it as in the client; it keeps
// the mouse buttons and keys that reach it, as the room's tree and chat take them.
class MainStandIn : public halvi::test::FakeMainWnd
{
public:
    QList<Qt::MouseButton> presses;
    QList<int> keys;

protected:
    void mousePressEvent(QMouseEvent *event) override { presses.append(event->button()); }
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

MainStandIn *showMain()
{
    auto *main = new MainStandIn;
    registry().registerWnd(QString::fromLatin1(kMainWndName), main);
    main->resize(640, 480);
    main->show();
    return QTest::qWaitForWindowExposed(main) ? main : nullptr;
}

// Whether a right-click and a key reach the main window, as they do unless a modal window blocks it.
bool mainTakesInput(MainStandIn *main)
{
    main->presses.clear();
    main->keys.clear();
    QWindow *window = main->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(320, 240));
    QTest::keyClick(window, Qt::Key_A);
    halvi::test::settleWindows();
    return main->presses == QList<Qt::MouseButton> { Qt::RightButton } && main->keys.contains(Qt::Key_A);
}

// Waits until twice the time a dialog waits for its answers has passed, as the application's clock counts it.
bool pastTheTimeOut()
{
    QTimer reference;
    reference.setSingleShot(true);
    QSignalSpy passed(&reference, &QTimer::timeout);
    reference.start(AppClock::interval(2 * EngineAnswerWait::kTimeoutMs));
    return passed.wait(EngineFixture::kWait);
}

// The dialogs that send on a press, and with which button.
enum Sender { GroupSettingsOk, GroupSettingsApply, RoomSettingsOk, RoomSettingsApply, Kick, BlackList, SubRoom };

// A dialog pressed once; the engine took the call and holds its answer back until the test gives it.
struct HeldPress
{
    QPointer<QWidget> dialog;
    std::unique_ptr<PageHarness> page;
    QString operation;
    QString button;
    QString caption;
    bool thenClose = true;
};

const int32_t kRefusal = GATE_NO_PERMISSIONS;

// Presses the button once more, the engine taking the call and holding its answer back; false when no call came.
bool pressAgain(HeldPress &press)
{
    const int before = EngineFixture::calls(press.operation).size();
    EngineFixture::engine()->failNextCall(press.operation, 1);
    return press.page->click(press.button)
        && QTest::qWaitFor([&press, before] { return EngineFixture::calls(press.operation).size() == before + 1; },
            EngineFixture::kWait);
}

// Opens the dialog, fills what it sends (one call) and presses its button; false when a step failed.
bool openAndPress(Sender sender, HeldPress &press)
{
    if (!enterZone(kManaged))
        return false;
    cusWebCtrl *view = nullptr;
    QString fill;
    switch (sender) {
    case GroupSettingsOk:
    case GroupSettingsApply:
        registry().showGroupinfosetWnd(kManaged, kManagedSub, kMe);
        view = registered<groupinfosetWidget>("groupinfosetWidget")->webView();
        press.operation = QStringLiteral("setGroupProperty");
        press.caption = GetString(QStringLiteral("CHILD_ROOM_MANAGE"));
        fill = QStringLiteral("bridge.field('groupname').value = 'Jazz';");
        break;
    case RoomSettingsOk:
    case RoomSettingsApply:
        registry().showZoneinfosetWnd(kManaged, kManaged);
        view = registered<zoneinfosetWidget>("zoneinfosetWidget")->webView();
        press.operation = QStringLiteral("setZoneInfo");
        press.caption = GetString(QStringLiteral("IDS_ROOM_MANAGER"));
        fill = QStringLiteral("bridge.field('name').value = 'Renamed';");
        break;
    case Kick:
        registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QString());
        view = registered<kickuserWidget>("kickuserWidget")->webView();
        press.operation = QStringLiteral("punishUser");
        press.caption = GetString(QStringLiteral("IDS_FKCK_ROOM"));
        break;
    case BlackList:
        registry().showAddblackWnd(kManaged, kManaged, kMe, kMira, QString());
        view = registered<addblackWidget>("addblackWidget")->webView();
        press.operation = QStringLiteral("punishUser");
        press.caption = GetString(QStringLiteral("IDS_ADD_BLACKLIST"));
        break;
    case SubRoom:
        registry().showCreategroupWnd(kManagedSub, 0, kManaged);
        view = registered<creategroupWidget>("creategroupWidget")->webView();
        press.operation = QStringLiteral("createGroup");
        press.caption = GetString(QStringLiteral("CREATE_CHILD_ROOM"));
        fill = QStringLiteral("bridge.field('groupname').value = 'Jazz';");
        break;
    }
    press.dialog = view ? view->window() : nullptr;
    press.page = view ? loadedPage(view) : nullptr;
    if (!press.page)
        return false;
    press.thenClose = sender != GroupSettingsApply && sender != RoomSettingsApply;
    press.button = press.thenClose ? QStringLiteral("#btnOk") : QStringLiteral("#btnApply");
    if (!fill.isEmpty())
        press.page->eval(fill);
    EngineFixture::engine()->clearCallLog();
    return pressAgain(press);
}

// The engine's answer to the dialog's call, as it sends it: the acceptance, or the refusal kRefusal.
zelsim::SimNotice answerTo(Sender sender, bool accepted)
{
    switch (sender) {
    case GroupSettingsOk:
    case GroupSettingsApply:
        return accepted ? zelsim::groupModifyNotice(kManagedSub, { { 12u, 0u } })
                        : zelsim::operateRefusal(kRefusal, kManaged, kManagedSub, 0);
    case RoomSettingsOk:
    case RoomSettingsApply:
        return zelsim::alterRoomInfoAnswer(accepted ? 0 : kRefusal, kManaged);
    case Kick:
    case BlackList: {
        if (!accepted)
            return zelsim::operateRefusal(kRefusal, kManaged, kManaged, kMira);
        zelsim::UserRightFields right;
        right.zoneId = kManaged;
        right.groupId = kManaged;
        right.operatorId = kMe;
        right.targetId = kMira;
        right.kind = sender == Kick ? 1 : 2;
        return zelsim::userRightNotice(right);
    }
    case SubRoom:
        return accepted ? zelsim::createGroupNotice(0, kManagedSub + 90, QStringLiteral("Jazz"), kMe, kManagedSub)
                        : zelsim::createGroupNotice(kRefusal, 0, QString(), 0, 0);
    }
    return zelsim::SimNotice(0, 0);
}

// The one box that tells what became of a press whose answer came late.
QString lateText(bool accepted)
{
    return accepted ? GetString(QStringLiteral("IDS_SENT_DONE"))
                    : GetString(QStringLiteral("IDS_SENT_REFUSED")).arg(refusedText(kRefusal));
}

} // namespace

class tst_dialogAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void cleanup()
    {
        AppClock::setSpeedUp(1);
        QVERIFY(closeEverything());
    }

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

    // An answer that does not come in time ends the wait: the dialog stays with what was typed, a box over it says
    // the time ran out and OK takes a press again.
    void groupSettingsWithoutAnAnswer()
    {
        HeldPress press;
        // The dialog waits a thousandth of its time.
        AppClock::setSpeedUp(1000);
        QVERIFY(openAndPress(GroupSettingsOk, press));
        tipsWidget *box = halvi::test::waitForBox(EngineFixture::kWait);
        AppClock::setSpeedUp(1);
        QVERIFY(box);
        QCOMPARE(halvi::test::boxTexts(), QStringList { refusedText(TIME_OUT) });
        QCOMPARE(box->parentWidget(), press.dialog.data());
        halvi::test::closeBoxes();
        QVERIFY(press.dialog->isVisible());
        QCOMPARE(
            press.page->eval(QStringLiteral("bridge.field('groupname').value")).toString(), QStringLiteral("Jazz"));
        QVERIFY(press.page->waitFor(QStringLiteral("!document.getElementById('btnOk').disabled")));
    }

    // A press's answer that comes after its dialog was closed, or after its time-out, is told once: over the dialog
    // while that is on the screen, else over the main window, named by the dialog's caption. An acceptance is told
    // as done and closes the dialog its OK was meant to close; the time-out's box, no longer true, goes. A dialog
    // closed while it waits leaves no box over its hidden window: the main window takes the mouse and keys, also
    // after the time the wait would have run.
    void lateAnswers_data()
    {
        QTest::addColumn<int>("sender");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("accepted");
        const QList<QPair<const char *, Sender>> senders { { "group settings", GroupSettingsOk },
            { "group settings' Apply", GroupSettingsApply }, { "room settings", RoomSettingsOk }, { "kick", Kick },
            { "black list", BlackList }, { "create sub-room", SubRoom } };
        for (const auto &sender : senders) {
            for (const bool closed : { true, false }) {
                for (const bool accepted : { true, false }) {
                    QTest::addRow("%s, %s, then %s", sender.first, closed ? "closed" : "timed out",
                        accepted ? "accepted" : "refused")
                        << int(sender.second) << closed << accepted;
                }
            }
        }
    }

    void lateAnswers()
    {
        QFETCH(int, sender);
        QFETCH(bool, closed);
        QFETCH(bool, accepted);
        MainStandIn *main = showMain();
        QVERIFY(main);
        HeldPress press;
        AppClock::setSpeedUp(1000);
        QVERIFY(openAndPress(Sender(sender), press));
        if (closed) {
            // As the title bar's close button closes it.
            press.dialog->close();
            QVERIFY(pastTheTimeOut());
            halvi::test::settleWindows();
            QCOMPARE(halvi::test::openBoxes().size(), 0);
            QVERIFY(mainTakesInput(main));
        } else {
            tipsWidget *box = halvi::test::waitForBox(EngineFixture::kWait);
            QVERIFY(box);
            QCOMPARE(halvi::test::boxTexts(), QStringList { refusedText(TIME_OUT) });
        }
        AppClock::setSpeedUp(1);

        EngineFixture::inject(answerTo(Sender(sender), accepted));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(halvi::test::boxTexts(), QStringList { lateText(accepted) });
        tipsWidget *box = halvi::test::openBoxes().first();
        const bool stays = !closed && !(accepted && press.thenClose);
        QCOMPARE(press.dialog->isVisible(), stays);
        QCOMPARE(box->parentWidget(), stays ? press.dialog.data() : static_cast<QWidget *>(main));
        QVERIFY(box->parentWidget()->isVisible());
        QCOMPARE(box->capital(), press.caption);
        // Nothing was sent again.
        QCOMPARE(EngineFixture::calls(press.operation).size(), 1);
        halvi::test::closeBoxes();
        // Once the box is read, the main window is the user's again, but for a modal dialog still open.
        QCOMPARE(mainTakesInput(main), !(stays && press.dialog->isModal()));
    }

    // After a time-out, a second press waits for its own answer: the first press's late answer is told as the
    // first's, and the second press still waits (its buttons take no press) until its own answer comes.
    void secondPressAfterTimeOut_data()
    {
        QTest::addColumn<int>("sender");
        QTest::addColumn<bool>("firstAccepted");
        QTest::newRow("group settings, first accepted") << int(GroupSettingsApply) << true;
        QTest::newRow("group settings, first refused") << int(GroupSettingsApply) << false;
        QTest::newRow("room settings, first accepted") << int(RoomSettingsApply) << true;
        QTest::newRow("room settings, first refused") << int(RoomSettingsApply) << false;
    }

    void secondPressAfterTimeOut()
    {
        QFETCH(int, sender);
        QFETCH(bool, firstAccepted);
        HeldPress press;
        AppClock::setSpeedUp(1000);
        QVERIFY(openAndPress(Sender(sender), press));
        QVERIFY(halvi::test::waitForBox(EngineFixture::kWait));
        AppClock::setSpeedUp(1);
        halvi::test::closeBoxes();
        QVERIFY(press.page->waitFor(QStringLiteral("!document.getElementById('btnApply').disabled")));
        QVERIFY(pressAgain(press));

        EngineFixture::inject(answerTo(Sender(sender), firstAccepted));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(halvi::test::boxTexts(), QStringList { lateText(firstAccepted) });
        QVERIFY(press.page->eval(QStringLiteral("document.getElementById('btnApply').disabled")).toBool());
        halvi::test::closeBoxes();

        EngineFixture::inject(answerTo(Sender(sender), true));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QVERIFY(halvi::test::openBoxes().isEmpty());
        QVERIFY(press.dialog->isVisible());
        QVERIFY(press.page->waitFor(QStringLiteral("!document.getElementById('btnApply').disabled")));
        QCOMPARE(EngineFixture::calls(press.operation).size(), 2);
    }

    // The group's change of something the dialog did not send (another operator's new mic time) is no answer: the
    // dialog goes on waiting, and closes on the change of the name it sent.
    void anotherChangeOfTheGroupIsNoAnswer()
    {
        HeldPress press;
        QVERIFY(openAndPress(GroupSettingsOk, press));
        EngineFixture::inject(zelsim::groupModifyNotice(kManagedSub, { { 6u, 200u } }));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QVERIFY(press.dialog->isVisible());
        QVERIFY(press.page->eval(QStringLiteral("document.getElementById('btnOk').disabled")).toBool());
        EngineFixture::inject(answerTo(GroupSettingsOk, true));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!press.dialog->isVisible());
        QVERIFY(halvi::test::openBoxes().isEmpty());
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
        // What was refused, and why.
        const auto refused = [](int32_t code) {
            return GetString(QStringLiteral("IDS_CREATE_GROUP_FAILED")).replace(QLatin1String("%s"), refusedText(code));
        };
        QTest::newRow("refused") << uint(kGroupManaged) << qulonglong(kOwnGroup) << QString() << false
                                 << refused(GATE_NO_PERMISSIONS);
        QTest::newRow("not taken") << uint(kManaged) << qulonglong(kManagedSub) << "createGroup" << false
                                   << refused(GATE_OPERATE_ERROR);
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
    // (the hall's box tells it) and the dialog, whose number is used up, goes too; a call the engine does not take
    // is told over the dialog, which stays.
    void createRoom_data()
    {
        QTest::addColumn<uint>("offered");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("box");
        QTest::newRow("accepted") << 1099u << QString() << true << QString();
        QTest::newRow("refused") << uint(kVisited) << QString() << true << QString();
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

    // With the room there too, a refused sub-room is told once: by the dialog, over it.
    void createSubRoomRefusalIsToldOnce()
    {
        registry().replaceWnd<mainframe>(QString::fromLatin1(kMainWndName), wndManager::Showing::Hidden);
        QVERIFY(enterZone(kGroupManaged));
        registry().showCreategroupWnd(kOwnGroup, 0, kGroupManaged);
        QPointer<creategroupWidget> dialog = registered<creategroupWidget>("creategroupWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(QStringLiteral("bridge.field('groupname').value = 'Jazz';"));
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QTRY_VERIFY(!EngineFixture::calls(QStringLiteral("createGroup")).isEmpty());
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { GetString(QStringLiteral("IDS_CREATE_GROUP_FAILED"))
                              .replace(QLatin1String("%s"), refusedText(GATE_NO_PERMISSIONS)) });
        QCOMPARE(halvi::test::openBoxes().first()->parentWidget(), dialog.data());
        QVERIFY(dialog->isVisible());
    }
};

HALVI_DIALOG_TEST_MAIN(tst_dialogAnswers)
#include "tst_dialogAnswers.moc"

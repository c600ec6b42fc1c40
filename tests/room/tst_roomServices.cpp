// The room view's services on the simulated engine: operators' group changes, moves and default messages as
// the engine would send them, the level timers, the mic-mode label and right lines, the video-area switch,
// and the group notice with its rights.
#include "support/AppTestMain.h"
#include "support/BoxAnswerer.h"
#include "support/EngineFixture.h"
#include "support/FakeMainWnd.h"
#include "support/PageHarness.h"
#include "support/RoomServiceNotices.h"
#include "support/TestClock.h"

#include "ChatTipLines.h"
#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "zelui/UIRichEdit.h"

#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

using namespace roomtest;
using halvi::test::BoxAnswerer;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

// The short circuit skips the second wait when the load fails. Callers check this before they
// record or evaluate anything, because both need the page's own scripts to be there.
bool ready(PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

// The room world with the lobby's mode, mic time and notice, and the own user's identity in the zone.
QString servicesWorld(int micMode = 3, int micTime = 300, int myIdentity = 6)
{
    // Both edits below match world()'s text letter by letter. If the spelling or spacing there
    // changes, replace() finds nothing and reports nothing, and the tests run on the unedited
    // world.
    QString json = world();
    // The notice passes through two levels of escaping: the C++ literal leaves \" and \n in the
    // JSON, which the JSON reader turns into a real quote and a line break. The quotes, the markup
    // and the address are what noticeShownAndLinked() looks for.
    json.replace(QStringLiteral("\"name\": \"Lobby\", \"default\": true"),
        QStringLiteral("\"name\": \"Lobby\", \"default\": true, \"micMode\": %1, \"micTime\": %2, "
                       "\"notice\": \"Welcome \\\"all\\\" <b>here</b>\\nsee www.example.org/a?b=1&c=2 today\"")
            .arg(micMode)
            .arg(micTime));
    // Identity 6 is what the world already holds, so the default changes nothing. Tests pass 0, 3
    // or 4 to take rights away from the own user.
    json.replace(QStringLiteral("{\"userId\": 10001, \"identity\": 6}"),
        QStringLiteral("{\"userId\": 10001, \"identity\": %1}").arg(myIdentity));
    return json;
}

// Stands for the main window: the engine's answers reach the room view through it, and it keeps the groups
// it was asked to enter.
class ServicesHost : public halvi::test::FakeMainWnd
{
public:
    ServicesHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }
    // The request is written down as "zone/group" and goes no further, so a test sees that the
    // room asked to enter again without a second entry taking place.
    void entergroup(uint64_t zid, uint64_t gid) override { entered.append(QStringLiteral("%1/%2").arg(zid).arg(gid)); }

    // Held by value, so the room lives exactly as long as its host and is already built when the
    // constructor's body links the two.
    roomWidget room { nullptr };
    QStringList entered;
};

struct Line
{
    QString text;
    QString colour;
};

} // namespace

// A test that needs a room calls enter() with its own world, which fills m_host and m_chat. The
// others build a bare roomWidget on the stack and leave both members null. cleanup() copes with
// either case and runs after each data row, so no row sees the room of the one before.
class tst_roomServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void cleanup()
    {
        // The random source is static and outlives the room. Without this the fixed 999 of
        // divertMovesOnce() would stay in force for the tests after it.
        roomWidget::setRandomSource({});
        // The harness works on a view inside the host's room, so it has to go before the host
        // does.
        m_chat.reset();
        // Null when the test built its own view or stopped before enter() made the host. Setting
        // it back to null afterwards keeps the next cleanup from removing the same window twice.
        if (m_host) {
            QVERIFY(EngineFixture::waitIdle());
            AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("MainWidget"), true);
            m_host = nullptr;
        }
    }

    // Group modify notices asking to enter again: only for the current group, only items inside the data,
    // and only an OK leaves and enters again.
    void reEnterQuestion_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<int>("claimed");
        // A negative value leaves the notice whole; otherwise the data is cut to this many bytes.
        QTest::addColumn<int>("cutTo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("reentered");

        // The end of the first item. Cutting here keeps the item { 11, 0 } and loses { 2, 0 }, the
        // one that asks to enter again, so the rows that cut here expect no question.
        const int oneItem = GroupModifyNotice::kItemsOffset + GroupModifyNotice::kItemSize;
        QTest::newRow("current group, OK") << quint64(kLobby) << -1 << -1 << true << true << true;
        QTest::newRow("current group, closed") << quint64(kLobby) << -1 << -1 << false << true << false;
        QTest::newRow("other group") << quint64(kSide) << -1 << -1 << true << false << false;
        // Zero must not be taken to mean the current group, which is the lobby here.
        QTest::newRow("group 0") << quint64(0) << -1 << -1 << true << false << false;
        // The head claims two items; only the first lies inside the data.
        QTest::newRow("item past the data") << quint64(kLobby) << 2 << oneItem << true << false << false;
        // The largest 32-bit signed count. Multiplied by an item's size in 32 bits it would
        // overflow, so a bounds check written that way could let the count through.
        QTest::newRow("count past any block") << quint64(kLobby) << 0x7fffffff << oneItem << true << false << false;
        QTest::newRow("shorter than the head") << quint64(kLobby) << -1 << 23 << true << false << false;
    }

    void reEnterQuestion()
    {
        QFETCH(quint64, group);
        QFETCH(int, claimed);
        QFETCH(int, cutTo);
        QFETCH(bool, ok);
        QFETCH(bool, asked);
        QFETCH(bool, reentered);
        enter(servicesWorld());

        // The re-enter item comes second, behind a name item of another group's kind.
        auto notice = zelsim::groupModifyNotice(group, { { 11, 0 }, { 2, 0 } }, claimed);
        if (cutTo >= 0)
            notice.cut(cutTo);
        // Created before the notice goes in, so that it is in place when the question opens.
        BoxAnswerer answerer(ok);
        EngineFixture::inject(notice);
        QVERIFY(EngineFixture::waitIdle());
        // An expected question can be polled for, but a missing one gives nothing to wait on. The
        // fixed pause gives a wrong question time to appear before the count below is taken.
        if (asked)
            QTRY_VERIFY(answerer.answered());
        else
            QTest::qWait(100);
        QCOMPARE(answerer.texts.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(answerer.texts.first(), QStringLiteral("The room's settings changed. Enter the room again now?"));
        // The answer to the box starts new engine work, so the engine has to settle a second time
        // before its calls are counted.
        QVERIFY(EngineFixture::waitIdle());
        // Entering again takes two steps in two places: exitZone shows in the engine's log, the
        // new entry in the host's list. A closed box must leave both empty.
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), reentered ? 1 : 0);
        QCOMPARE(m_host->entered,
            reentered ? QStringList { QStringLiteral("%1/%2").arg(kZone).arg(kLobby) } : QStringList());
    }

    void divertMovesOnce()
    {
        // The longest wait a move may have.
        roomWidget::setRandomSource([] { return 999; });
        enter(servicesWorld());
        // The move is not made at once. The target group and the operator are kept as properties
        // of the room until the timer fires, and an empty password leaves its property unset. The
        // fixed wait of 999 keeps the timer running while these lines look at it.
        EngineFixture::inject(halvi::test::divertNotice(kSide, kJonas, QByteArray()));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(room().property("divert.group").toULongLong(), kSide);
        QCOMPARE(room().property("divert.oper").toULongLong(), kJonas);
        QVERIFY(!room().property("divert.password").isValid());
        const int first = room().divertTimer();
        QVERIFY(first != 0);

        // A second move replaces the first one's wait: one entry, into the last group named.
        EngineFixture::inject(halvi::test::divertNotice(kLobby + 100, kKaito, QByteArrayLiteral("s3cret")));
        QVERIFY(EngineFixture::waitIdle());
        // A timer id of 0 means the wait is over. The entry is sent from there, so the engine must
        // become idle again before its log is read.
        QTRY_COMPARE_WITH_TIMEOUT(room().divertTimer(), 0, 5000);
        QVERIFY(EngineFixture::waitIdle());
        const QStringList entries = EngineFixture::calls(QStringLiteral("enterGroup"));
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().startsWith(QStringLiteral("(%1, ").arg(kLobby + 100)), qPrintable(entries.first()));
        // The group's password goes with it.
        QVERIFY2(entries.first().endsWith(QStringLiteral(", 6)")), qPrintable(entries.first()));
        // The kept target is removed once the move has been made, so it cannot leak into a later
        // one.
        QVERIFY(!room().property("divert.group").isValid());
    }

    void divertIgnored_data()
    {
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<int>("cutTo");
        QTest::newRow("failed") << 0x4000005 << -1;
        // One byte below the shortest accepted length, which pins the limit itself rather than
        // some clearly broken size.
        QTest::newRow("one byte short") << 0 << DivertNotice::kMinLength - 1;
    }

    void divertIgnored()
    {
        QFETCH(int32_t, result);
        QFETCH(int, cutTo);
        enter(servicesWorld());
        auto notice = halvi::test::divertNotice(kSide, kJonas, QByteArray(), result);
        if (cutTo >= 0)
            notice.cut(cutTo);
        EngineFixture::inject(notice);
        QVERIFY(EngineFixture::waitIdle());
        // A refused notice must leave no trace: neither a running wait nor a kept target group.
        QCOMPARE(room().divertTimer(), 0);
        QVERIFY(!room().property("divert.group").isValid());
    }

    // The password is read inside its field even when no NUL ends it.
    void divertPasswordStaysInItsField()
    {
        enter(servicesWorld());
        // Put together by hand because the field has to be filled to its last byte with no
        // terminator.
        zelsim::SimNotice notice(C_DIVERT_NOTIFY, 0);
        ByteWriter data = notice.data();
        data.u64(DivertNotice::kGroupIdOffset, kSide);
        // The explicit length copies just the field's bytes and leaves out the NUL that QByteArray
        // keeps behind its own data.
        data.bytes(DivertNotice::kPasswordOffset, QByteArray(DivertNotice::kPasswordBytes, 'p').constData(),
            DivertNotice::kPasswordBytes);
        EngineFixture::inject(notice);
        QVERIFY(EngineFixture::waitIdle());
        // The move's wait (up to a second) may already be over: what the entry hands the engine is what counts,
        // the whole field and nothing past it.
        QTRY_COMPARE_WITH_TIMEOUT(room().divertTimer(), 0, 5000);
        QVERIFY(EngineFixture::waitIdle());
        const QStringList entries = EngineFixture::calls(QStringLiteral("enterGroup"));
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries.first().startsWith(QStringLiteral("(%1, ").arg(kSide)), qPrintable(entries.first()));
        // The logged length must equal the field's size. A larger number would mean the read ran
        // on into the bytes behind the field looking for a NUL.
        QVERIFY2(entries.first().endsWith(QStringLiteral(", %1)").arg(DivertNotice::kPasswordBytes)),
            qPrintable(entries.first()));
    }

    void defaultMessage_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The length the notice states for its text, which may differ from the real one.
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("text") << QByteArray("Hello \"room\" <b>") << -1 << 0
                              << QStringList { QStringLiteral("Hello \"room\" <b>") };
        // Six bytes for four characters, since ü and ß take two bytes each. Reading them as
        // Latin-1 would give six characters.
        QTest::newRow("utf-8") << QByteArray("gr\xC3\xBC\xC3\x9F") << -1 << 0 << QStringList { QStringLiteral("grüß") };
        QTest::newRow("length shorter than the text")
            << QByteArray("abcdef") << 3 << 0 << QStringList { QStringLiteral("abc") };
        // The data ends 2048 bytes after the text starts: nothing past it is read.
        QTest::newRow("length past the data")
            << QByteArray(2047, 'x') << 65535 << 0 << QStringList { QString(2047, QLatin1Char('x')) };
        // A failed result drops the message even though a readable text came with it.
        QTest::newRow("failed") << QByteArray("no") << -1 << 0x4000005 << QStringList();
    }

    void defaultMessage()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, claimed);
        QFETCH(int32_t, result);
        QFETCH(QStringList, sent);
        enter(servicesWorld());
        EngineFixture::engine()->clearCallLog();
        EngineFixture::inject(halvi::test::defaultMsgNotice(text, claimed, result));
        QVERIFY(EngineFixture::waitIdle());
        // The text goes out as a chat message of the group on the user's behalf.
        const QStringList calls = EngineFixture::calls(QStringLiteral("sendChat"));
        QCOMPARE(calls.size(), sent.size());
        // The log writes quotes escaped, so the whole text would not match as it stands. Five
        // characters stop short of the first quote: "Hello" is compared, and the quote is the
        // seventh character.
        if (!sent.isEmpty())
            QVERIFY2(calls.first().contains(sent.first().left(5)), qPrintable(calls.first()));
    }

    // The chat page takes its input in the client's box, hosted by the room view: a room link the room inserts
    // lands in it, Return sends what it holds with the link as its jump markup, and the box empties. The
    // native box stays out of sight and never covers the chat.
    void chatInputTakesRoomLinksAndReturn_data()
    {
        QTest::addColumn<bool>("liveVideo");
        QTest::newRow("room chat") << false;
        QTest::newRow("live-video chat") << true;
    }

    void chatInputTakesRoomLinksAndReturn()
    {
        QFETCH(bool, liveVideo);
        QString worldText = servicesWorld();
        // Adds group 703 with appMode 2, whose chat runs in gameChatView instead of InterView. The
        // match depends on the exact text of group 702 in world().
        worldText.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
            QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                           "{\"groupId\": 703, \"name\": \"Stage\", \"appMode\": 2, \"users\": []}"));
        enter(worldText);
        const RoomWidgets &ui = room().widgets();
        cusWebCtrl *view = ui.InterView;
        uint64_t group = kLobby;
        if (liveVideo) {
            group = 703;
            view = ui.gameChatView;
            // The group has no password, hence the null pointer with length 0. Later checks use
            // `group`, so the message is expected in 703 for this row and in the lobby for the
            // other.
            QVERIFY(clientApp()->enterGroup(group, nullptr, 0));
            QVERIFY(EngineFixture::waitIdle());
            QCOMPARE(room().in_groupid(), qulonglong(group));
        }
        PageHarness page(view);
        QVERIFY(ready(page));
        m_host->resize(1000, 700);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        // isVisible() is true only when each ancestor is shown as well. The room may have hidden
        // some of them for its present layout, so the whole chain up to the host is shown by hand.
        for (QWidget *w = view; w && w != m_host; w = w->parentWidget())
            w->show();
        QVERIFY(page.waitFor(QStringLiteral("chatPage.inputBox() !== null")));
        // The page names the box's host once the box exists; asking again is harmless.
        page.eval(QStringLiteral("chatPage.attachInput(0)"));
        QWidget *box = view->findChild<QWidget *>(QStringLiteral("plugin-richedit"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        // Two different objects with nearly the same name: the box is "plugin-richedit" with a
        // hyphen, the editor inside it "plugin.richedit" with a dot. The key presses must go to
        // the editor.
        auto *editor = box->findChild<QTextEdit *>(QStringLiteral("plugin.richedit"));
        QVERIFY(editor);
        QVERIFY(ui.chat_inputBox->isHidden());
        QVERIFY(ui.gameplay_inputBox->isHidden());
        EngineFixture::engine()->clearCallLog();

        room().insertGroupLink(kSide);
        // The editor shows just the link's caption. The group id behind it comes to light when the
        // message is sent.
        QCOMPARE(editor->toPlainText(), QStringLiteral(">>房间【Side】"));
        QTest::keyClicks(editor, QStringLiteral(" hi"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(EngineFixture::waitIdle());
        // The caption returns as an anchor with gid 702, and its two > signs are escaped. One
        // space was typed but two stand before "hi": the box showed none after the link, so the
        // other is added when the message is made.
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendChat")),
            QStringList { QStringLiteral("(7, %1, \"<a gid=\\\"702\\\" type=\\\"jump\\\" href=\\\"ghop\\\">&gt;&gt;"
                                         "房间【Side】</a>  hi\")")
                              .arg(group) });
        QTRY_COMPARE(editor->toPlainText(), QString());
        // The page asks the box through its own object, so this checks that page and native editor
        // agree that it is empty.
        QCOMPARE(page.eval(QStringLiteral("String(chatPage.inputBox().text())")).toString(), QString());
    }

    void levelTimersFollowVisibility()
    {
        // Needs neither an engine session nor web views, because the timers depend on setVisible()
        // alone.
        roomWidget view;
        view.setVisible(true);
        const int mic = view.micLevelTimer();
        const int speaker = view.speakerLevelTimer();
        QVERIFY(mic != 0 && speaker != 0);
        // Showing a view that is already shown must leave both polls running; the repeated hide
        // below must likewise be harmless.
        view.setVisible(true);
        QVERIFY(view.micLevelTimer() != 0 && view.speakerLevelTimer() != 0);
        // The old ones were stopped before the new ones started: killing them again fails quietly.
        Q_UNUSED(mic)
        view.setVisible(false);
        QCOMPARE(view.micLevelTimer(), 0);
        QCOMPARE(view.speakerLevelTimer(), 0);
        view.setVisible(false);
        QCOMPARE(view.micLevelTimer(), 0);
    }

    // While the view is shown its two polls read the engine's levels: the microphone's sizes the level bar,
    // and the bottom page gets both.
    void levelPollsReachBarAndPage()
    {
        enter(servicesWorld());
        PageHarness bottom(room().widgets().bottomView);
        QVERIFY(ready(bottom));
        QVERIFY(bottom.record(QStringLiteral("on_refresh_device_dynamic_vol")));
        // The engine reports a microphone level only while the own user speaks.
        QVERIFY(clientApp()->joinMicQueue());
        QVERIFY(EngineFixture::waitIdle());
        // Goes through all recorded calls and keeps the level of the last one with this type. "1"
        // is the microphone, as the bar's width below shows. The result is -1 when the page was
        // not told of that type, which keeps "not told" apart from level 0.
        const auto lastLevel = [&bottom](const QString &type) {
            int level = -1;
            for (const QVariant &call : bottom.calls(QStringLiteral("on_refresh_device_dynamic_vol"))) {
                if (call.toList().value(0).toString() == type)
                    level = call.toList().value(1).toInt();
            }
            return level;
        };
        // Being in the room is not enough: before the view is shown no poll has run.
        QCOMPARE(lastLevel(QStringLiteral("1")), -1);
        room().setVisible(true);
        // The own user is speaking, so the microphone must rise above 0. The other level may
        // rightly be 0, so its check just asks for a report, which rules out -1.
        QTRY_VERIFY_WITH_TIMEOUT(lastLevel(QStringLiteral("1")) > 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(lastLevel(QStringLiteral("0")) >= 0, kWait);
        const auto *bar = room().findChild<QWidget *>(QStringLiteral("volRibbon"));
        QVERIFY(bar);
        // The level is a percentage of the bar's full width in whole numbers: level 50 gives half
        // of kLevelBarWidth, rounded down.
        QCOMPARE(bar->width(), lastLevel(QStringLiteral("1")) * roomLogic::kLevelBarWidth / 100);
        room().setVisible(false);
    }

    void micModeLabel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("queueShown"); // -1: left as it was
        QTest::newRow("free") << 1 << "IDS_FREE_MODE" << 0;
        QTest::newRow("chain") << 2 << "IDS_CHAIN_MODE" << -1;
        QTest::newRow("series") << 3 << "IDS_SERIES_MODE" << 1;
    }

    void micModeLabel()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(int, queueShown);
        enter(servicesWorld(mode));
        // The view is put into the state opposite to the expected one. For series (1) it starts
        // hidden and must appear, for free (0) it starts shown and must go, and for chain (-1) it
        // starts shown and must stay so.
        QGraphicsView *queue = room().widgets().micqueue_listview;
        // A marker state that only a layout change alters.
        queue->setVisible(queueShown != 1);
        // The host is not shown in this test, so isVisible() would be false whatever the layout
        // did. isHidden() reads the widget's own flag.
        const bool before = !queue->isHidden();
        room().updateMicModeLabel();
        QCOMPARE(room().widgets().mcb_mode->text(), key.isEmpty() ? QString() : GetString(key));
        if (queueShown < 0)
            QCOMPARE(!queue->isHidden(), before);
        else
            QCOMPARE(!queue->isHidden(), queueShown == 1);
    }

    void micRightTexts_data()
    {
        QTest::addColumn<int>("mode");
        // 3 says the mic is closed and 2 that it is opened; both decide the line by themselves.
        // With 0 the line comes from the group's mode.
        QTest::addColumn<uint>("permission");
        QTest::addColumn<QString>("line");
        QTest::newRow("not allowed beats free mode") << 1 << 3u << GetString(QStringLiteral("IDS_UNALLOW_MIC"));
        QTest::newRow("allowed") << 3 << 2u << GetString(QStringLiteral("IDS_ALLOW_MIC"));
        QTest::newRow("free") << 1 << 0u << GetString(QStringLiteral("IDS_FREE_MIC"));
        QTest::newRow("chair") << 2 << 0u << GetString(QStringLiteral("IDS_CHAIRMAN_MIC"));
        // The text holds a %d for the seconds. 120 is the mic time micRightTexts() gives the
        // world, so the two numbers must change together.
        QTest::newRow("series with its time")
            << 3 << 0u << GetString(QStringLiteral("IDS_SERIES_MIC")).replace(QLatin1String("%d"), "120");
    }

    void micRightTexts()
    {
        QFETCH(int, mode);
        QFETCH(uint, permission);
        QFETCH(QString, line);
        enter(servicesWorld(mode, 120));
        room().showMicRightTexts(permission);
        // The world's groups do not pace text chat: no interval line.
        QCOMPARE(chatTipLines(*m_chat), line.isEmpty() ? QStringList() : QStringList { line });
    }

    void micRightTextsOutsideARoom()
    {
        // Signed in, but no zone entered. The view is a local one, so m_host stays null and
        // cleanup() has no window to remove.
        QVERIFY(EngineFixture::signedIn(servicesWorld()));
        roomWidget view;
        view.initWebViews();
        PageHarness chat(view.widgets().InterView);
        QVERIFY(ready(chat));
        QVERIFY(chat.record(QStringLiteral("on_recv_msg")));
        // Inside a room permission 3 gives a line in any mode, so silence here can come only from
        // there being no room.
        view.showMicRightTexts(3);
        QVERIFY(chat.calls(QStringLiteral("on_recv_msg")).isEmpty());
    }

    void inZoneIdLeavesFullScreenFirst()
    {
        roomWidget view;
        view.getRoomLogic()->setZoneId(kZone);
        // Reading the zone id has a side effect: each call tells a full-screen player to leave.
        // The spy must therefore exist before in_zoneid() is called.
        QSignalSpy spy(&view, &roomWidget::exit_fullscreen_player);
        QCOMPARE(view.in_zoneid(), kZone);
        QCOMPARE(spy.count(), 1);
    }

    void videoAreaSwitches()
    {
        roomWidget view;
        view.initWebViews();
        // Without a new enough Flash player every group shows its video in the page.
        const bool flashOk = CPlatformConfig::instance().IsFlashVersionOk();
        // The checks below hold only without a usable Flash player. A machine that has one stops
        // here, with the reason plain, instead of failing further down.
        QVERIFY(!flashOk);
        view.convertFlashAdWebWidget(0, 0);
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("gameWidget")));
        QVERIFY(!view.findChild<cusWebCtrl *>(QStringLiteral("play_view"))->isHidden());
        // The group shown in the page by its id does the same.
        view.getRoomLogic()->setGroupId((uint64_t(90) << 32) | 798u);
        view.convertFlashAdWebWidget(0, 0);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("m_pProxyView")).size(), 0);
    }

    void micPanelForMode_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("dropdown");
        QTest::addColumn<bool>("seriesControls");
        QTest::addColumn<bool>("time");
        QTest::newRow("manager, series") << 6 << 3 << true << true << true;
        QTest::newRow("manager, free") << 6 << 1 << true << false << false;
        // A member still sees the time in series mode but gets none of the controls for changing
        // it.
        QTest::newRow("member, series") << 0 << 3 << false << false << true;
    }

    void micPanelForMode()
    {
        QFETCH(int, identity);
        QFETCH(int, mode);
        QFETCH(bool, dropdown);
        QFETCH(bool, seriesControls);
        QFETCH(bool, time);
        enter(servicesWorld(mode, 300, identity));
        // The group's mode notice after the entry lays the band out.
        const RoomWidgets &ui = room().widgets();
        // This one waits because the layout follows a notice that may come after the entry.
        QTRY_COMPARE(!ui.mcb_dropdown->isHidden(), dropdown);
        QVERIFY(ui.mic_opera[0]->isHidden());
        // Buttons 1 and 2 need both a manager and the series mode. Button 3 depends on the mode
        // alone, so a member sees it too, and button 0 stays hidden in every row.
        QCOMPARE(!ui.mic_opera[1]->isHidden(), seriesControls);
        QCOMPARE(!ui.mic_opera[2]->isHidden(), seriesControls);
        QCOMPARE(!ui.mic_opera[3]->isHidden(), mode == 3);
        QCOMPARE(!ui.mcb_time->isHidden(), time);
    }

    void micButtonsFollowTheUser()
    {
        enter(servicesWorld());
        const RoomWidgets &ui = room().widgets();
        // These two take turns in the band: 6 shows while the user is out of the queue, 7 while he
        // is in it.
        QPushButton *grab = ui.micButtons[6];
        QPushButton *leave = ui.micButtons[7];
        QVERIFY(!grab->isHidden());
        QVERIFY(leave->isHidden());
        room().on_mic();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("joinMicQueue")).size(), 1);
        // The click only sends the request. The buttons change when the engine's answer has come
        // back, so this check polls.
        QTRY_VERIFY(!leave->isHidden());
        QVERIFY(grab->isHidden());
    }

    void flowerGivenOnTheEngine()
    {
        TestClock clock;
        // Shortens the gift's wait of 2 seconds, so that the countdown at the end of the test runs
        // out well inside its 5 seconds.
        clock.setSpeedUp(20);
        QString json = servicesWorld();
        // The gift list goes in front of the zones, again by matching world()'s text.
        json.replace(QStringLiteral("\"zones\":"),
            QStringLiteral(
                "\"gifts\": [{\"giftId\": 1, \"name\": \"flower\", \"count\": 3, \"waitSeconds\": 2}],\n\"zones\":"));
        enter(json);
        PageHarness chat(room().widgets().InterView);
        QVERIFY(chat.record(QStringLiteral("remaintimechange")));
        room().freeGift()->setView(room().widgets().InterView, 2);
        // The own user waits first in the queue, so the flower goes to him.
        room().on_mic();
        QVERIFY(EngineFixture::waitIdle());
        // The gift names no receiver; the room takes whoever is first in the queue. Sending before
        // the queue has arrived would leave it without one.
        QTRY_COMPARE(room().getMicQueue()->queueAt(0), kMe);
        // 0 means the gift was accepted. The log below then shows user 10001, which the call
        // itself did not pass.
        QCOMPARE(room().send_gift(1, 1), 0u);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendGift")), QStringList { QStringLiteral("(10001, 1, 1)") });
        // After the gift the chat page is told of the time left before the next one, and the
        // room's own counter must come down to 0.
        QTRY_VERIFY(!chat.calls(QStringLiteral("remaintimechange")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(room().freeGift()->remainingSeconds(), 0, 5000);
    }

    // The notice page, its rights and the engine's refusal.
    void noticeShownAndLinked()
    {
        enter(servicesWorld());
        PageHarness notice(room().widgets().noticeview);
        QVERIFY(ready(notice));
        room().roomNotice()->reqnoticeinfo(0, kZone, kLobby);
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY2(notice.text(QStringLiteral("#text")).contains(QLatin1String("Welcome \"all\" <b>here</b>")),
            qPrintable(notice.eval(QStringLiteral("document.getElementById('text').innerHTML")).toString()));
        // The quote and the markup are text; only the address became a link, with its target completed.
        QCOMPARE(notice.eval(QStringLiteral("document.querySelectorAll('#text b').length")).toInt(), 0);
        // getAttribute() gives the target as it was written into the page. The href property would
        // return the browser's normalised form and could hide a difference.
        QCOMPARE(notice.eval(QStringLiteral("document.querySelector('#text a').getAttribute('href')")).toString(),
            QStringLiteral("http://www.example.org/a?b=1&c=2"));
        QCOMPARE(notice.eval(QStringLiteral("document.querySelector('#text a').textContent")).toString(),
            QStringLiteral("www.example.org/a?b=1&c=2"));
    }

    void autoDetectUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // The scheme is recognised in any case, and the address keeps the case it was typed in.
        QTest::newRow("capitals") << "see HTTP://A.example/x end"
                                  << "see <a target=\"_blank\" href=\"HTTP://A.example/x\">HTTP://A.example/x</a> end";
        QTest::newRow("www") << "www.a.org"
                             << "<a target=\"_blank\" href=\"http://www.a.org\">www.a.org</a>";
        QTest::newRow("ends at <") << "https://a.org<b>"
                                   << "<a target=\"_blank\" href=\"https://a.org\">https://a.org</a>&lt;b&gt;";
        // The link stops just before the ü and keeps the slash in front of it; the rest follows as
        // plain text.
        QTest::newRow("ends at non-ASCII") << QStringLiteral(
            "http://a.org/ü") << QStringLiteral("<a target=\"_blank\" href=\"http://a.org/\">http://a.org/</a>ü");
        // A quote does not end the address. It is written as &quot; in both places, so the href
        // attribute stays in one piece.
        QTest::newRow("quote in the address")
            << "http://a.org/\"onmouseover=alert(1)"
            << "<a target=\"_blank\" "
               "href=\"http://a.org/&quot;onmouseover=alert(1)\">http://a.org/&quot;onmouseover=alert(1)</a>";
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "&lt;script&gt;alert(1)&lt;/script&gt;";
        // The typed characters &nbsp; end the address, and their & is escaped so they show as
        // typed. A plain & does not end one: the notice in servicesWorld() is linked through
        // "?b=1&c=2".
        QTest::newRow("nbsp ends") << "www.a.org&nbsp;x"
                                   << "<a target=\"_blank\" href=\"http://www.a.org\">www.a.org</a>&amp;nbsp;x";
        // The chat's own markup is not the notice's: a jump link shows as the text it is.
        QTest::newRow("jump link is text")
            << "<a gid=\"5\" type=\"jump\" zid=\"7\" href=\"ghop\">go</a>"
            << "&lt;a gid=&quot;5&quot; type=&quot;jump&quot; zid=&quot;7&quot; href=&quot;ghop&quot;&gt;go&lt;/a&gt;";
        QTest::newRow("no host is text") << "http:// x"
                                         << "http:// x";
    }

    void autoDetectUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        // Works without a room, page or engine; the conversion depends on the text alone.
        notice_logic notice;
        QCOMPARE(notice.auto_detect_url(text).toString(), html);
    }

    void noticeRights_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("editor");
        // 3 and 4 are the two sides of the line: the right to edit begins at 4.
        QTest::newRow("member") << 3 << false;
        QTest::newRow("group manager") << 4 << true;
    }

    void noticeRights()
    {
        QFETCH(int, identity);
        QFETCH(bool, editor);
        enter(servicesWorld(3, 300, identity));
        PageHarness notice(room().widgets().noticeview);
        QVERIFY(ready(notice));
        QVERIFY(notice.record(QStringLiteral("on_set_notice_auth")));
        room().roomNotice()->authchange_notify();
        // The outer list holds the recorded calls, the inner one a call's arguments. Expected is
        // one call, on_set_notice_auth(true) or (false).
        QCOMPARE(notice.calls(QStringLiteral("on_set_notice_auth")), (QVariantList { QVariant(QVariantList { editor }) }));

        EngineFixture::engine()->clearCallLog();
        // The save goes past the page's button, so the room has to check the right itself: with
        // identity 3 no request may reach the engine.
        room().fill_notice_data(QStringLiteral("New notice"));
        room().roomNotice()->save_notice_info();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveNoticeInfo")).size(), editor ? 1 : 0);
    }

    void savedNoticeComesBack()
    {
        enter(servicesWorld(3, 300, 4));
        PageHarness notice(room().widgets().noticeview);
        QVERIFY(ready(notice));
        QVERIFY(notice.record(QStringLiteral("on_save_notice_info")));
        // The room must hold the engine's text first, since the save compares the new text with it
        // to decide whether anything changed.
        room().roomNotice()->reqnoticeinfo(0, kZone, kLobby);
        QVERIFY(EngineFixture::waitIdle());
        // Saving the text as it is sends nothing.
        room().fill_notice_data(room().roomNotice()->noticeText());
        EngineFixture::engine()->clearCallLog();
        room().roomNotice()->save_notice_info();
        QVERIFY(EngineFixture::calls(QStringLiteral("saveNoticeInfo")).isEmpty());

        room().fill_notice_data(QStringLiteral("Meet at 8, \"sharp\""));
        room().roomNotice()->save_notice_info();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveNoticeInfo")),
            QStringList { QStringLiteral("(%1, %2, %1, \"Meet at 8, \\\"sharp\\\"\")").arg(kZone).arg(kLobby) });
        // One answer for two saves: the unchanged text sent no request, so the page hears only of
        // the second.
        QCOMPARE(notice.calls(QStringLiteral("on_save_notice_info")).size(), 1);
        // The engine tells the room the notice changed; the room asks again and shows the saved text.
        room().roomNotice()->reqnoticeinfo(1, kZone, kLobby);
        QVERIFY(EngineFixture::waitIdle());
        // The text is read from the room after a fresh request, so it is the engine's stored copy
        // and not what the editor held.
        QTRY_COMPARE(room().roomNotice()->noticeText(), QStringLiteral("Meet at 8, \"sharp\""));
    }

    // A save the engine does not take gets no answer: the editor stays open with the text and the user is told.
    void saveNotTakenIsTold()
    {
        enter(servicesWorld(3, 300, 4));
        PageHarness notice(room().widgets().noticeview);
        QVERIFY(ready(notice));
        QVERIFY(notice.record(QStringLiteral("on_save_notice_info")));
        room().fill_notice_data(QStringLiteral("Meet at 9"));
        BoxAnswerer answerer(true);
        // Set just before the save, because it applies to the next such call. The call then
        // reports 0 and no answer follows that could close the editor.
        EngineFixture::engine()->failNextCall(QStringLiteral("saveNoticeInfo"), 0);
        room().roomNotice()->save_notice_info();
        QTRY_VERIFY(answerer.answered());
        QCOMPARE(answerer.texts, QStringList { QStringLiteral("The room notice could not be saved.") });
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(notice.calls(QStringLiteral("on_save_notice_info")).isEmpty());
        QCOMPARE(room().get_notice_inputbox_txt(), QStringLiteral("Meet at 9"));
    }

    // A guest who calls the save past the page is refused by the engine itself.
    void guestSaveRefusedByTheEngine()
    {
        enter(servicesWorld(3, 300, 0));
        room().roomNotice()->reqnoticeinfo(0, kZone, kLobby);
        QVERIFY(EngineFixture::waitIdle());
        // Kept for the last check, which must find the engine's text unchanged.
        const QString before = room().roomNotice()->noticeText();
        BoxAnswerer answerer(true);
        // Goes straight to the client object, past the room's own check. The call succeeds because
        // the request is accepted for sending; the refusal arrives later as its answer and leads
        // to the same box as a failed save.
        QVERIFY(AudioApplication::instance()->getClientApp()->saveNoticeInfo(kZone, kLobby, kZone, "hijacked"));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(answerer.answered());
        QCOMPARE(answerer.texts, QStringList { QStringLiteral("The room notice could not be saved.") });
        // Asks the engine again, since the text the room already holds would not show whether the
        // engine had stored the new one.
        room().roomNotice()->reqnoticeinfo(0, kZone, kLobby);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(room().roomNotice()->noticeText(), before);
    }

private:
    // Usable only after enter(), since m_host is null until then.
    roomWidget &room() { return m_host->room; }

    // The order matters: the host is registered as "MainWidget" before the zone is entered,
    // because the answers to the entry reach the room through it.
    void enter(const QString &worldText)
    {
        QVERIFY(EngineFixture::loadWorld(worldText));
        QVERIFY(EngineFixture::signIn());
        m_host = new ServicesHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MainWidget"), m_host);
        QVERIFY(enterZone());
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(ready(*m_chat));
        // The page must be ready first, as its own function is what gets recorded. Recording
        // begins after the entry.
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        // Signing in and entering have made engine calls of their own; from here on a test counts
        // just what it causes itself.
        EngineFixture::engine()->clearCallLog();
    }

    // Set by enter() and given up in cleanup(), which removes the window through the window
    // manager.
    ServicesHost *m_host = nullptr;
    std::unique_ptr<PageHarness> m_chat;
};

HALVI_APP_TEST_MAIN(tst_roomServices)
#include "tst_roomServices.moc"

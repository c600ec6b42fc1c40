// The room view's microphone on the simulated engine: the mode record after entering, asking for and leaving
// the mic, taking control, forbidding and opening it, the queue notice's bounds, the boxes of refused
// operations, another user's record, gifts to the first of the queue and the talk key.
#include "support/AppTestMain.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ByteWriter.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "zelui/UIVTreeScene.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

// Positions in the room's micButtons array, which button() indexes directly; a change in that
// array's order has to be repeated here, or the tests click and check the wrong buttons.
enum Button { kTakeControl = 2, kGiveUpControl = 3, kForbid = 4, kOpen = 5, kGrab = 6, kLeave = 7 };

// The bundle's format with its one text argument, cut as the room's 128-unit buffer cuts it.
QString formatted(const char *key, const QString &argument)
{
    // The cut applies to the finished text, not to the argument alone: 128 units less the
    // terminator leave 127. A long reason is therefore expected to lose its end in the box too.
    return GetString(QLatin1String(key)).replace(QStringLiteral("%s"), argument).left(127);
}

// Builds a successful answer whose record is all zeros except for the user id. The length must
// still cover the id field; one below sizeof(UserRecord) produces the record that was cut short.
QByteArray userRecordBlock(uint64_t uid, int length)
{
    QByteArray data(length, '\0');
    ByteWriter(data.data(), data.size()).u64(UserRecord::kUserIdOffset, uid);
    return simNoticeBlock(0, data);
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every case
// starts with a freshly loaded world and its own room. Tests reach the room in two ways: through
// the engine, where waitIdle() has to pass before results are checked, or by deliver(), which
// hands a hand-made block straight to the room's message handler.
class tst_roomMic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    // The order matters: the world is loaded before signing in, and the host exists before the
    // zone is entered, since room() reads through m_host. The page functions are recorded once the
    // page has loaded.
    void init()
    {
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        windows()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone());
        m_bottom = std::make_unique<PageHarness>(room().widgets().bottomView);
        QVERIFY(m_bottom->waitLoaded());
        QVERIFY(m_bottom->record(QStringLiteral("on_update_keymode")));
        QVERIFY(m_bottom->record(QStringLiteral("change_music_button_state")));
        // Signing in and entering have already made engine calls; clearing them here lets a test
        // compare exact call counts, such as one joinMicQueue.
        m_engine->clearCallLog();
    }

    // The page harness works on a view of the room, so it goes before the window does. The engine
    // is idle before the window is removed, so that no pending answer is left for a room that is
    // gone.
    void cleanup()
    {
        halvi::test::closeBoxes();
        m_bottom.reset();
        QVERIFY(EngineFixture::waitIdle());
        windows()->removeWnd(QStringLiteral("NoticeHost"), true);
        // Nothing may go through room() or button() from here until a new host is set.
        m_host = nullptr;
    }

    void enteringReadsTheGroupsMicRecord()
    {
        MicQueueManager *queue = room().getMicQueue();
        QCOMPARE(queue->micMode(), uint8_t(3));
        QVERIFY(!queue->isMicForbidden());
        QCOMPARE(queue->myUserId(), kMe);
        // The queue manager and the room logic each report a mode; both have to agree on the
        // group's value, 3 for series mode.
        QCOMPARE(room().getRoomLogic()->getMicMode(), uint8_t(3));
        QCOMPARE(room().widgets().mcb_mode->text(), GetString(QStringLiteral("IDS_SERIES_MODE")));
        // Forbid and open are a pair of which one is shown: with the mic open only forbidding is
        // offered.
        QVERIFY(!button(kForbid)->isHidden());
        QVERIFY(button(kOpen)->isHidden());
    }

    // Grab-mic: the engine queues the user, who speaks at once with the group's time counting down.
    void grabMicQueuesAndCountsDown()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        button(kGrab)->click();
        // The second click comes before the engine's answer has been waited for. The call count
        // below shows that the pair leads to one request.
        button(kGrab)->click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("joinMicQueue")).size(), 1);
        MicQueueManager *queue = room().getMicQueue();
        QCOMPARE(queue->indexInQueue(kMe), 0);
        QVERIFY(button(kGrab)->isHidden());
        QVERIFY(!button(kLeave)->isHidden());
        // A queued user can't take control as well; controlOfTheMic() checks the reverse, where
        // holding the mic disables grabbing.
        QVERIFY(!button(kTakeControl)->isEnabled());
        auto *queueView = static_cast<UIVTreeScene *>(room().widgets().micqueue_listview->scene());
        // Items of the queue view are found by "u" followed by the user id, here 10001 for the
        // signed-in user.
        QVERIFY(queueView->findItem("u10001"));
        QTRY_COMPARE(room().widgets().mcb_time->text(), QStringLiteral("300"));
        clock.advance(2500);
        // 2500 ms hold two whole seconds, and the display counts whole seconds only: 300 - 2 =
        // 298.
        QTRY_COMPARE(room().widgets().mcb_time->text(), QStringLiteral("298"));

        // Leaving the mic while speaking: the speaker stops, the queue empties and the time goes.
        room().off_mic();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(queue->queueCount(), 0);
        QVERIFY(room().widgets().mcb_time->text().isEmpty());
        QVERIFY(!button(kGrab)->isHidden());
        QVERIFY(!queueView->findItem("u10001"));
    }

    // Holding the mic is separate from queueing: isOnMic() becomes true here without any request
    // to join the queue.
    void controlOfTheMic()
    {
        MicQueueManager *queue = room().getMicQueue();
        room().on_chipin();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(queue->holdsMic());
        QVERIFY(queue->isOnMic(kMe));
        QVERIFY(button(kTakeControl)->isHidden());
        QVERIFY(!button(kGiveUpControl)->isHidden());
        QVERIFY(!button(kGrab)->isEnabled());
        // The call reaches the page asynchronously, so the check retries instead of comparing at
        // once.
        QTRY_COMPARE(m_bottom->calls(QStringLiteral("change_music_button_state")).size(), 1);

        room().on_unchipin();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(!queue->holdsMic());
        QVERIFY(!queue->isOnMic(kMe));
        QVERIFY(!button(kTakeControl)->isHidden());
        // The record is not cleared in between, so the count is cumulative: one call for taking
        // control and one for giving it up. Each entry is a list of arguments, and the second
        // argument is "0" once control is gone.
        QTRY_COMPARE(m_bottom->calls(QStringLiteral("change_music_button_state")).size(), 2);
        QCOMPARE(m_bottom->calls(QStringLiteral("change_music_button_state")).last().toList().value(1).toString(),
            QStringLiteral("0"));
    }

    void aManagerForbidsAndOpensTheMic()
    {
        MicQueueManager *queue = room().getMicQueue();
        room().on_forbid();
        QVERIFY(EngineFixture::waitIdle());
        // The arguments are zone 7, group 701 and the user in whose name the mic is forbidden, in
        // the same order as in forbiddingIsTheManagersRight().
        QCOMPARE(EngineFixture::calls(QStringLiteral("forbidMic")), QStringList { QStringLiteral("(7, 701, 10001)") });
        QVERIFY(queue->isMicForbidden());
        // The record is raw bytes, so the change kind is read as a little-endian 32-bit value: 3
        // after forbidding, 2 after opening again.
        QCOMPARE(qFromLittleEndian<quint32>(queue->modeInfo().bytes + MicModeInfo::kChangeKindOffset), 3u);
        QVERIFY(button(kForbid)->isHidden());
        QVERIFY(!button(kOpen)->isHidden());
        QVERIFY(!button(kGrab)->isEnabled());
        // Calling the slot directly goes around the disabled button. The room itself has to hold
        // the request back, so no call may show up in the log.
        room().on_mic();
        QCOMPARE(EngineFixture::calls(QStringLiteral("joinMicQueue")).size(), 0);

        room().on_unforbid();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(!queue->isMicForbidden());
        QCOMPARE(qFromLittleEndian<quint32>(queue->modeInfo().bytes + MicModeInfo::kChangeKindOffset), 2u);
        QVERIFY(!button(kForbid)->isHidden());
    }

    // The engine checks the right itself: forbidding for someone else is refused and the mic stays open.
    void forbiddingIsTheManagersRight()
    {
        // The return value only says that the request was taken; the refusal comes later with the
        // engine's answer, hence the wait before the mic's state is read.
        QVERIFY(clientApp()->forbidMic(kZone, kLobby, kMira));
        QVERIFY(EngineFixture::waitIdle());
        GroupMicInfo info;
        // With the record zeroed, a call that filled in nothing would leave the open byte at 0 and
        // fail the comparison with 1.
        std::memset(&info, 0, sizeof info);
        QVERIFY(clientApp()->getGroupMicInfo(&info));
        QCOMPARE(info.modeInfo.bytes[MicModeInfo::kMicOpenOffset], uint8_t(1));
        QVERIFY(!room().getMicQueue()->isMicForbidden());
    }

    // The engine refuses a request in a free-mode group or a forbidden one with a gate code.
    void theEngineRefusesTheQueue_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reasonKey");

        QTest::newRow("free mode") << 1 << QStringLiteral("IDS_FREE_MIC");
        QTest::newRow("series mode, forbidden") << 3 << QStringLiteral("IDS_FORBIDEN_MIC");
    }

    void theEngineRefusesTheQueue()
    {
        QFETCH(int, mode);
        QFETCH(QString, reasonKey);

        // The mode is spliced in behind the lobby's name, which relies on the exact spelling and
        // spacing in world(). If that text changes, nothing is replaced and the lobby silently
        // keeps its usual mode.
        QString json = world();
        json.replace(
            QStringLiteral("\"name\": \"Lobby\","), QStringLiteral("\"name\": \"Lobby\", \"micMode\": %1,").arg(mode));
        // init() has already entered the usual world, so it is torn down by hand and the steps are
        // repeated with the changed one. No page harness is made this time: m_bottom stays empty
        // and the rest of the test must not use it.
        cleanup();
        QVERIFY(EngineFixture::loadWorld(json));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        windows()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone());
        // Free mode is refused as it stands; the series-mode row needs the mic forbidden first to
        // be refused.
        if (mode == 3) {
            room().on_forbid();
            QVERIFY(EngineFixture::waitIdle());
            // The button stays usable through the engine: the request goes as the engine is asked directly.
        }
        // The request goes to the engine directly because the room's own on_mic() sends nothing
        // while the mic is forbidden.
        QVERIFY(clientApp()->joinMicQueue());
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(halvi::test::boxTexts(), QStringList { formatted("IDS_REQUIRE_SPEAK_FAILED", GetString(reasonKey)) });
        QCOMPARE(room().getMicQueue()->queueCount(), 0);
    }

    // The rows fix the order in which a reason is chosen: a forbidden mic first, then free mode,
    // then the gate's text for the code. With mic closed, mode 1 and an error code, the box still
    // names the forbidden mic.
    void requireSpeakReason_data()
    {
        QTest::addColumn<int>("open");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");

        QTest::newRow("forbidden wins over the code")
            << 0 << 3 << GATE_NO_PERMISSIONS << GetString(QStringLiteral("IDS_FORBIDEN_MIC"));
        QTest::newRow("forbidden wins over free mode")
            << 0 << 1 << GATE_OPERATE_ERROR << GetString(QStringLiteral("IDS_FORBIDEN_MIC"));
        QTest::newRow("free mode") << 1 << 1 << GATE_OPERATE_ERROR << GetString(QStringLiteral("IDS_FREE_MIC"));
        QTest::newRow("the gate's reason") << 1 << 3 << GATE_NO_PERMISSIONS << gateResultText(GATE_NO_PERMISSIONS);
        // A null QString stands for no box at all, which is why the tests ask isNull() and not
        // isEmpty().
        QTest::newRow("success shows nothing") << 1 << 3 << 0 << QString();
    }

    void requireSpeakReason()
    {
        QFETCH(int, open);
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, reason);

        MicModeInfo info;
        std::memset(&info, 0, sizeof info);
        info.bytes[MicModeInfo::kModeOffset] = uint8_t(mode);
        info.bytes[MicModeInfo::kMicOpenOffset] = uint8_t(open);
        // The state is planted in the queue manager without the engine, so mode, open flag and
        // result code can be combined freely. The handler takes the first two from there and the
        // code from the notice.
        room().getMicQueue()->setModeInfo(&info);
        deliver(C_REQUIRE_SPEAK_MSG, simNoticeBlock(code));
        QCOMPARE(halvi::test::boxTexts(),
            reason.isNull() ? QStringList() : QStringList { formatted("IDS_REQUIRE_SPEAK_FAILED", reason) });
    }

    void groupResults_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");

        const QString why = gateResultText(GATE_NO_PERMISSIONS);
        QTest::newRow("delete refused") << uint(C_DEL_GROUP_MSG) << GATE_NO_PERMISSIONS
                                        << formatted("IDS_DEL_GROUP_FAILED", why);
        QTest::newRow("default refused") << uint(C_SET_DEFAULT_GROUP_MSG) << GATE_NO_PERMISSIONS
                                         << formatted("IDS_SET_DEFAULT_GROUP_FAILED", why);
        // This message has a fixed text of its own, without the gate's reason in it.
        QTest::newRow("sub-room refused") << uint(C_CREATE_CHILD_ROOM_MSG) << GATE_OPERATE_ERROR
                                          << GetString(QStringLiteral("CREATE_CHILD_ROOM_ERROR"));
        QTest::newRow("delete done") << uint(C_DEL_GROUP_MSG) << 0 << QString();
        // An error code alone does not bring up a box: this message fails in the same way and
        // stays silent.
        QTest::newRow("user record of the web login ignored")
            << uint(C_WEB_AUTOLOGIN_MSG) << GATE_OPERATE_ERROR << QString();
    }

    void groupResults()
    {
        QFETCH(uint, code);
        QFETCH(int, result);
        QFETCH(QString, text);

        deliver(code, simNoticeBlock(result));
        QCOMPARE(halvi::test::boxTexts(), text.isNull() ? QStringList() : QStringList { text });
    }

    // The engine answers a default group: done for a manager, refused for anyone he names otherwise.
    void setDefaultGroupThroughTheEngine()
    {
        QVERIFY(clientApp()->setDefaultGroup(kZone, kSide, kMe));
        QVERIFY(EngineFixture::waitIdle());
        // Before checking that no box is there, pending window work has to run, or a box that
        // comes up late would be missed.
        halvi::test::settleWindows();
        QVERIFY(halvi::test::boxTexts().isEmpty());
        QVERIFY(clientApp()->setDefaultGroup(kZone, kSide, kMira));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { formatted("IDS_SET_DEFAULT_GROUP_FAILED", gateResultText(GATE_NO_PERMISSIONS)) });
    }

    // Only a full record of another user is taken in. A success with no data is passed over in
    // silence, while one with too little data shows the busy text.
    void userRecord_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<bool>("recordIn");
        QTest::addColumn<QString>("box");

        const QString busy = GetString(QStringLiteral("IDS_SYSTEM_BUSY_TIP"));
        QTest::newRow("another user") << userRecordBlock(kMira, int(sizeof(UserRecord))) << true << QString();
        QTest::newRow("my own record") << userRecordBlock(kMe, int(sizeof(UserRecord))) << false << QString();
        QTest::newRow("a record cut short") << userRecordBlock(kMira, 1000) << false << busy;
        QTest::newRow("no data") << simNoticeBlock(0) << false << QString();
        // The blanks around the reason are there to be trimmed: the box is expected to show "Not
        // now".
        QByteArray refused = zelsim::userInfoRefusal(GATE_OPERATE_ERROR, QStringLiteral("  Not now  ")).toBlock();
        QTest::newRow("refused with a reason") << refused << false << QStringLiteral("Not now");
        // Four zero bytes are two empty UTF-16 units, so the reason is present but empty and the
        // busy text takes its place.
        QTest::newRow("refused without a reason")
            << simNoticeBlock(GATE_OPERATE_ERROR, QByteArray(4, '\0')) << false << busy;
        // A reason that runs to the end of the data is read no further than the data.
        QByteArray unterminated(6, '\0');
        // Six bytes make three little-endian UTF-16 units, a, b and c, with no zero unit after
        // them. Reading has to stop at the data's length to give "abc".
        unterminated[0] = 'a';
        unterminated[2] = 'b';
        unterminated[4] = 'c';
        QTest::newRow("refused, reason without its end")
            << simNoticeBlock(GATE_OPERATE_ERROR, unterminated) << false << QStringLiteral("abc");
    }

    void userRecord()
    {
        QFETCH(QByteArray, block);
        QFETCH(bool, recordIn);
        QFETCH(QString, box);

        // The shared record outlives a single row, so it is zeroed first; an id of 0 afterwards
        // then proves that nothing was copied into it.
        std::memset(AudioApplication::instance()->curUserInfo, 0, sizeof(UserRecord));
        deliver(C_USER_INFO_MSG, block);
        QCOMPARE(bool(room().viewFlags() & roomWidget::kViewUserRecordIn), recordIn);
        QCOMPARE(NoticeReader(AudioApplication::instance()->curUserInfo, int(sizeof(UserRecord)))
                     .value<uint64_t>(UserRecord::kUserIdOffset),
            recordIn ? kMira : uint64_t(0));
        QCOMPARE(halvi::test::boxTexts(), box.isNull() ? QStringList() : QStringList { box });
    }

    void userRecordWithoutABlockShowsTheBusyBox()
    {
        // deliver() passes the address of a real block, so a missing one has to be handed to the
        // handler directly.
        room().onServerMsg(C_USER_INFO_MSG, nullptr);
        QCOMPARE(halvi::test::boxTexts(), QStringList { QStringLiteral("An update is already running. Please wait.") });
    }

    void userRecordThroughTheEngine()
    {
        QVERIFY(clientApp()->reqUserInfo(kJonas));
        QVERIFY(EngineFixture::waitIdle());
        // The flag is set by this first answer, which gives the refusal below something to clear:
        // a failed request must not leave the earlier record marked as present.
        QVERIFY(room().viewFlags() & roomWidget::kViewUserRecordIn);
        QVERIFY(clientApp()->reqUserInfo(99999));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(halvi::test::boxTexts(), QStringList { QStringLiteral("The user is not known.") });
        QVERIFY(!(room().viewFlags() & roomWidget::kViewUserRecordIn));
    }

    // The expected value is what send_gift() returns: 1 without a gift, 2 without a count, 3 with
    // nobody queued, 4 when the engine refuses and 0 when sent. The first three are found before
    // the engine is asked, so those rows expect no call.
    void sendGift_data()
    {
        QTest::addColumn<qulonglong>("gift");
        QTest::addColumn<qulonglong>("count");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("engineRefuses");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<int>("engineCalls");

        QTest::newRow("no gift") << qulonglong(0) << qulonglong(1) << true << false << 1u << 0;
        QTest::newRow("no count") << qulonglong(1) << qulonglong(0) << true << false << 2u << 0;
        QTest::newRow("nobody queued") << qulonglong(1) << qulonglong(1) << false << false << 3u << 0;
        QTest::newRow("sent") << qulonglong(1) << qulonglong(1) << true << false << 0u << 1;
        QTest::newRow("engine refuses") << qulonglong(1) << qulonglong(1) << true << true << 4u << 1;
    }

    void sendGift()
    {
        QFETCH(qulonglong, gift);
        QFETCH(qulonglong, count);
        QFETCH(bool, queued);
        QFETCH(bool, engineRefuses);
        QFETCH(uint, expected);
        QFETCH(int, engineCalls);

        // The signed-in user joins the empty queue and so becomes its first, which makes 10001 the
        // receiver in the logged call.
        if (queued) {
            room().on_mic();
            QVERIFY(EngineFixture::waitIdle());
        }
        // A refused call is logged as well, so this row expects one call just like the successful
        // one.
        if (engineRefuses)
            m_engine->failNextCall(QStringLiteral("sendGift"), 0);
        QCOMPARE(room().send_gift(gift, count), expected);
        const QStringList calls = EngineFixture::calls(QStringLiteral("sendGift"));
        QCOMPARE(calls.size(), engineCalls);
        if (engineCalls)
            QVERIFY(calls.first().startsWith(QStringLiteral("(10001, %1, %2)").arg(gift).arg(count)));
    }

    // The key name is the user's text: saved as UTF-8 and handed to the page as a string, whatever it holds.
    void updatekeymodeSavesAndTellsThePage()
    {
        // The name holds a quote, a bracket and a backslash escape. Pasted unescaped into a script
        // call, it would end the string and set the page's title to x and an e with an acute
        // accent, which the last check rules out.
        const QString name = QStringLiteral("F2\"); document.title = (\"x\\u00e9");
        room().updatekeymode(1, 113, name);
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveHotkey")).size(), 1);
        StoredHotkey stored;
        QVERIFY(StoredHotkey::read(clientApp(), &stored));
        QCOMPARE(stored.name, name);
        // The key is armed for push-to-talk.
        QVERIFY(AudioApplication::instance()->hotkeyEnabled);
        QCOMPARE(AudioApplication::instance()->hotkey, 113u);
        const QVariantList calls = m_bottom->calls(QStringLiteral("on_update_keymode"));
        QCOMPARE(calls.size(), 1);
        // Mode and key code arrive at the page as strings, and the name arrives unchanged.
        QCOMPARE(calls.first().toList(), (QVariantList { QStringLiteral("1"), QStringLiteral("113"), name }));
        QVERIFY(m_bottom->eval(QStringLiteral("document.title")).toString() != QStringLiteral("x\u00e9"));
    }

    // Leaving the room leaves the zone, forgets it and arms a stored hold-key mode again.
    void exitRoomRearmsTheStoredKey()
    {
        // This save only prepares the stored key. The log is cleared after it, so the one
        // saveHotkey counted below comes from leaving the room.
        clientApp()->saveHotkey(1, 114, "F3");
        m_engine->clearCallLog();
        room().getRoomLogic()->exit_room();
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")), QStringList { QStringLiteral("(7)") });
        QCOMPARE(room().getRoomLogic()->getZoneId(), 0u);
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveHotkey")).size(), 1);
        QCOMPARE(m_bottom->calls(QStringLiteral("on_update_keymode")).size(), 1);
    }

    // The music channel belongs to whoever holds the mic or is first in the queue; before the volume pop-up was
    // ever opened, switching it on only keeps the choice.
    void musicChannel_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("switches");

        QTest::newRow("neither holding nor first") << QStringLiteral("none") << false;
        QTest::newRow("first in the queue") << QStringLiteral("first") << true;
        QTest::newRow("holding the mic") << QStringLiteral("holding") << true;
    }

    void musicChannel()
    {
        QFETCH(QString, place);
        QFETCH(bool, switches);

        // Joining the empty queue makes the user first in it, while taking control makes him the
        // holder; the "none" row does neither.
        if (place == QLatin1String("first"))
            room().on_mic();
        else if (place == QLatin1String("holding"))
            room().on_chipin();
        QVERIFY(EngineFixture::waitIdle());
        roomLogic *logic = room().getRoomLogic();
        QVERIFY(logic->musicOn());
        m_engine->clearCallLog();
        // Despite the method's name, the second argument is the wanted on state: false switches
        // channel 2, the music, off. Where the user has the right, this shows as a volume of 0 at
        // the engine; otherwise the channel stays on and no call is made.
        logic->set_mute(2, false);
        QCOMPARE(logic->musicOn(), !switches);
        QCOMPARE(EngineFixture::calls(QStringLiteral("setMusicVolume")),
            switches ? QStringList { QStringLiteral("(0)") } : QStringList());
        if (!switches)
            return;
        m_engine->clearCallLog();
        logic->set_mute(2, true);
        QVERIFY(logic->musicOn());
        QVERIFY(EngineFixture::calls(QStringLiteral("setMusicVolume")).isEmpty());
    }

    void aVolumeChangeSwitchesTheChannelOnFirst()
    {
        // init() does not record this page function, so it has to be done before the volume
        // changes.
        QVERIFY(m_bottom->record(QStringLiteral("on_refresh_audio_volume")));
        roomLogic *logic = room().getRoomLogic();
        // The channel is switched off first, as otherwise micOn() after the volume change would
        // prove nothing.
        logic->set_mute(1, false);
        QVERIFY(!logic->micOn());
        m_engine->clearCallLog();
        logic->change_audio_volume(1, 40);
        QVERIFY(logic->micOn());
        QCOMPARE(EngineFixture::calls(QStringLiteral("setDeviceOn")), QStringList { QStringLiteral("(1, true)") });
        // The inner QVariant keeps the argument list as a single entry, so this compares one call
        // with two arguments, not two calls.
        QCOMPARE(m_bottom->calls(QStringLiteral("on_refresh_audio_volume")),
            (QVariantList { QVariant(QVariantList { QStringLiteral("1"), QStringLiteral("40") }) }));
        // A volume of 0 does not switch the channel off.
        logic->change_audio_volume(1, 0);
        QVERIFY(logic->micOn());
    }

    // The ids start at byte 56 and take 8 bytes each. 68 bytes leave 12, which is one id and a
    // half that is dropped. A claim of 65535 would mean 8184 ids, but the 8192 bytes there hold
    // (8192 - 56) / 8 = 1017. An empty queue also clears the time.
    void micQueueNotice_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("claimed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("timeCleared");

        QTest::newRow("head only") << 56 << 56 << 0 << true;
        QTest::newRow("shorter than the head") << 40 << 40 << 0 << true;
        QTest::newRow("one id") << 64 << 64 << 1 << false;
        QTest::newRow("a half id is no id") << 68 << 68 << 1 << false;
        QTest::newRow("a length past the block") << 8192 << 65535 << 1017 << false;
    }

    void micQueueNotice()
    {
        QFETCH(int, length);
        QFETCH(int, claimed);
        QFETCH(int, count);
        QFETCH(bool, timeCleared);

        QByteArray data(length, '\0');
        ByteWriter writer(data.data(), data.size());
        // Writes as many whole ids as fit, counting up from 30000. With 64 bytes the first ends
        // exactly at 64 and is written; a second would end at 72 and is not.
        for (int i = 0; MicQueueNotice::kIdsOffset + 8 * (i + 1) <= length; ++i)
            writer.u64(MicQueueNotice::kIdsOffset + 8 * i, 30000 + uint64_t(i));
        QByteArray block = simNoticeBlock(0, data);
        // Overwrites the 16-bit length in the block's head after the block is built, so that the
        // claim can differ from the data really there.
        qToLittleEndian<quint16>(quint16(claimed), block.data() + 2);
        // A visible time is set beforehand so that clearing it can be told from never having had
        // one.
        room().widgets().mcb_time->setText(QStringLiteral("42"));
        deliver(C_MIC_QUEUE_NOTIFY, block);
        MicQueueManager *queue = room().getMicQueue();
        QCOMPARE(queue->queueCount(), count);
        if (count > 0) {
            QCOMPARE(queue->queueAt(0), uint64_t(30000));
            // The last id shows that the tail was read from the right place: for 1017 ids it is
            // 31016.
            QCOMPARE(queue->queueAt(uint(count - 1)), uint64_t(30000 + count - 1));
        }
        QCOMPARE(room().widgets().mcb_time->text().isEmpty(), timeCleared);
    }

private:
    static wndManager *windows() { return AudioApplication::instance()->getWndManager(); }
    // Valid only while m_host is set, that is between init() and cleanup(); tests should not keep
    // the reference across a change of host.
    roomWidget &room() { return m_host->room; }
    QPushButton *button(int index) { return room().widgets().micButtons[index]; }
    // The block is taken by value, so the handler gets writable bytes that are the test's own and
    // live until it returns. Settling the windows afterwards lets the boxes come up before a test
    // reads their texts.
    void deliver(uint code, QByteArray block)
    {
        room().onServerMsg(code, reinterpret_cast<DataHead *>(block.data()));
        halvi::test::settleWindows();
    }

    ISimControl *m_engine = nullptr;
    NoticeHost *m_host = nullptr;
    // Tied to the current room's bottom view, so it must be reset before the host window is
    // removed.
    std::unique_ptr<PageHarness> m_bottom;
};

// The class is declared in a source file, so its moc output has to be included below for the
// Q_OBJECT parts to be defined.
HALVI_APP_TEST_MAIN(tst_roomMic)
#include "tst_roomMic.moc"

// The room's chat arrival (notice 118), broadcast control (5002) and the identity and user texts, on the
// simulated engine with notices made by its builders.
#include "support/AppTestMain.h"
#include "support/MainLog.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "RoomTestWorld.h"

#include "chat/privatechatmgr.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "live/vedioStageWidget.h"
#include "room/roomWidget.h"
#include "shell/popups/broadcastmgr.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

// Groups 703 and 704 exist only because chatWorld writes them into the world's JSON, so a number
// changed here must be changed in that text too.
constexpr uint64_t kStage = 703; // a live-video group
constexpr uint64_t kWebStage = 704; // a stage group, shown in the stage page

// Builds the test world by replacing exact pieces of the text that world() returns.
// QString::replace leaves the text as it is when the piece is not found, so a change of spacing or
// order in the shared world would silently drop these additions and show up only as failing tests
// further down.
QString chatWorld()
{
    QString json = world();
    // The whole entry of group 702 is the anchor: it is written back unchanged with the two new
    // groups after it. Their app modes choose the layout on entry, 2 for live video and 6 for the
    // stage page.
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                       "{\"groupId\": 703, \"name\": \"Stage\", \"appMode\": 2, \"users\": []},"
                       "{\"groupId\": 704, \"name\": \"Open stage\", \"appMode\": 6, \"users\": []}"));
    // The barred id has to be the one behind kJonas, since arrival sends its text-barred rows from
    // him.
    json.replace(
        QStringLiteral("\"name\": \"Seventh\","), QStringLiteral("\"name\": \"Seventh\", \"textBarred\": [20002],"));
    // messageJson relies on this word: its seven letters must come back as seven asterisks.
    json.replace(
        QStringLiteral("\"livePaceMs\": 0,"), QStringLiteral("\"livePaceMs\": 0, \"filteredWords\": [\"badword\"],"));
    return json;
}

// Window that owns the room under test and hands it the engine's notices unchanged. The room is a
// plain member, so it lives exactly as long as the host, and whatever looks into its views must be
// gone before the host is.
class ChatHost : public SelfWnd
{
public:
    ChatHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }
    roomWidget room { nullptr };
};

// Values of one chat notice. The defaults make an ordinary message from Mira to the lobby of the
// current zone, which the room shows, so a test sets only the fields it is about and any other
// outcome comes from those.
struct Row
{
    uint64_t sender = kMira;
    uint64_t receiver = 0;
    int32_t kind = 0;
    uint32_t zone = kZone;
    uint64_t group = kLobby;
    uint32_t extra = 0;
    QString text = QStringLiteral("hello");
};

// Turns a Row into the raw block of a chat notice. The simulator's builder lays out the record,
// and the extra length is then overwritten by hand, because the tests need lengths that do not
// match the data.
QByteArray chatBlock(const Row &row)
{
    zelsim::ChatFields chat;
    chat.senderName = QStringLiteral("Mira");
    chat.senderId = row.sender;
    chat.receiverId = row.receiver;
    chat.kind = row.kind;
    // The lowest byte is red: DE, 5B, 21 read from the low end give the "#de5b21" that arrival
    // expects for a tip. messageJson expects the same colour as palette index 1.
    chat.colour = 0x00215BDE;
    chat.text = row.text;
    chat.zoneId = row.zone;
    chat.groupId = row.group;
    QByteArray block = zelsim::chatNotice(chat).toBlock();
    // Only the stated length changes and no bytes are added, so any value above 0 claims data the
    // block does not hold. The write goes straight into the block's own buffer, which keeps its
    // size.
    ByteWriter(block.data(), block.size()).put<quint32>(8 + ChatMsgInfoEx::kExtraLengthOffset, row.extra);
    return block;
}

// Picks the recorded on_recv_msg calls whose first argument is the given type, "0" for chat
// messages and "1" for tip lines, in the order they were made. It needs the record() call done in
// init. A call without arguments gives an empty type and is passed over.
QList<QVariantList> pageCalls(PageHarness &page, const char *type)
{
    QList<QVariantList> found;
    for (const QVariant &call : page.calls(QStringLiteral("on_recv_msg"))) {
        const QVariantList args = call.toList();
        if (args.value(0).toString() == QLatin1String(type))
            found.append(args);
    }
    return found;
}

// Reads the second argument of a page call back into JSON. Percent-encoded text is plain ASCII, so
// toLatin1 loses nothing. Text that is not a JSON object gives an empty object, and the caller's
// comparisons then fail on empty values.
QJsonObject decoded(const QVariantList &call)
{
    return QJsonDocument::fromJson(QByteArray::fromPercentEncoding(call.value(1).toString().toLatin1())).object();
}

} // namespace

// QFETCH and addColumn need Row as a metatype. The macro specialises a Qt template, so it must
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)

class tst_roomChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    // Runs before every test and every data row, so each starts with a new world, host and room.
    // The host is registered before the zone is entered, to be in place when the entry's notices
    // come.
    void init()
    {
        QVERIFY(EngineFixture::loadWorld(chatWorld()));
        QVERIFY(EngineFixture::signIn());
        m_host = new ChatHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("ChatHost"), m_host);
        QVERIFY(enterZone());
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(m_chat->waitLoaded());
        QVERIFY(m_chat->waitFor(QStringLiteral("document.readyState === 'complete'")));
        // Recording starts only once the page is complete and the zone entered, so the lists read
        // by pageCalls begin after that.
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        // Drops the calls made by signing in and entering, so that a test can count exactly its
        // own, such as the single exitZone in broadcastControl.
        EngineFixture::engine()->clearCallLog();
    }

    // The harness goes first, as it works on a view inside the room. Waiting for idle then lets
    // outstanding notices run while the host is still registered, and only after that is the host
    // removed.
    void cleanup()
    {
        m_chat.reset();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("ChatHost"), true);
    }

    // Each row copies the ordinary message and changes the fields its name speaks of. Read
    // together, the rows fix which check wins when several apply.
    void arrival_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("shown"); // "message", "tip", "private" or "" for nothing
        QTest::addColumn<bool>("logged");

        Row row;
        QTest::newRow("a message") << row << "message" << false;
        Row extra4 = row;
        extra4.extra = 4;
        QTest::newRow("extra length past the data") << extra4 << "" << true;
        Row huge = row;
        // A length near the top of 32 bits: added to an offset of 0x20 it would wrap round to 0x10
        // and look as if it fitted. The record must be refused and logged just like the one with
        // length 4.
        huge.extra = 0xFFFFFFF0u;
        QTest::newRow("extra length that would wrap") << huge << "" << true;
        Row noZone = row;
        // The receiver is the own user, which would otherwise make it a private message, so the
        // row shows that the zone is checked before the receiver.
        noZone.zone = 0;
        noZone.receiver = kMe;
        QTest::newRow("zone 0, even for me") << noZone << "" << false;
        Row otherZone = row;
        otherZone.zone = 8;
        otherZone.receiver = kMe;
        QTest::newRow("another zone, even for me") << otherZone << "" << false;
        // Being addressed to the own user outweighs the group: this arrives as private, while the
        // next row, from the same group without a receiver, shows nothing.
        Row mine = row;
        mine.receiver = kMe;
        mine.group = kSide;
        QTest::newRow("for me from another group") << mine << "private" << false;
        Row otherGroup = row;
        otherGroup.group = kSide;
        QTest::newRow("another group") << otherGroup << "" << false;
        Row noGroup = row;
        noGroup.group = 0;
        QTest::newRow("group 0") << noGroup << "" << false;
        Row barred = row;
        barred.sender = kJonas;
        QTest::newRow("text-barred sender") << barred << "" << false;
        // The bar covers tips as well: kind 2 from an allowed sender is shown, as the row "a
        // system tip" has it.
        Row barredTip = barred;
        barredTip.kind = 2;
        QTest::newRow("text-barred sender's tip") << barredTip << "" << false;
        Row tip = row;
        tip.kind = 2;
        QTest::newRow("a system tip") << tip << "tip" << false;
        Row kind3 = row;
        kind3.kind = 3;
        QTest::newRow("kind 3") << kind3 << "" << false;
    }

    // Injects one notice and checks every place it could appear, so a row also fails when the
    // notice shows up somewhere it should not.
    void arrival()
    {
        QFETCH(Row, row);
        QFETCH(QString, shown);
        QFETCH(bool, logged);

        QSignalSpy privates(privatechatmgr::instance(), &privatechatmgr::privatechatmsghappen);
        // The log is shared by all the rows and keeps growing, so the test compares the count
        // before and after instead of looking for the line.
        const int logBefore = halvi::test::mainLog().count(QStringLiteral("ChatMsgInfoEx数据长度错误！"));
        EngineFixture::inject(C_CHAT_MSG_NOTIFY, chatBlock(row));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(pageCalls(*m_chat, "0").size(), shown == QLatin1String("message") ? 1 : 0);
        const QList<QVariantList> tips = pageCalls(*m_chat, "1");
        QCOMPARE(tips.size(), shown == QLatin1String("tip") ? 1 : 0);
        if (!tips.isEmpty()) {
            QCOMPARE(decoded(tips.first()).value(QStringLiteral("rgbvalue")).toString(), QStringLiteral("#de5b21"));
            QCOMPARE(decoded(tips.first()).value(QStringLiteral("content")).toString(), row.text);
        }
        QCOMPARE(privates.size(), shown == QLatin1String("private") ? 1 : 0);
        // The manager is a singleton that outlives the room. Without this, the private message of
        // one row would still be pending in the next.
        privatechatmgr::instance()->clearpending();
        const int logAfter = halvi::test::mainLog().count(QStringLiteral("ChatMsgInfoEx数据长度错误！"));
        QCOMPARE(logAfter - logBefore, logged ? 1 : 0);
    }

    // Checks the fields of the JSON that the chat page gets for an ordinary message, with the
    // filtered word already masked.
    void messageJson()
    {
        Row row;
        row.text = QStringLiteral("a badword here");
        EngineFixture::inject(C_CHAT_MSG_NOTIFY, chatBlock(row));
        QVERIFY(EngineFixture::waitIdle());
        const QList<QVariantList> messages = pageCalls(*m_chat, "0");
        QCOMPARE(messages.size(), 1);
        // The text reaches the page percent-encoded: nothing in it can end the script string.
        QVERIFY(!messages.first().value(1).toString().contains(QLatin1Char('"')));
        const QJsonObject json = decoded(messages.first());
        QCOMPARE(json.value(QStringLiteral("sendusername")).toString(), QStringLiteral("Mira"));
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, so the id is
        // compared as a double.
        QCOMPARE(json.value(QStringLiteral("senduserid")).toDouble(), double(kMira));
        QCOMPARE(json.value(QStringLiteral("content")).toString(), QStringLiteral("a ******* here"));
        // The record's colour as a palette index of the active chat panel.
        QCOMPARE(json.value(QStringLiteral("fontcolor")).toInt(), 1);
    }

    void liveVideoText_data()
    {
        QTest::addColumn<uint>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("handed"); // empty: nothing handed to the engine

        QTest::newRow("own preview") << 4u << "hello" << QString();
        // Blanks are escaped before the trim, so they stay as entities.
        QTest::newRow("playing, plain") << 5u << "  hi & bye "
                                        << "&nbsp;&nbsp;hi&nbsp;&amp;&nbsp;bye&nbsp;";
        // Once the shortcut is taken out nothing is left, and an empty text must not reach the
        // engine at all. The next row gets there in two steps, first the anchor's tags and then
        // the shortcut inside.
        QTest::newRow("playing, only a shortcut") << 5u << "[smile]" << QString();
        QTest::newRow("playing, only an anchor and shortcuts")
            << 6u << "<a href=\"http://x.org\">[smile]</a>" << QString();
        QTest::newRow("playing, anchor removed") << 7u << "<a href=\"http://x.org\">go</a>"
                                                 << "go";
    }

    // Enters the live-video group, forces the play state of the row and sends one message, then
    // looks at what was passed to putLiveChatText.
    void liveVideoText()
    {
        QFETCH(uint, state);
        QFETCH(QString, text);
        QFETCH(QString, handed);

        QVERIFY(clientApp()->enterGroup(kStage, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(room().in_groupid(), qulonglong(kStage));
        room().videoLogic()->InitGameSurface(int(state), true);
        // Cleared after the entry and the change of state, so that only calls caused by the
        // message below are counted.
        EngineFixture::engine()->clearCallLog();
        Row row;
        // The message must carry the group now entered. With the default lobby it would be dropped
        // as coming from another group, and the rows that expect nothing would pass for the wrong
        // reason.
        row.group = kStage;
        row.text = text;
        EngineFixture::inject(C_CHAT_MSG_NOTIFY, chatBlock(row));
        QVERIFY(EngineFixture::waitIdle());
        const QStringList put = EngineFixture::calls(QStringLiteral("putLiveChatText"));
        QCOMPARE(put.size(), handed.isEmpty() ? 0 : 1);
        // The quotes on both sides make this a match of the whole argument: for the last row, a
        // leftover tag around "go" would fail, where a plain search for "go" would not notice.
        if (!handed.isEmpty())
            QVERIFY2(put.first().contains(QLatin1Char('"') + handed + QLatin1Char('"')), qPrintable(put.first()));
        // Takes back the play state that InitGameSurface set, before cleanup removes the room.
        room().videoLogic()->ClearGamePlayState(0);
    }

    void broadcastControl()
    {
        // A payload that claims more than the data is not copied; nothing is shown without a chat panel.
        QByteArray block = zelsim::broadcastCtrlNotice(BroadcastCtrlNotice::kRoomBroadcast, "abc").toBlock();
        // The length is stored low byte first: 40 1F is 0x1F40, or 8000, against a real payload of
        // 3 bytes. The explicit size 4 matters because the bytes contain zeros; without it the
        // array would end after two bytes and the replacement would shorten the block.
        block.replace(8 + BroadcastCtrlNotice::kPayloadLengthOffset, 4, QByteArray("\x40\x1f\x00\x00", 4)); // 8000
        EngineFixture::inject(C_BROADCAST_CTRL_NOTIFY, block);
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(EngineFixture::calls(QStringLiteral("decodeRoomBroadcast")).isEmpty());
        QVERIFY(
            halvi::test::mainLog().contains(QStringLiteral("roomWidget::onmsg_boardcast_notify, code=4093640762.")));
        // Leaving needs no chat panel.
        EngineFixture::inject(zelsim::broadcastCtrlNotice(BroadcastCtrlNotice::kLeaveRoom, QByteArray()));
        QVERIFY(EngineFixture::waitIdle());
        // Exactly one call, which also shows that the refused broadcast before it did not make the
        // room leave.
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), 1);
    }

    void roomBroadcastArrives()
    {
        broadcastmgr *store = broadcastmgr::instance();
        // The store is a singleton shared between tests, so it is emptied here and again at the
        // end, and the pending counts below start from 0.
        store->removeAll();
        // init records only on_recv_msg. Broadcasts reach the page through a function of their
        // own, which has to be recorded separately.
        QVERIFY(m_chat->record(QStringLiteral("on_recv_broadcast")));
        // The user's own broadcast shows in the chat and lights nothing: he has read it.
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        // Takes the full way round: the room sends through the engine, the notice comes back, and
        // the room has the engine decode it, hence the single decodeRoomBroadcast call.
        room().roomChat()->send_boardmsg(QStringLiteral("Hello <b>all</b>"));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("decodeRoomBroadcast")).size(), 1);
        QCOMPARE(store->pendingCount(), 0);
        QVERIFY(unread.isEmpty());
        const QVariantList lines = m_chat->calls(QStringLiteral("on_recv_broadcast"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().toList().value(0).toString(), QStringLiteral("Room broadcast:Hello <b>all</b>"));
        // The page function gets the tags as they were typed, and they can still be read in the
        // page's text, so the page inserted them as text and not as markup.
        QCOMPARE(
            m_chat->text(QStringLiteral("#messages .broadcast")), QStringLiteral("Room broadcast:Hello <b>all</b>"));
        // Another user's waits as unread.
        EngineFixture::inject(zelsim::roomBroadcastNotice(kMira, kZone, QStringLiteral("Open mic")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(store->pendingCount(), 1);
        QCOMPARE(unread.size(), 1);
        store->removeAll();
    }

    // In a stage group the broadcast is a system line of the stage page the user sees, and waits as unread.
    void roomBroadcastOnTheStage()
    {
        broadcastmgr *store = broadcastmgr::instance();
        store->removeAll();
        QVERIFY(m_chat->record(QStringLiteral("on_recv_broadcast")));
        QVERIFY(clientApp()->enterGroup(kWebStage, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kWebStage));
        // Made after the entry, when the stage group is the one laid out. It is a local, so it is
        // gone before cleanup removes the room.
        PageHarness stage(room().widgets().stage_vedio);
        QVERIFY(stage.waitLoaded());
        QVERIFY(stage.waitFor(QStringLiteral("document.readyState === 'complete'")));
        EngineFixture::inject(zelsim::roomBroadcastNotice(kMira, kZone, QStringLiteral("Open <b>mic</b>")));
        QVERIFY(EngineFixture::waitIdle());
        // Reads only the newest tip, since the page may already hold others, and gives an empty
        // text while there is none, so QTRY_COMPARE can keep asking until the broadcast arrives.
        const QString lastTip = QStringLiteral("(function () { var tips = document.querySelectorAll('#messages .tip');"
                                               " return tips.length ? tips[tips.length - 1].textContent : ''; })()");
        QTRY_COMPARE(stage.eval(lastTip).toString(), QStringLiteral("Room broadcast:Open <b>mic</b>"));
        // A second proof that the tags were not taken as markup: no b element was created among
        // the messages.
        QCOMPARE(stage.eval(QStringLiteral("document.querySelectorAll('#messages b').length")).toInt(), 0);
        // The chat page is not the one in view here, so it must not receive the line as well.
        QVERIFY(m_chat->calls(QStringLiteral("on_recv_broadcast")).isEmpty());
        QCOMPARE(store->pendingCount(), 1);
        store->removeAll();
    }

    // "which" selects the case in operatorLines, so rows and cases have to be changed together.
    // "lines" is the complete list of tips in order, and an empty list means that nothing may be
    // shown.
    void operatorLines_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("text barred by a manager")
            << 0 << QStringList { QStringLiteral("Room manager Demo barred Mira from typing.") };
        // The operator's id is one the room cannot name, so the line leaves the operator out
        // instead of showing a bare number.
        QTest::newRow("speech allowed, operator unknown")
            << 1 << QStringList { QStringLiteral("Mira may speak again.") };
        QTest::newRow("identity changed in the group")
            << 2
            << QStringList { QStringLiteral(
                   "Room manager Demo changed Mira from Guest to Group manager at 10:20:30.") };
        QTest::newRow("room-wide change from 4 of a guest is ignored") << 3 << QStringList {};
        QTest::newRow("new group, name as text")
            << 4 << QStringList { QStringLiteral("Kaito created the group <b>New</b>.") };
        // The mode notice says what the group's mic allows, then shows the held line.
        QTest::newRow("kicked from the group: the line waits for the mic mode")
            << 5
            << QStringList { QStringLiteral("Queue mode: each speaker has 300 seconds on the microphone."),
                   QStringLiteral("Kaito kicked you out of Lobby for 2 minutes. Reason: spam") };
        QTest::newRow("kicked from the room without a reason: no dangling reason")
            << 6 << QStringList { QStringLiteral("Demo was kicked out by Kaito from Seventh.") };
    }

    // Fills one notice of each sort with common values, lets the case change what it needs, and
    // compares the tip lines that reached the chat page.
    void operatorLines()
    {
        QFETCH(int, which);
        QFETCH(QStringList, lines);
        // Holds the time still until the end of the test, so the line about the changed identity
        // can name 10:20:30 exactly.
        halvi::test::TestClock clock(QDateTime(QDate(2026, 1, 2), QTime(10, 20, 30)));
        zelsim::UserRightFields right;
        right.zoneId = kZone;
        right.groupId = kLobby;
        right.operatorId = kMe;
        right.targetId = kMira;
        right.targetName = QStringLiteral("Mira");
        right.reason = "spam";
        zelsim::IdentityChangeFields change;
        change.zoneId = kZone;
        change.groupId = kLobby;
        change.userId = kMira;
        change.newIdentity = 4;
        change.operatorId = kMe;
        switch (which) {
        case 0:
            right.kind = 6;
            EngineFixture::inject(zelsim::userRightNotice(right));
            break;
        case 1:
            right.kind = 5;
            right.operatorId = kNobodyId;
            EngineFixture::inject(zelsim::userRightNotice(right));
            break;
        case 2:
            EngineFixture::inject(zelsim::identityChangedNotice(change));
            break;
        case 3:
            // The zone's own id in the group field is what makes this change room-wide; case 2 has
            // the lobby there and is shown.
            change.groupId = kZone;
            change.oldIdentity = 4;
            change.newIdentity = 0;
            EngineFixture::inject(zelsim::identityChangedNotice(change));
            break;
        case 4:
            EngineFixture::inject(zelsim::createGroupNotice(0, 704, QStringLiteral("<b>New</b>"), kKaito, kSide));
            break;
        case 5:
            right.kind = 1;
            right.operatorId = kKaito;
            right.targetId = kMe;
            right.targetName = QStringLiteral("Demo");
            // 150 seconds are two and a half minutes, and the line says 2: the part of a minute is
            // dropped.
            right.seconds = 150;
            EngineFixture::inject(zelsim::userRightNotice(right));
            QVERIFY(EngineFixture::waitIdle());
            // Proves that the line is really held back. Without this check, a line shown at once,
            // ahead of the mode's line, would be noticed only by its order.
            QVERIFY(pageCalls(*m_chat, "1").isEmpty());
            EngineFixture::inject(zelsim::micModeNotice());
            break;
        case 6:
            right.kind = 3;
            right.operatorId = kKaito;
            right.targetId = kMira;
            // The id is Mira's but the name is Demo, and the expected line says Demo: the name
            // comes from the notice and is not looked up by id.
            right.targetName = QStringLiteral("Demo");
            right.reason = "";
            right.seconds = 600;
            EngineFixture::inject(zelsim::userRightNotice(right));
            break;
        }
        QVERIFY(EngineFixture::waitIdle());
        QStringList shown;
        for (const QVariantList &call : pageCalls(*m_chat, "1"))
            shown.append(decoded(call).value(QStringLiteral("content")).toString());
        QCOMPARE(shown, lines);
    }

    // Covers the fallbacks: identity 3 has no name, so identityName gives an empty text and
    // get_bandname its own wording, and an unknown user is shown by number.
    void identityTexts()
    {
        QCOMPARE(roomWidget::identityName(3), QString());
        QCOMPARE(room().get_bandname(3), QStringLiteral("Unknown identity"));
        QCOMPARE(room().get_bandname(6), QStringLiteral("Room manager"));
        QCOMPARE(room().getUserName(kNobodyId), QString::number(kNobodyId));
        QCOMPARE(room().getUserName(kMira), QStringLiteral("Mira"));
        // This is the largest 64-bit unsigned value. Going through a signed number would give -1,
        // and through a double a rounded figure.
        QCOMPARE(roomWidget::userIdText(18446744073709551615ull), QStringLiteral("18446744073709551615"));
    }

    // The choices depend on both identities, the target's and the viewer's. The expected ids are
    // in the order in which they are offered, and the last row shows that the list may be empty.
    void identityChoices_data()
    {
        QTest::addColumn<uint>("target");
        QTest::addColumn<uint>("mine");
        QTest::addColumn<QList<uint>>("ids");
        QTest::newRow("registered seen by the owner") << 1u << 16u << QList<uint> { 4, 6, 8, 50 };
        QTest::newRow("vice owner seen by a vice owner") << 8u << 8u << QList<uint> { 51 };
        QTest::newRow("member seen by the super manager") << 2u << 128u << QList<uint> { 4, 6, 8, 16 };
        QTest::newRow("owner seen by the super manager") << 16u << 128u << QList<uint> { 56 };
        QTest::newRow("group manager seen by a guest") << 4u << 0u << QList<uint> { 51 };
        QTest::newRow("guest seen by a guest") << 0u << 0u << QList<uint> {};
    }

    // Collects the first part of each choice as its id and requires some text in the second.
    // Comparing whole lists makes a missing, extra or reordered choice fail.
    void identityChoices()
    {
        QFETCH(uint, target);
        QFETCH(uint, mine);
        QFETCH(QList<uint>, ids);
        QList<uint> got;
        for (const auto &choice : roomWidget::identityChangeChoices(target, mine)) {
            got.append(choice.first);
            QVERIFY(!choice.second.isEmpty());
        }
        QCOMPARE(got, ids);
    }

private:
    // An id the room has no user for, used to reach the fallbacks in getUserName and in the
    // operator lines.
    static constexpr uint64_t kNobodyId = 99999;
    // Follows m_host without a check, so it may be used only between the creation of the host in
    // init and its removal in cleanup.
    roomWidget &room() { return m_host->room; }
    ChatHost *m_host = nullptr;
    std::unique_ptr<PageHarness> m_chat;
};

HALVI_APP_TEST_MAIN(tst_roomChat)
#include "tst_roomChat.moc"

// The room view's notice dispatcher, fed with notices as the engine hands them over: codes outside its table
// change nothing, each guard drops what it must, and the handling written in the dispatcher writes the chat
// lines, page calls and engine calls it should, never reading past a notice's data.
#include "support/AppTestMain.h"
#include "support/MainLog.h"
#include "support/PageHarness.h"

#include "RoomTestWorld.h"

#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeCodes.h"
#include "framework/ICardPictureAnswers.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

// The view's page is loaded and its scripts have run.
bool ready(PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

constexpr uint64_t kOdd = 20005; // a user whose name holds format specifiers
constexpr uint64_t kNobody = 99999; // in no group of the zone

// The room world, with a zone name that looks like markup and a user whose name looks like a format.
QString noticeWorld()
{
    // QString::replace changes nothing when its pattern is absent, so each pattern must match the
    // text of world() to the letter, spaces included. If world() is reworded, these edits silently
    // drop out and the tests run on the plain world.
    QString json = world();
    json.replace(QStringLiteral("\"name\": \"Seventh\""), QStringLiteral("\"name\": \"<b>Seventh</b>\""));
    json.replace(QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}"),
        QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}, {\"userId\": 20005, \"nickname\": \"%s%n%d\"}"));
    // Defining user 20005 is not enough: the id also has to stand in the member list, so that its
    // odd name can be looked up when a notice names it.
    json.replace(
        QStringLiteral("\"users\": [20001, 20002, 20003]"), QStringLiteral("\"users\": [20001, 20002, 20003, 20005]"));
    return json;
}

// Stands for the mic-card picture window: it keeps the answers it is handed.
class CardWindow : public SelfWnd, public ICardPictureAnswers
{
public:
    // The window takes no notices of its own. What the tests look at arrives through the two
    // answer methods below.
    void onServerMsg(uint, DataHead *) override { }
    void on_delete_result(uint32_t picture, bool succeeded) override
    {
        // A bool goes through arg() as a number, so a deletion of picture 3 that worked is kept as
        // "delete 3 1" and a failed one as "delete 3 0".
        answers.append(QStringLiteral("delete %1 %2").arg(picture).arg(succeeded));
    }
    void on_upload_result(uint32_t picture, bool succeeded) override
    {
        answers.append(QStringLiteral("upload %1 %2").arg(picture).arg(succeeded));
    }

    // Oldest first and never cleared, so a test can compare the whole list, and with it the order
    // of the answers.
    QStringList answers;
};

// One chat line as the page received it. The colour stays the string of the JSON, such as
// "#de5b21", and is not parsed.
struct Line
{
    QString text;
    QString colour;
};

// The tip lines the chat page was given, decoded as the page decodes them.
QList<Line> tipLines(PageHarness &chat)
{
    // Reads the recorded on_recv_msg calls, so it sees lines only once record() has been called
    // for that function. Lines come back in the order of the calls.
    QList<Line> lines;
    for (const QVariant &call : chat.calls(QStringLiteral("on_recv_msg"))) {
        const QVariantList args = call.toList();
        // The first argument tells the kind of line; calls with anything but "1" are not tip lines
        // and are passed over.
        if (args.value(0).toString() != QLatin1String("1"))
            continue;
        // Percent-encoded text is plain ASCII, so toLatin1() loses nothing. Decoding gives UTF-8
        // JSON: a note sign sent as %E2%99%AA becomes U+266A again.
        const QByteArray json = QByteArray::fromPercentEncoding(args.value(1).toString().toLatin1());
        // Text that is not valid JSON gives an empty object, and so a line with empty text and
        // colour. It still counts as a line, so a test that expects none fails on it.
        const QJsonObject line = QJsonDocument::fromJson(json).object();
        lines.append(
            { line.value(QStringLiteral("content")).toString(), line.value(QStringLiteral("rgbvalue")).toString() });
    }
    return lines;
}

// Drops the colours and keeps the order, for tests that compare the wording alone.
QStringList texts(const QList<Line> &lines)
{
    QStringList list;
    for (const Line &line : lines)
        list.append(line.text);
    return list;
}

// Counts the visible top-level widgets. init() takes the count once the room is ready and
// outsideTheTable() compares with it, so a message box or window opened by a notice shows as a
// difference.
int shownTopLevels()
{
    int shown = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isVisible() ? 1 : 0;
    return shown;
}

// A field of a notice's data, little-endian; one past the data is dropped.
template <typename T> void put(QByteArray &data, int offset, T value)
{
    // Offsets count from the start of the data, not from the start of the block, whose head takes
    // the first 8 bytes. They need no alignment: noticeChanged() puts a 64-bit group id at offset
    // 4.
    ByteWriter(data.data(), data.size()).put<T>(offset, value);
}

QByteArray block(int32_t result, const QByteArray &data)
{
    // The block holds a copy of the data, so later changes to the data do not reach it; a test
    // that alters a field has to build the block again.
    return simNoticeBlock(result, data);
}

// A block whose head claims a length of its own, whatever the data.
QByteArray blockClaiming(int32_t result, const QByteArray &data, quint16 length)
{
    QByteArray b = simNoticeBlock(result, data);
    // The head keeps the data's length as a 16-bit little-endian number at byte 2. Overwriting it
    // leaves the data and the size of the buffer as they are, so 65535 here claims far more than
    // was put in.
    qToLittleEndian<quint16>(length, b.data() + 2);
    return b;
}

} // namespace

// Each test runs in a newly loaded world with its own room: init() enters the zone and starts
// recording, the test hands blocks straight to onServerMsg(), and cleanup() takes the room down.
// Effects are read back from the chat page's recorded calls and the engine's call log.
class tst_roomNotices : public QObject
{
    Q_OBJECT

private slots:
    // The main log, for the lines the dispatcher writes.
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        // The world is loaded afresh for each row of a data-driven test too, since QtTest calls
        // init() before every row. No row sees the queue, notice or calls of another.
        m_engine = EngineFixture::loadWorld(noticeWorld());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone());
        // The group guards depend on this: rows with kLobby name the group the room is in, and
        // rows with kSide name another.
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(ready(*m_chat));
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        // Signing in and entering the zone made engine calls of their own. They are cleared so
        // that tests can compare the log exactly or count its entries.
        m_engine->clearCallLog();
        // Taken last, when the room's own windows are already up, so that they are part of the
        // count to compare with.
        m_shown = shownTopLevels();
    }

    void cleanup()
    {
        // The random source belongs to the class and not to one room, so a fixed number set by a
        // test would otherwise carry over into the next one.
        roomWidget::setRandomSource({});
        // The harness works on a view inside the room, so it has to go before the window that
        // holds the room.
        m_chat.reset();
        // Lets the engine finish what it still has to deliver while the room is there to receive
        // it.
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("NoticeHost"), true);
        // The window is gone from the manager, so the pointer is cleared and room() must not be
        // called until init() has set it again.
        m_host = nullptr;
    }

    void outsideTheTable_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int32_t>("result");

        // Five codes, each with result 0 and with a failure, make ten rows. A notice can take a
        // separate path for a failed result, so both are tried.
        for (uint code : { 103u, 1003u, 2013u, 4003u, 6106u }) {
            QTest::addRow("%u", code) << code << 0;
            QTest::addRow("%u failed", code) << code << 0x4000005;
        }
        // This code is tried with a failure alone; the row claims nothing about what it does with
        // result 0.
        QTest::newRow("115 failed") << uint(C_GROUP_LIST_NOTIFY) << 0x4000005;
    }

    void outsideTheTable()
    {
        QFETCH(uint, code);
        QFETCH(int32_t, result);

        // Bytes of 0x11 rather than zeros: any 32-bit field read from them is 0x11111111, so
        // handling that wrongly used the data would work with ids and counts that are not zero and
        // be easier to notice.
        QByteArray b = block(result, QByteArray(2000, '\x11'));
        room().onServerMsg(code, reinterpret_cast<DataHead *>(b.data()));
        // Calls and answers may arrive after onServerMsg() has returned. Without this wait the
        // checks below could pass too early.
        QVERIFY(EngineFixture::waitIdle());
        // The member count the room refreshes every second is the only call that may come meanwhile.
        QStringList calls = m_engine->callLog();
        calls.removeAll(QStringLiteral("ZelAudioClientApp::getGroupUserCount()"));
        QCOMPARE(calls, QStringList());
        QVERIFY(tipLines(*m_chat).isEmpty());
        QCOMPARE(shownTopLevels(), m_shown);
        // The room must still be where init() put it: none of these notices may move it to another
        // zone or group.
        QCOMPARE(room().in_zoneid(), uint(kZone));
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
    }

    void sendGiftAnswer_data()
    {
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<quint32>("answer");
        QTest::addColumn<int>("length");
        // The length written into the head; -1 leaves the true one in place.
        QTest::addColumn<int>("claimed");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("line");

        // The head's result is 1, yet the answer is taken as accepted: the code inside the data
        // decides, not the head.
        QTest::newRow("accepted, head not 0") << 1 << 0u << 80 << -1 << true << QString();
        QTest::newRow("no flowers left") << 0 << 0x4000022u << 80 << -1 << true
                                         << QStringLiteral("You have no flowers left to give.");
        QTest::newRow("gift unknown") << 0 << 0x4000021u << 80 << -1 << true
                                      << QStringLiteral("This gift does not exist.");
        // A code without a text of its own is shown in decimal: 0x4000030 is 67108864 + 48 =
        // 67108912.
        QTest::newRow("other code") << 0 << 0x4000030u << 80 << -1 << true
                                    << QStringLiteral("The gift could not be sent (code 67108912).");
        // The last count takes bytes 72 to 79, so 80 bytes are the least that hold the answer.
        // With 79 the whole notice is dropped, the line for the answer code included.
        QTest::newRow("one short") << 0 << 0x4000030u << 79 << -1 << false << QString();
        QTest::newRow("length past the block") << 0 << 0u << 80 << 65535 << true << QString();
    }

    void sendGiftAnswer()
    {
        QFETCH(int32_t, result);
        QFETCH(quint32, answer);
        QFETCH(int, length);
        QFETCH(int, claimed);
        QFETCH(bool, counted);
        QFETCH(QString, line);

        // In an ordinary room the flower counts go to the room chat's page.
        PageHarness gift(room().widgets().InterView);
        QVERIFY(ready(gift));
        // This harness looks at the same view as m_chat but records two other functions, so the
        // page calls and the tip lines are read separately.
        QVERIFY(gift.record(QStringLiteral("flowerNumsChanged")));
        QVERIFY(gift.record(QStringLiteral("sendFlowerResultNotice")));
        QByteArray data(length, '\0');
        // The answer code sits at offset 8 and the three counts at 56, 64 and 72. Different
        // values, 5, 3 and 60, show up any mix-up between them.
        put<quint32>(data, 8, answer);
        put<quint64>(data, 56, 5);
        put<quint64>(data, 64, 3);
        if (length >= 80)
            put<quint64>(data, 72, 60);
        QByteArray b = claimed < 0 ? block(result, data) : blockClaiming(result, data, quint16(claimed));
        room().onServerMsg(C_SEND_GIFT_MSG, reinterpret_cast<DataHead *>(b.data()));

        const QVariantList counts = gift.calls(QStringLiteral("flowerNumsChanged"));
        QCOMPARE(counts.size(), counted ? 1 : 0);
        if (counted) {
            // The page gets the counts as decimal strings, in the order they have in the data.
            QCOMPARE(counts.first().toList(), (QVariantList { "5", "3", "60" }));
            // The page is told the answer code whether the gift was accepted or not, as a decimal
            // string: 0x4000022 arrives as "67108898".
            QCOMPARE(gift.calls(QStringLiteral("sendFlowerResultNotice")).first().toList(),
                QVariantList { QString::number(answer) });
        }
        const QList<Line> lines = tipLines(*m_chat);
        // An accepted gift writes no line in the chat; the page calls above are its whole effect.
        QCOMPARE(texts(lines), line.isEmpty() ? QStringList() : QStringList { line });
        if (!lines.isEmpty())
            QCOMPARE(lines.first().colour, QStringLiteral("#de5b21"));
    }

    void receivedGift_data()
    {
        QTest::addColumn<QList<quint64>>("queue");
        QTest::addColumn<quint64>("receiver");
        QTest::addColumn<quint64>("kind");
        QTest::addColumn<bool>("shown");

        // The first three rows each break one condition and the last meets them all: the receiver
        // must stand first in the microphone queue and the kind must be 1.
        QTest::newRow("empty queue") << QList<quint64>() << quint64(kMira) << quint64(1) << false;
        QTest::newRow("receiver not first")
            << QList<quint64> { kJonas, kMira } << quint64(kMira) << quint64(1) << false;
        QTest::newRow("other kind") << QList<quint64> { kMira } << quint64(kMira) << quint64(2) << false;
        QTest::newRow("first of the queue") << QList<quint64> { kMira, kJonas } << quint64(kMira) << quint64(1) << true;
    }

    void receivedGift()
    {
        QFETCH(QList<quint64>, queue);
        QFETCH(quint64, receiver);
        QFETCH(quint64, kind);
        QFETCH(bool, shown);

        // The queue takes a pointer to uint64_t. That and quint64 can be different types of the
        // same size, so the ids are copied instead of casting the pointer. An empty list gives a
        // count of 0.
        const std::vector<uint64_t> ids(queue.begin(), queue.end());
        room().getMicQueue()->setQueue(ids.data(), uint(ids.size()));
        // In an ordinary room the flower counts go to the room chat's page.
        PageHarness gift(room().widgets().InterView);
        QVERIFY(ready(gift));
        QVERIFY(gift.record(QStringLiteral("anchorRecvFlowerNumsChanged")));
        // The giver is at offset 56, the receiver at 64, the kind at 72 and the number of gifts at
        // 80. The giver's name is not in the data: the room has to look up "Jonas" from the id.
        QByteArray data(104, '\0');
        put<quint64>(data, 56, kJonas);
        put<quint64>(data, 64, receiver);
        put<quint64>(data, 72, kind);
        put<quint64>(data, 80, 3);
        put<quint64>(data, 88, 40);
        QByteArray b = block(0, data);
        room().onServerMsg(C_RECV_GIFT_NOTIFY, reinterpret_cast<DataHead *>(b.data()));

        const QVariantList calls = gift.calls(QStringLiteral("anchorRecvFlowerNumsChanged"));
        QCOMPARE(calls.size(), shown ? 1 : 0);
        if (!shown)
            return;
        const QString encoded = calls.first().toList().value(0).toString();
        // A raw quote would mean the JSON was passed on unencoded, where a name containing quotes
        // could break the argument apart.
        QVERIFY(!encoded.contains(QLatin1Char('"')));
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromPercentEncoding(encoded.toLatin1())).object();
        // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53, so ids of
        // this size compare without loss.
        QCOMPARE(json.value(QStringLiteral("userid")).toDouble(), double(kJonas));
        QCOMPARE(json.value(QStringLiteral("username")).toString(), QStringLiteral("Jonas"));
        QCOMPARE(json.value(QStringLiteral("giftnum")).toInt(), 3);
        QCOMPARE(json.value(QStringLiteral("text")).toString(), QStringLiteral("gave flowers"));
    }

    void noticeChanged_data()
    {
        QTest::addColumn<qint64>("users");
        // What the random source returns. The r in the row names is one more: 99 stands for r 100
        // and 10 for r 11.
        QTest::addColumn<int>("random");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<quint32>("kind");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("later");

        QTest::newRow("25 users") << qint64(25) << 32767 << quint64(kLobby) << 1u << true << false;
        // With 1000 users the random number decides: 99 puts the request off, while 10 in the next
        // row sends it at once. With 25 users even 32767 sends it at once.
        QTest::newRow("1000 users, r 100") << qint64(1000) << 99 << quint64(kLobby) << 1u << false << true;
        QTest::newRow("1000 users, r 11") << qint64(1000) << 10 << quint64(kLobby) << 1u << true << false;
        // 0x80000000 does not fit a signed 32-bit number. Cut down to one it would turn negative
        // and look like a tiny group, and the request would go out at once instead of later.
        QTest::newRow("2^31 users") << qint64(0x80000000LL) << 99 << quint64(kLobby) << 1u << false << true;
        QTest::newRow("other group") << qint64(25) << 0 << quint64(kSide) << 1u << false << false;
        QTest::newRow("kind 0") << qint64(25) << 0 << quint64(kLobby) << 0u << false << false;
        // A count of zero asks for nothing, now or later, although group and kind are right.
        QTest::newRow("no users") << qint64(0) << 0 << quint64(kLobby) << 1u << false << false;
    }

    void noticeChanged()
    {
        QFETCH(qint64, users);
        QFETCH(int, random);
        QFETCH(quint64, group);
        QFETCH(quint32, kind);
        QFETCH(bool, atOnce);
        QFETCH(bool, later);

        // Captured by value, because the source stays set until cleanup(), when this function's
        // variables are gone.
        roomWidget::setRandomSource([random] { return random; });
        // Sets what the next getGroupUserCount call returns. It is set right before the notice
        // because the room also asks for this count every second, and such a call in between would
        // use the value up.
        m_engine->failNextCall(QStringLiteral("getGroupUserCount"), users);
        QByteArray data(16, '\0');
        put<quint32>(data, 0, kZone);
        put<quint64>(data, 4, group);
        put<quint32>(data, 12, kind);
        QByteArray b = block(0, data);
        room().onServerMsg(C_NOTICE_CHANGE_NOTIFY, reinterpret_cast<DataHead *>(b.data()));

        const QStringList asked { QStringLiteral("(7, 701, 1)") };
        // Checked before any event is processed, so "at once" means within onServerMsg() itself.
        // For a delayed request the log must still be empty here; the wait below then sees it
        // arrive.
        QCOMPARE(EngineFixture::calls(QStringLiteral("reqNoticeInfo")), atOnce ? asked : QStringList());
        if (later)
            QTRY_COMPARE(EngineFixture::calls(QStringLiteral("reqNoticeInfo")), asked);
        if (atOnce || later) {
            // The engine answers with the group's notice: the change is told in the chat.
            QTRY_COMPARE(texts(tipLines(*m_chat)), QStringList { "The room notice has been changed." });
        }
    }

    // A second change while a request waits replaces the waiting one: the engine is asked once.
    void noticeChangedTwiceAsksOnce()
    {
        // 99 with 1000 users is the case that waits, as in noticeChanged(), so the second notice
        // finds the first request still pending.
        roomWidget::setRandomSource([] { return 99; });
        QByteArray data(16, '\0');
        put<quint32>(data, 0, kZone);
        put<quint64>(data, 4, kLobby);
        put<quint32>(data, 12, 1);
        for (int i = 0; i < 2; ++i) {
            // The value serves one call, so it is set anew for each notice. No event is processed
            // between the two turns, so the waiting request cannot go out in between.
            m_engine->failNextCall(QStringLiteral("getGroupUserCount"), 1000);
            QByteArray b = block(0, data);
            room().onServerMsg(C_NOTICE_CHANGE_NOTIFY, reinterpret_cast<DataHead *>(b.data()));
        }
        // The chat line shows that the request was sent and answered. Counting the requests before
        // that could find none and prove nothing.
        QTRY_COMPARE(texts(tipLines(*m_chat)).size(), 1);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("reqNoticeInfo")).size(), 1);
    }

    void noticeInfo_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<quint32>("kind");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("lines");

        const QStringList changed { "The room notice has been changed." };
        // 6160 bytes are a 16-byte start plus 3072 text units of 2 bytes each; a notice one byte
        // shorter is dropped whole.
        QTest::newRow("changed") << quint64(kLobby) << 1u << 6160 << true << changed;
        // Kind 0 still updates the notice, but no change is told in the chat.
        QTest::newRow("asked for") << quint64(kLobby) << 0u << 6160 << true << QStringList();
        QTest::newRow("other group") << quint64(kSide) << 1u << 6160 << false << QStringList();
        QTest::newRow("one short") << quint64(kLobby) << 1u << 6159 << false << QStringList();
    }

    void noticeInfo()
    {
        QFETCH(quint64, group);
        QFETCH(quint32, kind);
        QFETCH(int, length);
        QFETCH(bool, shown);
        QFETCH(QStringList, lines);

        PageHarness notice(room().widgets().noticeview);
        QVERIFY(ready(notice));
        QByteArray data(length, '\0');
        put<quint32>(data, 0, kind);
        put<quint32>(data, 4, kZone);
        put<quint64>(data, 8, group);
        const QString text = QStringLiteral("Welcome <b>all</b>");
        // The text is written as UTF-16 units from offset 16. The zeros left by the fill end it
        // after its last letter.
        for (int i = 0; i < text.size(); ++i)
            put<quint16>(data, 16 + 2 * i, text.at(i).unicode());
        QByteArray b = block(0, data);
        room().onServerMsg(C_NOTICE_INFO_MSG, reinterpret_cast<DataHead *>(b.data()));

        QCOMPARE(texts(tipLines(*m_chat)), lines);
        // The tags must appear as typed, so the page may not take them for markup. For a dropped
        // notice the page keeps its starting text and the stored text stays empty.
        QCOMPARE(notice.text(QStringLiteral("#text")), shown ? text : QStringLiteral("No notice yet."));
        QCOMPARE(room().roomNotice()->noticeText(), shown ? text : QString());
    }

    // The notice's text ends with the data even when no NUL ends it.
    void noticeTextEndsWithTheData()
    {
        QByteArray data(6160, '\0');
        put<quint32>(data, 4, kZone);
        put<quint64>(data, 8, kLobby);
        for (int at = 16; at + 1 < data.size(); at += 2)
            put<quint16>(data, at, 'n');
        // The head claims 65535 bytes, so its length alone would not stop a reader at the end of
        // the text.
        QByteArray b = blockClaiming(0, data, 65535);
        // The block is longer than head and data together. Filling the rest with 'x' makes reading
        // on visible: the text would go on past the last 'n'.
        std::memset(b.data() + 8 + 6160, 'x', size_t(b.size() - 8 - 6160));
        room().onServerMsg(C_NOTICE_INFO_MSG, reinterpret_cast<DataHead *>(b.data()));
        // (6160 - 16) / 2 = 3072 units, each of them 'n', and nothing after them.
        QCOMPARE(room().roomNotice()->noticeText(), QString(3072, QLatin1Char('n')));
    }

    void micQueueOperation_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<quint64>("oper");
        QTest::addColumn<quint64>("target");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("line");

        // QtTest wants each value in exactly the type of its column, hence these quint64 copies of
        // the ids.
        const quint64 jonas = kJonas, mira = kMira, me = kMe, nobody = kNobody;
        QTest::newRow("1") << 1 << jonas << mira << 40 << "Group manager Jonas gave Mira more microphone time.";
        // An operator whose name cannot be read is replaced by "A manager"; the line is still
        // written. Operation 3 is the exception: its row below expects no line at all.
        QTest::newRow("1, operator unread") << 1 << nobody << mira << 40 << "A manager gave Mira more microphone time.";
        QTest::newRow("2") << 2 << jonas << mira << 40 << "Group manager Jonas took Mira out of the microphone queue.";
        QTest::newRow("2, operator unread")
            << 2 << nobody << mira << 40 << "A manager took Mira out of the microphone queue.";
        QTest::newRow("3") << 3 << jonas << mira << 40 << "Group manager Jonas cleared the microphone queue.";
        QTest::newRow("3, operator unread") << 3 << nobody << mira << 40 << QString();
        QTest::newRow("4") << 4 << jonas << mira << 40 << "Group manager Jonas moved Mira up the microphone queue.";
        QTest::newRow("4, operator unread")
            << 4 << nobody << mira << 40 << "A manager moved Mira up the microphone queue.";
        QTest::newRow("5") << 5 << jonas << mira << 40 << "Group manager Jonas moved Mira down the microphone queue.";
        QTest::newRow("5, operator unread")
            << 5 << nobody << mira << 40 << "A manager moved Mira down the microphone queue.";
        QTest::newRow("6") << 6 << jonas << mira << 40 << "Group manager Jonas put Mira into the microphone queue.";
        QTest::newRow("6, operator unread")
            << 6 << nobody << mira << 40 << "A manager put Mira into the microphone queue.";
        // When the target is the signed-in user, operation 7 says "you" instead of the name.
        QTest::newRow("7, me") << 7 << jonas << me << 40 << "Group manager Jonas put you on the microphone.";
        QTest::newRow("7, me, operator unread") << 7 << nobody << me << 40 << "A manager put you on the microphone.";
        QTest::newRow("7, another") << 7 << jonas << mira << 40 << "Group manager Jonas put Mira on the microphone.";
        QTest::newRow("7, another, operator unread")
            << 7 << nobody << mira << 40 << "A manager put Mira on the microphone.";
        QTest::newRow("unknown operation") << 8 << jonas << mira << 40 << QString();
        QTest::newRow("target unread") << 1 << jonas << nobody << 40 << QString();
        QTest::newRow("one short") << 1 << jonas << mira << 39 << QString();
        // The name is inserted as it is. Used as part of a format string, its %s and %n would be
        // read as instructions.
        QTest::newRow("a name like a format")
            << 1 << jonas << quint64(kOdd) << 40 << "Group manager Jonas gave %s%n%d more microphone time.";
    }

    void micQueueOperation()
    {
        QFETCH(int, operation);
        QFETCH(quint64, oper);
        QFETCH(quint64, target);
        QFETCH(int, length);
        QFETCH(QString, line);

        QByteArray data(40, '\0');
        put<quint64>(data, 20, oper);
        put<quint64>(data, 28, target);
        data[36] = char(operation);
        // Cut after the fields are written: the operation is at byte 36, so the 39-byte row still
        // holds every field and is refused for its length alone.
        data.truncate(length);
        QByteArray b = block(0, data);
        room().onServerMsg(C_MICQUEUE_OPERATE_NOTIFY, reinterpret_cast<DataHead *>(b.data()));

        const QList<Line> lines = tipLines(*m_chat);
        QCOMPARE(texts(lines), line.isEmpty() ? QStringList() : QStringList { line });
        if (!lines.isEmpty())
            QCOMPARE(lines.first().colour, QStringLiteral("#6d9495"));
        // Applies to the row whose target is 99999. The check retries, so the entry may reach the
        // log a little after the notice was handled.
        if (target == kNobody)
            QTRY_VERIFY(
                halvi::test::mainLog().contains(QStringLiteral("dest_user_id is 99999, but getusername failure!")));
    }

    void mediaControl_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("line");

        QTest::newRow("sent as chat") << 1 << QByteArray("Song starts") << 200 << true << QString();
        // The text is UTF-8 in the notice: the three bytes e2 99 aa must come out as the one
        // character U+266A.
        QTest::newRow("shown here") << 0 << QByteArray("Song \xe2\x99\xaa starts") << 200 << false
                                    << QStringLiteral("Song \u266a starts");
        // The flag asks for sending, but an empty text is neither sent nor shown.
        QTest::newRow("empty") << 1 << QByteArray() << 200 << false << QString();
        // The flag is byte 60 and the text starts at 61. With a length of 61 the flag is inside
        // the data and the text is not; with 60, in the next row, neither is.
        QTest::newRow("text past the data") << 0 << QByteArray("hidden") << 61 << false << QString();
        QTest::newRow("flag past the data") << 1 << QByteArray("hidden") << 60 << false << QString();
        // Of the 64 bytes, 64 - 61 = 3 belong to the text, so "visible" ends as "vis" although its
        // other letters and its NUL follow in memory.
        QTest::newRow("text cut by the data") << 0 << QByteArray("visible") << 64 << false << QStringLiteral("vis");
    }

    void mediaControl()
    {
        QFETCH(int, flag);
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(bool, sent);
        QFETCH(QString, line);

        // The bytes after the data hold more text: nothing of them is read.
        QByteArray data(200, 'z');
        data[60] = char(flag);
        // As many bytes are replaced as are put in, so the data stays 200 bytes long. The text's
        // NUL is followed by 'z' bytes.
        data.replace(61, text.size() + 1, text + '\0');
        QByteArray b = simNoticeBlock(0, data);
        // Shortened in the head alone: the block still carries all 200 bytes, so a reader that
        // ignores the length would find the hidden text and show it.
        qToLittleEndian<quint16>(quint16(length), b.data() + 2);
        room().onServerMsg(C_MEDIA_CTRL_INFO, reinterpret_cast<DataHead *>(b.data()));

        const QStringList chats = EngineFixture::calls(QStringLiteral("sendChat"));
        QCOMPARE(chats.size(), sent ? 1 : 0);
        if (sent)
            QVERIFY(chats.first().startsWith(QStringLiteral("(7, 701, ")));
        // A text sent as chat writes no tip line here; a text shown here makes no sendChat call.
        QCOMPARE(texts(tipLines(*m_chat)), line.isEmpty() ? QStringList() : QStringList { line });
    }

    void mediaChatRecord()
    {
        ChatMsgInfoEx record;
        // Starts from 0xff bytes so that a field the function fails to set or clear is found: it
        // would read as ones instead of zero.
        std::memset(&record, 0xff, sizeof record);
        const QString nick = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
        // A text whose 511th unit is the first half of a pair: the pair is left out whole.
        const QString text = QString(510, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("tail");
        roomWidget::fillMediaChatRecord(&record, nick, kMe, 1234, text);
        const NoticeReader reader(&record, int(sizeof record));
        // The name field has 16 units and the last is kept for the NUL, so of the 20 letters the
        // first 15 remain. The NUL is unit 15, at byte 30, checked next.
        QCOMPARE(reader.text16(ChatMsgInfoEx::kSendUserNameOffset, 16), nick.left(15));
        QCOMPARE(reader.value<quint16>(ChatMsgInfoEx::kSendUserNameOffset + 30), quint16(0));
        QCOMPARE(reader.value<quint64>(ChatMsgInfoEx::kSendUserIdOffset), quint64(kMe));
        QCOMPARE(reader.value<qint32>(ChatMsgInfoEx::kMsgKindOffset), 2);
        QCOMPARE(reader.value<quint32>(ChatMsgInfoEx::kSendTimeOffset), 1234u);
        // The content field has 512 units, one of them for the NUL. Cutting at 511 would leave the
        // first half of the pair alone at the end, so the text stops at 510.
        QCOMPARE(reader.text16(ChatMsgInfoEx::kContentOffset, 512), QString(510, QLatin1Char('a')));
        // Everything else is zero: receiver, font, zone, group, extra length.
        for (int at :
            { ChatMsgInfoEx::kRecvUserNameOffset, ChatMsgInfoEx::kRecvUserIdOffset, ChatMsgInfoEx::kFontNameOffset,
                ChatMsgInfoEx::kZoneOffset, ChatMsgInfoEx::kGroupOffset, ChatMsgInfoEx::kExtraLengthOffset })
            QCOMPARE(reader.value<quint32>(at), 0u);
        QCOMPARE(reader.value<quint16>(ChatMsgInfoEx::kContentOffset + 2 * 511), quint16(0));
        // Unit 510, where the half pair would be, must be zero as well and not merely follow the
        // end of the text.
        QCOMPARE(reader.value<quint16>(ChatMsgInfoEx::kContentOffset + 2 * 511 - 2), quint16(0));

        // A full-length text keeps its 511 units.
        roomWidget::fillMediaChatRecord(&record, QString(), 0, 0, QString(600, QLatin1Char('b')));
        // Of 600 letters 511 are kept: giving up the unit before the NUL is for split pairs, not
        // for every long text.
        QCOMPARE(NoticeReader(&record, int(sizeof record)).text16(ChatMsgInfoEx::kContentOffset, 512).size(), 511);
    }

    void resultLines_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<QString>("line");

        QTest::newRow("operation failed") << uint(C_OPERATE_MSG) << 0x4000005 << "The operation failed.";
        // An operation that worked is not mentioned, while a broadcast is reported either way.
        QTest::newRow("operation done") << uint(C_OPERATE_MSG) << 0 << QString();
        QTest::newRow("broadcast sent") << uint(C_BROADCAST_MSG) << 0 << "Your broadcast was sent.";
        QTest::newRow("broadcast refused") << uint(C_BROADCAST_MSG) << 0x4000005 << "Your broadcast could not be sent.";
    }

    void resultLines()
    {
        QFETCH(uint, code);
        QFETCH(int32_t, result);
        QFETCH(QString, line);

        // Set up before the notice is handed over, as a spy sees only the signals sent after it
        // was made.
        QSignalSpy answered(&room(), &roomWidget::room_broadcast_answered);
        QByteArray b = block(result, QByteArray(8, '\0'));
        room().onServerMsg(code, reinterpret_cast<DataHead *>(b.data()));
        // The compose window learns the engine's answer to a broadcast, taken or not.
        QCOMPARE(answered.size(), code == C_BROADCAST_MSG ? 1 : 0);
        if (code == C_BROADCAST_MSG)
            QCOMPARE(answered.first().first().toBool(), result == 0);
        const QStringList lines = texts(tipLines(*m_chat));
        if (line.isEmpty()) {
            QVERIFY(lines.isEmpty());
            return;
        }
        QCOMPARE(lines.size(), 1);
        // Compared by its end because the broadcast line has the time in front of it.
        QVERIFY2(lines.first().endsWith(line), qPrintable(lines.first()));
        // The broadcast line starts with the time of day.
        if (code == C_BROADCAST_MSG)
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d{1,2} ")).match(lines.first()).hasMatch());
    }

    void systemMessage()
    {
        // The system-information window is asked for with the text; here the request keeps the texts.
        QStringList shown;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        // The factory keeps a reference to the local list, so it must be taken out again before
        // this function returns. Returning null means no window is made.
        windows->showSysinfoWnd.setFactory([&shown](const QString &text) -> sysinfoWidget * {
            shown.append(text);
            return nullptr;
        });
        // The size is given because the text has a NUL inside: 19 letters, the NUL and 13 more
        // make 33 bytes. Without it the array would end at the NUL.
        QByteArray data("Maintenance at noon\0 and not this", 33);
        // The head claims 11 bytes, exactly "Maintenance"; the rest of the sentence lies in the
        // block but is outside the notice.
        QByteArray b = blockClaiming(0, data, 11);
        room().onServerMsg(C_SYSINFO_NOTIFY, reinterpret_cast<DataHead *>(b.data()));
        QCOMPARE(shown, QStringList { "Maintenance" });
        // With a claimed length of 0, and then with no block at all, the window is not asked for,
        // so the list still has its one entry at the end.
        b = blockClaiming(0, data, 0);
        room().onServerMsg(C_SYSINFO_NOTIFY, reinterpret_cast<DataHead *>(b.data()));
        room().onServerMsg(C_SYSINFO_NOTIFY, nullptr);
        windows->showSysinfoWnd.setFactory(nullptr);
        QCOMPARE(shown, QStringList { "Maintenance" });
    }

    // The picture window gets the answers about the own card's pictures while it is registered.
    void cardPictureAnswers()
    {
        wndManager *windows = AudioApplication::instance()->getWndManager();
        auto *card = new CardWindow;
        // The answers reach the window through this registered name, so the name has to be the one
        // the dispatcher looks up.
        windows->registerWnd(QStringLiteral("card_widget"), card);
        QByteArray data(4, '\0');
        put<quint32>(data, 0, 3);
        QByteArray deleted = block(0, data);
        room().onServerMsg(C_MICARD_DELETE_MSG, reinterpret_cast<DataHead *>(deleted.data()));
        QByteArray refused = block(0x4000005, data);
        room().onServerMsg(C_MICARD_UPLOAD_MSG, reinterpret_cast<DataHead *>(refused.data()));
        // The picture's number takes 4 bytes. With 3 it cannot be read whole, and the answer is
        // dropped rather than passed on with a wrong number.
        QByteArray shortAnswer = block(0, data.left(3));
        room().onServerMsg(C_MICARD_UPLOAD_MSG, reinterpret_cast<DataHead *>(shortAnswer.data()));
        room().onServerMsg(C_MICARD_DELETE_MSG, nullptr);
        // Two of the four notices arrive, in order. The last digit follows the head's result: 0
        // gives 1, a failure code gives 0.
        QCOMPARE(card->answers, (QStringList { "delete 3 1", "upload 3 0" }));
        windows->removeWnd(QStringLiteral("card_widget"), true);
        // Without the window the answers go nowhere else.
        room().onServerMsg(C_MICARD_DELETE_MSG, reinterpret_cast<DataHead *>(deleted.data()));
    }

    // The zone's name goes into the head bar and its tool tip as it is typed, never read as markup: the tool
    // tip shows the same text as Qt renders it, character references included.
    void zoneNameIsPlainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << QStringLiteral("<b>Seventh</b>");
        QTest::newRow("ampersand") << QStringLiteral("Rock & Roll");
        QTest::newRow("character reference") << QStringLiteral("&#119;");
        QTest::newRow("reference after markup") << QStringLiteral("<b>&#119;</b>");
        QTest::newRow("NUL reference after markup") << QStringLiteral("<i>a&#x0;b");
        QTest::newRow("entity and quotes") << QStringLiteral("&lt;\"it's\"");
    }

    void zoneNameIsPlainText()
    {
        QFETCH(QString, name);
        // Starts from world() and not noticeWorld(), whose zone name is already replaced and would
        // no longer match the pattern. Quotes in the name are escaped to keep the JSON valid.
        QString json = world();
        json.replace(QStringLiteral("\"name\": \"Seventh\""),
            QStringLiteral("\"name\": \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\\\""))));
        QVERIFY(EngineFixture::loadWorld(json));
        QVERIFY(EngineFixture::signIn());
        QWidget head;
        // The label sits in a strip inside the head bar, so it has to be found by its object name
        // below the bar's direct children.
        QWidget strip(&head);
        auto *label = new QLabel(&strip);
        label->setObjectName(QStringLiteral("head_zonename"));
        room().setHeadBar(&head);

        QByteArray data(4, '\0');
        // A notice about another zone comes first and must leave the label empty.
        put<quint32>(data, 0, kZone + 1);
        QByteArray b = block(0, data);
        room().onServerMsg(C_ALTER_ROOMINFO_MSG, reinterpret_cast<DataHead *>(b.data()));
        QVERIFY(label->text().isEmpty());

        put<quint32>(data, 0, kZone);
        // The earlier block holds a copy of the old zone id, so a new one is built after the
        // change.
        b = block(0, data);
        room().onServerMsg(C_ALTER_ROOMINFO_MSG, reinterpret_cast<DataHead *>(b.data()));
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), name);
        // What the tool tip shows: rich text when Qt takes it for rich text, else the text itself.
        const QString tip = label->toolTip();
        QTextDocument shown;
        shown.setHtml(tip);
        // Qt draws a tool tip as rich text when mightBeRichText() says so. Either way the user
        // must see the name as typed: "&#119;" must not turn into "w".
        QCOMPARE(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, name);
        // The head bar is a local widget that ends with this function, so the room must let go of
        // it first.
        room().setHeadBar(nullptr);
    }

    // The complete user list reports the entry's time and switches to the room once.
    void userListComplete()
    {
        QSignalSpy switched(&room(), &roomWidget::switch2room);
        QByteArray b = block(0, QByteArray(16, '\0'));
        room().onServerMsg(C_CUR_GROUP_USER_NOTIFY, reinterpret_cast<DataHead *>(b.data()));
        QCOMPARE(switched.count(), 1);
        const QStringList reports = EngineFixture::calls(QStringLiteral("reportEvent"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith(QStringLiteral("(11, ")));
        // Before any group item exists the tree has nothing to scroll to; the list still completes.
        room().getRoomLogic()->setGroupId(kSide + 100);
        // The same block is handed over again; what differs is the group id the room's logic now
        // holds.
        room().onServerMsg(C_CUR_GROUP_USER_NOTIFY, reinterpret_cast<DataHead *>(b.data()));
        // The spy counts both notices together, so 2 means one more switch for the second.
        QCOMPARE(switched.count(), 2);
    }

private:
    // Valid between init() and cleanup(), while m_host points to the window that holds the room.
    roomWidget &room() { return m_host->room; }

    ISimControl *m_engine = nullptr;
    NoticeHost *m_host = nullptr;
    // Reset in cleanup() before the window is removed, because it works on a view of the room.
    std::unique_ptr<PageHarness> m_chat;
    int m_shown = 0;
};

HALVI_APP_TEST_MAIN(tst_roomNotices)
#include "tst_roomNotices.moc"

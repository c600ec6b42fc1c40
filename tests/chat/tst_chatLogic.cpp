// The chat page object's send road on the simulated engine: the record a page's properties and body make, and
// the room's chat rules in their order, each refusal one information tip and nothing sent.
#include "support/AppTestMain.h"
#include "support/ChatRuleWorld.h"
#include "support/EngineFixture.h"
#include "support/TestClock.h"

#include "app/AudioApplication.h"
#include "chat/chatLogic.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimNotices.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using halvi::test::ChatRecorder;
using halvi::test::ChatRuleWorld;
using halvi::test::EngineFixture;
using halvi::test::TestClock;

namespace {

constexpr uint32_t kZone = ChatRuleWorld::kZone;
constexpr uint64_t kGroup = ChatRuleWorld::kGroup;

// Stands for the main window, which the link rule asks for.
class MainStandIn : public SelfWnd
{
public:
    void onServerMsg(uint, DataHead *) override { }
};

// Reads the message text straight from its fixed place in the raw record, so a test sees what was
// delivered and not what chatLogic meant to send.
QString body(const QByteArray &record)
{
    return NoticeReader(record.constData(), record.size())
        .text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits);
}

// Packs properties the way send_msg() takes them: "{}" becomes "%7B%7D". Percent-encoding leaves
// only ASCII, so the Latin-1 conversion loses nothing, whatever characters the JSON holds.
QString props(const QString &json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(json));
}

// Stands for the broadcast store: keeps what it is handed.
class FakeStore : public unreadmsgmgr::BroadcastStore
{
public:
    std::vector<unreadmsgmgr::Item> unreadItems() const override { return {}; }
    // Counts what addMsg() kept, while unreadItems() stays empty; the tests look at added and
    // shown directly.
    int pendingCount() const override { return added.size(); }
    void showItem(uint64_t) override { }
    void dropItem(uint64_t) override { }
    void dropAll() override { }
    void showAllItems() override { }
    int openFirst(int) override { return 0; }
    void addMsg(uint32_t zoneId, const UserRoomInfo &sender, const QString &text) override
    {
        // One line per stored broadcast, as zone, sender's nickname and text: zone 7, Mira and
        // "hi" give "7 Mira hi". The nickname is read from the raw bytes of the sender's record by
        // offset, so sizeof sender is the bound of that read.
        added.append(QStringLiteral("%1 %2 %3")
                         .arg(zoneId)
                         .arg(NoticeReader(&sender, int(sizeof sender))
                                  .text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits))
                         .arg(text));
    }
    void showLastMsg() override { ++shown; }
    QStringList added;
    int shown = 0;
};

} // namespace

// Qt Test runs init() and cleanup() around every data row too, so each row gets fresh windows and
// must do its own enter() before it sends.
class tst_chatLogic : public QObject
{
    Q_OBJECT

private:
    // Valid only between init() and cleanup(), which takes both windows out of the registry again;
    // no test may keep either pointer beyond its row.
    ChatRecorder *m_recorder = nullptr;
    SelfWnd *m_main = nullptr;

    // Signs in to the row's world inside the zone and group.
    bool enter(uint identity, const QList<uint> &rules = {}, bool barred = false)
    {
        // Hands the failure back instead of using QVERIFY here, because QVERIFY would leave only
        // this helper and the test would run on without a room. Callers wrap enter() in QVERIFY
        // for that reason.
        if (!ChatRuleWorld::enter(identity, rules, barred))
            return false;
        // Cleared after entering, not before, so that whatever was recorded on the way in is not
        // counted as the test's own message. Only the chat records are cleared; broadcasts are
        // left alone.
        m_recorder->records.clear();
        return true;
    }

    // The engine's sendChat log, one string of arguments per call, such as (7, 701, "hello"...).
    // It shows what was asked of the engine; m_recorder shows what was delivered.
    QStringList sent() const { return EngineFixture::calls(QStringLiteral("sendChat")); }

private slots:
    void init()
    {
        m_recorder = new ChatRecorder;
        m_main = new MainStandIn;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        // The recorder must be in the registry before a test sends, or the records it is there to
        // catch would have nowhere to arrive.
        windows->registerWnd(QStringLiteral("ChatRecorder"), m_recorder);
        // The link rule applies only while the main window is there.
        windows->registerWnd(QStringLiteral("MainWidget"), m_main);
    }

    void cleanup()
    {
        // Comes first so that deliveries still under way end while the recorder and the main
        // window are registered, and do not run into the next row.
        QVERIFY(EngineFixture::waitIdle());
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->removeWnd(QStringLiteral("ChatRecorder"), true);
        windows->removeWnd(QStringLiteral("MainWidget"), true);
    }

    void rules_data()
    {
        // By the row names, 0 is a guest, 1 a registered user and 2 a member; 6 is the identity
        // the manager tests use.
        QTest::addColumn<uint>("identity");
        // Settings count by position, so a late rule needs zeros before it: { 0, 0, 0, 0, 1, 0 }
        // switches on the link rule at position 4 with identity limit 0 at position 5.
        QTest::addColumn<QList<uint>>("rules");
        QTest::addColumn<bool>("barred");
        QTest::addColumn<int>("waitMs");
        // Compared whole with the text of the one tip, so the wording and the number taken from
        // the rule are both checked.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip"); // empty: no tip
        // Kept apart from the tip because a message can be dropped without one: no tip does not
        // mean that it was sent.
        QTest::addColumn<bool>("sends");

        using L = QList<uint>;
        //                 0 limit, 1 secs, 2 block guests, 3 covered, 4 links, 5 link identity, 6 font,
        //                 7 guest wait, 8 secs, 9 guest length, 10 chars
        QTest::newRow("no rules") << 0u << L() << false << 0 << "hello" << QString() << true;
        QTest::newRow("text barred") << 6u << L() << true << 0 << "hello"
                                     << "You have been barred from typing in this group." << false;
        QTest::newRow("guests and registered blocked, registered")
            << 1u << L { 0, 0, 1, 1 } << false << 0 << "hi"
            << "Guests and registered users may not chat in this group." << false;
        QTest::newRow("guests blocked, guest") << 0u << L { 0, 0, 1, 0 } << false << 0 << "hi"
                                               << "Guests may not chat in this group." << false;
        QTest::newRow("guests blocked, registered passes")
            << 1u << L { 0, 0, 1, 0 } << false << 0 << "hi" << QString() << true;
        // Position 2 blocks guests, but a cover of 2 at position 3 does not stop this one. The
        // length rule then does: positions 9 and 10 allow 1 character and "hi" has 2.
        QTest::newRow("cover 2: guest goes on to the guest rules")
            << 0u << L { 0, 0, 1, 2, 0, 0, 0, 0, 0, 1, 1 } << false << 0 << "hi"
            << "Guests may send at most 1 characters." << false;
        QTest::newRow("guest waits after entering") << 0u << L { 0, 0, 0, 0, 0, 0, 0, 1, 10 } << false << 3000 << "hi"
                                                    << "Guests may chat 10 seconds after entering." << false;
        // Exactly 10000 ms against a 10 second wait: the bound itself is enough, while the row
        // with 3000 ms is refused.
        QTest::newRow("guest waited long enough")
            << 0u << L { 0, 0, 0, 0, 0, 0, 0, 1, 10 } << false << 10000 << "hi" << QString() << true;
        QTest::newRow("guest wait is not for members")
            << 2u << L { 0, 0, 0, 0, 0, 0, 0, 1, 10 } << false << 0 << "hi" << QString() << true;
        QTest::newRow("guest length") << 0u << L { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5 } << false << 0 << "abcdef"
                                      << "Guests may send at most 5 characters." << false;
        // With a limit of 511, 600 characters pass only if the cut comes before the rule counts
        // them; in the other order the guest would get a tip and nothing would be sent.
        QTest::newRow("600 characters are cut to 511 before the length rule")
            << 0u << L { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 511 } << false << 0 << QString(600, 'x') << QString() << true;
        QTest::newRow("link, limit 0") << 0u << L { 0, 0, 0, 0, 1, 0 } << false << 0 << "www.example.org"
                                       << "Guests may not send links." << false;
        QTest::newRow("link, limit 1") << 1u << L { 0, 0, 0, 0, 1, 1 } << false << 0 << "see http://example.org"
                                       << "Guests and registered users may not send links." << false;
        // Unlike limits 0 and 1, this refusal is silent: no tip, no call, and send_msg() returns
        // false. With limit 2, identity 2 is stopped and identity 3 passes.
        QTest::newRow("link, limit 2, identity 2 dropped")
            << 2u << L { 0, 0, 0, 0, 1, 2 } << false << 0 << "www.example.org" << QString() << false;
        QTest::newRow("link, limit 2, identity 3 sent")
            << 3u << L { 0, 0, 0, 0, 1, 2 } << false << 0 << "www.example.org" << QString() << true;
        QTest::newRow("jump link counts when it is the whole body")
            << 0u << L { 0, 0, 0, 0, 1, 0 } << false << 0 << "<a gid=1type=\"jump\" zid=7 href=\"ghop\">Lobby</a>"
            << "Guests may not send links." << false;
        QTest::newRow("no link") << 0u << L { 0, 0, 0, 0, 1, 0 } << false << 0 << "just words" << QString() << true;
    }

    void rules()
    {
        QFETCH(uint, identity);
        QFETCH(QList<uint>, rules);
        QFETCH(bool, barred);
        QFETCH(int, waitMs);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(bool, sends);

        // Put in place before enter(), so that the moment of entering and the later advance() are
        // measured on the same clock; the guest wait depends on the difference.
        TestClock clock;
        QVERIFY(enter(identity, rules, barred));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.on_page_close(1);
        // Time moves on after the room is entered, since the guest wait counts from there: 3000 ms
        // leave a 10 second wait unfinished, 10000 ms complete it.
        clock.advance(waitMs);
        // The spy starts after the room is set and the panel opened, so it counts only tips that
        // come from send_msg().
        QSignalSpy tips(&chat, &chatLogic::Chat_AppendText);
        // The page empties its input only for a message that was sent.
        QCOMPARE(chat.send_msg(props(QStringLiteral("{\"fontsize\":12,\"fontcolor\":1}")), text), sends);
        // The record reaches the recorder only once the engine has run, so the counts below would
        // be too early without this wait.
        QVERIFY(EngineFixture::waitIdle());

        QCOMPARE(tips.size(), tip.isEmpty() ? 0 : 1);
        if (!tip.isEmpty()) {
            QCOMPARE(tips.first().at(0).toString(), tip);
            QCOMPARE(tips.first().at(1).toUInt(), 1u);
            QCOMPARE(tips.first().at(2).toString(), QStringLiteral("#6d9495"));
        }
        QCOMPARE(sent().size(), sends ? 1 : 0);
        QCOMPARE(m_recorder->records.size(), sends && !barred ? 1 : 0);
        if (sends) {
            // Ten characters cover zone 7, group 701 and the quote that opens the next argument,
            // so the address is checked without tying the row to the rest of the call.
            QCOMPARE(sent().first().left(10), QStringLiteral("(7, 701, \""));
            // The expected text is cut like the message itself: the 600-character row must deliver
            // its first 511, and shorter texts come back whole.
            QCOMPARE(body(m_recorder->records.first()), text.left(ChatMsgInfoEx::kContentMaxChars));
        }
        // A refused or dropped message leaves the panel as it was.
        QCOMPARE(chat.firstMsgPending(), !sends);
    }

    // Feeds properties that are forged, of the wrong type or valid, and reads each field back from
    // the delivered record. The forged name and id must give way to the signed-in user's, while
    // the font name and style are taken over as given.
    void recordFromTheProperties()
    {
        QVERIFY(enter(2));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.on_page_close(1);
        chat.send_msg(props(QStringLiteral("{\"sendusername\":\"Evil\",\"senduserid\":5,\"sendtime\":1,"
                                           "\"fontsize\":\"x\",\"fontname\":\"Serif\",\"fontcolor\":1,"
                                           "\"fontstyle\":5,\"msgtype\":1}")),
            QStringLiteral("say \\\"hi\\\""));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_recorder->records.size(), 1);
        const QByteArray record = m_recorder->records.first();
        const NoticeReader r(record.constData(), record.size());
        // The sender is the signed-in user whatever the page says.
        QCOMPARE(r.text16(ChatMsgInfoEx::kSendUserNameOffset, ChatMsgInfoEx::kNameUnits), QStringLiteral("Demo"));
        QCOMPARE(r.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset), 10001ull);
        // The size was the string "x", not a number: it becomes 0 and the message still goes out.
        QCOMPARE(r.value<int32_t>(ChatMsgInfoEx::kFontSizeOffset), 0);
        QCOMPARE(r.text16(ChatMsgInfoEx::kFontNameOffset, ChatMsgInfoEx::kFontNameUnits), QStringLiteral("Serif"));
        // The page names a palette index, the record holds the colour: entry 1 is #DE5B21, stored
        // with red in the lowest byte as 0x00215BDE.
        QCOMPARE(r.value<uint32_t>(ChatMsgInfoEx::kFontColorOffset), 0x00215BDEu);
        QCOMPARE(r.value<int32_t>(ChatMsgInfoEx::kFontStyleOffset), 5);
        // A body with a jump link's target decides msgtype; escaped quotes are plain in a msgtype-1 body.
        QCOMPARE(r.value<int32_t>(ChatMsgInfoEx::kMsgTypeOffset), 0);
        QCOMPARE(body(record), QStringLiteral("say \"hi\""));
        QCOMPARE(r.value<uint32_t>(ChatMsgInfoEx::kZoneOffset), kZone);
        QCOMPARE(r.value<uint64_t>(ChatMsgInfoEx::kGroupOffset), kGroup);
    }

    void badPropertiesSendNothing_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QString>("text");
        // Passed without props(): there is nothing to decode in it, and the plain text does not
        // parse as JSON.
        QTest::newRow("not JSON") << "fontsize=12"
                                  << "hi";
        // Valid JSON, but not an object, so it holds no properties by name. It has to be turned
        // away just like text that does not parse.
        QTest::newRow("an array") << props("[1,2]") << "hi";
        // Here the properties are fine and the empty text alone stops the message. No tip is
        // expected in any of the three rows.
        QTest::newRow("empty body") << props("{}") << "";
    }

    void badPropertiesSendNothing()
    {
        QFETCH(QString, properties);
        QFETCH(QString, text);
        QVERIFY(enter(2));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.on_page_close(1);
        QSignalSpy tips(&chat, &chatLogic::Chat_AppendText);
        chat.send_msg(properties, text);
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(sent().isEmpty());
        QVERIFY(tips.isEmpty());
    }

    void floodGuardAndInterval()
    {
        TestClock clock;
        // Position 0 switches the interval on and position 1 sets it to 3 seconds. On the test
        // clock "one" goes at 0 ms, "two" is refused at 100 ms and "three" goes at 3100 ms.
        QVERIFY(enter(2, { 1, 3 }));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        QSignalSpy tips(&chat, &chatLogic::Chat_AppendText);
        chat.on_page_close(1);
        // The first message after the panel opened is not held back.
        chat.send_msg(props("{}"), QStringLiteral("one"));
        // Checked without waitIdle(), because the engine call is logged before send_msg() returns;
        // the same holds for the other timing tests.
        QCOMPARE(sent().size(), 1);
        // The interval rule speaks first: a member waits the group's seconds.
        clock.advance(100);
        chat.send_msg(props("{}"), QStringLiteral("two"));
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(0).toString(), QStringLiteral("Please wait 3 seconds between messages."));
        clock.advance(3000);
        chat.send_msg(props("{}"), QStringLiteral("three"));
        QCOMPARE(sent().size(), 2);
    }

    void floodGuardForManagers()
    {
        TestClock clock;
        // The same 3 second rule as for the member, but identity 6 is not held to it: its second
        // message passes after 600 ms. What stops it at 200 ms is the shorter flood guard, which
        // gives no tip.
        QVERIFY(enter(6, { 1, 3 }));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        QSignalSpy tips(&chat, &chatLogic::Chat_AppendText);
        chat.on_page_close(1);
        QVERIFY(chat.send_msg(props("{}"), QStringLiteral("one")));
        clock.advance(200);
        QVERIFY(!chat.send_msg(props("{}"), QStringLiteral("dropped")));
        // 600 ms after "one" and 400 ms after the dropped message, so the guard must have run out
        // by then even though a try was made in between.
        clock.advance(400);
        QVERIFY(chat.send_msg(props("{}"), QStringLiteral("two")));
        QVERIFY(tips.isEmpty());
        const QStringList calls = sent();
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls.at(1).contains(QStringLiteral("two")));
    }

    void tickWrap()
    {
        TestClock clock;
        QVERIFY(enter(2));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        // 0x100 ticks short of the 32-bit wrap. The later 0x100 minus this value is 0x200 in
        // unsigned arithmetic, 512 ms, which is past the flood guard; comparing the two readings
        // directly would see time run backwards and hold "after" back.
        clock.setTicks(0xFFFFFF00u);
        chat.on_page_close(1);
        chat.send_msg(props("{}"), QStringLiteral("before"));
        // 0x200 ms later, across the counter's wrap.
        clock.setTicks(0x100u);
        chat.send_msg(props("{}"), QStringLiteral("after"));
        QCOMPARE(sent().size(), 2);
    }

    void defaultMessage()
    {
        QVERIFY(enter(2));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.on_page_close(1);
        // send_default_msg() is given no properties, so the colour has to come from the shared
        // chat font. Index 1 must arrive in the record as that palette colour.
        chatLogic::chatFont().colorIndex = 1;
        chat.send_default_msg(QStringLiteral("from the engine"));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_recorder->records.size(), 1);
        const QByteArray record = m_recorder->records.first();
        QCOMPARE(body(record), QStringLiteral("from the engine"));
        QCOMPARE(NoticeReader(record.constData(), record.size()).value<uint32_t>(ChatMsgInfoEx::kFontColorOffset),
            0x00215BDEu);
        // chatFont() is static, so the index would otherwise stay set for every later chatLogic
        // object.
        chatLogic::chatFont().colorIndex = 0;
    }

    void colours_data()
    {
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<uint>("colorref");
        // The place in the palette, counted from 1; 0 means that the colour is not in it.
        QTest::addColumn<int>("index");
        QTest::newRow("palette 1") << "#DE5B21" << 0x00215BDEu << 1;
        // The conversion accepts either case, but the palette search compares the text as written,
        // so the same colour gets index 0.
        QTest::newRow("lower case is not the palette's") << "#de5b21" << 0x00215BDEu << 0;
        QTest::newRow("too short") << "#DE5B2" << 0u << 0;
        // Seven characters like a valid colour, so the length alone would let it through; the
        // missing hash is what makes it 0.
        QTest::newRow("no hash") << "DE5B21A" << 0u << 0;
        // Each pair is read up to its first character that is not a hex digit: "ZZ" gives 0, "1G"
        // gives 1 and "0A" gives 10. With red lowest that makes 0x000A0100.
        QTest::newRow("non-hex pair stops") << "#ZZ1G0A" << 0x000A0100u << 0;
        QTest::newRow("last entry") << "#09970C" << 0x000C9709u << 8;
    }

    void colours()
    {
        QFETCH(QString, rgb);
        QFETCH(uint, colorref);
        QFETCH(int, index);
        QCOMPARE(chatLogic::rgb_to_colorref(rgb), colorref);
        QCOMPARE(chatLogic::color_index(rgb), index);
        QCOMPARE(chatLogic::palette_color(1), 0x00215BDEu);
        // One past the last entry, 8, and then the largest unsigned value: an index outside the
        // palette gives 0 instead of reading beyond the table.
        QCOMPARE(chatLogic::palette_color(9), 0u);
        QCOMPARE(chatLogic::palette_color(uint32_t(-1)), 0u);
        QCOMPARE(chatLogic::colorref_to_rgb(0x00215BDE), QStringLiteral("#DE5B21"));
    }

    void fontSlots()
    {
        // Position 6 is the font rule. With it on, a guest's change must neither reach the engine
        // nor alter the style, and forbidAlter tells the page so.
        QVERIFY(enter(0, { 0, 0, 0, 0, 0, 0, 1 }));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        // A guest in a group that keeps guests on the default font changes nothing.
        QVERIFY(chat.is_font_locked());
        chat.set_font_info(2, 1);
        QVERIFY(EngineFixture::calls(QStringLiteral("setChatFont")).isEmpty());
        QCOMPARE(chat.get_font_style().toUInt(), 0u);
        QCOMPARE(chat.get_font_info().toMap().value(QStringLiteral("forbidAlter")).toBool(), true);

        // Signs in again under the same rule while the chatLogic object stays: the lock has to
        // follow the user who is signed in now, not the one present when set_room() was called.
        QVERIFY(enter(2, { 0, 0, 0, 0, 0, 0, 1 }));
        QVERIFY(!chat.is_font_locked());
        chat.set_font_info(0, 14);
        chat.set_font_info(2, 1);
        chat.set_font_info(3, 1);
        chat.set_font_info(7, 1);
        // One engine call for each slot changed, slot 7 included, although the style read below
        // shows only slots 2 and 3.
        QCOMPARE(EngineFixture::calls(QStringLiteral("setChatFont")).size(), 4);
        const QVariantMap info = chat.get_font_info().toMap();
        QCOMPARE(info.value(QStringLiteral("fontSize")).toInt(), 17);
        // Slots 2 and 3 are separate bits of one style number, so both switched on read as 3.
        QCOMPARE(chat.get_font_style().toUInt(), 3u);
        chat.set_font_info(2, 0);
        chat.set_font_info(3, 0);
    }

    void pageSlots()
    {
        QVERIFY(enter(6));
        chatLogic chat;
        QList<uint64_t> groups;
        connect(&chat, &chatLogic::change_group, this, [&groups](uint64_t id) { groups.append(id); });
        chat.enter_another_group(QStringLiteral("702"), 1);
        // The whole text must be a number: "70a" is not read as 70 but gives group 0, and the
        // signal is still sent.
        chat.enter_another_group(QStringLiteral("70a"), 0);
        QCOMPARE(groups, (QList<uint64_t> { 702, 0 }));
        QCOMPARE(AudioApplication::instance()->enterGroupType, 2);
        // The group type belongs to the application object, which outlives this test, so it is set
        // back by hand.
        AudioApplication::instance()->enterGroupType = -1;

        // Only spaces: nothing is sent, so the count below is 1. The next text shows that spaces
        // around real words are kept and not trimmed.
        chat.send_boardmsg(QStringLiteral("   "));
        chat.send_boardmsg(QStringLiteral("  news  "));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 1);
        QVERIFY(EngineFixture::calls(QStringLiteral("sendBoardMessage")).first().startsWith("(\"  news  \", 0"));
        QCOMPARE(chat.is_send_board_msg().toBool(), true);
        QCOMPARE(chat.get_user_id(), 10001ull);

        // No main window with a room view: no handle.
        QCOMPARE(chat.get_room_wnd(), 0ull);
        // A child of the main window, found by its object name. As a local it is destroyed when
        // the test returns, before cleanup() removes its parent.
        QWidget room(m_main);
        room.setObjectName(QStringLiteral("room.view"));
        const qulonglong handle = chat.get_room_wnd();
        // Page script holds numbers as doubles, which are exact for whole numbers only up to 2^53;
        // a larger handle could come back changed. The next check makes sure that the page is not
        // given the widget's address.
        QVERIFY(handle != 0 && handle < (1ull << 53));
        QVERIFY(handle != qulonglong(reinterpret_cast<quintptr>(&room)));
    }

    void roomBroadcastIsStoredAndShown()
    {
        QVERIFY(enter(6));
        FakeStore store;
        // The manager is a single shared object and now points to a local store, so the pointer
        // has to be cleared before the test returns.
        unreadmsgmgr::instance()->setBroadcastStore(&store);
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.send_boardmsg(QStringLiteral("Hello <b>room</b>"));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_recorder->broadcasts.size(), 1);
        // The user's own broadcast, heard back, is shown but never waits as unread.
        const QByteArray own = m_recorder->broadcasts.first();
        // Built with an explicit length because the payload is binary: a zero byte inside would
        // end a plain C string early.
        chat.recv_room_broadcast(std::string(own.constData(), size_t(own.size())));
        QVERIFY(store.added.isEmpty());
        // The same text and zone but from user 20001, so the sender is the only reason why this
        // one is stored and the user's own was not.
        const QByteArray raw = zelsim::roomBroadcastPayload(20001, kZone, QStringLiteral("Hello <b>room</b>"));
        chat.recv_room_broadcast(std::string(raw.constData(), size_t(raw.size())));
        QCOMPARE(store.added, QStringList { QStringLiteral("7 Mira Hello <b>room</b>") });
        // A malformed or cut payload is refused by the engine's decoder and stores nothing.
        chat.recv_room_broadcast(std::string("junk"));
        // One byte short of a payload that was accepted just above, so the length check alone has
        // to catch it.
        chat.recv_room_broadcast(std::string(raw.constData(), size_t(raw.size() - 1)));
        QCOMPARE(store.added.size(), 1);
        chat.show_last_broadcast();
        QCOMPARE(store.shown, 1);
        unreadmsgmgr::instance()->setBroadcastStore(nullptr);
    }

    void broadcastsAreForManagers()
    {
        // Identity 4 is below the managers: the broadcast reaches nobody, and is_send_board_msg()
        // tells the page the same, where identity 6 got true.
        QVERIFY(enter(4));
        chatLogic chat;
        chat.send_boardmsg(QStringLiteral("news"));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(m_recorder->broadcasts.isEmpty());
        QCOMPARE(chat.is_send_board_msg().toBool(), false);
    }
};

HALVI_APP_TEST_MAIN(tst_chatLogic)
#include "tst_chatLogic.moc"

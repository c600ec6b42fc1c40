// The private chat window and its page: tips and the send button as the room changes, the message records the
// page gets, sending, fonts, group links, and script injection through every road into the real pages.
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/ScriptProbe.h"
#include "support/TestClock.h"

#include "PrivateChatFixture.h"
#include "app/CLogManager.h"
#include "chat/unreadmsg_widget.h"
#include "engine/include/NoticeReader.h"
#include "shell/popups/broadcastmgr.h"
#include "zelui/UIRichEdit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

using namespace pmtest;
using halvi::test::TestClock;

using Probe = halvi::test::ScriptProbe;

namespace {

// Sends a line from Mira in through the manager, so the manager finds her window and passes it on.
// The record is a local and is gone once this returns.
void arrive(const QString &text)
{
    ChatMsgInfoEx record = privateRecord(kMira, QStringLiteral("Mira"), text);
    manager()->msgcome(&record);
}

// Undoes the percent-encoding and parses the rest as JSON. Percent-encoded text is plain ASCII, so
// toLatin1 loses nothing. A text that does not parse gives an empty object, whose values read as 0
// or as an empty string.
QJsonObject decoded(const QVariant &encoded)
{
    return QJsonDocument::fromJson(QByteArray::fromPercentEncoding(encoded.toString().toLatin1())).object();
}

// Picks from the recorded calls of one page function those whose first argument matches; with no
// firstArg it keeps them all. The argument is compared as text, so a number 1 and a string "1"
// both match. For on_recv_msg the tests below use "1" for tips and "0" for chat lines.
QList<QVariantList> callsOf(PageHarness &page, const char *function, const char *firstArg = nullptr)
{
    QList<QVariantList> found;
    for (const QVariant &call : page.calls(QLatin1String(function))) {
        const QVariantList args = call.toList();
        if (!firstArg || args.value(0).toString() == QLatin1String(firstArg))
            found.append(args);
    }
    return found;
}

// A room record with the user id, the nickname (cut to the field), identity and sex.
UserRoomInfo roomUser(uint64_t uid, const QString &name, uint32_t identity = 0, uint32_t sex = 1)
{
    UserRoomInfo record;
    // Fields that are not written below must read as zero, and so must the unit after the
    // nickname's last one, which ends the name.
    std::memset(&record, 0, sizeof record);
    qToLittleEndian<quint64>(uid, record.bytes + UserRoomInfo::kUserIdOffset);
    // Stops one unit short of the field, so a long name is cut and still ends in a zero unit. The
    // tests therefore expect name.left(kNicknameUnits - 1).
    for (int i = 0; i < name.size() && i < UserRoomInfo::kNicknameUnits - 1; ++i)
        qToLittleEndian<quint16>(name.at(i).unicode(), record.bytes + UserRoomInfo::kNicknameOffset + 2 * i);
    qToLittleEndian<quint32>(identity, record.bytes + UserRoomInfo::kIdentityOffset);
    qToLittleEndian<quint32>(sex, record.bytes + UserRoomInfo::kGenderOffset);
    return record;
}

// Fires what a user's pointer would: a mouse-over on every element below the selector and a click on every
// link that is not a web or jump link.
QString poke(const QString &selector)
{
    // The single arg() fills both %1 places. The selector must be one without a comma, since " *"
    // and " a" would bind to its last part only. Only elements below the match are touched: where
    // a text stayed plain text, there is nothing to fire at. A jump link is not clicked here; its
    // handlers are caught by onlyWebAndJumpLinks instead.
    return QStringLiteral("(function(){var all=document.querySelectorAll('%1 *');"
                          "for(var i=0;i<all.length;i++){var e=document.createEvent('MouseEvents');"
                          "e.initMouseEvent('mouseover',true,true,window,0,0,0,0,0,false,false,false,false,0,null);"
                          "all[i].dispatchEvent(e);}"
                          "var a=document.querySelectorAll('%1 a');for(var j=0;j<a.length;j++){"
                          "var h=String(a[j].getAttribute('href')||'');"
                          "if(!/^(https?:|ghop$)/.test(h))a[j].click();}})()")
        .arg(selector);
}

// Checks the page's elements rather than what they do, so it also finds a handler that poke never
// fired. The href is read as written, not as resolved; a link without one reads as 'null' and
// fails. An eval that gives no result counts as false.
bool onlyWebAndJumpLinks(PageHarness &page, const QString &selector)
{
    return page
        .eval(QStringLiteral("(function(){var a=document.querySelectorAll('%1 a');"
                             "for(var i=0;i<a.length;i++){var h=String(a[i].getAttribute('href'));"
                             "if(!/^https?:\\/\\//.test(h)&&h!=='ghop')return false;}"
                             "return document.querySelectorAll('%1 script, %1 iframe, %1 object, %1 embed, "
                             "%1 [onerror], %1 [onload], %1 [onclick], %1 [onmouseover]').length===0;})()")
                  .arg(selector))
        .toBool();
}

} // namespace

// Each private slot is a test, and a slot whose name ends in _data fills the rows for the slot of
// the same name. Qt runs init and cleanup around each row, so each row starts in a room entered
// afresh.
class tst_privatechat_widget : public QObject
{
    Q_OBJECT

private:
    ChatHost *m_host = nullptr;
    // Init does not set this clock back, so a test that compares times sets it first.
    TestClock m_clock { QDateTime::fromSecsSinceEpoch(1700000000) };

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        m_clock.setSpeedUp(20);
    }

    void init()
    {
        m_host = enterRoom();
        QVERIFY(m_host);
    }

    void cleanup() { QVERIFY(leaveRoom()); }

    void thePeerLeavingTipsOnce()
    {
        // The harness comes back through the reference and the window as the result, so both are
        // used only after the check for null.
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QVERIFY(chat->isOnline());
        // An hour below ten shows the form of the time: the hour stands without a leading zero,
        // minutes and seconds with one, as in 9:05:07.
        m_clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
        chat->notify_state(privatechatmgr::PeerLeft);
        // The window is offline already, so this second notice changes nothing and must add no
        // tip.
        chat->notify_state(privatechatmgr::PeerLeft);
        const QList<QVariantList> tips = callsOf(*page, "on_recv_msg", "1");
        QCOMPARE(tips.size(), 1);
        const QJsonObject tip = decoded(tips.first().value(1));
        QCOMPARE(tip.value(QStringLiteral("rgbvalue")).toString(), QStringLiteral("#de5b21"));
        QCOMPARE(tip.value(QStringLiteral("iconindex")).toInt(), 1);
        QVERIFY(tip.value(QStringLiteral("content")).toString().startsWith(QStringLiteral("9:05:07 ")));
        QVERIFY(page->eval(QStringLiteral("document.getElementById('sendbutton').disabled")).toBool());
        // The line above looks at the button itself, this one at the call that set it: "0" turns
        // it off.
        QCOMPARE(callsOf(*page, "on_enable_btn").last().value(0).toString(), QStringLiteral("0"));
        QVERIFY(!chat->isOnline());
    }

    // The peer coming back is told under the line that said he had left; only the change is told.
    void thePeerComingBackIsTold()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        m_clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
        chat->notify_state(privatechatmgr::PeerLeft);
        // The clock moves between the two notices, so the time in a tip tells which of them it
        // belongs to.
        m_clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 7, 30)));
        chat->notify_state(privatechatmgr::PeerEntered);
        chat->notify_state(privatechatmgr::PeerEntered);
        const QList<QVariantList> tips = callsOf(*page, "on_recv_msg", "1");
        // One tip for the leaving and one for the return; the repeated PeerEntered adds none.
        QCOMPARE(tips.size(), 2);
        const QJsonObject back = decoded(tips.last().value(1));
        QCOMPARE(back.value(QStringLiteral("content")).toString(),
            QStringLiteral("9:07:30 The other user is in your group now; messages can be sent."));
        QCOMPARE(back.value(QStringLiteral("rgbvalue")).toString(), QStringLiteral("#6d9495"));
        QVERIFY(chat->isOnline());
        QVERIFY(!page->eval(QStringLiteral("document.getElementById('sendbutton').disabled")).toBool());
        // The recorded calls only show what the page was told. This counts the tips it drew, and
        // waits because drawing may come later than the call.
        QTRY_COMPARE(page->eval(QStringLiteral("document.querySelectorAll('#messages .tip').length")).toInt(), 2);
        QCOMPARE(page->text(QStringLiteral("#state")), QString());
    }

    void thePeerMissingDisablesWithoutATip()
    {
        // Lena is in the side group: she cannot be reached from here.
        auto *chat = new privatechat_widget();
        // The window is built by hand because the peer has to be someone other than Mira.
        chat->set_friend(roomUser(kLena, QStringLiteral("Lena")));
        chat->show();
        PageHarness page(chat->webView());
        QVERIFY(pageReady(chat, page));
        QVERIFY(!chat->isOnline());
        // Recording starts once the page is ready, so calls made while it loaded are not counted
        // in the sizes below.
        QVERIFY(page.record(QStringLiteral("on_recv_msg")));
        QVERIFY(page.record(QStringLiteral("on_enable_btn")));
        // The notice alone does not put the peer online. Lena is still out of reach, so the one
        // call that follows turns the button off.
        chat->notify_state(privatechatmgr::PeerEntered);
        QCOMPARE(callsOf(page, "on_enable_btn").size(), 1);
        QCOMPARE(callsOf(page, "on_enable_btn").last().value(0).toString(), QStringLiteral("0"));
        // She was never online in this window, so a leaving is no change and brings no tip.
        chat->notify_state(privatechatmgr::PeerLeft);
        QVERIFY(callsOf(page, "on_recv_msg").isEmpty());
    }

    void theMessageRecord_data()
    {
        QTest::addColumn<uint32_t>("colour");
        QTest::addColumn<int>("index");
        // The index counts from 0, so the third colour is 2; a colour outside the palette falls
        // back to 0. The casts are needed because Qt Test insists that a value has the very type
        // of its column.
        QTest::newRow("the palette's third") << uint32_t(0x000BA8F9) << 2;
        QTest::newRow("any other colour") << uint32_t(0x00123456) << 0;
    }

    void theMessageRecord()
    {
        QFETCH(uint32_t, colour);
        QFETCH(int, index);
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        m_clock.setSecondsSinceEpoch(1700000000);
        // The misspelt "herf" is on purpose: the page must get the link with "href" in its place.
        ChatMsgInfoEx record
            = privateRecord(kMira, QStringLiteral("Mira"), QStringLiteral("<a herf=\"ghop\">x</a> hello"));
        // Written straight into the record's bytes, little-endian, over whatever colour the helper
        // left there.
        qToLittleEndian<quint32>(colour, record.bytes + ChatMsgInfoEx::kFontColorOffset);
        manager()->msgcome(&record);
        QTRY_COMPARE(callsOf(*page, "on_recv_msg", "0").size(), 1);
        const QVariant encoded = callsOf(*page, "on_recv_msg", "0").first().value(1);
        // Percent-encoding leaves letters as they are, so the attribute's name can be sought in
        // the text before it is decoded.
        QVERIFY(encoded.toString().contains(QStringLiteral("href")));
        QVERIFY(!encoded.toString().contains(QStringLiteral("herf")));
        const QJsonObject json = decoded(encoded);
        QCOMPARE(json.value(QStringLiteral("fontcolor")).toInt(), index);
        // Mira is the room's owner, a woman.
        QCOMPARE(json.value(QStringLiteral("identityimg")).toString(), QStringLiteral("1_04.png"));
        // JSON numbers are held as doubles, hence the comparison as doubles for the time and the
        // user id.
        QCOMPARE(json.value(QStringLiteral("sendtime")).toDouble(), 1700000000.0);
        QCOMPARE(json.value(QStringLiteral("senduserid")).toDouble(), double(kMira));
    }

    void identityPictures_data()
    {
        QTest::addColumn<uint32_t>("identity");
        QTest::addColumn<uint32_t>("sex");
        QTest::addColumn<QString>("picture");
        // In these rows sex 0 is a woman and 1 a man. The u suffix keeps the values unsigned, as
        // the columns are.
        QTest::newRow("owner, woman") << 16u << 0u << "1_04.png";
        QTest::newRow("super, man") << 128u << 1u << "1_01.png";
        QTest::newRow("manager 4, woman") << 4u << 0u << "1_10.png";
        // An identity without a picture gives an empty name.
        QTest::newRow("member 2") << 2u << 1u << "";
    }

    void identityPictures()
    {
        QFETCH(uint32_t, identity);
        QFETCH(uint32_t, sex);
        QFETCH(QString, picture);
        // The function needs no window and no page. For instance, identity 128 with sex 1 gives
        // "1_01.png".
        QCOMPARE(privatechat_logic::identity_image(identity, sex), picture);
    }

    void sending()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // Differs from the clock's starting time, so the echo's sendtime must have been read at
        // the moment of sending.
        m_clock.setSecondsSinceEpoch(1700000123);
        // The properties travel as percent-encoded JSON, the body as plain text.
        chat->send_msg(
            QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("{\"fontsize\":12,\"fontcolor\":1}"))),
            QStringLiteral("hello Mira"));
        const QStringList sent = EngineFixture::calls(QStringLiteral("sendChat"));
        QCOMPARE(sent.size(), 1);
        // The engine's record of a call holds the arguments in brackets: the zone, the peer and
        // the quoted text.
        QCOMPARE(sent.first(), QStringLiteral("(%1, %2, \"hello Mira\")").arg(kZone).arg(kMira));
        // The user's own line reaches the page by the same call as a peer's, with first argument
        // "0". The ids tell them apart: here kMe is the sender and kMira the receiver.
        QTRY_COMPARE(callsOf(*page, "on_recv_msg", "0").size(), 1);
        const QJsonObject echo = decoded(callsOf(*page, "on_recv_msg", "0").first().value(1));
        QCOMPARE(echo.value(QStringLiteral("sendtime")).toDouble(), 1700000123.0);
        QCOMPARE(echo.value(QStringLiteral("senduserid")).toDouble(), double(kMe));
        QCOMPARE(echo.value(QStringLiteral("recvuserid")).toDouble(), double(kMira));
        QCOMPARE(echo.value(QStringLiteral("fontcolor")).toInt(), 1);
    }

    void aSendThatStopsEchoesNothing_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QString>("body");
        QTest::newRow("properties no object") << "not json"
                                              << "hello";
        // "%7B%7D" is "{}" encoded, a valid object, so in this row only the empty body can stop
        // the send.
        QTest::newRow("empty body") << "%7B%7D"
                                    << "";
    }

    void aSendThatStopsEchoesNothing()
    {
        QFETCH(QString, properties);
        QFETCH(QString, body);
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        chat->send_msg(properties, body);
        // An echo could come a little later, so time has to pass before its absence means
        // anything.
        QTest::qWait(50);
        QVERIFY(EngineFixture::calls(QStringLiteral("sendChat")).isEmpty());
        QVERIFY(callsOf(*page, "on_recv_msg", "0").isEmpty());
    }

    void theSendButtonSends()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        chat->inputBox()->set_text(QStringLiteral("typed"));
        // The box is a widget and the button belongs to the page, so the click has to travel from
        // the page to the window, which then takes the text from the box.
        QVERIFY(page->click(QStringLiteral("#sendbutton")));
        QTRY_COMPARE(EngineFixture::calls(QStringLiteral("sendChat")).size(), 1);
        QCOMPARE(chat->inputBox()->text(), QString());
        QTRY_COMPARE(shownBodies(*page), QStringList { QStringLiteral("typed") });
    }

    // A line the engine refuses is not shown as sent: it stays in the box, and a tip says it did not go. The
    // engine may fail the call, or know that the peer has left before the window hears of it.
    void aRefusedLineStaysInTheBox_data()
    {
        QTest::addColumn<bool>("peerLeft");
        QTest::newRow("the engine fails the call") << false;
        QTest::newRow("the peer has just left") << true;
    }

    void aRefusedLineStaysInTheBox()
    {
        QFETCH(bool, peerLeft);
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        ISimControl *engine = EngineFixture::engine();
        // Kept so that the engine's own delay can be put back after the click, whichever row is
        // running.
        const int delay = engine->answerDelay();
        if (peerLeft) {
            // The window hears of her leaving a while later, as over a network.
            engine->setAnswerDelay(1000);
            // The engine counts her as gone at once, while its notice to the window is held back.
            // The window still takes her for online, and the button still works.
            QVERIFY(engine->simUserLeave(kMira));
        } else {
            // Only the next sendChat fails; later ones go through again.
            engine->failNextCall(QStringLiteral("sendChat"), 0);
        }
        chat->inputBox()->set_text(QStringLiteral("are you there"));
        QVERIFY(page->click(QStringLiteral("#sendbutton")));
        // Put back ahead of the checks that follow, because a failing check returns from the test
        // at once.
        engine->setAnswerDelay(delay);
        // The window did ask the engine in both rows, so the refusal is the engine's answer and
        // not a check made beforehand.
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendChat")).size(), 1);
        QCOMPARE(chat->inputBox()->text(), QStringLiteral("are you there"));
        QTRY_COMPARE(callsOf(*page, "on_recv_msg", "1").size(), 1);
        const QJsonObject tip = decoded(callsOf(*page, "on_recv_msg", "1").first().value(1));
        QVERIFY(tip.value(QStringLiteral("content")).toString().contains(QStringLiteral("was not sent")));
        QCOMPARE(tip.value(QStringLiteral("rgbvalue")).toString(), QStringLiteral("#de5b21"));
        // The echo must depend on the engine's answer: a refused line reaches the page neither as
        // a call nor as a drawn message.
        QVERIFY(callsOf(*page, "on_recv_msg", "0").isEmpty());
        QVERIFY(shownBodies(*page).isEmpty());
    }

    // Return in the box sends as the button does; after a click on the button the keyboard is back in the box,
    // whether the line went or not, so that the next line's keys and its Return land there.
    void returnSendsAndTheKeyboardComesBack_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }

    void returnSendsAndTheKeyboardComesBack()
    {
        QFETCH(bool, refused);
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // A widget can hold the keyboard focus only in the active window, so activation is awaited
        // before focus is tested.
        QApplication::setActiveWindow(chat);
        QVERIFY(QTest::qWaitForWindowActive(chat));
        if (refused)
            EngineFixture::engine()->failNextCall(QStringLiteral("sendChat"), 0);
        chat->inputBox()->set_text(QStringLiteral("first"));
        // A press on the page gives the view the keyboard, as the window system does for a hand's click.
        chat->webView()->setFocus(Qt::MouseFocusReason);
        // The box must have lost the keyboard first, or finding it there after the click would
        // prove nothing.
        QTRY_VERIFY(!chat->inputBox()->get_editctrl()->hasFocus());
        QVERIFY(page->click(QStringLiteral("#sendbutton")));
        QTRY_VERIFY(chat->inputBox()->get_editctrl()->hasFocus());
        // A refused line is still in the box, and the keys typed next join on to it.
        if (!refused)
            chat->inputBox()->set_text(QString());
        QTest::keyClicks(chat->inputBox()->get_editctrl(), QStringLiteral(" second"));
        QTest::keyClick(chat->inputBox()->get_editctrl(), Qt::Key_Return);
        // After a refusal "first" and " second" are sent as one line. Otherwise " second" goes
        // alone, and its leading space shows that the text is not trimmed.
        const QString second = refused ? QStringLiteral("first second") : QStringLiteral(" second");
        QTRY_COMPARE(EngineFixture::calls(QStringLiteral("sendChat")).last(),
            QStringLiteral("(%1, %2, \"%3\")").arg(kZone).arg(kMira).arg(second));
        // Only the first call was set to fail, so this second send succeeds in both rows and
        // empties the box.
        QCOMPARE(chat->inputBox()->text(), QString());
    }

    void fonts()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // The first argument selects what to set and the second is the value. Kind 0 is the size,
        // which reads back three higher: 9 gives 12 here, and the 18 picked in
        // theInputShowsTheChosenFont reads 21.
        chat->set_font_info(0, 9);
        chat->set_font_info(2, 1);
        chat->set_font_info(4, 1);
        const QVariantMap info = chat->get_font_info().toMap();
        QCOMPARE(info.value(QStringLiteral("fontSize")).toInt(), 12);
        QCOMPARE(info.value(QStringLiteral("fontBold")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("forbidAlter")).toBool(), false);
        // Kinds 2 and 4 are on, and the style holds them as the bits 1 and 4, together 5.
        QCOMPARE(chat->get_font_style().toUInt(), 5u);
        QVERIFY(!EngineFixture::calls(QStringLiteral("setChatFont")).isEmpty());
    }

    // The page's font bar toggles from the font the window holds now, so a second click takes back the first.
    void theFontBarSetsTheFont()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // Bold and italic are turned off first, so that one click on each is sure to turn it on.
        chat->set_font_info(2, 0);
        chat->set_font_info(3, 0);
        const int colour = chat->get_font_info().toMap().value(QStringLiteral("fontColor")).toInt();
        QVERIFY(page->click(QStringLiteral("#font_bold")));
        QVERIFY(page->click(QStringLiteral("#font_italic")));
        QVERIFY(page->click(QStringLiteral("#font_color")));
        QVariantMap info = chat->get_font_info().toMap();
        QCOMPARE(info.value(QStringLiteral("fontBold")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("fontItalic")).toBool(), true);
        // The colour button steps to the next of nine colours and wraps round, so 8 is followed by
        // 0. The start is read rather than assumed.
        QCOMPARE(info.value(QStringLiteral("fontColor")).toInt(), (colour + 1) % 9);
        // Takes back bold alone; italic must stay on, which shows that the toggles do not disturb
        // each other.
        QVERIFY(page->click(QStringLiteral("#font_bold")));
        info = chat->get_font_info().toMap();
        QCOMPARE(info.value(QStringLiteral("fontBold")).toBool(), false);
        QCOMPARE(info.value(QStringLiteral("fontItalic")).toBool(), true);
    }

    // A new window writes in the room chat's size, and the user's own lines are as large as the peer's.
    void ownLinesInTheRoomChatsSize()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QCOMPARE(
            page->eval(QStringLiteral("document.getElementById('font_size').value")).toString(), QStringLiteral("12"));
        arrive(QStringLiteral("from Mira"));
        chat->inputBox()->set_text(QStringLiteral("from me"));
        QVERIFY(page->click(QStringLiteral("#sendbutton")));
        QTRY_COMPARE(shownBodies(*page).size(), 2);
        // The computed style is what the browser really applies, wherever it was set. A node list
        // may have no map of its own, so the array's is borrowed.
        const QStringList sizes
            = page->eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#messages "
                                        ".message .body'), function (e) { return getComputedStyle(e).fontSize; })"))
                  .toStringList();
        QCOMPARE(sizes, (QStringList { QStringLiteral("12px"), QStringLiteral("12px") }));
    }

    // The size box shows the size the window holds, and the box the user types in shows the chosen font.
    void theInputShowsTheChosenFont()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QTextEdit *editor = chat->inputBox()->get_editctrl();
        // The starting state is checked first, so the changes found further down must come from
        // the clicks.
        QCOMPARE(editor->font().pixelSize(), 12);
        QVERIFY(!editor->font().bold());
        QVERIFY(page->click(QStringLiteral("#font_bold")));
        QVERIFY(page->click(QStringLiteral("#font_italic")));
        QVERIFY(page->click(QStringLiteral("#font_underline")));
        QVERIFY(page->click(QStringLiteral("#font_color")));
        // The size box's list is the page's own, above the box, with the size in use marked.
        QVERIFY(page->click(QStringLiteral("#font_size")));
        QVERIFY(page->isShown(QStringLiteral(".sizelist")));
        QCOMPARE(page->text(QStringLiteral(".sizelist .on")), QStringLiteral("12"));
        // The list opens upwards: its lower edge may not pass the upper edge of the size box.
        QVERIFY(page->eval(QStringLiteral("document.querySelector('.sizelist').getBoundingClientRect().bottom <= "
                                          "document.getElementById('font_size').getBoundingClientRect().top"))
                    .toBool());
        QVERIFY(page->click(QStringLiteral(".sizelist [data-size='18']")));
        QCOMPARE(page->eval(QStringLiteral("document.querySelector('.sizelist').style.display")).toString(),
            QStringLiteral("none"));
        // The window's fontSize is three above the size shown, so 18 in the page and in the editor
        // is 21 here.
        QCOMPARE(chat->get_font_info().toMap().value(QStringLiteral("fontSize")).toInt(), 21);
        QCOMPARE(
            page->eval(QStringLiteral("document.getElementById('font_size').value")).toString(), QStringLiteral("18"));
        QVERIFY(editor->font().bold());
        QVERIFY(editor->font().italic());
        QVERIFY(editor->font().underline());
        QCOMPARE(editor->font().pixelSize(), 18);
        const int colour = chat->get_font_info().toMap().value(QStringLiteral("fontColor")).toInt();
        // fontColor is an index into the palette, whose entry there is the colour's name; the
        // editor's text must have that colour.
        QCOMPARE(editor->palette().color(QPalette::Text), QColor(QLatin1String(chatLogic::kPalette[colour])));
    }

    // The input box lies inside the page's frame for it, beside the send button, with no blank strip to its left.
    void theInputSitsInItsFrame()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // The bounding rectangle includes the frame's border. Adding clientLeft and clientTop and
        // taking the client sizes leaves the area inside it.
        const QVariantMap frame
            = page->eval(QStringLiteral("(function () { var f = document.getElementById('inputframe');"
                                        " var r = f.getBoundingClientRect(); var b = document.getElementById("
                                        "'sendbutton').getBoundingClientRect(); return { left: r.left + "
                                        "f.clientLeft, top: r.top + f.clientTop, width: f.clientWidth, "
                                        "height: f.clientHeight, send: b.left }; })()"))
                  .toMap();
        // Page pixels are compared directly with the box's geometry, so the page and the box's
        // parent must share one origin and scale.
        const QRect inner(frame.value(QStringLiteral("left")).toInt(), frame.value(QStringLiteral("top")).toInt(),
            frame.value(QStringLiteral("width")).toInt(), frame.value(QStringLiteral("height")).toInt());
        UIRichEdit *box = chat->inputBox();
        QVERIFY2(inner.contains(box->geometry()),
            qPrintable(QStringLiteral("box %1,%2 %3x%4 frame %5,%6 %7x%8")
                           .arg(box->x())
                           .arg(box->y())
                           .arg(box->width())
                           .arg(box->height())
                           .arg(inner.x())
                           .arg(inner.y())
                           .arg(inner.width())
                           .arg(inner.height())));
        // Whatever the box's present height, one 45 pixels high must still fit in the frame.
        QVERIFY(inner.contains(QRect(box->x(), box->y(), box->width(), 45)));
        QCOMPARE(box->x(), inner.x());
        QCOMPARE(box->width(), inner.width());
        QVERIFY(inner.left() <= 8);
        // QRect's right() is the last column inside, left + width - 1, so it has to be less than
        // the button's left edge.
        QVERIFY(inner.right() < frame.value(QStringLiteral("send")).toInt());
    }

    void onlyTheLastGroupLinkEnters()
    {
        halvi::test::GroupEntryRecorder main;
        // Stands in for the main window under the name by which the application looks it up, so
        // the test can see which group would be entered.
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MainWidget"), &main);
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // A value that no link here sets, so an earlier test's type cannot pass for the result.
        AudioApplication::instance()->enterGroupType = -1;
        chat->enter_another_group(QStringLiteral("7"), QStringLiteral("701"), 0);
        // Called before the event loop runs again, so it replaces the first request. Its last
        // argument 1 ends up as enterGroupType 2.
        chat->enter_another_group(QStringLiteral("7"), QStringLiteral("702"), 1);
        QTRY_COMPARE(main.entered.size(), 1);
        // Leaves time for a late entry from the first link, which the wait for one entry would not
        // notice.
        QTest::qWait(20);
        QCOMPARE(main.entered.size(), 1);
        QCOMPARE(main.entered.first(), qMakePair(quint64(7), quint64(702)));
        QCOMPARE(AudioApplication::instance()->enterGroupType, 2);
        // The recorder is a local, so the window manager must not keep its name once the test
        // ends.
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("MainWidget"), false);
    }

    void anInactiveWindowFlashesUntilActivated()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        // The user turns to another window.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QTRY_VERIFY(!chat->isActiveWindow());
        arrive(QStringLiteral("one"));
        // Qt's timer ids are not zero, so 0 can stand for a window that is not flashing.
        const int timer = chat->alertTimerId();
        QVERIFY(timer != 0);
        arrive(QStringLiteral("two"));
        // A second line while the window flashes keeps the running timer and starts no other.
        QCOMPARE(chat->alertTimerId(), timer);
        QEvent activate(QEvent::WindowActivate);
        // sendEvent delivers at once, so the result can be checked on the next line without
        // waiting for the window system.
        QApplication::sendEvent(chat, &activate);
        QCOMPARE(chat->alertTimerId(), 0);
    }

    void vectors_data()
    {
        // Each text must appear on the page letter for letter and run nothing. The rows differ in
        // what they try to leave: an element's text, a quoted string or an attribute.
        QTest::addColumn<QString>("vector");
        QTest::newRow("picture error") << "<img src=\"none.png\" onerror=\"probe.hit()\">";
        QTest::newRow("script element") << "<script>probe.hit()</script>";
        QTest::newRow("script link") << "<a href=\"javascript:probe.hit()\">go</a>";
        QTest::newRow("frame") << "<iframe src=\"javascript:probe.hit()\"></iframe>";
        QTest::newRow("ending the string") << "\"); probe.hit(); (\"";
        QTest::newRow("single quote") << "'); probe.hit(); ('";
        // Older JavaScript took U+2028 for the end of a line, even within a string literal, so it
        // needs escaping just as a quote does.
        QTest::newRow("line separator") << QString(QChar(0x2028)) + "'); probe.hit(); //";
        QTest::newRow("svg load") << "</div><svg onload=\"probe.hit()\"></svg>";
        QTest::newRow("jump link with a handler")
            << "<a gid=1 type=\"jump\" zid=2 href=\"ghop\" onclick=\"probe.hit()\">g</a>";
        // Starts as a web address that the page may turn into a link; the quote must not end the
        // href and let a handler in.
        QTest::newRow("address leaving its quote") << "http://a.example/\" onmouseover=\"probe.hit()";
    }

    void vectors()
    {
        QFETCH(QString, vector);
        Probe probe;
        // A peer whose nickname is the vector, writing the vector under a name that is the vector too.
        auto *chat = new privatechat_widget();
        // Added before the window is shown and the page is ready. Without the object in the page,
        // a script that ran could not be counted and zero hits would mean nothing.
        chat->webView()->addJsObject(QStringLiteral("probe"), &probe);
        chat->set_friend(roomUser(kLena, vector));
        ChatMsgInfoEx record = privateRecord(kLena, vector.left(15), vector);
        // One line goes in as history before the page is ready and one through recv_msg
        // afterwards, so both roads are tried and two bodies are expected.
        chat->add_history(PrivateMsg::from(record));
        chat->show();
        PageHarness page(chat->webView());
        QVERIFY(pageReady(chat, page));
        chat->recv_msg(record);
        QTRY_COMPARE(shownBodies(page).size(), 2);
        page.eval(poke(QStringLiteral("body")));
        QCOMPARE(shownBodies(page), QStringList({ vector, vector }));
        // The same vector is cut at two lengths: the nickname in the head by the room record's
        // field, the sender's name in the message at 15.
        QCOMPARE(page.text(QStringLiteral("#peer")), vector.left(UserRoomInfo::kNicknameUnits - 1));
        QCOMPARE(
            page.eval(QStringLiteral("document.querySelector('#messages .message .head span').textContent")).toString(),
            vector.left(15));
        QVERIFY(onlyWebAndJumpLinks(page, QStringLiteral("#messages")));
        QVERIFY(onlyWebAndJumpLinks(page, QStringLiteral("#head")));

        // The popup's names and last messages.
        QWidget main;
        main.resize(600, 400);
        unreadmsgmgr::instance()->setmainwnd(&main);
        // Jonas has no window open, so his line waits as unread. Together with Kaito's broadcast
        // it makes the two items awaited in the list.
        ChatMsgInfoEx waiting = privateRecord(kJonas, vector.left(15), vector);
        manager()->msgcome(&waiting);
        broadcastmgr::instance()->addMsg(kZone, roomUser(kKaito, vector), vector);
        unreadmsgmgr::instance()->showunreadmsg(0);
        unreadmsg_widget *popup = unreadmsgmgr::instance()->popup();
        QVERIFY(popup);
        // The popup's page, with the probe among its page objects.
        PageHarness list;
        // The objects have to be in place before load, since the list's page asks "unreadmsg" for
        // its items.
        list.view()->addJsObject(QStringLiteral("unreadmsg"), popup);
        list.view()->addJsObject(QStringLiteral("probe"), &probe);
        QVERIFY(list.load(QStringLiteral("messageNonRead")));
        QVERIFY(list.waitFor(QStringLiteral("document.querySelectorAll('#list .item').length === 2")));
        list.eval(poke(QStringLiteral("#list .name")));
        list.eval(poke(QStringLiteral("#list .last")));
        const QStringList names = list.eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll("
                                                           "'#list .name'), function (e) { return e.textContent; })"))
                                      .toStringList();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.contains(vector.left(15)));
        QVERIFY(names.contains(vector.left(UserRoomInfo::kNicknameUnits - 1)));
        QVERIFY(onlyWebAndJumpLinks(list, QStringLiteral("#list")));
        // The list shows names and last messages as plain text, so even a web address may not
        // become a link here.
        QCOMPARE(list.eval(QStringLiteral("document.querySelectorAll('#list a').length")).toInt(), 0);
        // A picture's error or a frame's load fires after the drawing, so late scripts get time
        // before the hits are read.
        QTest::qWait(50);
        // One probe serves both pages, so this single count covers the chat window and the list.
        QCOMPARE(probe.hits, 0);
        // The managers are single instances that outlast this test, while main is a local. Their
        // state is cleared so that the next row starts without it.
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        broadcastmgr::instance()->removeAll();
        delete popup;
    }
};

// The test class is declared in this source file and not in a header, so moc's output has to be
// included at its end.
HALVI_APP_TEST_MAIN(tst_privatechat_widget)
#include "tst_privatechat_widget.moc"

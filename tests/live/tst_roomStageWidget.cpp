// The web stage on the simulated engine: its messages go out through the chat rules with the stage's own
// differences (the body inside the properties, black text, no link rules, the engine's current room, one send
// state for the view's life), its show bridge answers constants, and its page shows the group's lines with
// other users' markup only as the chat sanitiser leaves it.
#include "support/AppTestMain.h"
#include "support/ChatRuleWorld.h"
#include "support/EngineFixture.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/chatLogic.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "live/showStageLogic.h"
#include "live/vedioStageWidget.h"

#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

#include <cstring>

using halvi::test::ChatRecorder;
using halvi::test::ChatRuleWorld;
using halvi::test::EngineFixture;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

constexpr uint32_t kZone = ChatRuleWorld::kZone;
constexpr uint64_t kGroup = ChatRuleWorld::kGroup;

// Stands for the main window, which the room chat's link rule asks for.
class MainStandIn : public SelfWnd
{
public:
    void onServerMsg(uint, DataHead *) override { }
};

// The stage's argument: the properties with the body inside, percent-encoded.
QString stageMessage(const QString &json)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(json));
}

// A line for the page as the room hands it over: percent-encoded compact JSON.
QString pageLine(const QJsonObject &object)
{
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
}

} // namespace

class tst_roomStageWidget : public QObject
{
    Q_OBJECT

private:
    // The stage's page, loaded and laid out.
    static bool loadStagePage(PageHarness &page)
    {
        return page.load(QStringLiteral("video/index.html"))
            && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
    }

    ChatRecorder *m_recorder = nullptr;
    MainStandIn *m_main = nullptr;

    // Signs in to the row's world inside its stage group.
    bool enter(uint identity, const QList<uint> &rules = {}, bool barred = false)
    {
        if (!ChatRuleWorld::enter(identity, rules, barred, 6))
            return false;
        m_recorder->records.clear();
        return true;
    }

    QStringList sent() const { return EngineFixture::calls(QStringLiteral("sendChat")); }

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        m_recorder = new ChatRecorder;
        m_main = new MainStandIn;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->registerWnd(QStringLiteral("ChatRecorder"), m_recorder);
        // With the main window there the room chat would apply its link rule; the stage must not.
        windows->registerWnd(QStringLiteral("MainWidget"), m_main);
    }

    void cleanup()
    {
        QVERIFY(EngineFixture::waitIdle());
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->removeWnd(QStringLiteral("ChatRecorder"), true);
        windows->removeWnd(QStringLiteral("MainWidget"), true);
    }

    void sendRules_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<QList<uint>>("rules");
        QTest::addColumn<bool>("barred");
        QTest::addColumn<QString>("message"); // the JSON the page sends
        QTest::addColumn<QString>("tip"); // empty: no tip
        QTest::addColumn<QString>("body"); // empty: nothing sent
        QTest::addColumn<int>("msgtype");

        using L = QList<uint>;
        //                 0 limit, 1 secs, 2 block guests, 3 covered, 4 links, 5 link identity, 6 font,
        //                 7 guest wait, 8 secs, 9 guest length, 10 chars
        QTest::newRow("plain") << 2u << L() << false << "{\"content\":\"hello\"}" << QString() << "hello" << 0;
        QTest::newRow("fontcolor 1 still goes out black")
            << 2u << L() << false << "{\"fontcolor\":1,\"content\":\"red?\"}" << QString() << "red?" << 0;
        QTest::newRow("web address from a guest under the link limit")
            << 0u << L { 0, 0, 0, 0, 1, 0 } << false << "{\"content\":\"www.example.org\"}" << QString()
            << "www.example.org" << 0;
        QTest::newRow("jump link from a guest under the link limit")
            << 0u << L { 0, 0, 0, 0, 1, 0 } << false
            << "{\"content\":\"<a gid=1type=\\\"jump\\\" zid=7 href=\\\"ghop\\\">Lobby</a>\"}" << QString()
            << "<a gid=1type=\"jump\" zid=7 href=\"ghop\">Lobby</a>" << 0;
        QTest::newRow("msgtype 1 keeps the backslashes and the type")
            << 2u << L() << false << "{\"msgtype\":1,\"content\":\"say \\\\\\\"hi\\\\\\\"\"}" << QString()
            << "say \\\"hi\\\"" << 1;
        QTest::newRow("600 characters cut to 511 before the guest length")
            << 0u << L { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 511 } << false
            << QStringLiteral("{\"content\":\"%1\"}").arg(QString(600, 'x')) << QString() << QString(511, 'x') << 0;
        QTest::newRow("guest length") << 0u << L { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5 } << false
                                      << "{\"content\":\"abcdef\"}"
                                      << "Guests may send at most 5 characters." << QString() << 0;
        QTest::newRow("text barred") << 6u << L() << true << "{\"content\":\"hello\"}"
                                     << "You have been barred from typing in this group." << QString() << 0;
        QTest::newRow("guests blocked") << 0u << L { 0, 0, 1, 0 } << false << "{\"content\":\"hi\"}"
                                        << "Guests may not chat in this group." << QString() << 0;
        QTest::newRow("no content") << 2u << L() << false << "{\"fontsize\":12}" << QString() << QString() << 0;
        QTest::newRow("content not a string")
            << 2u << L() << false << "{\"content\":42}" << QString() << QString() << 0;
        QTest::newRow("not an object") << 2u << L() << false << "[\"content\"]" << QString() << QString() << 0;
        QTest::newRow("not JSON") << 2u << L() << false << "content=hi" << QString() << QString() << 0;
    }

    void sendRules()
    {
        QFETCH(uint, identity);
        QFETCH(QList<uint>, rules);
        QFETCH(bool, barred);
        QFETCH(QString, message);
        QFETCH(QString, tip);
        QFETCH(QString, body);
        QFETCH(int, msgtype);

        QVERIFY(enter(identity, rules, barred));
        vedioStageWidget stage;
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        stage.send_msg(stageMessage(message));
        QVERIFY(EngineFixture::waitIdle());

        QCOMPARE(tips.size(), tip.isEmpty() ? 0 : 1);
        if (!tip.isEmpty()) {
            QCOMPARE(tips.first().at(0).toString(), tip);
            QCOMPARE(tips.first().at(1).toUInt(), 1u);
            QCOMPARE(tips.first().at(2).toString(), QStringLiteral("#6d9495"));
        }
        QCOMPARE(sent().size(), body.isEmpty() ? 0 : 1);
        QCOMPARE(stage.firstMsgPending(), body.isEmpty());
        if (body.isEmpty())
            return;
        // The stage sends to the engine's current room.
        QVERIFY(sent().first().startsWith(QStringLiteral("(7, 701, ")));
        QCOMPARE(m_recorder->records.size(), 1);
        const QByteArray record = m_recorder->records.first();
        const NoticeReader r(record.constData(), record.size());
        QCOMPARE(r.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits), body);
        QCOMPARE(r.value<uint32_t>(ChatMsgInfoEx::kFontColorOffset), 0u);
        QCOMPARE(r.value<int32_t>(ChatMsgInfoEx::kMsgTypeOffset), msgtype);
        QCOMPARE(r.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset), 10001ull);
    }

    // The room chat with the same message: the stage's differences are its own, not the shared road's.
    void roomChatKeepsItsRules()
    {
        QVERIFY(enter(0, { 0, 0, 0, 0, 1, 0 }));
        chatLogic chat;
        chat.set_room(kZone, kGroup);
        chat.on_page_close(1);
        QSignalSpy tips(&chat, &chatLogic::Chat_AppendText);
        chat.send_msg(stageMessage(QStringLiteral("{\"fontcolor\":1}")), QStringLiteral("www.example.org"));
        QCOMPARE(tips.size(), 1);
        QVERIFY(sent().isEmpty());
    }

    // The first message of the view's life skips the interval rules; a group change does not bring that back.
    void oneSendStateForTheViewsLife()
    {
        TestClock clock;
        clock.setTicks(100000);
        QVERIFY(enter(2, { 1, 3 }));
        vedioStageWidget stage;
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        stage.enterGroup();
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"one\"}")));
        QCOMPARE(sent().size(), 1);
        QCOMPARE(stage.lastSendTick(), 100000u);
        // Within 500 ms and within the group's 3 seconds: the interval rule speaks first.
        clock.advance(200);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"two\"}")));
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(0).toString(), QStringLiteral("Please wait 3 seconds between messages."));
        // Another stage group: still no skip.
        stage.enterGroup();
        clock.advance(100);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"three\"}")));
        QCOMPARE(sent().size(), 1);
        QCOMPARE(tips.size(), 2);
        QCOMPARE(stage.lastSendTick(), 100000u);
        clock.advance(3000);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"four\"}")));
        QCOMPARE(sent().size(), 2);
    }

    // Without a send interval the flood guard drops a second message within 500 ms silently.
    void floodGuard()
    {
        TestClock clock;
        QVERIFY(enter(6));
        vedioStageWidget stage;
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        QVERIFY(stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"one\"}"))));
        clock.advance(499);
        // The page is told it was not sent, and keeps the line.
        QVERIFY(!stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"dropped\"}"))));
        clock.advance(1);
        QVERIFY(stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"two\"}"))));
        QVERIFY(tips.isEmpty());
        QCOMPARE(sent().size(), 2);
        QVERIFY(sent().at(1).contains(QStringLiteral("two")));
    }

    // A guest's wait counts from the entry into the stage group.
    void guestWaitCountsFromTheEntry()
    {
        TestClock clock;
        clock.setTicks(50000);
        QVERIFY(enter(0, { 0, 0, 0, 0, 0, 0, 0, 1, 10 }));
        vedioStageWidget stage;
        QCOMPARE(stage.enterTick(), 0u);
        stage.enterGroup();
        QCOMPARE(stage.enterTick(), 50000u);
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        clock.advance(9999);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"early\"}")));
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(0).toString(), QStringLiteral("Guests may chat 10 seconds after entering."));
        clock.advance(1);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"now\"}")));
        QCOMPARE(sent().size(), 1);
    }

    // A failed read of the current room sends to zone 0 and group 0 under no rules.
    void failedCurrentRoomRead()
    {
        QVERIFY(enter(0, { 0, 0, 1, 0 }));
        vedioStageWidget stage;
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        EngineFixture::engine()->failNextCall(QStringLiteral("getCurRoomInfo"), 0);
        stage.send_msg(stageMessage(QStringLiteral("{\"content\":\"hi\"}")));
        QVERIFY(tips.isEmpty());
        QCOMPARE(sent().size(), 1);
        QVERIFY(sent().first().startsWith(QStringLiteral("(0, 0, ")));
    }

    // The show bridge: empty values, constant answers, a flag kept for the view.
    void showBridge()
    {
        vedioStageWidget stage;
        showStageLogic *bridge = stage.bridge();
        QVERIFY(bridge);
        QCOMPARE(bridge->parent(), &stage);
        for (int i = 0; i < 2; ++i) {
            const QVariant map = bridge->weakRL();
            QCOMPARE(map.type(), QVariant::Map);
            QVERIFY(map.toMap().isEmpty());
        }
        QCOMPARE(bridge->getEConfig(7).type(), QVariant::Map);
        QVERIFY(bridge->getEConfig(0).toMap().isEmpty());
        QVERIFY(!bridge->anchorInfo().isValid());
        QVERIFY(!bridge->joinHall().isValid());
        QVERIFY(!bridge->joinHall(1, 2));
        QCOMPARE(bridge->sendGift(1, 2, 3, 4, 5), 0);
        QVERIFY(!bridge->startSpeak(1));
        QVERIFY(!bridge->logicFlag());
        stage.setLogicFlag(true);
        QVERIFY(bridge->logicFlag());
    }

    // The page: the objects are there, the lines show with markup only as the sanitiser leaves it, and the
    // send line sends through the rules.
    void stagePage()
    {
        QVERIFY(enter(2));
        vedioStageWidget stage;
        stage.resize(640, 480);
        PageHarness page(&stage);
        QVERIFY(loadStagePage(page));
        QCOMPARE(page.eval(QStringLiteral("typeof StageInit.send_msg")).toString(), QStringLiteral("function"));
        QCOMPARE(page.eval(QStringLiteral("JSON.stringify(ShowStage.weakRL())")).toString(), QStringLiteral("{}"));
        QCOMPARE(page.eval(QStringLiteral("ShowStage.joinHall(1, 2)")).toBool(), false);
        // The view shows no scroll bars of its own: the list scrolls inside the page, the send line stays whole.
        QWebFrame *frame = stage.page()->mainFrame();
        QVERIFY(frame->scrollBarGeometry(Qt::Vertical).isEmpty());
        QVERIFY(frame->scrollBarGeometry(Qt::Horizontal).isEmpty());

        QJsonObject line;
        line.insert(QStringLiteral("sendusername"), QStringLiteral("<i>Mira</i>"));
        line.insert(QStringLiteral("fontcolor"), 1);
        line.insert(QStringLiteral("fontstyle"), 3);
        line.insert(QStringLiteral("content"),
            QStringLiteral("<b>Encore</b> <img src=x onerror=\"StageInit.send_msg('x')\"> www.example.org"));
        stage.recv_msg(0, pageLine(line));
        QJsonObject tip;
        tip.insert(QStringLiteral("iconindex"), 1);
        tip.insert(QStringLiteral("rgbvalue"), QStringLiteral("#6d9495"));
        tip.insert(QStringLiteral("content"), QStringLiteral("<u>Mind</u> the step"));
        stage.recv_msg(1, pageLine(tip));
        QCOMPARE(page.text(QStringLiteral(".message .name")), QStringLiteral("<i>Mira</i>"));
        QCOMPARE(page.text(QStringLiteral(".message .body")),
            QStringLiteral("<b>Encore</b> <img src=x onerror=\"StageInit.send_msg('x')\"> www.example.org"));
        QCOMPARE(
            page.eval(QStringLiteral("document.querySelectorAll('#messages b, #messages img, #messages i').length"))
                .toInt(),
            0);
        QCOMPARE(
            page.eval(QStringLiteral("document.querySelector('.message .body a').getAttribute('href')")).toString(),
            QStringLiteral("http://www.example.org"));
        QCOMPARE(page.eval(QStringLiteral("document.querySelector('.message .body').style.fontWeight")).toString(),
            QStringLiteral("bold"));
        QCOMPARE(page.eval(QStringLiteral("document.querySelector('.message .body').style.fontStyle")).toString(),
            QStringLiteral("italic"));
        QCOMPARE(page.text(QStringLiteral(".tip")), QStringLiteral("<u>Mind</u> the step"));
        QVERIFY(sent().isEmpty());

        page.eval(QStringLiteral("document.getElementById('sendtext').value = 'from the page'"));
        QVERIFY(page.click(QStringLiteral("#sendbutton")));
        QTRY_COMPARE(sent().size(), 1);
        QVERIFY(sent().first().contains(QStringLiteral("from the page")));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('sendtext').value")).toString(), QString());
    }

    // A paste longer than a line into the send box: the box takes what one line sends (511 UTF-16 units, a pair
    // of surrogates counted as two, as the client counts them) and the send sends all it shows. After the click
    // on the button the keyboard is back in the box.
    void theSendBoxHoldsNoMoreThanALine_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("600 letters") << QString(600, QLatin1Char('a'));
        QString wide;
        while (wide.size() < 600)
            wide += QStringLiteral("b\U0001F600");
        QTest::newRow("letters and emoji") << wide;
    }

    void theSendBoxHoldsNoMoreThanALine()
    {
        QFETCH(QString, pasted);
        QVERIFY(enter(2));
        vedioStageWidget stage;
        stage.resize(640, 480);
        PageHarness page(&stage);
        QVERIFY(loadStagePage(page));
        stage.show();
        QApplication::setActiveWindow(&stage);
        QVERIFY(QTest::qWaitForWindowActive(&stage));
        QVERIFY(page.click(QStringLiteral("#sendtext")));
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(&stage, Qt::Key_V, Qt::ControlModifier);
        const QString box = QStringLiteral("document.getElementById('sendtext').value");
        QTRY_VERIFY(!page.eval(box).toString().isEmpty());
        const QString shown = page.eval(box).toString();
        QVERIFY2(shown.size() <= 511 && shown.size() >= 510, qPrintable(QString::number(shown.size())));
        QVERIFY(pasted.startsWith(shown));
        QVERIFY(!shown.at(shown.size() - 1).isHighSurrogate());
        QVERIFY(page.click(QStringLiteral("#sendbutton")));
        QTRY_COMPARE(sent().size(), 1);
        QVERIFY(sent().first().endsWith(QStringLiteral("\"%1\")").arg(shown)));
        QCOMPARE(page.eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("sendtext"));
    }

    // A line typed and sent with Return within 500 ms of the one before stays in the send box, without a word;
    // Return a moment later sends it and empties the box.
    void fastLineStaysInTheSendBox()
    {
        TestClock clock;
        QVERIFY(enter(2));
        vedioStageWidget stage;
        stage.resize(640, 480);
        PageHarness page(&stage);
        QVERIFY(loadStagePage(page));
        QSignalSpy tips(&stage, &roomStageWidget::Chat_AppendText);
        const QString box = QStringLiteral("document.getElementById('sendtext').value");
        // Return in the send box, as the keyboard gives it to the page.
        const auto pressReturn = [&] {
            page.eval(QStringLiteral("(function () { var e = document.createEvent('Event');"
                                     " e.initEvent('keydown', true, true); e.keyCode = 13;"
                                     " document.getElementById('sendtext').dispatchEvent(e); })()"));
        };
        page.eval(box + QStringLiteral(" = 'first'"));
        pressReturn();
        QCOMPARE(sent().size(), 1);
        QCOMPARE(page.eval(box).toString(), QString());
        clock.advance(200);
        page.eval(box + QStringLiteral(" = 'second'"));
        pressReturn();
        QCOMPARE(sent().size(), 1);
        QCOMPARE(page.eval(box).toString(), QStringLiteral("second"));
        clock.advance(300);
        pressReturn();
        QCOMPARE(sent().size(), 2);
        QVERIFY(sent().at(1).contains(QStringLiteral("second")));
        QCOMPARE(page.eval(box).toString(), QString());
        QVERIFY(tips.isEmpty());
    }

    // A reader at the end of the stage chat stays there when the view changes size (taller, then back, as when a
    // pane beside it is hidden and shown again): the next line is in view.
    void stageChatFollowsThroughResizes()
    {
        QVERIFY(enter(2));
        vedioStageWidget stage;
        stage.resize(640, 480);
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        PageHarness page(&stage);
        QVERIFY(loadStagePage(page));
        QJsonObject tip;
        tip.insert(QStringLiteral("rgbvalue"), QStringLiteral("#6d9495"));
        const auto say = [&](int lines) {
            for (int i = 0; i < lines; ++i) {
                tip.insert(QStringLiteral("content"), QStringLiteral("line %1").arg(i));
                stage.recv_msg(1, pageLine(tip));
            }
        };
        const QString atEnd = QStringLiteral("(function () { var list = document.getElementById('messages');"
                                             " return list.scrollHeight > list.clientHeight"
                                             " && list.scrollTop + list.clientHeight >= list.scrollHeight - 2; })()");
        say(60);
        QVERIFY(page.eval(atEnd).toBool());
        for (const QSize size : { QSize(640, 640), QSize(640, 480) }) {
            stage.resize(size);
            QVERIFY(page.waitFor(QStringLiteral("window.innerHeight === %1").arg(size.height())));
            say(1);
            QVERIFY(page.eval(atEnd).toBool());
        }
    }

    // A document that is not one of the client's pages gets no object, also when loadFinished is called.
    void foreignPageGetsNoObjects()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("stage.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>elsewhere</body></html>");
        file.close();
        vedioStageWidget stage;
        PageHarness page(&stage);
        QVERIFY(page.loadUrl(QUrl::fromLocalFile(file.fileName())));
        QCOMPARE(page.eval(QStringLiteral("typeof StageInit")).toString(), QStringLiteral("undefined"));
        stage.loadFinished();
        QCOMPARE(page.eval(QStringLiteral("typeof StageInit")).toString(), QStringLiteral("undefined"));
        QCOMPARE(page.eval(QStringLiteral("typeof ShowStage")).toString(), QStringLiteral("undefined"));

        QVERIFY(page.load(QStringLiteral("video/index.html")));
        stage.loadFinished();
        QCOMPARE(page.eval(QStringLiteral("typeof ShowStage.getEConfig")).toString(), QStringLiteral("function"));
    }
};

HALVI_APP_TEST_MAIN(tst_roomStageWidget)
#include "tst_roomStageWidget.moc"

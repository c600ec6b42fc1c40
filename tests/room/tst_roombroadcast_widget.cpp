// The room broadcast compose window and the broadcast store's road to it: what a send hands the engine, the
// length limit, one window at a time, group links, and the group name reaching the real page only as text.
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/ScriptProbe.h"
#include "support/TestClock.h"

#include "RoomTestWorld.h"
#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "room/roombroadcast_widget.h"
#include "shell/popups/broadcastmgr.h"
#include "zelui/UIRichEdit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QtTest>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

// Goes through the manager's own entry point instead of building the widget, so the tests see the
// window the manager keeps. The manager holds the pointer, callers only borrow it, and a second
// call with a window open gives that same window back.
roombroadcast_widget *openCompose(uint64_t group, const QString &name)
{
    broadcastmgr::instance()->showRoomBroadcastWnd(kZone, group, name);
    return broadcastmgr::instance()->composeWindow();
}

// Whether the compose page has loaded and run its start-up script.
bool loaded(PageHarness &page)
{
    // The harness reports the load first; only then is the document asked for its state, because a
    // page still loading has no buttons or script functions for a test to use.
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

// Runs after each test, also after those that have closed their window themselves, so it has to
// work with no window open.
void closeCompose()
{
    broadcastmgr::instance()->closeRoomBroadcastWnd();
    // A deferred delete normally waits for the event loop. Asking for that event type by name,
    // with no receiver given, carries out the waiting ones here, so the next test does not start
    // with the old window half gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The tests share one signed-in engine and the one broadcastmgr instance. They stay independent
// because init empties the engine's call log and cleanup closes the compose window and the message
// boxes, after each data row as well.
class tst_roombroadcast_widget : public QObject
{
    Q_OBJECT

private:
    halvi::test::TestClock m_clock;

private slots:
    // Signing in happens once for the whole run; a failure here stops every test, since all of
    // them work on this engine.
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        m_clock.setSpeedUp(20);
        QVERIFY(EngineFixture::signedIn(world()));
    }

    // The tests count logged calls from zero, so a call left from the previous row would break
    // checks such as a size of 1.
    void init() { EngineFixture::engine()->clearCallLog(); }

    // Qt Test calls this after a failed test too, so a window or a box left open by an early
    // return does not reach the next one.
    void cleanup()
    {
        closeCompose();
        halvi::test::closeBoxes();
    }

    void sending_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("sent"); // the logged call's arguments; empty: nothing sent
        // The arguments are the text, the target group, the number of identities and the
        // identities themselves: "2,4,128" splits into three parts, hence 3 before the list.
        QTest::newRow("to the group") << 1 << "2,4,128"
                                      << "hello"
                                      << "(\"hello\", 701, 3, [2,4,128])";
        // Range 0 puts 0 where range 1 puts the group's id; the rest of the call is the same.
        QTest::newRow("to the room") << 0 << "2,4,128"
                                     << "hello"
                                     << "(\"hello\", 0, 3, [2,4,128])";
        // An empty part is not dropped: "2,,4" gives three entries, the middle one read as 0.
        QTest::newRow("an empty part") << 1 << "2,,4"
                                       << "hi"
                                       << "(\"hi\", 701, 3, [2,0,4])";
        // The text after the last comma counts as a part even when empty, so "16," is two
        // identities, 16 and 0.
        QTest::newRow("a trailing comma") << 1 << "16,"
                                          << "hi"
                                          << "(\"hi\", 701, 2, [16,0])";
        // A part that is no number reads as 0, and a number is cut to one byte: 300 - 256 = 44.
        QTest::newRow("text reads 0") << 1 << "x,300"
                                      << "hi"
                                      << "(\"hi\", 701, 2, [0,44])";
        // Text and identity are both fine here, so the range alone stops the send: only 0 and 1
        // reach the engine in these rows.
        QTest::newRow("another range") << 2 << "2"
                                       << "hi"
                                       << "";
        // A wholly empty list sends nothing, unlike an empty part inside a list, which is sent as
        // 0.
        QTest::newRow("no identities") << 1 << ""
                                       << "hi"
                                       << "";
        QTest::newRow("no text") << 1 << "2"
                                 << ""
                                 << "";
    }

    // Calls sendmsg directly with the strings a page would hand over, so the parsing is tested
    // without loading the page or relying on its choices.
    void sending()
    {
        QFETCH(int, range);
        QFETCH(QString, identity);
        QFETCH(QString, msg);
        QFETCH(QString, sent);
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        window->sendmsg(range, identity, msg);
        const QStringList calls = EngineFixture::calls(QStringLiteral("sendBoardMessage"));
        // The whole list is compared, so a second call fails the row as surely as a wrong one, and
        // an empty expectation means no call at all.
        QCOMPARE(calls, sent.isEmpty() ? QStringList() : QStringList { sent });
        QVERIFY(window->isVisible());
    }

    // A broadcast the engine took leaves the box empty, so it is not sent twice; a refused one, or a text changed
    // since, stays.
    void theSentTextGoesOnceTaken_data()
    {
        // The answer the engine gives, the text added between the send and that answer, and what
        // the box must hold afterwards.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("typedSince");
        QTest::addColumn<QString>("left");
        QTest::newRow("taken") << true << QString() << QString();
        QTest::newRow("refused") << false << QString() << "Open mic at nine";
        QTest::newRow("changed since") << true << " tonight"
                                       << "Open mic at nine tonight";
    }

    void theSentTextGoesOnceTaken()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, typedSince);
        QFETCH(QString, left);
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        window->inputBox()->set_text(QStringLiteral("Open mic at nine"));
        QVERIFY(page.click(QStringLiteral("#btnSend")));
        // The click has already handed the text over, yet the box is not judged until the answer
        // arrives; the test gives that answer itself, which leaves room to change the text in
        // between.
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 1);
        if (!typedSince.isEmpty())
            window->inputBox()->set_text(window->inputBox()->text() + typedSince);
        broadcastmgr::instance()->roomBroadcastAnswered(accepted);
        QCOMPARE(window->inputBox()->text(), left);
        // A later answer (the board line's broadcast) leaves what the box holds.
        window->inputBox()->set_text(QStringLiteral("next"));
        broadcastmgr::instance()->roomBroadcastAnswered(true);
        QCOMPARE(window->inputBox()->text(), QStringLiteral("next"));
    }

    // After a click on Send the keyboard is back in the box: once the sent broadcast has left it, the next one is
    // typed there and goes by the next Send; after a Send that said what was missing, the text is typed there too.
    void theNextBroadcastIsTypedIntoTheBox()
    {
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        // Keyboard focus exists only in an active window, so the focus checks below would fail
        // without this wait.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTextEdit *editor = window->inputBox()->get_editctrl();
        // Keys go to the window, not to the editor, and Qt passes them on to whichever widget has
        // the focus. Sent to the editor directly, they would arrive even if the focus had stayed
        // on the page.
        const auto typeIntoTheWindow = [window](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(window->windowHandle(), c.toLatin1());
        };

        QVERIFY(page.handClick(QStringLiteral("#btnSend")));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('count').textContent")).toString(),
            QStringLiteral("Write the broadcast first."));
        // The focus may come back on a later turn of the event loop, so it is waited for before
        // typing; earlier keys could land elsewhere.
        QTRY_VERIFY(editor->hasFocus());
        typeIntoTheWindow(QStringLiteral("first"));
        QCOMPARE(window->inputBox()->text(), QStringLiteral("first"));

        QVERIFY(page.handClick(QStringLiteral("#btnSend")));
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 1);
        QTRY_VERIFY(editor->hasFocus());
        broadcastmgr::instance()->roomBroadcastAnswered(true);
        QCOMPARE(window->inputBox()->text(), QString());
        typeIntoTheWindow(QStringLiteral("second"));
        QCOMPARE(window->inputBox()->text(), QStringLiteral("second"));
        QVERIFY(page.handClick(QStringLiteral("#btnSend")));
        const QStringList calls = EngineFixture::calls(QStringLiteral("sendBoardMessage"));
        // Three clicks but two calls: the first click, with the box empty, only showed the hint.
        QCOMPARE(calls.size(), 2);
        // Only the text is checked, closing quote included; the other arguments follow from what
        // the page has ticked.
        QVERIFY2(calls.last().startsWith(QStringLiteral("(\"second\", ")), qPrintable(calls.last()));
    }

    // Send with nothing to send says what is missing where the count stands, and sends nothing; typing again
    // brings the count back.
    void sendWithSomethingMissingSaysWhat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nobody");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no text") << QString() << false << "Write the broadcast first.";
        // Text made of spaces alone is treated like an empty box.
        QTest::newRow("spaces only") << QStringLiteral("   ") << false << "Write the broadcast first.";
        QTest::newRow("nobody chosen") << QStringLiteral("Open mic") << true << "Choose who gets the broadcast.";
    }

    void sendWithSomethingMissingSaysWhat()
    {
        QFETCH(QString, text);
        QFETCH(bool, nobody);
        QFETCH(QString, shown);
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        window->inputBox()->set_text(text);
        // The page opens with identities ticked, as other tests send without choosing any, so this
        // row has to clear every box first.
        if (nobody)
            page.eval(QStringLiteral("Array.prototype.forEach.call(document.querySelectorAll('#identities input'), "
                                     "function (box) { box.checked = false; })"));
        QVERIFY(page.click(QStringLiteral("#btnSend")));
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 0);
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('count').textContent")).toString(), shown);
        window->inputBox()->set_text(QStringLiteral("Open mic at nine"));
        // The handler is called by hand so that the count is fresh when read: "Open mic at nine"
        // has 16 characters, which gives "16 / 512".
        page.eval(QStringLiteral("on_textchanged()"));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('count').textContent")).toString(),
            QStringLiteral("16 / 512"));
    }

    // The identities' boxes line up after the "Who" caption on every row, however they wrap.
    void theIdentitiesStayRightOfTheirCaption()
    {
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        // The script returns an empty string when the layout holds, otherwise a sentence naming
        // the first label that breaks it, so a failed comparison prints the cause. Both label
        // edges are checked, then the last label's bottom against the input frame.
        const QString problem = page.eval(QStringLiteral(R"((function () {
            var caption = document.querySelector('#identities .caption').getBoundingClientRect();
            var boxes = document.querySelectorAll('#identities label');
            for (var i = 0; i < boxes.length; ++i) {
                var r = boxes[i].getBoundingClientRect();
                if (r.left < caption.right)
                    return boxes[i].textContent + ' at ' + r.left + ' under the caption ending at ' + caption.right;
                if (r.right > window.innerWidth)
                    return boxes[i].textContent + ' cut at ' + r.right;
            }
            var frame = document.getElementById('inputframe').getBoundingClientRect();
            var last = boxes[boxes.length - 1].getBoundingClientRect();
            if (last.bottom > frame.top)
                return 'the boxes run into the input at ' + last.bottom;
            return '';
        })())"))
                                    .toString();
        QCOMPARE(problem, QString());
    }

    // Both sides of the limit: 512 characters go out, 513 do not and bring up a message box.
    void theLengthLimit()
    {
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        window->sendmsg(1, QStringLiteral("2"), QString(512, QLatin1Char('a')));
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 1);
        window->sendmsg(1, QStringLiteral("2"), QString(513, QLatin1Char('a')));
        // Still 1 because the log was not cleared in between: the longer text added no call.
        QCOMPARE(EngineFixture::calls(QStringLiteral("sendBoardMessage")).size(), 1);
        tipsWidget *box = halvi::test::waitForBox();
        QVERIFY(box);
        QCOMPARE(halvi::test::boxText(box), GetString(QStringLiteral("IDS_BROADCAST_MAXLEN")));
    }

    void oneWindowRetargeted()
    {
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        QCOMPARE(page.text(QStringLiteral("#groupname")), QStringLiteral("Lobby"));
        QCOMPARE(window->capital(), GetString(QStringLiteral("IDS_SEND_ROOM_BROADCASET")));
        const QPoint placed = window->pos();
        window->inputBox()->set_text(QStringLiteral("draft"));
        // Taken once the first load is over, so any later rise means the page was loaded again,
        // which retargeting must not do.
        const int loads = page.finishedCount();
        QCOMPARE(openCompose(kSide, QStringLiteral("Side")), window);
        QCOMPARE(window->targetGroup(), kSide);
        QCOMPARE(window->getroomname().toString(), QStringLiteral("Side"));
        QCOMPARE(window->pos(), placed);
        // A reload would not be finished at once; this pause gives one time to show up in the
        // count.
        QTest::qWait(50);
        QCOMPARE(page.finishedCount(), loads);
        QCOMPARE(window->inputBox()->text(), QStringLiteral("draft"));
    }

    void showCentresOnTheScreen()
    {
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The last pixel inside the area, as QRect::right() counts it. For an area 1920 wide
        // starting at 0 it is 1919, and the middle is 1919 / 2 = 959, not 960, so the window's
        // position depends on it.
        const int right = area.left() + area.width() - 1;
        const int bottom = area.top() + area.height() - 1;
        QCOMPARE(window->pos(),
            QPoint((area.left() + right) / 2 - window->width() / 2, (area.top() + bottom) / 2 - window->height() / 2));
        QCOMPARE(window->size(), QSize(roombroadcast_widget::kWidth, roombroadcast_widget::kHeight));
    }

    void closingForgetsTheWindow()
    {
        // A QPointer turns null when its object is destroyed, which lets the test see the deletion
        // itself.
        QPointer<roombroadcast_widget> window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        window->close();
        // The manager lets go of the window within close(), while the object is deleted later;
        // that is why this is checked at once and the pointer is waited for.
        QVERIFY(!broadcastmgr::instance()->composeWindow());
        QTRY_VERIFY(window.isNull());
        QPointer<roombroadcast_widget> next = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(next);
        // Leaving the room closes it.
        broadcastmgr::instance()->closeRoomBroadcastWnd();
        QTRY_VERIFY(next.isNull());
    }

    void onlyTheLastGroupLinkEnters()
    {
        halvi::test::GroupEntryRecorder main;
        // Registered under the main window's name, the recorder receives the group entries that
        // links ask for.
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MainWidget"), &main);
        roombroadcast_widget *window = openCompose(kLobby, QStringLiteral("Lobby"));
        QVERIFY(window);
        window->enter_another_group(QStringLiteral("7"), QStringLiteral("701"), 0);
        // Both links are followed before the event loop runs again, so the second replaces the
        // first while it is still waiting.
        window->enter_another_group(QStringLiteral("7"), QStringLiteral("702"), 0);
        QTRY_COMPARE(main.entered.size(), 1);
        // Leaves time for a late entry into 701, which would raise the count to 2.
        QTest::qWait(20);
        QCOMPARE(main.entered.size(), 1);
        QCOMPARE(main.entered.first(), qMakePair(quint64(7), quint64(702)));
        // The recorder is a local of this test, so its registration must not outlast it.
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("MainWidget"), false);
    }

    void theGroupNameIsText_data()
    {
        QTest::addColumn<QString>("name");
        // The rows try different ways for a name to become code: an element with a handler, a
        // script element, and a quote that would end a string if the name were pasted into a
        // script.
        QTest::newRow("picture error") << "<img src=\"none.png\" onerror=\"probe.hit()\">";
        QTest::newRow("script") << "<script>probe.hit()</script>";
        QTest::newRow("quote") << "\"); probe.hit(); (\"";
    }

    void theGroupNameIsText()
    {
        QFETCH(QString, name);
        halvi::test::ScriptProbe probe;
        // Built directly instead of by openCompose, so the probe is added to the page objects
        // before the name is set.
        auto *window = new roombroadcast_widget();
        window->webView()->addJsObject(QStringLiteral("probe"), &probe);
        window->setRoomInfo(kLobby, name);
        // Loaded again now that the probe is among the page objects.
        QUrl url = window->webView()->url();
        PageHarness page(window->webView());
        QVERIFY(loaded(page));
        url.setQuery(QStringLiteral("probe"));
        QVERIFY(page.loadUrl(url));
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('groupname').textContent")).toString(), name);
        // Together with the exact text above, this shows that the name's tags were displayed as
        // characters and not parsed into elements.
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#groupname *').length")).toInt(), 0);
        // A picture's error handler runs some time after the element appears, so the hits are read
        // only after a pause.
        QTest::qWait(50);
        QCOMPARE(probe.hits, 0);
        window->close();
    }
};

HALVI_APP_TEST_MAIN(tst_roombroadcast_widget)
#include "tst_roombroadcast_widget.moc"

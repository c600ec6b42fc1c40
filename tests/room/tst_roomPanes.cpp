// The room's web panes: each view loads its own page with exactly its page objects, the room chat is
// registered while the view lives, the chat page shows the room's lines as text, and the plug-in slots reach
// their views.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "room/roomWidget.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using halvi::test::PageHarness;

namespace {

// The view's page is loaded and its scripts have run.
bool ready(PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

const QStringList kAllObjects { "chat", "inputbox", "freegift", "roletick", "notice", "card", "roombottom",
    "videoview" };

cusWebCtrl *paneOf(roomWidget &room, const QString &pane)
{
    const RoomWidgets &ui = room.widgets();
    if (pane == QLatin1String("notice"))
        return ui.noticeview;
    if (pane == QLatin1String("card"))
        return ui.micardview;
    if (pane == QLatin1String("chat"))
        return ui.InterView;
    if (pane == QLatin1String("bottom"))
        return ui.bottomView;
    if (pane == QLatin1String("game chat"))
        return ui.gameChatView;
    if (pane == QLatin1String("anchor"))
        return ui.anchorView;
    return room.findChild<cusWebCtrl *>(QStringLiteral("play_view"));
}

} // namespace

class tst_roomPanes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_room = std::make_unique<roomWidget>();
        m_room->initWebViews();
    }

    void cleanup() { m_room.reset(); }

    void pages_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("objects");

        QTest::newRow("notice") << "notice"
                                << "notice.html" << QStringList { "chat", "notice", "inputbox" };
        QTest::newRow("mic card") << "card"
                                  << "card.html" << QStringList { "card" };
        QTest::newRow("room chat") << "chat"
                                   << "chat.html" << QStringList { "chat", "inputbox", "freegift" };
        QTest::newRow("bottom bar") << "bottom"
                                    << "floatBar.html" << QStringList { "roombottom" };
        QTest::newRow("game chat") << "game chat"
                                   << "gameVideoChat.html" << QStringList { "chat", "inputbox", "freegift" };
        QTest::newRow("anchor") << "anchor"
                                << "gameVideoAnchor.html" << QStringList { "roletick" };
        QTest::newRow("video") << "video"
                               << "gameVideoContent.html" << QStringList { "videoview" };
    }

    void pages()
    {
        QFETCH(QString, pane);
        QFETCH(QString, page);
        QFETCH(QStringList, objects);

        cusWebCtrl *view = paneOf(*m_room, pane);
        QVERIFY(view);
        PageHarness harness(view);
        QVERIFY(ready(harness));
        QCOMPARE(view->url().fileName(), page);
        for (const QString &name : kAllObjects) {
            const bool present
                = harness.eval(QStringLiteral("typeof window['%1'] === 'object' && window['%1'] !== null").arg(name))
                      .toBool();
            QVERIFY2(present == objects.contains(name), qPrintable(name));
        }
    }

    // The card shows no "From" row for a user who gave no place, and shows it again for the next user who did.
    void cardFromRowOnlyWithAPlace()
    {
        cusWebCtrl *view = paneOf(*m_room, QStringLiteral("card"));
        QVERIFY(view);
        PageHarness harness(view);
        QVERIFY(ready(harness));
        const QString rowShown
            = QStringLiteral("document.getElementById('location').parentNode.style.display !== 'none'");
        harness.eval(QStringLiteral("on_set_user_location('')"));
        QCOMPARE(harness.eval(rowShown).toBool(), false);
        harness.eval(QStringLiteral("on_set_user_location('Lisbon')"));
        QCOMPARE(harness.eval(rowShown).toBool(), true);
        QCOMPARE(harness.eval(QStringLiteral("document.getElementById('location').textContent")).toString(),
            QStringLiteral("Lisbon"));
    }

    // The video pane is made by the web-view set-up, named for the plug-ins, in the right pane's layout.
    void videoPaneForThePlugins()
    {
        auto *video = m_room->findChild<cusWebCtrl *>(QStringLiteral("play_view"));
        QVERIFY(video);
        QVERIFY(m_room->widgets().RightView->indexOf(video) >= 0);
        QCOMPARE(m_room->objectName(), QStringLiteral("room.view"));
        PageHarness harness(video);
        QVERIFY(ready(harness));
        QCOMPARE(m_room->envalue_js(QStringLiteral("6 * 7")).toInt(), 42);
        PageHarness chat(m_room->widgets().InterView);
        QVERIFY(ready(chat));
        QCOMPARE(m_room->call_js(QStringLiteral("document.getElementById('messages') !== null")).toBool(), true);
    }

    void plugInSlotsWithoutTheirViews()
    {
        roomWidget bare;
        QVERIFY(!bare.envalue_js(QStringLiteral("1")).isValid());
    }

    void roomChatIsRegisteredWhileTheViewLives()
    {
        QCOMPARE(basic_logic::findLogic(QStringLiteral("room.chatlogic")), m_room->roomChat());
        m_room.reset();
        QVERIFY(!basic_logic::findLogic(QStringLiteral("room.chatlogic")));
    }

    // The room's lines reach the chat page as text: markup in them is shown as typed, the colour kept.
    void chatLinesAreText()
    {
        PageHarness chat(m_room->widgets().InterView);
        QVERIFY(ready(chat));
        m_room->Chat_AppendText(QStringLiteral("<b>bold</b> & \"quoted\" 100%"), 1, QStringLiteral("#de5b21"));
        QCOMPARE(chat.text(QStringLiteral("#messages .tip")), QStringLiteral("<b>bold</b> & \"quoted\" 100%"));
        QCOMPARE(chat.eval(QStringLiteral("document.querySelectorAll('#messages b').length")).toInt(), 0);
        QCOMPARE(chat.eval(QStringLiteral("document.querySelector('#messages .tip').style.color")).toString(),
            QStringLiteral("rgb(222, 91, 33)"));
        // A colour that is not "#rrggbb" is not taken from the line.
        m_room->Chat_AppendText(QStringLiteral("second"), 1, QStringLiteral("red;background:url(x)"));
        QCOMPARE(chat.eval(QStringLiteral("document.querySelectorAll('#messages .tip')[1].style.color")).toString(),
            QStringLiteral("rgb(109, 148, 149)"));
    }

    // A line longer than the word filter's buffer is cut to 511 characters.
    void longChatLinesAreCut()
    {
        PageHarness chat(m_room->widgets().InterView);
        QVERIFY(ready(chat));
        m_room->Chat_AppendText(QString(600, QLatin1Char('x')), 1);
        QCOMPARE(chat.text(QStringLiteral("#messages .tip")).size(), 511);
    }

private:
    std::unique_ptr<roomWidget> m_room;
};

HALVI_APP_TEST_MAIN(tst_roomPanes)
#include "tst_roomPanes.moc"

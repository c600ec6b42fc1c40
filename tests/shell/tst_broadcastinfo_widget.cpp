/*
 * Checks the window that displays one room broadcast: how its page renders hostile-looking text,
 * how addresses become links, and how a request to enter a room reaches the main window. An
 * EnterRecorder is registered as "MainWidget" before the first test and keeps the zone and group
 * pairs it is asked to enter. Requests pass through a timer in the window, so the tests poll for
 * the recorded entry and for the window's deletion. The recorder and the application's
 * enterGroupType outlive a single test and are reset before each one.
 */
#include "ShellTestMain.h"
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "framework/AppClock.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "shell/popups/broadcastinfo_widget.h"

#include <QPointer>
#include <QtTest>

#include <cstdint>

using halvi::test::PageHarness;

using EnterRecorder = halvi::test::GroupEntryRecorder;

namespace {

// The sender name and the content both carry markup, so a page that parsed them would lose visible
// characters or create elements. The address has an ampersand in its query to exercise escaping.
// With identity 128 and gender 0 the page test expects the picture 1_02.png.
BroadcastInfo sample()
{
    BroadcastInfo info;
    info.zoneId = 1001;
    info.senderId = 20001;
    info.identity = 128;
    info.gender = 0;
    info.senderName = QStringLiteral("<b>Mira</b>");
    info.content
        = QStringLiteral("Party at 9 <img src=x onerror=\"window.hacked=1\"> see www.halvi.example/r?a=1&b=2 now");
    info.time = 1700000000u;
    return info;
}

// The cast gives null when the registered window is of another type or absent. Callers use the
// result unchecked, so initTestCase must have put the recorder in place first.
EnterRecorder *mainWindow()
{
    return qobject_cast<EnterRecorder *>(
        AudioApplication::instance()->getWndManager()->getWnd(QStringLiteral("MainWidget")));
}

} // namespace

class tst_broadcastinfo_widget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AudioApplication::instance()->getWndManager()->replaceWnd<EnterRecorder>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        AppClock::setSpeedUp(20);
    }

    void init()
    {
        // Entries of an earlier test would spoil the size checks. The -1 is the value the tests
        // expect to find again when a request leaves enterGroupType alone.
        mainWindow()->entered.clear();
        AudioApplication::instance()->enterGroupType = -1;
    }

    void thePageShowsTheBroadcastAsText()
    {
        auto *window = new broadcastinfo_widget(sample());
        // The window deletes itself after closing, so the plain pointer must not be used after
        // that; the QPointer tells when it is gone.
        QPointer<broadcastinfo_widget> watched = window;
        QCOMPARE(window->minimumSize(), QSize(325, 200));
        QCOMPARE(window->maximumSize(), QSize(325, 200));
        window->show();
        {
            // The block ends the harness before the window is closed and its web view goes with
            // it.
            PageHarness page(window->webView());
            QVERIFY(page.waitFor(QStringLiteral("broadcast !== null")));
            QCOMPARE(window->capital(), QStringLiteral("       Room broadcast"));
            QCOMPARE(page.text(QStringLiteral("#sender")), QStringLiteral("<b>Mira</b>"));
            // No child elements means that the tags in the name stayed characters and were not
            // parsed.
            QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#sender *').length")).toInt(), 0);
            // The whole text is shown as typed, with only the web address turned into a link.
            QCOMPARE(page.text(QStringLiteral("#content")), sample().content);
            QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#content img').length")).toInt(), 0);
            // The onerror handler in the sample would set this variable if the image had been
            // created and had failed to load, so undefined shows that the script did not run.
            QCOMPARE(page.eval(QStringLiteral("typeof window.hacked")).toString(), QStringLiteral("undefined"));
            QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#content a').length")).toInt(), 1);
            QCOMPARE(page.eval(QStringLiteral("document.querySelector('#content a').getAttribute('href')")).toString(),
                QStringLiteral("http://www.halvi.example/r?a=1&b=2"));
            QVERIFY(page.eval(QStringLiteral("document.getElementById('identity').src"))
                        .toString()
                        .endsWith(QStringLiteral("/webres/images/identity/1_02.png")));
            // The picture loads after the page: wait for it rather than read it at once.
            QTRY_VERIFY(page.eval(QStringLiteral("document.getElementById('identity').naturalWidth > 0")).toBool());
        }
        window->close();
        QTRY_VERIFY(watched.isNull());
    }

    void linkText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Shared start of each expected link. A row adds the address, the closing quote and the
        // visible text.
        const QString a = QStringLiteral("<a target=\"_blank\" href=\"");
        QTest::newRow("www and a blank") << "go www.a.com now"
                                         << "go " + a + "http://www.a.com\">www.a.com</a> now";
        QTest::newRow("any case") << "HTTPS://A.COM/X" << a + "HTTPS://A.COM/X\">HTTPS://A.COM/X</a>";
        QTest::newRow("ends before non-ASCII") << QStringLiteral("http://a.com\u00e9t\u00e9")
                                               << a + QStringLiteral("http://a.com\">http://a.com</a>\u00e9t\u00e9");
        QTest::newRow("ends at a tab") << "http://a.com\tx" << a + "http://a.com\">http://a.com</a>\tx";
        QTest::newRow("ends before an image")
            << "http://a.com<IMG src=y>" << a + "http://a.com\">http://a.com</a>&lt;IMG src=y&gt;";
        // A raw quote would end the href value and turn the rest into a new attribute. As &quot;
        // it stays part of the address, both in the attribute and in the visible text.
        QTest::newRow("a quote stays in the attribute")
            << "http://a.com/\"onmouseover=\"x"
            << a + "http://a.com/&quot;onmouseover=&quot;x\">http://a.com/&quot;onmouseover=&quot;x</a>";
        QTest::newRow("a bare scheme is text") << "http:// x"
                                               << "http:// x";
        QTest::newRow("other schemes are text") << "javascript:alert(1) ftp://a.com"
                                                << "javascript:alert(1) ftp://a.com";
        QTest::newRow("markup is text") << "<script>x</script> & 'y'"
                                        << "&lt;script&gt;x&lt;/script&gt; &amp; &#39;y&#39;";
        QTest::newRow("two links") << "www.a.com www.b.com"
                                   << a + "http://www.a.com\">www.a.com</a> " + a + "http://www.b.com\">www.b.com</a>";
        QTest::newRow("empty") << ""
                               << "";
    }

    void linkText()
    {
        QFETCH(QString, text);
        // QTEST compares the result with the "html" column of the current row.
        QTEST(broadcastinfo_widget::linkText(text), "html");
    }

    void thePageButtonEntersTheBroadcastsZone()
    {
        QPointer<broadcastinfo_widget> window = new broadcastinfo_widget(sample());
        window->show();
        {
            PageHarness page(window->webView());
            QVERIFY(page.waitFor(QStringLiteral("broadcast !== null")));
            QVERIFY(page.click(QStringLiteral("#btnEnter")));
        }
        QTRY_COMPARE(mainWindow()->entered.size(), 1);
        // The zone is the sample's 1001 and the group is 0. The -1 checked next shows that the
        // button, like a type 0 request, does not touch enterGroupType.
        QCOMPARE(mainWindow()->entered.at(0), qMakePair(quint64(1001), quint64(0)));
        QCOMPARE(AudioApplication::instance()->enterGroupType, -1);
        // The broadcast's room is asked for, also when it is the room the user is in, where nothing else would
        // change: the window has done its job and goes.
        QTRY_VERIFY(window.isNull());
    }

    void enterAnotherGroup_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<quint64>("zone");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<int>("enterGroupType");
        // Type 1 stores 2 in enterGroupType, whereas type 0 leaves the -1 set by init.
        QTest::newRow("type 1") << "'7', '9', 1" << true << quint64(7) << quint64(9) << 2;
        QTest::newRow("type 0 keeps the enter type") << "'7', '9', 0" << true << quint64(7) << quint64(9) << -1;
        // These are the largest 32-bit and 64-bit unsigned values. The ids are passed as strings
        // because a JavaScript number is exact only up to 2^53 and would round such a group.
        QTest::newRow("64-bit group") << "'4294967295', '18446744073709551615', 0" << true << quint64(4294967295u)
                                      << quint64(18446744073709551615ull) << -1;
        QTest::newRow("text reads 0") << "'seven', '', 0" << true << quint64(0) << quint64(0) << -1;
        // 4294967297 is 2^32 + 1, which would become zone 1 if cut to 32 bits. The expected -1
        // shows that the refusal comes before type 1 can change enterGroupType.
        QTest::newRow("zone past 32 bits is refused")
            << "'4294967297', '9', 1" << false << quint64(0) << quint64(0) << -1;
    }

    void enterAnotherGroup()
    {
        QFETCH(QString, call);
        QFETCH(bool, entered);
        QPointer<broadcastinfo_widget> window = new broadcastinfo_widget(sample());
        window->show();
        {
            PageHarness page(window->webView());
            QVERIFY(page.waitFor(QStringLiteral("broadcast !== null")));
            page.eval(QStringLiteral("broadcastinfo.enter_another_group(%1)").arg(call));
        }
        if (entered) {
            QFETCH(quint64, zone);
            QFETCH(quint64, group);
            QTRY_COMPARE(mainWindow()->entered.size(), 1);
            QCOMPARE(mainWindow()->entered.at(0), qMakePair(zone, group));
        } else {
            // A timer id of 0 means that no request is waiting to be sent.
            QCOMPARE(window->enterTimerId(), 0);
            halvi::test::settleWindows();
            // Nothing was asked for: the window stays.
            QVERIFY(window && window->isVisible());
            QVERIFY(mainWindow()->entered.isEmpty());
        }
        QTEST(AudioApplication::instance()->enterGroupType, "enterGroupType");
        // After a request the window may already have deleted itself. The QPointer is then null,
        // and deleting null does nothing.
        delete window.data();
    }

    void aSecondRequestReplacesTheFirst()
    {
        QPointer<broadcastinfo_widget> window = new broadcastinfo_widget(sample());
        // Both calls run before control returns to the event loop, so the first request is still
        // pending when the second arrives. Only zone 3 with group 4 may reach the main window.
        window->enter_another_group(QStringLiteral("1"), QStringLiteral("2"), 0);
        window->enter_another_group(QStringLiteral("3"), QStringLiteral("4"), 0);
        QTRY_COMPARE(mainWindow()->entered.size(), 1);
        // Nothing more is on its way.
        QVERIFY(!window || window->enterTimerId() == 0);
        // Gives a late first request the chance to arrive, so that the second size check would
        // catch it.
        halvi::test::settleWindows();
        QCOMPARE(mainWindow()->entered.size(), 1);
        QCOMPARE(mainWindow()->entered.at(0), qMakePair(quint64(3), quint64(4)));
        delete window.data();
    }

    void escapeClosesAndDeletesTheWindow()
    {
        auto *window = new broadcastinfo_widget(sample());
        QPointer<broadcastinfo_widget> watched = window;
        window->show();
        // The key goes to the window itself and not to its web page, so this covers the window's
        // own handling and needs no loaded page.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(watched.isNull());
    }
};

HALVI_SHELL_TEST_MAIN(tst_broadcastinfo_widget)
#include "tst_broadcastinfo_widget.moc"

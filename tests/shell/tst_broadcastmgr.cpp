/*
 * Tests the store of waiting room broadcasts, which groups messages by zone, orders the entries by
 * their newest message and opens a window for each message shown. A test clock supplies the
 * arrival times, so order and timestamps are fixed by the test. ShownWindows listens to the whole
 * application and records the broadcast windows as they appear; zoneOrder reads what is left in
 * the store. Some cases go through unreadmsgmgr, which opens entries from the same store and
 * signals when none are left. The store is one shared instance and is emptied after each test,
 * together with the windows left open.
 */
#include "ShellTestMain.h"
#include "support/PageHarness.h"

#include "BroadcastTestRecords.h"

#include "chat/unreadmsgmgr.h"
#include "shell/popups/broadcastinfo_widget.h"
#include "shell/popups/broadcastmgr.h"
#include "support/TestClock.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using broadcasttest::roomUser;
using halvi::test::PageHarness;

namespace {

broadcastmgr *store()
{
    return broadcastmgr::instance();
}

// The broadcast windows in the order they were shown.
class ShownWindows : public QObject
{
public:
    // Filtering on the application object shows this recorder the events of its widgets, whoever
    // created them. It must exist before the call under test, because windows shown earlier are
    // not picked up.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QList<QPointer<broadcastinfo_widget>> windows;

    // A window that has been deleted since yields an empty string, which keeps the positions of
    // the others.
    QStringList contents() const
    {
        QStringList list;
        for (const auto &window : windows)
            list.append(window ? window->info().content : QString());
        return list;
    }

protected:
    // Returning false lets each event continue to its receiver, so recording does not change how
    // the windows behave. A window that is shown twice would be listed twice.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<broadcastinfo_widget *>(watched))
                windows.append(window);
        }
        return false;
    }
};

// Gives the zones in the store's own order, which the tests compare directly.
QList<uint32_t> zoneOrder()
{
    QList<uint32_t> zones;
    for (const BroadcastSender &entry : store()->pendingSenders)
        zones.append(entry.zoneId);
    return zones;
}

} // namespace

class tst_broadcastmgr : public QObject
{
    Q_OBJECT

private:
    halvi::test::TestClock m_clock { QDateTime::fromSecsSinceEpoch(1000) };

    // Sets the clock first, because the store stamps the message with the current time when it is
    // added. The name is built from the id, so user 11 is called "user 11".
    void addAt(qint64 now, uint32_t zone, uint64_t user, const QString &text)
    {
        m_clock.setSecondsSinceEpoch(now);
        store()->addMsg(zone, roomUser(user, QStringLiteral("user %1").arg(user)), text);
    }

private slots:
    // The store and the windows it opened outlive a test. Without this, later tests would find
    // foreign entries, and old windows would stay on the screen.
    void cleanup()
    {
        store()->removeAll();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<broadcastinfo_widget *>(widget))
                delete widget;
        }
    }

    void theNewestBroadcastIsShownAndDropped()
    {
        addAt(1000, 1, 11, QStringLiteral("first"));
        addAt(1001, 1, 12, QStringLiteral("second"));
        addAt(1002, 2, 11, QStringLiteral("third"));
        // Three messages make two entries, since both messages of zone 1 share one.
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 1, 2 }));

        QSignalSpy happened(store(), &broadcastmgr::broadcastmsghappen);
        ShownWindows shown;
        store()->showLastMsg();
        QCOMPARE(shown.contents(), QStringList({ "third" }));
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 1 }));
        QCOMPARE(happened.size(), 1);
        // The shown message was the last one of zone 2, so its entry is gone and the signal
        // carries 0, although zone 1 still waits. The next call leaves "first" in zone 1, and the
        // signal then carries 2.
        QCOMPARE(happened.at(0).at(0).toInt(), 0);
        {
            PageHarness page(shown.windows[0]->webView());
            QVERIFY(page.waitFor(QStringLiteral("broadcast !== null")));
            QCOMPARE(page.text(QStringLiteral("#content")), QStringLiteral("third"));
            QCOMPARE(page.text(QStringLiteral("#sender")), QStringLiteral("user 11"));
        }

        store()->showLastMsg();
        QCOMPARE(shown.contents(), QStringList({ "third", "second" }));
        QCOMPARE(happened.size(), 2);
        QCOMPARE(happened.at(1).at(0).toInt(), 2);
        QCOMPARE(store()->pendingSenders.size(), size_t(1));
        QCOMPARE(store()->pendingSenders[0].msgs.size(), size_t(1));
        QCOMPARE(store()->pendingSenders[0].msgs[0].text, QStringLiteral("first"));
    }

    void anEmptyStoreShowsNothing()
    {
        QSignalSpy happened(store(), &broadcastmgr::broadcastmsghappen);
        ShownWindows shown;
        store()->showLastMsg();
        QVERIFY(shown.windows.isEmpty());
        QVERIFY(happened.isEmpty());
    }

    void entriesFollowTheArrivalOfTheirNewestMessage()
    {
        addAt(100, 1, 11, QStringLiteral("a"));
        addAt(200, 2, 11, QStringLiteral("b"));
        addAt(300, 3, 11, QStringLiteral("c"));
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 1, 2, 3 }));
        addAt(400, 1, 12, QStringLiteral("a again"));
        // The new message at 400 makes zone 1 the most recent entry, so it moves from the front to
        // the back.
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 2, 3, 1 }));
        // Times are whole seconds, the low 32 bits of the clock.
        addAt((qint64(1) << 32) + 150, 4, 11, QStringLiteral("d"));
        // 2^32 + 150 keeps 150 in its low 32 bits. That is below the 200 of zone 2, so zone 4
        // sorts to the front although it was added last.
        QCOMPARE(store()->pendingSenders[0].msgs.back().time, 150u);
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 4, 2, 3, 1 }));
    }

    void everyAdditionIsAnnouncedToTheUnreadManager()
    {
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        addAt(100, 1, 11, QStringLiteral("a"));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.at(0).at(0).toInt(), 2);
    }

    void removeSender_data()
    {
        // The key is 64 bits wide although zones have 32, so that a row can pass a value beyond
        // the zone range.
        QTest::addColumn<quint64>("key");
        QTest::addColumn<QList<uint32_t>>("left");
        QTest::newRow("the third") << quint64(3) << QList<uint32_t>({ 1, 2 });
        QTest::newRow("the first") << quint64(1) << QList<uint32_t>({ 2, 3 });
        QTest::newRow("none") << quint64(9) << QList<uint32_t>({ 1, 2, 3 });
        // A key past 32 bits is refused, not cut to the zone 1 it ends with.
        QTest::newRow("past 32 bits") << ((quint64(1) << 32) | 1) << QList<uint32_t>({ 1, 2, 3 });
    }

    void removeSender()
    {
        QFETCH(quint64, key);
        addAt(100, 1, 11, QStringLiteral("a"));
        addAt(200, 2, 11, QStringLiteral("b"));
        addAt(300, 3, 11, QStringLiteral("c"));
        store()->removeSender(key);
        QTEST(zoneOrder(), "left");
    }

    void anEntryIsShownNewestFirstAndKept()
    {
        addAt(100, 1, 11, QStringLiteral("m1"));
        addAt(101, 1, 12, QStringLiteral("m2"));
        addAt(102, 1, 11, QStringLiteral("m3"));
        addAt(103, 2, 11, QStringLiteral("other"));
        ShownWindows shown;
        // With false as the second argument the messages stay in the store, which the size checks
        // below confirm.
        store()->showSenderMsgs(1, false);
        QCOMPARE(shown.contents(), QStringList({ "m3", "m2", "m1" }));
        QCOMPARE(shown.windows[1]->info().senderName, QStringLiteral("user 12"));
        QCOMPARE(store()->pendingSenders.size(), size_t(2));
        QCOMPARE(store()->pendingSenders[0].msgs.size(), size_t(3));

        // The low 32 bits of this key are 1, so a cut key would open the three messages of zone 1
        // again. The window count staying at 3 shows that it is refused.
        store()->showSenderMsgs((quint64(1) << 32) | 1, false);
        QCOMPARE(shown.windows.size(), 3);
    }

    void showFirstSendersShowsAndDrops()
    {
        addAt(100, 1, 11, QStringLiteral("a1"));
        addAt(101, 1, 11, QStringLiteral("a2"));
        addAt(102, 2, 11, QStringLiteral("b"));
        addAt(103, 3, 11, QStringLiteral("c"));
        ShownWindows shown;
        // The result counts entries, not windows: one entry is opened here, yet its two messages
        // give two windows.
        QCOMPARE(store()->showFirstSenders(1, false), 1);
        QCOMPARE(shown.contents(), QStringList({ "a2", "a1" }));
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 1, 2, 3 }));
        // Cascaded: one pixel further than the window before, or centred when a new cycle starts.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // 325 by 200 is the fixed size of a broadcast window. On a 1920 by 1080 desktop the centre
        // position is (797, 440), as the integer division drops the half.
        const QPoint centre((desktop.width() - 325) / 2, (desktop.height() - 200) / 2);
        const QPoint second = shown.windows[1]->pos();
        // Both outcomes pass because the test does not control where in the cycle the first window
        // falls.
        QVERIFY(second == shown.windows[0]->pos() + QPoint(1, 1) || second == centre);

        // Asking for 10 with three entries waiting opens three and returns 3. With true they are
        // dropped as well, so the same call afterwards finds nothing and returns 0.
        QCOMPARE(store()->showFirstSenders(10, true), 3);
        QCOMPARE(shown.contents(), QStringList({ "a2", "a1", "a2", "a1", "b", "c" }));
        QVERIFY(store()->pendingSenders.empty());
        QCOMPARE(store()->showFirstSenders(10, true), 0);
    }

    // The tray's double click goes through the unread-message manager, which opens and drops entries and
    // announces when none are left.
    void theUnreadManagerOpensEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("left");
        // The number left is entries minus asked, but not below zero: 5 - 3 leaves 2, while 2 - 10
        // leaves 0.
        QTest::newRow("more than asked") << 5 << 3 << 2;
        QTest::newRow("exactly asked") << 3 << 3 << 0;
        QTest::newRow("fewer than asked") << 2 << 10 << 0;
        QTest::newRow("none") << 0 << 10 << 0;
    }

    void theUnreadManagerOpensEntries()
    {
        QFETCH(int, entries);
        QFETCH(int, asked);
        QFETCH(int, left);
        // A zone of its own for each message gives one message per entry, so the windows opened
        // can be compared with the entries removed.
        for (int i = 0; i < entries; ++i)
            addAt(1000 + i, uint32_t(i + 1), 11, QStringLiteral("m"));
        // The spy starts after the additions, which send the same signal themselves and would
        // otherwise be counted.
        QSignalSpy shown(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        ShownWindows windows;
        QCOMPARE(unreadmsgmgr::instance()->openmsgs(asked), left > 0);
        QCOMPARE(int(store()->pendingSenders.size()), left);
        // The last signal must carry 0 exactly when no entry is left. The row without entries
        // needs it too, so opening from an empty store still announces 0.
        QCOMPARE(shown.count() > 0 && shown.last().at(0).toInt() == 0, left == 0);
        QCOMPARE(windows.windows.size(), entries - left);
    }

    // A broadcast that came three times opens one window from the tray; another sender's same words are his own.
    void aRepeatedBroadcastOpensOneWindow()
    {
        for (int i = 0; i < 3; ++i)
            addAt(100 + i, 1, 11, QStringLiteral("Open stage at nine"));
        addAt(103, 1, 12, QStringLiteral("Open stage at nine"));
        addAt(104, 1, 11, QStringLiteral("See you there"));
        // This refers into the store. It must not be used after openmsgs below, which drops the
        // entry.
        const BroadcastSender &entry = store()->pendingSenders[0];
        QCOMPARE(int(entry.msgs.size()), 3);
        // The repeats at 100, 101 and 102 have merged into one message that carries the latest
        // time. With those at 103 and 104 that makes three.
        QCOMPARE(entry.msgs.front().time, 102u);
        ShownWindows windows;
        QVERIFY(!unreadmsgmgr::instance()->openmsgs(10));
        QCOMPARE(windows.contents(), QStringList({ "See you there", "Open stage at nine", "Open stage at nine" }));
        // The two equal texts come from different senders. User 12 wrote at 103, after the last
        // repeat at 102, so his window opens first.
        QCOMPARE(windows.windows[1]->info().senderId, 12ull);
        QCOMPARE(windows.windows[2]->info().senderId, 11ull);
    }

    void showAllMsgsRemovesNothing()
    {
        addAt(100, 1, 11, QStringLiteral("a"));
        addAt(101, 2, 11, QStringLiteral("b"));
        ShownWindows shown;
        // The windows open in the order of the entries, and none of the entries is dropped.
        store()->showAllMsgs();
        QCOMPARE(shown.contents(), QStringList({ "a", "b" }));
        QCOMPARE(zoneOrder(), QList<uint32_t>({ 1, 2 }));
    }

    void anEntryKeepsItsNewestMessages()
    {
        // One early sender, then enough messages of another to push all of the first one's out.
        for (int i = 0; i < 5; ++i)
            addAt(100 + i, 1, 11, QString::number(i));
        // These messages are numbered from 5 to 4 + kMaxMsgs and fill the entry exactly, which
        // pushes out the five numbered 0 to 4.
        for (int i = 5; i < 5 + BroadcastSender::kMaxMsgs; ++i)
            addAt(100 + i, 1, 12, QString::number(i));
        const BroadcastSender &entry = store()->pendingSenders[0];
        QCOMPARE(int(entry.msgs.size()), BroadcastSender::kMaxMsgs);
        QCOMPARE(entry.msgs.front().text, QStringLiteral("5"));
        QCOMPARE(entry.msgs.back().text, QString::number(4 + BroadcastSender::kMaxMsgs));
        // The record of a sender whose messages are all gone is dropped with them.
        QCOMPARE(entry.senders.count(11), size_t(0));
        QCOMPARE(entry.senders.count(12), size_t(1));
    }

    void theLatestRecordOfASenderIsKept()
    {
        m_clock.setSecondsSinceEpoch(100);
        store()->addMsg(1, roomUser(11, QStringLiteral("Old name")), QStringLiteral("a"));
        // The name belongs to the sender's record in the entry and not to the single message. The
        // window for "a" therefore also shows the new name, although that message came with the
        // old one.
        store()->addMsg(1, roomUser(11, QStringLiteral("New name")), QStringLiteral("b"));
        ShownWindows shown;
        store()->showSenderMsgs(1, false);
        QCOMPARE(shown.windows[0]->info().senderName, QStringLiteral("New name"));
        QCOMPARE(shown.windows[1]->info().senderName, QStringLiteral("New name"));
    }
};

HALVI_SHELL_TEST_MAIN(tst_broadcastmgr)
#include "tst_broadcastmgr.moc"

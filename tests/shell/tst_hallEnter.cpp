// Entering a room from the hall against the simulated engine: the roads of the enter request, the search,
// the password dialog, the enter results, the time-outs with late answers, and entering on request.
#include "ShellTestMain.h"

#include "tst_hallFixture.h"

#include "engine/include/NoticeCodes.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/IInputpassWnd.h"
#include "framework/gateResultText.h"

#include <QSignalSpy>

using namespace halltest;

namespace {

// The engine calls of the enter road, in order, as "operation(arguments)".
QStringList enterCalls(ISimControl *engine)
{
    // Each name gets an opening bracket before matching, so it has to match in full and a log line
    // fits at most one of them. The outer loop runs over the log, which keeps the result in call
    // order.
    static const QStringList operations { "enterGroup", "enterZone", "findZone", "dropZone", "exitZone" };
    QStringList found;
    for (const QString &line : engine->callLog()) {
        for (const QString &operation : operations) {
            const QString head = QStringLiteral("ZelAudioClientApp::") + operation + QLatin1Char('(');
            // Only the class prefix is cut off, so whatever the engine logs after the call stays:
            // a call made to fail reads "findZone(999) -> failed with 1".
            if (line.startsWith(head))
                found << line.mid(int(std::strlen("ZelAudioClientApp::")));
        }
    }
    return found;
}

// An open room-password dialog as the registry finds it: visible, answering on_pass_result.
class PasswordDialog : public SelfWnd, public IInputpassWnd
{
    Q_OBJECT

public:
    // The dialog is created without a parent. The test that creates it hands it to the registry
    // under "inputpassWidget", and cleanup() removes it from there.
    PasswordDialog()
        : SelfWnd(nullptr)
    { }
    void onServerMsg(uint, DataHead *) override { }
    QStringList answers;

    // Keeps each answer as "a,b" in order of arrival. In passwordAskedByTheEngine a wrong password
    // gives "1,0" and the right one "0,0".
    void on_pass_result(int a, int b) override { answers << QStringLiteral("%1,%2").arg(a).arg(b); }
};

// Stands in for the password dialog's library while it lives: records (zone, group) of every new dialog the
// registry is asked for.
class PasswordRequests : public QList<QVariantList>
{
public:
    PasswordRequests()
    {
        // The factory holds a pointer to this list, so the object has to stay where it is while
        // the factory is set. It returns null: the request is recorded but no dialog is built, and
        // a test that needs one registers a PasswordDialog itself.
        registry()->createInputpassWnd.setFactory([this](uint32_t zone, uint64_t group) -> inputpassWidget * {
            append(QVariantList { zone, qulonglong(group) });
            return nullptr;
        });
    }
    // Takes the factory away before the list it writes to is gone; a later request would otherwise
    // append to a destroyed object.
    ~PasswordRequests() { registry()->createInputpassWnd.setFactory(nullptr); }
};

} // namespace

class tst_hallEnter : public QObject
{
    Q_OBJECT

private:
    ISimControl *m_engine = nullptr;
    std::unique_ptr<HallOnPage> m_view;

    // Usable only between init() and cleanup(), while m_view holds a hall.
    hallLogic *logic() { return m_view->hall.logic(); }

private slots:
    void init()
    {
        m_engine = EngineFixture::signedIn(world());
        QVERIFY(m_engine);
        m_view = std::make_unique<HallOnPage>();
        QVERIFY(m_view->load());
        // Normal clock speed, so that no time-out comes early. The time-out tests raise it to 50
        // or 100 themselves.
        AppClock::setSpeedUp(1);
    }

    void cleanup()
    {
        // Answers still on their way are delivered while the hall exists; only then is the view
        // destroyed.
        EngineFixture::waitIdle();
        m_view.reset();
        // passwordAskedByTheEngine leaves its dialog registered, also when a check fails half-way.
        // Left there, it would be found as an open dialog by the next test.
        registry()->removeWnd(QStringLiteral("inputpassWidget"), true);
        // boxTexts() and openBoxes() look at all open boxes, so one left over would be counted in
        // the next test.
        closeBoxes();
        AppClock::setSpeedUp(1);
    }

    void enterRoads_data()
    {
        QTest::addColumn<uint>("currentZone");
        QTest::addColumn<qulonglong>("currentGroup");
        QTest::addColumn<bool>("mayLeave");
        QTest::addColumn<uint>("zid");
        QTest::addColumn<qulonglong>("gid");
        QTest::addColumn<bool>("needpsw");
        QTest::addColumn<uint>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<QStringList>("page");

        // Group 0 names no particular group, so being anywhere in zone 501 is enough: the room is
        // shown and the engine is not called.
        QTest::newRow("same zone, group 0") << 501u << 50101ull << true << 501u << 0ull << false << 0u
                                            << QStringList { "show_room" } << QStringList {} << QStringList {};
        QTest::newRow("same zone, current group") << 501u << 50101ull << true << 501u << 50101ull << false << 0u
                                                  << QStringList { "show_room" } << QStringList {} << QStringList {};
        // Changing group inside the zone needs neither the question about leaving nor the loading
        // display; the result is 0 although the engine is called.
        QTest::newRow("same zone, other group")
            << 501u << 501ull << true << 501u << 50101ull << false << 0u << QStringList { "show_room" }
            << QStringList { "enterGroup(50101, null, 0)" } << QStringList {};
        // The arguments of enterZone are server, zone, group, password and enter kind. Server 54
        // comes from the world's entry for zone 504.
        QTest::newRow("another zone, left first")
            << 501u << 501ull << true << 504u << 0ull << false << 1u
            << QStringList { "quitroomquery(4)", "room_release" } << QStringList { "enterZone(54, 504, 0, null, 0)" }
            << QStringList { "on_show_loading(1)" };
        // The refused question ends the road before room_release, so the user keeps the current
        // room and the result is 0.
        QTest::newRow("another zone, user stays")
            << 501u << 501ull << false << 504u << 0ull << false << 0u << QStringList { "quitroomquery(4)" }
            << QStringList {} << QStringList {};
        QTest::newRow("not in a room") << 0u << 0ull << true << 501u << 50101ull << false << 1u << QStringList {}
                                       << QStringList { "enterZone(51, 501, 50101, null, 0)" }
                                       << QStringList { "on_show_loading(1)" };
        // Zone 502 has serverId 0 in the world, so there is no server to enter yet and findZone
        // goes first.
        QTest::newRow("server unknown: searched")
            << 0u << 0ull << true << 502u << 0ull << false << 1u << QStringList {} << QStringList { "findZone(502)" }
            << QStringList { "on_show_loading(1)" };
        QTest::newRow("unknown zone: searched")
            << 0u << 0ull << true << 999u << 0ull << false << 1u << QStringList {} << QStringList { "findZone(999)" }
            << QStringList { "on_show_loading(1)" };
        // With needpsw set nothing reaches the engine or the page; the one trace is the dialog
        // requested for (503, 7).
        QTest::newRow("password asked first")
            << 0u << 0ull << true << 503u << 7ull << true << 0u << QStringList {} << QStringList {} << QStringList {};
    }

    void enterRoads()
    {
        QFETCH(uint, currentZone);
        QFETCH(qulonglong, currentGroup);
        QFETCH(bool, mayLeave);
        QFETCH(uint, zid);
        QFETCH(qulonglong, gid);
        QFETCH(bool, needpsw);
        QFETCH(uint, result);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, engine);
        QFETCH(QStringList, page);

        // The hall reads these through its signals during the request, so they must be set before
        // it.
        m_view->room.zone = currentZone;
        m_view->room.group = currentGroup;
        m_view->room.mayLeave = mayLeave;
        PasswordRequests password;

        // The engine's answers wait in the application's queue until the test lets events through.
        QCOMPARE(logic()->enter_zone_complex(zid, gid, needpsw), result);
        QCOMPARE(m_view->room.asked, asked);
        QCOMPARE(enterCalls(m_engine), engine);
        QCOMPARE(m_view->take(), page);
        QCOMPARE(password.size(), needpsw ? 1 : 0);
        if (needpsw)
            QCOMPARE(password.first(), (QVariantList { zid, gid }));
        // Every road remembers the room it was asked for.
        QCOMPARE(m_view->hall.tryEnterZone(), uint32_t(zid));
        // This holds for roads that stop early too: "another zone, user stays" leaves 504 and 0
        // behind.
        QCOMPARE(m_view->hall.tryEnterGroup(), uint64_t(gid));
    }

    // A search that finds the zone enters it with the group remembered for it; a search answer for another
    // zone enters that one with its default group.
    void searchThenEnter()
    {
        // The world gives zone 502 the server 52 only as the answer to a search, so enterZone(52,
        // ...) proves that the found server was used. The last 502 is the remembered group.
        QCOMPARE(logic()->enter_zone_complex(502, 502), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(
            enterCalls(m_engine), (QStringList { "findZone(502)", "enterZone(52, 502, 502, null, 0)" }), kWait);
        EngineFixture::waitIdle();
        // A successful enter clears the remembered zone.
        QCOMPARE(m_view->hall.tryEnterZone(), 0u);
        // The first pair of loading calls belongs to the search, the third to the enter request.
        // Success adds the room to the recent list and records no on_show_loading(0).
        QCOMPARE(m_view->take(),
            (QStringList {
                "on_show_loading(1)", "on_show_loading(0)", "on_show_loading(1)", "on_insert_recently_list()" }));

        m_engine->clearCallLog();
        // The failed call still returns 1 to the caller but brings no answer, which leaves the
        // answer to the block below.
        m_engine->failNextCall("findZone", 1);
        QCOMPARE(logic()->enter_zone_complex(999, 9), 1u);
        QByteArray storage;
        // Result 0 with zone 504 as data, while 999 and group 9 are remembered: group 9 must not
        // be carried over, hence the 0 in enterZone(54, 504, 0, null, 0).
        m_view->hall.onServerMsg(C_FIND_ZONE_MSG, block(storage, 0, u32(504)));
        QCOMPARE(
            enterCalls(m_engine), (QStringList { "findZone(999) -> failed with 1", "enterZone(54, 504, 0, null, 0)" }));
    }

    // The search found the zone but the engine still names no server: it is not searched a second time.
    void foundZoneWithoutServerIsSearchedOnce()
    {
        // Zone 506 has no server before the search and none after it. A hall that simply started
        // over would search without end; instead it shows the text for 0x400001e.
        QCOMPARE(logic()->enter_zone_complex(506, 0), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { gateResultText(0x400001e) }, kWait);
        EngineFixture::waitIdle();
        QCOMPARE(enterCalls(m_engine), QStringList { "findZone(506)" });
        QCOMPARE(m_view->take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));
    }

    void searchFailureShowsTheEngineText()
    {
        QCOMPARE(logic()->find_zone(999), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { "Room 999 does not exist." }, kWait);
        QCOMPARE(m_view->take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));

        // The error text ends with the data, even without its terminating zero.
        closeBoxes();
        m_engine->failNextCall("findZone", 1);
        logic()->find_zone(998);
        QByteArray storage;
        // text16() cuts "abcdef" to 3 units, 6 bytes with no zero after them. The box must read
        // "abc", so the length has to come from the block's size.
        m_view->hall.onServerMsg(C_FIND_ZONE_MSG, block(storage, 0x400001d, text16(QStringLiteral("abcdef"), 3)));
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { "abc" }, kWait);
    }

    void searchForTheZoneAlreadyJoined()
    {
        m_view->room.zone = 501;
        // Here the result is 1 although the room is only shown; enter_zone_complex() returns 0 in
        // the same situation.
        QCOMPARE(logic()->find_zone(501), 1u);
        QCOMPARE(m_view->room.asked, QStringList { "show_room" });
        QVERIFY(enterCalls(m_engine).isEmpty());
    }

    // The engine asks for the password: the dialog opens for the remembered zone and group; a later success
    // reaches the open dialog.
    void passwordAskedByTheEngine()
    {
        PasswordRequests password;
        // needpsw is left out, so the request goes to the engine without a password. Zone 503
        // wants one, and the refusal is what opens the dialog.
        QCOMPARE(logic()->enter_zone_complex(503, 503), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(password.size(), 1, kWait);
        QCOMPARE(password.first(), (QVariantList { 503u, 503ull }));
        QCOMPARE(m_view->take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));

        auto *dialog = new PasswordDialog;
        registry()->registerWnd(QStringLiteral("inputpassWidget"), dialog);
        dialog->show();
        // The dialog's own request with a wrong, then the right password.
        clientApp()->enterZone(53, 503, 503, u"wrong", 0);
        EngineFixture::waitIdle();
        QCOMPARE(dialog->answers, QStringList { "1,0" });
        clientApp()->enterZone(53, 503, 503, u"secret", 0);
        EngineFixture::waitIdle();
        QCOMPARE(dialog->answers, (QStringList { "1,0", "0,0" }));
        // Still the single request from before: the second refusal went to the open dialog instead
        // of asking for a new one.
        QCOMPARE(password.size(), 1);
        QCOMPARE(m_view->hall.tryEnterZone(), 0u);
    }

    void enterResults_data()
    {
        // An empty box text means that no box may open. The engine column holds only calls made
        // because of the result.
        QTest::addColumn<int32_t>("result");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("engine");
        QTest::newRow("account barred") << int32_t(
            0x400000f) << QStringLiteral("Your account is on this room's black list: you cannot enter it.")
                                        << QStringList {};
        QTest::newRow("address barred") << int32_t(
            0x4000014) << QStringLiteral("Your network address is on this room's black list: you cannot enter it.")
                                        << QStringList {};
        QTest::newRow("kicked out") << int32_t(0x4000010)
                                    << QStringLiteral("You were kicked out of this room and cannot enter it for now.")
                                    << QStringList {};
        // Of these results only this one makes the hall drop the zone.
        QTest::newRow("server refused") << int32_t(0x400001e) << gateResultText(0x400001e)
                                        << QStringList { "dropZone(504)" };
        QTest::newRow("other") << int32_t(0x400000a) << gateResultText(0x400000a) << QStringList {};
        QTest::newRow("unknown code") << int32_t(0x7abc) << gateResultText(0x7abc) << QStringList {};
        QTest::newRow("nothing to tell 1") << int32_t(0x1000004) << QString() << QStringList {};
        QTest::newRow("nothing to tell 2") << int32_t(0x4000002) << QString() << QStringList {};
    }

    void enterResults()
    {
        QFETCH(int32_t, result);
        QFETCH(QString, box);
        QFETCH(QStringList, engine);

        m_engine->failNextCall("enterZone", 1);
        QCOMPARE(logic()->enter_zone_complex(504, 0), 1u);
        // Removes the enterZone call of the request itself, so that the log shows only what the
        // refusal sets off.
        m_engine->clearCallLog();
        // The block needs a name of its own: the DataHead pointer below points into its bytes.
        QByteArray notice = zelsim::enterZoneRefusal(504, result).toBlock();
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(notice.data()));
        QCOMPARE(enterCalls(m_engine), engine);
        QCOMPARE(m_view->take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));
        if (box.isEmpty()) {
            // A box may open only after events have run, so checking at once would prove nothing.
            settleWindows();
            QCOMPARE(openBoxes().size(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList { box }, kWait);
        }
    }

    // A client too old for the room is offered the update; declining it asks for nothing.
    void versionRefusalOffersTheUpdate()
    {
        m_engine->failNextCall("enterZone", 1);
        logic()->enter_zone_complex(504, 0);
        // Must exist before the notice is handed over: the texts are compared right after
        // onServerMsg() returns, so the box is opened and answered within that call.
        BoxAnswerer answer(false);
        QByteArray storage;
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, block(storage, 0x4000020));
        QCOMPARE(answer.texts, QStringList { gateResultText(0x4000020) });
        QVERIFY(EngineFixture::calls("startUpdate").isEmpty());
    }

    void enterTimeoutThenLateRefusal_data()
    {
        // In time, each of these codes has a different effect: dropping the zone, asking for the
        // password, showing a box. Late, none of them may have any.
        QTest::addColumn<int32_t>("late");
        QTest::newRow("server refused") << int32_t(0x400001e);
        QTest::newRow("password needed") << int32_t(0x4000016);
        QTest::newRow("account barred") << int32_t(0x400000f);
    }

    // The time-out tells the user and forgets the room; the refusal that comes after it is ignored: no zone
    // 0 dropped, no password dialog, no question about leaving the room, no second box.
    void enterTimeoutThenLateRefusal()
    {
        QFETCH(int32_t, late);
        // Fifty times the normal clock speed brings the time-out within kWait.
        AppClock::setSpeedUp(50);
        m_view->room.zone = 501;
        m_engine->failNextCall("enterZone", 1);
        QCOMPARE(logic()->enter_zone_complex(504, 0), 1u);
        // Leaving zone 501 has already recorded the question and the release. They are cleared so
        // that the list, still empty at the end, speaks for the late refusal alone.
        m_view->room.asked.clear();
        QTRY_COMPARE_WITH_TIMEOUT(
            boxTexts(), QStringList { QStringLiteral("Entering the room took too long. Please try again.") }, kWait);
        QCOMPARE(EngineFixture::calls("reportEvent"), QStringList { "(9, 1, 0, 0)" });
        QCOMPARE(m_view->hall.tryEnterZone(), 0u);
        // Taking the calls also empties the record, so the take() after the late refusal shows
        // only new ones.
        QCOMPARE(m_view->take(), (QStringList { "on_show_loading(1)", "on_show_loading(0)" }));

        PasswordRequests password;
        QByteArray storage;
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, block(storage, late));
        settleWindows();
        QVERIFY(EngineFixture::calls("dropZone").isEmpty());
        QCOMPARE(password.size(), 0);
        QVERIFY(m_view->room.asked.isEmpty());
        QVERIFY(m_view->take().isEmpty());
        QCOMPARE(boxTexts(), QStringList { QStringLiteral("Entering the room took too long. Please try again.") });
    }

    // A success after the time-out still enters the room, and the time-out's box goes away.
    void lateSuccessClosesTheTimeoutBox()
    {
        AppClock::setSpeedUp(50);
        m_engine->failNextCall("enterZone", 1);
        logic()->enter_zone_complex(504, 0);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes().size(), 1, kWait);
        PasswordRequests password;
        QByteArray storage;
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, block(storage, 0));
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes().size(), 0, kWait);
        QCOMPARE(password.size(), 0);
    }

    // Boxes of time-outs go away for good when they are closed.
    void timeoutBoxesAreFreed()
    {
        AppClock::setSpeedUp(100);
        m_engine->failNextCall("findZone", 1);
        logic()->find_zone(502);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes().size(), 1, kWait);
        // A QPointer turns null when its object is destroyed, so a box that is merely hidden on
        // closing would fail the last check.
        QPointer<QWidget> box;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<tipsWidget *>(widget) && widget->isVisible())
                box = widget;
        }
        QCOMPARE(boxTexts(), QStringList { QStringLiteral("Searching for the room took too long. Please try again.") });
        box->close();
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), kWait);
    }

    // A request followed by another before its answer: its refusal belongs to the past and is ignored; the
    // newer request's own answer is handled.
    void replacedEnterRefusalIsIgnored()
    {
        m_engine->failNextCall("enterZone", 1);
        logic()->enter_zone_complex(504, 0);
        // Both calls fail in the engine, so two requests are open and the test supplies both
        // refusals.
        m_engine->failNextCall("enterZone", 1);
        logic()->enter_zone_complex(501, 0);
        QByteArray storage;
        // The block names no zone, so the hall can tell the two refusals apart only by their
        // order: the first is for 504, the second for 501.
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, block(storage, 0x400001e));
        settleWindows();
        QVERIFY(EngineFixture::calls("dropZone").isEmpty());
        QCOMPARE(openBoxes().size(), 0);
        // The ignored refusal must leave the newer request's zone in place, because the next
        // refusal uses it for dropZone(501).
        QCOMPARE(m_view->hall.tryEnterZone(), 501u);
        m_view->hall.onServerMsg(C_ENTER_ZOON_MSG, block(storage, 0x400001e));
        QCOMPARE(EngineFixture::calls("dropZone"), QStringList { "(501)" });
    }

    void lateSearchRefusalIsIgnored()
    {
        AppClock::setSpeedUp(100);
        m_engine->failNextCall("findZone", 1);
        logic()->find_zone(502);
        QTRY_COMPARE_WITH_TIMEOUT(boxTexts(),
            QStringList { QStringLiteral("Searching for the room took too long. Please try again.") }, kWait);
        // Drops the loading calls of the search and its time-out; the final take() must find
        // nothing added by the late answer.
        m_view->take();
        QByteArray storage;
        m_view->hall.onServerMsg(C_FIND_ZONE_MSG, block(storage, 0x400001d, text16("gone", 5)));
        settleWindows();
        QCOMPARE(boxTexts(), QStringList { QStringLiteral("Searching for the room took too long. Please try again.") });
        QVERIFY(m_view->take().isEmpty());
    }

    void followEnter_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<uint>("zone");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<int>("dialogs");
        // The row expects the same call as a normal enter of zone 504, apart from the last
        // argument, 6 instead of 0.
        QTest::newRow("open room") << 280 << 504u << false << QStringList { "enterZone(54, 504, 0, null, 6)" } << 0;
        QTest::newRow("password room") << 280 << 503u << true << QStringList {} << 1;
        // One less than the length in the other rows, and the notice is ignored: no engine call
        // and no dialog.
        QTest::newRow("too short") << 279 << 504u << false << QStringList {} << 0;
    }

    // The engine asks the client to follow someone: the enter kind is 6.
    void followEnter()
    {
        QFETCH(int, length);
        QFETCH(uint, zone);
        QFETCH(bool, password);
        QFETCH(QStringList, engine);
        QFETCH(int, dialogs);

        PasswordRequests asked;
        // Unlike the blocks handed straight to the hall, this notice goes in at the engine and
        // reaches the hall through the registered forwarder, so waitIdle() has to run before the
        // checks.
        EngineFixture::inject(zelsim::followEnterNotice(zone, 0, password).cut(length));
        EngineFixture::waitIdle();
        QCOMPARE(enterCalls(m_engine), engine);
        QCOMPARE(asked.size(), dialogs);
    }
};

HALVI_SHELL_TEST_MAIN(tst_hallEnter)
#include "tst_hallEnter.moc"

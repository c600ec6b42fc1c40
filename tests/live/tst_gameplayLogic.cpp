// The video area logic on its own page, against the simulated engine.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"
#include "support/WebresFixture.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeReader.h"
#include "framework/GetString.h"
#include "framework/ObjectHandleMap.h"
#include "framework/cusWebCtrl.h"
#include "live/gameplayLogic.h"
#include "live/obstipWidget.h"
#include "live/usePageVideo.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using halvi::test::EngineFixture;
using halvi::test::PageHarness;

namespace {

// The demo account's userId and the only entry in the group's liveUsers, so an anchor with this id
// is the own user. kOther is the second user listed in that group.
constexpr uint64_t kMe = 10001;
constexpr uint64_t kOther = 20001;
// usePageVideo answers true for this group even with Flash 11.1, where it answers false for 901,
// so tests that need the streaming prompt switch to it.
constexpr qulonglong kPageGroup = 386547057438ull;

// A live group the own user may go live in, with frames.
QString liveWorld()
{
    // The ids here must match the ones enterStage passes and the upload arguments checked below.
    // The 320 x 240 frames are 4:3, so they fit the 160 x 120 snapshot bound exactly when halved.
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [{"userId": 20001, "nickname": "Mira"}],
        "zones": [{"zoneId": 9, "serverId": 19, "name": "Stage zone",
                   "groups": [{"groupId": 901, "name": "Stage", "appMode": 2, "default": true, "users": [20001],
                               "liveUsers": [10001], "video": {"fps": 20, "width": 320, "height": 240}}]}]
    })");
}

// True only when the client accepted the call and the engine then came to rest. A refused call
// skips the wait because of the short circuit.
bool enterStage()
{
    ZelAudioClientApp *client = AudioApplication::instance()->getClientApp();
    return client->enterZone(19, 9, 901, nullptr, 0) && EngineFixture::waitIdle();
}

// The logic opens its prompt itself and hands out no pointer, so the prompt is looked up among the
// top-level widgets. Hidden ones are skipped, so a prompt that was closed but not yet deleted does
// not count as open.
QList<QObject *> openPrompts()
{
    QList<QObject *> prompts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<obstipWidget *>(widget) && widget->isVisible())
            prompts.append(widget);
    }
    return prompts;
}

} // namespace

// Each test gets its own view, logic and page from init, while the signed-in client, the engine
// and the platform configuration are shared by all tests. Whatever a test changes in those has to
// be put back before the next one starts.
class tst_gameplayLogic : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<cusWebCtrl> m_view;
    std::unique_ptr<gameplayLogic> m_logic;
    std::unique_ptr<PageHarness> m_page;
    // The get_groupid connection reads this member on every call, so assigning it in the middle of
    // a test moves the logic to another group at once.
    qulonglong m_group = 901;

    ZelAudioClientApp *client() { return AudioApplication::instance()->getClientApp(); }
    // The code is the third argument of flashchancall. 999 means that nothing was reported and
    // matches no code in the tables, so a missing signal fails the comparison.
    uint lastCode(QSignalSpy &codes) { return codes.isEmpty() ? 999u : codes.last().at(2).toUInt(); }
    // In the stage group with the camera's window set and a place in the queue, publishing; whether it is.
    bool startPublishing()
    {
        if (!enterStage())
            return false;
        client()->setVideoWindow(0, 0, 1);
        client()->joinMicQueue();
        if (!EngineFixture::waitIdle())
            return false;
        // Permission and queue place are written straight into the logic, so publishing depends on
        // these two values and not on when the engine's queue answer reaches it.
        m_logic->m_livePermission = 1;
        m_logic->m_queueIndex = 0;
        // Without a Flash player this group shows its video in the page; the prompt was answered before.
        client()->setObsTipFlag(true);
        m_logic->OnGamePlay();
        client()->setObsTipFlag(false);
        return m_logic->isPublishing();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(EngineFixture::signedIn(liveWorld()));
    }

    void init()
    {
        // Tests that move to the page-video group leave the member changed, so it goes back to 901
        // before the logic can ask for it.
        m_group = 901;
        m_view = std::make_unique<cusWebCtrl>();
        m_logic = std::make_unique<gameplayLogic>();
        m_logic->setMyUserId(kMe);
        m_logic->view = m_view.get();
        // The object is registered before the page loads, so the page's scripts can find it by
        // this name.
        m_view->addJsObject(QStringLiteral("videoview"), m_logic.get());
        // The logic asks its owner for the mode and the group through signals with a return value.
        // These lambdas stand in for that owner, and 2 is the appMode the world gives the stage
        // group.
        connect(m_logic.get(), &gameplayLogic::get_appmode, this, [] { return 2u; });
        connect(m_logic.get(), &gameplayLogic::get_groupid, this, [this] { return m_group; });
        m_page = std::make_unique<PageHarness>(m_view.get());
        QVERIFY(m_page->load(QStringLiteral("gameVideoContent")));
        // Recording starts after the load because the functions belong to the loaded document. The
        // names must be spelled exactly as in the page, "paly" included.
        for (const char *function :
            { "on_clear_screen", "on_display_video_box", "on_display_paly_on_starting", "on_display_paly_loading",
                "on_display_play_btn", "on_display_paly_not_started", "on_init_video_info" })
            QVERIFY(m_page->record(QString::fromLatin1(function)));
        // Sign-in and earlier tests have left calls in the log. Clearing it lets a test check for
        // an empty list or an exact count.
        EngineFixture::engine()->clearCallLog();
        CPlatformConfig::instance().GetStartParam()->testvideo = 0;
    }

    // This also runs after a failed test, so boxes and prompts left open by an early return are
    // closed here and are not found by the next test.
    void cleanup()
    {
        halvi::test::closeBoxes();
        for (QObject *prompt : openPrompts())
            static_cast<QWidget *>(prompt)->close();
        // The harness and the logic both hold a plain pointer to the view, so the view is
        // destroyed last.
        m_page.reset();
        m_logic.reset();
        m_view.reset();
        CPlatformConfig::instance().GetStartParam()->testvideo = 0;
    }

    // The reported code for a state, with and without the live permission and by the own queue place.
    void reportedCodes_data()
    {
        QTest::addColumn<uint>("permission");
        QTest::addColumn<int>("queueIndex");
        QTest::addColumn<int>("state");
        QTest::addColumn<uint>("code");
        // A queue index of 0 is the first place and -1 is no place. State 1 gives 0 without a
        // place but 9 with place 2. State 7 gives 4 only when the user is both first and
        // permitted, and 12 otherwise.
        QTest::newRow("in room, permitted") << 1u << -1 << 1 << 0u;
        QTest::newRow("in room, permitted, queued") << 1u << 2 << 1 << 9u;
        QTest::newRow("waiting, permitted") << 1u << 2 << 2 << 1u;
        QTest::newRow("first, permitted") << 1u << 0 << 3 << 2u;
        QTest::newRow("first, not permitted") << 0u << 0 << 3 << 9u;
        QTest::newRow("preview") << 1u << 0 << 4 << 9u;
        QTest::newRow("starting, first") << 1u << 0 << 5 << 3u;
        QTest::newRow("starting, not first") << 1u << 1 << 5 << 10u;
        QTest::newRow("loading, not first") << 1u << 1 << 6 << 11u;
        QTest::newRow("loading, first") << 1u << 0 << 6 << 3u;
        QTest::newRow("playing, first") << 1u << 0 << 7 << 4u;
        QTest::newRow("playing, not first") << 1u << -1 << 7 << 12u;
        QTest::newRow("playing, not permitted") << 0u << 0 << 7 << 12u;
        QTest::newRow("cleared") << 1u << -1 << 0 << 9u;
    }
    void reportedCodes()
    {
        QFETCH(uint, permission);
        QFETCH(int, queueIndex);
        QFETCH(int, state);
        QFETCH(uint, code);
        QSignalSpy codes(m_logic.get(), &gameplayLogic::flashchancall);
        m_logic->m_livePermission = permission;
        m_logic->m_queueIndex = queueIndex;
        // Force makes each row take the full path, even if the fresh logic is already in the row's
        // state, as could be so for state 0.
        m_logic->InitGameSurface(state, true);
        QCOMPARE(codes.size(), 1);
        QCOMPARE(codes.last().at(0).toULongLong(), kMe);
        QCOMPARE(codes.last().at(1).toUInt(), 1u);
        QCOMPARE(lastCode(codes), code);
    }

    // The same state again without force: no script, but the code is reported.
    void sameStateOnlyReports()
    {
        QSignalSpy codes(m_logic.get(), &gameplayLogic::flashchancall);
        m_logic->m_livePermission = 1;
        m_logic->InitGameSurface(2, false);
        // The count after the first call is the baseline. The unforced repeat must leave it as it
        // is, and the forced one must add exactly one.
        const int cleared = m_page->calls(QStringLiteral("on_clear_screen")).size();
        m_logic->InitGameSurface(2, false);
        QCOMPARE(m_page->calls(QStringLiteral("on_clear_screen")).size(), cleared);
        QCOMPARE(codes.size(), 2);
        QCOMPARE(lastCode(codes), 1u);
        m_logic->InitGameSurface(2, true);
        QCOMPARE(m_page->calls(QStringLiteral("on_clear_screen")).size(), cleared + 1);
    }

    // Permitted: the anchor sees its own video box for states 5 to 7; others see the starting and loading texts.
    void anchorScripts_data()
    {
        QTest::addColumn<uint64_t>("anchor");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QVariantList>("arguments");
        // The argument tells the page whose video it shows: "1" for the own box, "0" for another
        // anchor's. Both are passed as strings.
        for (int state : { 5, 6, 7 })
            QTest::addRow("me, %d", state) << kMe << state << "on_display_video_box" << QVariantList { "1" };
        QTest::newRow("other, 5") << kOther << 5 << "on_display_paly_on_starting" << QVariantList();
        QTest::newRow("other, 6") << kOther << 6 << "on_display_paly_loading" << QVariantList();
        QTest::newRow("other, 7, page video") << kOther << 7 << "on_display_video_box" << QVariantList { "0" };
    }
    void anchorScripts()
    {
        QFETCH(uint64_t, anchor);
        QFETCH(int, state);
        QFETCH(QString, function);
        QFETCH(QVariantList, arguments);
        m_logic->m_livePermission = 1;
        QSignalSpy anchors(m_logic.get(), &gameplayLogic::hasAnchor);
        m_logic->setAnchorId(anchor);
        // Setting the same anchor again must not announce it a second time, hence one hasAnchor
        // signal for two calls.
        m_logic->setAnchorId(anchor);
        QCOMPARE(anchors.size(), 1);
        m_logic->InitGameSurface(state, false);
        const QVariantList calls = m_page->calls(function);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.last().toList(), arguments);
    }

    void clearingForgetsTheAnchor()
    {
        QSignalSpy anchors(m_logic.get(), &gameplayLogic::hasAnchor);
        QSignalSpy codes(m_logic.get(), &gameplayLogic::flashchancall);
        // With no anchor set there is nothing to forget, so this first clear must not emit
        // hasAnchor. The second clear, after an anchor was set, announces 0.
        m_logic->ClearGamePlayState(0);
        QCOMPARE(anchors.size(), 0);
        m_logic->setAnchorId(kOther);
        m_logic->InitGameSurface(7, false);
        m_logic->ClearGamePlayState(0);
        QCOMPARE(m_logic->anchorId(), 0u);
        QCOMPARE(anchors.last().at(0).toULongLong(), 0u);
        QCOMPARE(m_logic->playState(), 0);
        QCOMPARE(lastCode(codes), 9u);
    }

    void pageVideoChoice()
    {
        // The configuration is one object for the whole process, so the Flash version is
        // remembered here and restored at the end.
        CPlatformConfig &config = CPlatformConfig::instance();
        const int major = config.flashMajor;
        const int minor = config.flashMinor;
        config.flashMajor = 11;
        config.flashMinor = 1;
        QVERIFY(usePageVideo(kPageGroup));
        QVERIFY(!usePageVideo(901));
        // Version 10.9 is below what group 901 needs for Flash, so it falls back to page video,
        // while 11.1 above was enough. The minor number alone would order them the other way
        // round.
        config.flashMajor = 10;
        config.flashMinor = 9;
        QVERIFY(usePageVideo(901));
        config.flashMajor = major;
        config.flashMinor = minor;
    }

    // A page-video group asks about the streaming software first: option 1 with "saveit" publishes and is not
    // asked again; a cancelled prompt publishes nothing.
    void streamingPrompt()
    {
        m_group = kPageGroup;
        client()->setObsTipFlag(false);
        m_logic->OnGamePlay();
        QTRY_COMPARE(openPrompts().size(), 1);
        auto *prompt = static_cast<obstipWidget *>(openPrompts().first());
        QCOMPARE(prompt->get_link_address(), GetString(QStringLiteral("IDS_OBSOPEN")));
        QVERIFY(prompt->isModal());
        prompt->btn_cancel();
        QTRY_COMPARE(openPrompts().size(), 0);
        QVERIFY(EngineFixture::calls(QStringLiteral("startGamePlay")).isEmpty());
        QVERIFY(!m_logic->isPublishing());

        // The cancelled prompt must not count as an answer, so the same call has to ask again.
        m_logic->OnGamePlay();
        QTRY_COMPARE(openPrompts().size(), 1);
        static_cast<obstipWidget *>(openPrompts().first())->btn_apply(1, true);
        QTRY_COMPARE(EngineFixture::calls(QStringLiteral("startGamePlay")).size(), 1);
        QVERIFY(client()->getObsTipFlag());
        QVERIFY(m_logic->isPublishing());
        QVERIFY(m_logic->isSnapshotRunning());

        // With the answer saved, the start goes out within the call itself. That is why the count
        // of 2 is compared directly, without waiting.
        m_logic->OnGamePlay();
        QCOMPARE(openPrompts().size(), 0);
        QCOMPARE(EngineFixture::calls(QStringLiteral("startGamePlay")).size(), 2);
        m_logic->OnStopGamePlay();
        QVERIFY(!m_logic->isPublishing());
        QCOMPARE(EngineFixture::calls(QStringLiteral("stopGamePlay")).size(), 1);
        // The flag is kept by the shared client, so leaving it set would suppress the prompt in
        // later tests.
        client()->setObsTipFlag(false);
    }

    // An answer that comes after the user left the group publishes nothing.
    void promptAnsweredAfterLeaving()
    {
        m_group = kPageGroup;
        client()->setObsTipFlag(false);
        m_logic->OnGamePlay();
        QTRY_COMPARE(openPrompts().size(), 1);
        // The group changes between the question and the answer. The logic therefore has to ask
        // for the group again when the answer arrives, and drop the start if it differs from the
        // one the prompt was opened for.
        m_group = 901;
        static_cast<obstipWidget *>(openPrompts().first())->btn_apply(1, false);
        QTRY_COMPARE(openPrompts().size(), 0);
        QVERIFY(EngineFixture::calls(QStringLiteral("startGamePlay")).isEmpty());
    }

    void testVideoWithoutCamera()
    {
        CPlatformConfig::instance().GetStartParam()->testvideo = 1;
        // The failure is armed for the next call of this name only, so it is set directly before
        // OnGamePlay asks for the devices.
        EngineFixture::engine()->failNextCall(QStringLiteral("getVideoDeviceList"), 0);
        m_logic->OnGamePlay();
        tipsWidget *box = halvi::test::waitForBox();
        QVERIFY(box);
        QCOMPARE(halvi::test::boxText(box), GetString(QStringLiteral("INVALID_DEVICE")));
        QVERIFY(EngineFixture::calls(QStringLiteral("startGamePlay")).isEmpty());
    }

    // The page names the video window by handle: a live widget binds its window, a stale handle binds 0.
    void videoWindowByHandle()
    {
        QWidget widget;
        // The page only ever holds a number. ObjectHandleMap turns it back into the widget, whose
        // native window id is then what the engine receives.
        const qulonglong handle = ObjectHandleMap::instance()->handleOf(&widget);
        m_page->eval(QStringLiteral("window.get_video_wnd = function () { return %1; }").arg(handle));
        m_logic->bindVideoWnd();
        QCOMPARE(EngineFixture::calls(QStringLiteral("setVideoWindow")).last(),
            QStringLiteral("(0, 0, %1)").arg(widget.winId()));
        QCOMPARE(EngineFixture::calls(QStringLiteral("selectVideoDevice")).last(), QStringLiteral("(255)"));
        // A number this far past the real handle belongs to no registered widget, so the lookup
        // finds nothing and the window is bound to 0 instead of keeping the earlier one.
        m_page->eval(QStringLiteral("window.get_video_wnd = function () { return %1; }").arg(handle + 1000));
        m_logic->bindVideoWnd();
        QCOMPARE(EngineFixture::calls(QStringLiteral("setVideoWindow")).last(), QStringLiteral("(0, 0, 0)"));
    }

    // While live, a snapshot of at most 160 x 120 is saved over the last one and uploaded, every 30 s.
    void snapshotIsSavedAndUploaded()
    {
        halvi::test::TestClock clock;
        // At 300 times speed the 30 s interval lasts about 100 ms, so the 300 ms wait below spans
        // roughly three intervals in which an upload would show up.
        clock.setSpeedUp(300);
        // Removing the old picture first makes sure that the one read back below was written by
        // this test.
        QFile::remove(gameplayLogic::snapshotPath());
        QVERIFY(startPublishing());
        // The snapshots wait for the live state.
        QTest::qWait(300);
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadVideoSnapshot")).isEmpty());
        m_logic->InitGameSurface(7, false);
        // Waiting for a second upload shows that the timer repeats and that saving over the
        // existing file works.
        QTRY_VERIFY_WITH_TIMEOUT(EngineFixture::calls(QStringLiteral("uploadVideoSnapshot")).size() >= 2, 10000);
        const QImage saved(gameplayLogic::snapshotPath());
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() <= 160 && saved.height() <= 120);
        // 320 x 240 scaled into 160 x 120 keeps its shape and fills the bound on both sides, so
        // the exact size is known.
        QCOMPARE(saved.size(), QSize(160, 120));
        QCOMPARE(EngineFixture::calls(QStringLiteral("uploadVideoSnapshot")).first(),
            QStringLiteral("(9, 901, 10001, \"%1\")").arg(gameplayLogic::snapshotPath()));
        // Falling below live stops the snapshots.
        m_logic->InitGameSurface(3, false);
        QVERIFY(!m_logic->isSnapshotRunning());
        m_logic->OnStopGamePlay();
        // The engine outlives the test, so the zone is left and the engine is idle before another
        // test enters it.
        client()->exitZone(9);
        QVERIFY(EngineFixture::waitIdle());
    }

    // A snapshot that cannot be saved is logged with its file and not uploaded, since the file would still hold an
    // older one: a file where its folder should be, a folder where the file should be.
    void snapshotThatCannotBeSavedIsNotUploaded_data()
    {
        QTest::addColumn<bool>("fileAsFolder");
        QTest::newRow("the folder cannot be made") << true;
        QTest::newRow("the file cannot be replaced") << false;
    }

    void snapshotThatCannotBeSavedIsNotUploaded()
    {
        QFETCH(bool, fileAsFolder);
        const QString path = gameplayLogic::snapshotPath();
        const QString folder = QFileInfo(path).path();
        // An earlier run may have left either a plain file or a folder at this path. The first
        // call removes a file, the second a folder with its contents, and it also succeeds when
        // there is none.
        QFile::remove(folder);
        QVERIFY(QDir(folder).removeRecursively());
        // A plain file at the folder's path keeps the folder from being made. In the other row the
        // picture's own path is a folder, and the entry inside keeps it from being empty, so a
        // file cannot simply take its place.
        if (fileAsFolder)
            halvi::test::writeBytes(folder, "in the way");
        else
            QVERIFY(QDir().mkpath(path + QStringLiteral("/blocked")));
        halvi::test::TestClock clock;
        clock.setSpeedUp(300);
        QVERIFY(startPublishing());
        // The log position is taken before going live, so only failures from this row are counted.
        const int from = halvi::test::mainLog().size();
        m_logic->InitGameSurface(7, false);
        const QString failure = QStringLiteral("The picture %1 could not be saved: ").arg(path);
        // Two logged failures show that a failed save does not stop the timer and that the next
        // interval tries again.
        QTRY_VERIFY_WITH_TIMEOUT(halvi::test::mainLog().mid(from).count(failure) >= 2, 10000);
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadVideoSnapshot")).isEmpty());
        m_logic->OnStopGamePlay();
        client()->exitZone(9);
        QVERIFY(EngineFixture::waitIdle());
        // Both kinds of obstacle are cleared away, since the snapshot path is the same for every
        // test and a leftover would block later saves.
        QFile::remove(folder);
        QVERIFY(QDir(folder).removeRecursively());
    }
};

HALVI_APP_TEST_MAIN(tst_gameplayLogic)
#include "tst_gameplayLogic.moc"

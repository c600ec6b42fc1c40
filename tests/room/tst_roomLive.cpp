// The room view's live-video and anchor notices, injected through the engine's builders into a live group.
#include "support/AppTestMain.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/MessageServerLogin.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestFiles.h"

#include "RoomTestWorld.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppAccess.h"
#include "framework/PeerPicture.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/gameplayLogic.h"
#include "live/netTestNotifyWidget.h"
#include "live/onLiveVideoNetWorkSpeedTest.h"
#include "live/vedioStageWidget.h"
#include "room/roomWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebView>
#include <QtTest>

#include <sys/stat.h>

using namespace roomtest;
using halvi::test::mainLog;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kStage = 703;
constexpr uint64_t kNora = 20006; // in the live group

// The room world with a live group the own user may go live in.
QString liveWorld()
{
    QString json = world();
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                       "{\"groupId\": 703, \"name\": \"Stage\", \"appMode\": 2, \"users\": [20006],"
                       " \"liveUsers\": [10001], \"video\": {\"fps\": 5, \"width\": 64, \"height\": 48}}"));
    json.replace(QStringLiteral("\"livePaceMs\": 0,"),
        QStringLiteral("\"livePaceMs\": 0, \"anchors\": [{\"userId\": 20001, \"zoneId\": 7, \"groupId\": 703,"
                       " \"followers\": 40}],"));
    json.replace(QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}"),
        QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}, {\"userId\": 20006, \"nickname\": \"Nora\", "
                       "\"sex\": 1}"));
    return json;
}

bool ready(PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

// A notice's data as the builders make it, its head's length claiming fewer bytes.
QByteArray shortened(zelsim::SimNotice notice, int length)
{
    QByteArray block = notice.toBlock();
    qToLittleEndian<quint16>(quint16(length), block.data() + 2);
    return block;
}

// A stage view that records what the room hands to its cookie setters.
class CookieStage : public vedioStageWidget
{
public:
    QString cookie;
    uint version = 0;
    int calls = 0;

    void setCookiesData(QString cookiesdata) override
    {
        cookie = cookiesdata;
        ++calls;
    }
    void setCookiesVersion(uint cookiesversion) override
    {
        version = cookiesversion;
        ++calls;
    }
};

} // namespace

class tst_roomLive : public QObject
{
    Q_OBJECT

private:
    NoticeHost *m_host = nullptr;
    ISimControl *m_engine = nullptr;
    roomWidget &room() { return m_host->room; }
    gameplayLogic &video() { return *m_host->room.videoLogic(); }

    void inject(zelsim::SimNotice notice)
    {
        EngineFixture::inject(std::move(notice));
        QVERIFY(EngineFixture::waitIdle());
    }
    void injectBlock(uint32_t code, const QByteArray &block)
    {
        EngineFixture::inject(code, block);
        QVERIFY(EngineFixture::waitIdle());
    }
    void queue(const QList<uint64_t> &ids) { inject(zelsim::micQueueNotice(ids)); }

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        m_engine = EngineFixture::loadWorld(liveWorld());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone(kStage));
        QCOMPARE(room().in_groupid(), qulonglong(kStage));
        m_engine->clearCallLog();
    }

    void cleanup()
    {
        halvi::test::closeBoxes();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("NoticeHost"), true);
        m_host = nullptr;
    }

    // Entering the live group: the room state, the camera, and the live permission read from the own record.
    void entryStartsInTheRoom()
    {
        QCOMPARE(video().playState(), 1);
        QCOMPARE(video().m_livePermission, 1u);
        QCOMPARE(video().anchorId(), 0u);
        QVERIFY(mainLog().contains(QStringLiteral("InitGameSurface at C_CUR_GROUP_USER_NOTIFY.")));
    }

    // The video page loaded: it is told the group's name and how many users the group holds; a failed load is
    // told nothing.
    void videoPageLoaded()
    {
        auto *pane = room().findChild<cusWebCtrl *>(QStringLiteral("play_view"));
        QVERIFY(pane);
        PageHarness page(pane);
        QVERIFY(ready(page));
        QVERIFY(page.record(QStringLiteral("refresh_group_num")));
        QVERIFY(page.record(QStringLiteral("refresh_group_name")));
        emit pane->loadFinished(false);
        emit pane->loadFinished(true);
        const uint users = room().countGroupUsers(room().findGroupItem(kStage));
        QVERIFY(users > 0);
        QTRY_COMPARE(page.calls(QStringLiteral("refresh_group_num")),
            QVariantList { QVariant(QVariantList { QString::number(users) }) });
        QCOMPARE(page.calls(QStringLiteral("refresh_group_name")).size(), 1);
    }

    // Opening and closing the live mic, and the video data: the anchor and the play state.
    void liveMic()
    {
        QSignalSpy codes(&video(), &gameplayLogic::flashchancall);
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        QCOMPARE(video().anchorId(), kMira);
        QCOMPARE(video().playState(), 5);
        QCOMPARE(room().roleId(), qulonglong(kMira));
        // Permitted, not first in the queue: starting is 10, playing 12, interrupted 11.
        QCOMPARE(codes.last().at(2).toUInt(), 10u);
        inject(zelsim::SimNotice(C_VIDEO_DATA_START, 0));
        QCOMPARE(video().playState(), 7);
        QCOMPARE(codes.last().at(2).toUInt(), 12u);
        inject(zelsim::SimNotice(C_VIDEO_DATA_STOP, 0));
        QCOMPARE(video().playState(), 6);
        QCOMPARE(codes.last().at(2).toUInt(), 11u);

        // Closing for another user leaves the anchor; the state follows the own place (not queued: 1).
        QSignalSpy leftFullScreen(&room(), &roomWidget::exit_fullscreen_player);
        inject(zelsim::liveMicNotice(C_CLOSE_MODEL_MIC_NOTIFY, kJonas));
        QCOMPARE(video().anchorId(), kMira);
        QCOMPARE(video().playState(), 1);
        QCOMPARE(leftFullScreen.size(), 0);
        QVERIFY(mainLog().contains(QStringLiteral("InitGameSurface at C_CLOSE_MODEL_MIC_NOTIFY, in room.")));
        inject(zelsim::liveMicNotice(C_CLOSE_MODEL_MIC_NOTIFY, kMira));
        QCOMPARE(video().anchorId(), 0u);
        QCOMPARE(leftFullScreen.size(), 1);

        // Opening for me: the anchor is me, the state stays.
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMe));
        QCOMPARE(video().anchorId(), kMe);
        QCOMPARE(video().playState(), 1);

        // A notice shorter than its layout is not read.
        injectBlock(C_OPEN_MODEL_MIC_NOTIFY,
            shortened(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kKaito), LiveMicNotice::kMinLength - 1));
        QCOMPARE(video().anchorId(), kMe);
    }

    // The waiting queue decides the state: first, waiting, not waiting, and the anchor's place.
    void micQueue()
    {
        PageHarness bottom(room().widgets().bottomView);
        QVERIFY(ready(bottom));
        QVERIFY(bottom.record(QStringLiteral("change_music_button_state")));

        queue({});
        QCOMPARE(video().playState(), 1);
        QVERIFY(
            mainLog().contains(QStringLiteral("InitGameSurface because mic queue is clear or anchor not in queue.")));
        QCOMPARE(video().m_queueIndex, -1);

        queue({ kMe, kMira });
        QCOMPARE(video().playState(), 3);
        QCOMPARE(video().m_queueIndex, 0);
        QVERIFY(room().widgets().stage_vedio->logicFlag());
        QCOMPARE(bottom.calls(QStringLiteral("change_music_button_state")).last().toList(), QVariantList({ 0, 1 }));

        queue({ kMira, kMe });
        QCOMPARE(video().playState(), 2);
        QVERIFY(!room().widgets().stage_vedio->logicFlag());
        QCOMPARE(bottom.calls(QStringLiteral("change_music_button_state")).last().toList(), QVariantList({ 0, 0 }));

        // The anchor first: waiting behind it keeps the playing state.
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        inject(zelsim::SimNotice(C_VIDEO_DATA_START, 0));
        queue({ kMira, kMe });
        QCOMPARE(video().playState(), 7);
        QCOMPARE(video().anchorId(), kMira);

        // The anchor second: it is no anchor any more, the full-screen player is left, the state follows mine.
        QSignalSpy leftFullScreen(&room(), &roomWidget::exit_fullscreen_player);
        queue({ kMe, kMira });
        QCOMPARE(video().anchorId(), 0u);
        QCOMPARE(leftFullScreen.size(), 1);
        QCOMPARE(video().playState(), 3);
    }

    // First in the queue as the anchor with my preview on: the state stays, the bottom script still runs.
    void anchorFirstKeepsItsState()
    {
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMe));
        queue({ kMe });
        video().InitGameSurface(4, false);
        queue({ kMe });
        QCOMPARE(video().playState(), 4);
    }

    // My own mic ending returns the video area to the room, unless the anchor waits first.
    void ownStopSpeak()
    {
        queue({ kMe });
        inject(zelsim::stopSpeakNotice(kZone, kMe, kStage));
        QVERIFY(mainLog().contains(QStringLiteral("ClearGamePlayState at C_STOP_SPEAK_NOTIFY.")));
        QCOMPARE(video().playState(), 1);
    }

    void zoneInfo_data()
    {
        QTest::addColumn<uint64_t>("user");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("permission");
        QTest::addColumn<uint>("expectedPermission");
        QTest::newRow("flags 0: only the log") << kMe << 0u << 0u << 1u;
        QTest::newRow("my permission taken") << kMe << uint(ZoneInfoNotice::kFlagLivePermissionChanged) << 0u << 0u;
        QTest::newRow("someone else's permission")
            << kMira << uint(ZoneInfoNotice::kFlagLivePermissionChanged) << 0u << 1u;
    }
    void zoneInfo()
    {
        QFETCH(uint64_t, user);
        QFETCH(uint, flags);
        QFETCH(uint, permission);
        QFETCH(uint, expectedPermission);
        QSignalSpy codes(&video(), &gameplayLogic::flashchancall);
        inject(zelsim::zoneInfoNotice(user, 77, 5, flags, 0, permission));
        QCOMPARE(video().m_livePermission, expectedPermission);
        QCOMPARE(codes.size(), expectedPermission == 1 ? 0 : 1);
        QVERIFY(mainLog().contains(
            QStringLiteral("[room]recv C_ZONE_INFO_NOTIFY msg: user=%1, experience=77, modify_flag=%2.")
                .arg(user)
                .arg(flags)));
        if (expectedPermission == 0)
            QCOMPARE(codes.last().at(2).toUInt(), 9u);
    }

    // The anchor's head image changed: it is asked for, and the ticker page is told the role header again so it
    // shows the new picture; another user's new picture tells the ticker nothing.
    void anchorHeadImage()
    {
        PageHarness ticker(room().widgets().anchorView);
        QVERIFY(ready(ticker));
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        QVERIFY(ticker.record(QStringLiteral("roleHeaderChanged")));
        m_engine->clearCallLog();
        inject(zelsim::zoneInfoNotice(kNora, 1, 9, ZoneInfoNotice::kFlagHeadImageChanged, 34, 0));
        inject(zelsim::zoneInfoNotice(kMira, 1, 9, ZoneInfoNotice::kFlagHeadImageChanged, 33, 0));
        QCOMPARE(EngineFixture::calls(QStringLiteral("reqUserImage")),
            QStringList { QStringLiteral("(20001, \"png\", 33)") });
        QTRY_COMPARE(
            ticker.calls(QStringLiteral("roleHeaderChanged")), QVariantList { QVariant(QVariantList { "20001" }) });
    }

    // The server's live control: the speaker's mute, the speed test, and short notices.
    void flashControl()
    {
        PageHarness bottom(room().widgets().bottomView);
        QVERIFY(ready(bottom));
        QVERIFY(bottom.record(QStringLiteral("volumeNewState")));
        inject(zelsim::flashCtrlNotice(FlashCtrlNotice::kSpeakerMute, 7));
        QCOMPARE(bottom.calls(QStringLiteral("volumeNewState")).last().toList(), QVariantList({ 0, 1 }));
        QVERIFY(!room().getRoomLogic()->speakerOn());
        inject(zelsim::flashCtrlNotice(FlashCtrlNotice::kSpeakerMute, 0));
        QVERIFY(room().getRoomLogic()->speakerOn());

        wndManager *windows = AudioApplication::instance()->getWndManager();
        int asked = 0;
        windows->showLiveSpeedTestWnd.setFactory([&asked]() -> onLiveVideoNetWorkSpeedTest * {
            ++asked;
            return nullptr;
        });
        inject(zelsim::flashCtrlNotice(FlashCtrlNotice::kOpenSpeedTest, 0));
        injectBlock(C_FLASH_CTRL_NOTIFY,
            shortened(zelsim::flashCtrlNotice(FlashCtrlNotice::kOpenSpeedTest, 0), FlashCtrlNotice::kMinLength - 1));
        windows->showLiveSpeedTestWnd.setFactory({});
        QCOMPARE(asked, 1);
        QVERIFY(mainLog().contains(QStringLiteral("onmsg_flashctrl: 13 ")));
    }

    // The speed result goes to the open speed test window only; its texts are read inside the notice.
    void speedResult()
    {
        wndManager *windows = AudioApplication::instance()->getWndManager();
        inject(zelsim::netSpeedResultNotice(600, 4096, 2048, "10.1.2.3", "Nürnberg"));
        auto *window = new onLiveVideoNetWorkSpeedTest;
        windows->registerWnd(windows->showLiveSpeedTestWnd.name(), window);
        inject(zelsim::netSpeedResultNotice(600, 4096, 2048, "10.1.2.3", "Nürnberg"));
        QCOMPARE(window->logic()->uploadSpeed(), 2u);
        QCOMPARE(window->logic()->downloadSpeed(), 4u);
        QCOMPARE(window->logic()->adviseNetSpeed(), 600u);
        QCOMPARE(window->logic()->ip(), QStringLiteral("10.1.2.3"));
        QCOMPARE(window->logic()->address(), QStringLiteral("Nürnberg"));
        PageHarness page(window->view());
        QVERIFY(ready(page));
        inject(zelsim::netSpeedResultNotice(600, 4096, 2048, "10.1.2.3", "Nürnberg"));
        QCOMPARE(page.text(QStringLiteral("#upload")), QStringLiteral("2 KB/s"));
        QCOMPARE(page.text(QStringLiteral("#download")), QStringLiteral("4 KB/s"));
        QCOMPARE(page.text(QStringLiteral("#ip")), QStringLiteral("10.1.2.3"));

        // A text said to start past the data reads as empty.
        zelsim::SimNotice bad = zelsim::netSpeedResultNotice(1, 1024, 1024, "1.1.1.1", "x");
        bad.data().u32(NetSpeedResultNotice::kIpTextOffset, 0xFFFFFFF0u);
        inject(bad);
        QCOMPARE(window->logic()->ip(), QString());
        QCOMPARE(window->logic()->address(), QStringLiteral("x"));
        windows->removeWnd(windows->showLiveSpeedTestWnd.name(), true);
    }

    // Lost frames offer the speed test once per run; a user who asked never to see it is not asked.
    void frameLostOfferedOnce()
    {
        room().getProxy()->m_frameLostNotice = 0;
        const auto offers = [] {
            int count = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                count += qobject_cast<netTestNotifyWidget *>(widget) && widget->isVisible() ? 1 : 0;
            return count;
        };
        clientApp()->setNeverShowFlag(0, true);
        inject(zelsim::SimNotice(C_VIDEO_FRAME_LOST_NOTIFY, 0));
        QCOMPARE(offers(), 0);
        clientApp()->setNeverShowFlag(0, false);
        inject(zelsim::SimNotice(C_VIDEO_FRAME_LOST_NOTIFY, 0));
        QCOMPARE(offers(), 1);
        QCOMPARE(room().getProxy()->m_frameLostNotice, 1u);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<netTestNotifyWidget *>(widget))
                widget->close();
        }
        QTRY_COMPARE(offers(), 0);
        inject(zelsim::SimNotice(C_VIDEO_FRAME_LOST_NOTIFY, 0));
        QCOMPARE(offers(), 0);
    }

    // The stage gets the session's cookie and its version.
    void cookie()
    {
        // The stage keeps no cookie, so the calls are watched in place of the room's stage view.
        auto &widgets = const_cast<RoomWidgets &>(room().widgets());
        CookieStage observer;
        vedioStageWidget *const shown = widgets.stage_vedio;
        widgets.stage_vedio = &observer;
        inject(zelsim::SimNotice(C_COOKIE_NOTIFY, 0));
        widgets.stage_vedio = shown;
        QCOMPARE(observer.calls, 2);
        QCOMPARE(observer.cookie.size(), 32);
        QVERIFY(observer.version != 0);
    }

    void subscriptions()
    {
        PageHarness ticker(room().widgets().anchorView);
        QVERIFY(ready(ticker));
        QVERIFY(ticker.record(QStringLiteral("setSelfOrderStatus")));
        QVERIFY(ticker.record(QStringLiteral("setAnchorOrderNums")));
        inject(zelsim::orderStatusNotice(true, 41));
        QCOMPARE(ticker.calls(QStringLiteral("setSelfOrderStatus")).last().toList(), QVariantList({ "1" }));
        QCOMPARE(ticker.calls(QStringLiteral("setAnchorOrderNums")).last().toList(), QVariantList({ "41" }));
        inject(zelsim::orderStatusNotice(false, 40));
        QCOMPARE(ticker.calls(QStringLiteral("setSelfOrderStatus")).last().toList(), QVariantList({ "0" }));

        // 6105 counts only for the current anchor.
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        const int before = ticker.calls(QStringLiteral("setAnchorOrderNums")).size();
        inject(zelsim::anchorOrderStatusNotice(kJonas, 1, 99));
        QCOMPARE(ticker.calls(QStringLiteral("setAnchorOrderNums")).size(), before);
        inject(zelsim::anchorOrderStatusNotice(kMira, 1, 12));
        QCOMPARE(ticker.calls(QStringLiteral("setAnchorOrderNums")).last().toList(), QVariantList({ "12" }));
        QCOMPARE(ticker.calls(QStringLiteral("setSelfOrderStatus")).last().toList(), QVariantList({ "1" }));
    }

    // Following the anchor from the ticker: the engine's answer raises the page's count by one.
    void followRaisesCount()
    {
        PageHarness ticker(room().widgets().anchorView);
        QVERIFY(ready(ticker));
        QVERIFY(halvi::test::messageServerLogin());
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        QVERIFY(ticker.record(QStringLiteral("setAnchorOrderNums")));
        const qulonglong before = ticker.eval(QStringLiteral("roletick.getAnchorOrderNums()")).toULongLong();
        ticker.eval(QStringLiteral("roletick.setOrder(true)"));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!ticker.calls(QStringLiteral("setAnchorOrderNums")).isEmpty());
        QCOMPARE(ticker.calls(QStringLiteral("setAnchorOrderNums")).last().toList(),
            QVariantList({ QString::number(before + 1) }));
    }

    // The anchor's information: nine keys, the same record the ticker gets, and the anchor's head image.
    void anchorInfo()
    {
        PageHarness ticker(room().widgets().anchorView);
        QVERIFY(ready(ticker));
        QVERIFY(ticker.record(QStringLiteral("setanchorinfo")));
        QMap<QString, QVariant> info;
        room().get_anchor_info(info);
        QVERIFY(info.isEmpty());
        // Nora's picture where the engine keeps the pictures it fetched (the suite's own application directory).
        const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/img/user/20006.png");
        QFile::remove(picture);
        QVERIFY(
            QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/data/userimg/20006.png"), picture));
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kNora));
        room().get_anchor_info(info);
        QCOMPARE(info.keys(),
            QStringList({ "flowernums", "heartnums", "image", "sex", "subscribebtn", "subscribeenable", "subscribenums",
                "userid", "username" }));
        QCOMPARE(info.value("userid").toULongLong(), kNora);
        QCOMPARE(info.value("username").toString(), QStringLiteral("Nora"));
        QCOMPARE(info.value("heartnums").toInt(), 0);
        QCOMPARE(info.value("sex").toUInt(), 1u);
        // The page is shown the client's copy of the anchor's picture, never the file the engine keeps. The copy is
        // made off the GUI thread, so the first answer may be "" (the page's default); the copy follows, and the
        // ticker is handed the record again with it.
        const QString image = info.value("image").toString();
        QVERIFY2(image.isEmpty() || image.startsWith(PeerPicture::folder() + QLatin1Char('/')), qPrintable(image));
        QString copy;
        const auto copyShown = [&] {
            QMap<QString, QVariant> now;
            room().get_anchor_info(now);
            copy = now.value("image").toString();
            return copy.startsWith(PeerPicture::folder() + QLatin1Char('/'));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(copyShown(), qPrintable(copy), halvi::test::MachinePace::paced(10000));
        const auto imageOf = [](const QVariant &call) {
            return QJsonDocument::fromJson(
                QByteArray::fromPercentEncoding(call.toList().value(0).toString().toLatin1()))
                .object()
                .value("image")
                .toString();
        };
        QTRY_COMPARE(imageOf(ticker.calls(QStringLiteral("setanchorinfo"))
                                 .value(ticker.calls(QStringLiteral("setanchorinfo")).size() - 1)),
            copy);
        const QVariantList pushed = ticker.calls(QStringLiteral("setanchorinfo"));
        for (const QVariant &call : pushed)
            QVERIFY2(imageOf(call).isEmpty() || imageOf(call) == copy, qPrintable(imageOf(call)));

        // The engine writes the picture anew at each update of the anchor, with the same bytes: the copy made of
        // them goes on, neither checked nor decoded again.
        const QByteArray bytes = halvi::test::readBytes(picture);
        const auto inodeOf = [](const QString &path) {
            struct stat status;
            return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
        };
        const ino_t made = inodeOf(copy);
        for (int update = 0; update < 3; ++update) {
            QVERIFY(QFile::remove(picture));
            halvi::test::writeBytes(picture, bytes);
            QTRY_VERIFY2_WITH_TIMEOUT(copyShown(), qPrintable(copy), halvi::test::MachinePace::paced(10000));
            // The very file made first, under the new version's name: a copy made again would be a new file.
            QCOMPARE(inodeOf(copy), made);
        }
        const QJsonObject json = QJsonDocument::fromJson(
            QByteArray::fromPercentEncoding(pushed.first().toList().value(0).toString().toLatin1()))
                                     .object();
        QCOMPARE(json.value("username").toString(), QStringLiteral("Nora"));
        QCOMPARE(json.value("userid").toDouble(), double(kNora));
        QCOMPARE(json.value("subscribeenable").toBool(), info.value("subscribeenable").toBool());
        QVERIFY(
            EngineFixture::calls(QStringLiteral("reqUserImage")).last().startsWith(QStringLiteral("(20006, \"png\"")));

        // A stored entry is overwritten; an anchor whose record cannot be read leaves the map alone.
        info.clear();
        info.insert(QStringLiteral("username"), QStringLiteral("old"));
        inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kMira));
        room().get_anchor_info(info);
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.value("username").toString(), QStringLiteral("old"));
    }
};

HALVI_APP_TEST_MAIN(tst_roomLive)
#include "tst_roomLive.moc"

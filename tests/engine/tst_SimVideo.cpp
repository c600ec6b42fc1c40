// The simulated engine's live video: frames of a live group with video while the client names a window, in
// the engine's layout, and none before, elsewhere or after.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/sim/SimVideoFrame.h"
#include "tests/engine/SimEngineFixture.h"

#include <QSet>
#include <QtEndian>

using namespace simtest;
using zelsim::SimVideoFrame;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);
constexpr int kWidth = 32;
constexpr int kHeight = 20;
constexpr quint64 kWindow = 0x4200007;

QString videoWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [{"userId": 20001, "nickname": "Mira"}],
        "zones": [
            {"zoneId": 5, "serverId": 15, "name": "Stage", "groups": [
                {"groupId": 5, "name": "Stage", "appMode": 2, "default": true, "users": [20001],
                 "liveUsers": [10001], "video": {"fps": 50, "width": 32, "height": 20}},
                {"groupId": 501, "name": "Backstage", "appMode": 2}
            ]},
            {"zoneId": 6, "serverId": 16, "name": "Talk", "groups": [
                {"groupId": 6, "name": "Talk", "appMode": 1, "default": true,
                 "video": {"fps": 50, "width": 32, "height": 20}}
            ]}
        ]
    })");
}

// A live group with an anchor and one more user, who queues for the microphone: a turn ends now and then.
QString anchorWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "livePaceMs": 10,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [{"userId": 20001, "nickname": "Mira"}, {"userId": 20002, "nickname": "Jonas"}],
        "zones": [
            {"zoneId": 5, "serverId": 15, "name": "Stage", "groups": [
                {"groupId": 5, "name": "Stage", "appMode": 2, "default": true, "users": [20001, 20002],
                 "video": {"fps": 50, "width": 32, "height": 20}},
                {"groupId": 502, "name": "Bar", "appMode": 1}
            ]}
        ],
        "anchors": [{"userId": 20001, "zoneId": 5, "groupId": 5, "followers": 3}]
    })");
}

quint32 pixel(const QByteArray &frame, int row, int x)
{
    return qFromLittleEndian<quint32>(frame.constData() + (row * kWidth + x) * 4);
}

} // namespace

class tst_SimVideo : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    Recorder m_recorder;
    ZelAudioClientApp *m_client = nullptr;

    void openClient()
    {
        m_client = m_engine.getClient();
        m_client->setEventFilter(&m_recorder);
        m_client->setServerAddress(zeroed<ServerAddressBlock>());
        m_client->start();
        StartParam param = zeroed<StartParam>();
        const char host[32] = "login.example";
        m_client->initApp(int32_t(std::strlen(host)), host, u"/tmp/log/", &recordEngineLog, 2010120, &param, 0, 1);
    }

    void signInAndEnter(uint32_t zoneId, uint32_t serverId)
    {
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_client->enterZone(serverId, zoneId, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
    }

    // The video frames that arrive before a 1 x 1 marker frame sent with the delay: a running video sends
    // several in that time, a stopped one none.
    QList<Frame> framesBeforeMarker(int delayMs)
    {
        m_recorder.clear();
        m_engine.control->setAnswerDelay(delayMs);
        m_engine.control->injectFrame(QByteArray(4, '\0'), 1, 1);
        const auto markerArrived = [this] {
            for (const Frame &frame : m_recorder.frames()) {
                if (frame.width == 1)
                    return true;
            }
            return false;
        };
        if (!QTest::qWaitFor(markerArrived, kWait))
            return { Frame() };
        m_engine.control->setAnswerDelay(0);
        QList<Frame> before;
        for (const Frame &frame : m_recorder.frames()) {
            if (frame.width == 1)
                break;
            before.append(frame);
        }
        return before;
    }

private slots:
    void initTestCase() { QVERIFY(m_engine.load()); }

    void init()
    {
        QString error;
        QVERIFY2(m_engine.control->loadWorld(videoWorld(), &error), qPrintable(error));
        m_recorder.clear();
        openClient();
    }

    void cleanup()
    {
        m_engine.releaseClient();
        m_client = nullptr;
    }

    void framesOfTheLiveGroup()
    {
        signInAndEnter(5, 15);
        m_client->setVideoWindow(0, 0, kWindow);
        const QList<Frame> frames = framesBeforeMarker(200);
        QVERIFY2(frames.size() >= 3, qPrintable(QString::number(frames.size())));
        const Frame &frame = frames.first();
        QCOMPARE(frame.width, kWidth);
        QCOMPARE(frame.height, kHeight);
        QCOMPARE(frame.bytes.size(), kWidth * kHeight * 4);
        // Rows run bottom-up: the buffer starts with the bottom band and ends with the top band.
        QCOMPARE(pixel(frame.bytes, 0, 0), SimVideoFrame::kBottomBand);
        QCOMPARE(pixel(frame.bytes, kHeight - 1, kWidth - 1), SimVideoFrame::kTopBand);
        // Between the bands the picture is grey and never takes a band's colour.
        for (int row = SimVideoFrame::bandRows(kHeight); row < kHeight - SimVideoFrame::bandRows(kHeight); ++row) {
            for (int x = 0; x < kWidth; ++x) {
                const quint32 p = pixel(frame.bytes, row, x);
                QCOMPARE(p & 0xff, (p >> 8) & 0xff);
                QCOMPARE(p & 0xff, (p >> 16) & 0xff);
            }
        }
        // The pattern moves from frame to frame.
        QVERIFY(frames.at(0).bytes != frames.at(1).bytes);
    }

    // With the world's frame numbers, frames a stripe period apart differ, and the top band reads the number.
    void numberedFramesNeverRepeat()
    {
        QCOMPARE(SimVideoFrame::make(kWidth, kHeight, 3), SimVideoFrame::make(kWidth, kHeight, 3 + 16));
        QSet<QByteArray> seen;
        for (uint64_t index = 0; index < 64; ++index)
            seen.insert(SimVideoFrame::make(kWidth, kHeight, index, true));
        QCOMPARE(seen.size(), 64);
        const QByteArray five = SimVideoFrame::make(kWidth, kHeight, 5, true);
        const int cell = kWidth / SimVideoFrame::kNumberBits;
        const int top = kHeight - 1;
        QCOMPARE(pixel(five, top, 0 * cell), SimVideoFrame::kTopBand);
        QCOMPARE(pixel(five, top, 1 * cell), 0xff000000u);
        QCOMPARE(pixel(five, top, 2 * cell), SimVideoFrame::kTopBand);
        QCOMPARE(pixel(five, top, 3 * cell), 0xff000000u);
        // The bottom band stays whole.
        QCOMPARE(pixel(five, 0, 1 * cell), SimVideoFrame::kBottomBand);
    }

    // The camera's frames carry the number when the world asks for it.
    void cameraFramesAreNumbered()
    {
        QString error;
        QString world = videoWorld();
        world.replace(QStringLiteral(R"("answerDelayMs": 0,)"),
            QStringLiteral(R"("answerDelayMs": 0, "videoFrameNumbers": true, "devices": {"cameras": [{"name": "Cam",
                "video": {"fps": 50, "width": 32, "height": 20}}]},)"));
        QVERIFY2(m_engine.control->loadWorld(world, &error), qPrintable(error));
        m_engine.releaseClient();
        openClient();
        QCOMPARE(m_client->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_client->startVideoCapture(0, 200, kWindow));
        const QList<Frame> frames = framesBeforeMarker(200);
        m_client->stopVideoCapture();
        QVERIFY2(frames.size() >= 2, qPrintable(QString::number(frames.size())));
        // Two frames in a row carry two numbers in a row.
        int first = -1;
        for (int index = 0; index < 1000 && first < 0; ++index) {
            if (frames.at(0).bytes == SimVideoFrame::make(kWidth, kHeight, uint64_t(index), true))
                first = index;
        }
        QVERIFY(first >= 0);
        QCOMPARE(frames.at(1).bytes, SimVideoFrame::make(kWidth, kHeight, uint64_t(first + 1), true));
    }

    void noFrames_data()
    {
        QTest::addColumn<uint>("zoneId");
        QTest::addColumn<quint64>("groupId");
        QTest::addColumn<quint64>("window");
        QTest::newRow("window 0") << 5u << quint64(0) << quint64(0);
        QTest::newRow("live group without video") << 5u << quint64(501) << kWindow;
        QTest::newRow("video of a group that is not live") << 6u << quint64(0) << kWindow;
        QTest::newRow("not in a room") << 0u << quint64(0) << kWindow;
    }

    void noFrames()
    {
        QFETCH(uint, zoneId);
        QFETCH(quint64, groupId);
        QFETCH(quint64, window);
        if (zoneId != 0) {
            signInAndEnter(zoneId, zoneId + 10);
            if (groupId != 0) {
                QVERIFY(m_client->enterGroup(groupId, nullptr, 0));
                QVERIFY(m_engine.control->waitIdle(kWait));
            }
        }
        m_client->setVideoWindow(0, 0, window);
        QCOMPARE(framesBeforeMarker(200).size(), 0);
    }

    void framesEnd_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("leaving the zone") << "leave";
        QTest::newRow("window 0") << "window";
        QTest::newRow("another group") << "group";
    }

    void framesEnd()
    {
        QFETCH(QString, how);
        signInAndEnter(5, 15);
        m_client->setVideoWindow(0, 0, kWindow);
        QVERIFY(framesBeforeMarker(100).size() >= 1);
        if (how == QLatin1String("leave"))
            QVERIFY(m_client->exitZone(5));
        else if (how == QLatin1String("window"))
            m_client->setVideoWindow(0, 0, 0);
        else
            QVERIFY(m_client->enterGroup(501, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        // A frame already on its way may still land; after that, none.
        framesBeforeMarker(0);
        QCOMPARE(framesBeforeMarker(200).size(), 0);
    }

    // Entering the zone again after the video window was named starts the frames again; a released engine
    // forgets the window.
    void windowOutlivesTheRoomButNotTheEngine()
    {
        signInAndEnter(5, 15);
        m_client->setVideoWindow(0, 0, kWindow);
        QVERIFY(m_client->exitZone(5));
        QVERIFY(m_client->enterZone(15, 5, 0, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(framesBeforeMarker(200).size() >= 1);

        m_engine.releaseClient();
        m_recorder.clear();
        openClient();
        signInAndEnter(5, 15);
        QCOMPARE(framesBeforeMarker(200).size(), 0);
    }

    // Going live: only a user the group lets go live, first in the queue; stopping ends it.
    void goingLive()
    {
        signInAndEnter(5, 15);
        QVERIFY(!m_client->startGamePlay());
        QVERIFY(m_client->joinMicQueue());
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
        QVERIFY(m_client->startGamePlay());
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(
            m_recorder.codes(), QList<uint32_t>({ C_LIVE_START_MSG, C_OPEN_MODEL_MIC_NOTIFY, C_VIDEO_DATA_START }));
        UserRoomInfo me = zeroed<UserRoomInfo>();
        QVERIFY(m_client->getGroupUserInfo(10001, &me));
        QCOMPARE(NoticeReader(&me, int(sizeof me)).value<quint64>(UserRoomInfo::kLivePermissionOffset), 1u);
        const QByteArray opened = m_recorder.notices().at(1).block;
        QCOMPARE(NoticeReader(reinterpret_cast<const DataHead *>(opened.constData()))
                     .value<quint64>(LiveMicNotice::kUserIdOffset),
            10001u);

        // A snapshot is a PNG of the last frame once frames flow.
        m_client->setVideoWindow(0, 0, kWindow);
        QTRY_VERIFY(!m_recorder.frames().isEmpty());
        int32_t length = 0;
        uint8_t *png = m_client->getVideoSnapshot(&length);
        QVERIFY(png);
        QVERIFY(QByteArray(reinterpret_cast<const char *>(png), length).startsWith("\x89PNG"));
        m_client->releaseVideoSnapshot(png);

        m_recorder.clear();
        m_client->stopGamePlay();
        QVERIFY(m_engine.control->waitIdle(kWait));
        QCOMPARE(m_recorder.codes(), QList<uint32_t>({ C_CLOSE_MODEL_MIC_NOTIFY, C_VIDEO_DATA_STOP }));
        m_client->setVideoWindow(0, 0, 0);
    }

    // The live room's anchor goes live, speaks his turn, leaves the stage with it and comes back at a later
    // pace, again and again: the stage never stays empty for good.
    void theAnchorComesBackAfterHisTurn()
    {
        m_engine.releaseClient();
        QString error;
        QVERIFY2(m_engine.control->loadWorld(anchorWorld(), &error), qPrintable(error));
        m_recorder.clear();
        openClient();
        signInAndEnter(5, 15);
        // The anchor's live mic, opened (+) and closed (-), in the order the client hears of it.
        const auto liveMics = [this] {
            QString marks;
            for (const Notice &notice : m_recorder.notices()) {
                if (notice.code != C_OPEN_MODEL_MIC_NOTIFY && notice.code != C_CLOSE_MODEL_MIC_NOTIFY)
                    continue;
                if (notice.reader().value<quint64>(LiveMicNotice::kUserIdOffset) == 20001u)
                    marks += notice.code == C_OPEN_MODEL_MIC_NOTIFY ? QLatin1Char('+') : QLatin1Char('-');
            }
            return marks;
        };
        QTRY_VERIFY_WITH_TIMEOUT(liveMics().startsWith(QLatin1String("+-+-+")), 20000);
        // He leaves the stage exactly when his turn on the microphone ends, and the video stops with him.
        const QList<uint32_t> codes = m_recorder.codes();
        const int closed = codes.indexOf(C_CLOSE_MODEL_MIC_NOTIFY);
        QVERIFY(closed > 1);
        QCOMPARE(codes.mid(closed - 2, 4),
            (QList<uint32_t> {
                C_STOP_SPEAK_NOTIFY, C_USER_VOICE_OFF_NOTIFY, C_CLOSE_MODEL_MIC_NOTIFY, C_VIDEO_DATA_STOP }));
        QVERIFY(m_client->exitZone(5));
        QVERIFY(m_engine.control->waitIdle(kWait));
    }

    // Back in the live group from another group of the room, the user hears of the anchor on the stage as at
    // his first entry: the stage opens before anything closes it.
    void theAnchorGoesOnStageForAReturningUser()
    {
        m_engine.releaseClient();
        QString error;
        QVERIFY2(m_engine.control->loadWorld(anchorWorld(), &error), qPrintable(error));
        openClient();
        signInAndEnter(5, 15);
        const auto firstLiveMic = [this] {
            for (const Notice &notice : m_recorder.notices()) {
                if (notice.code == C_OPEN_MODEL_MIC_NOTIFY || notice.code == C_CLOSE_MODEL_MIC_NOTIFY)
                    return notice.code;
            }
            return 0u;
        };
        QTRY_COMPARE_WITH_TIMEOUT(firstLiveMic(), uint32_t(C_OPEN_MODEL_MIC_NOTIFY), 20000);
        QVERIFY(m_client->enterGroup(502, nullptr, 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        m_recorder.clear();
        QVERIFY(m_client->enterGroup(5, nullptr, 0));
        QTRY_VERIFY_WITH_TIMEOUT(firstLiveMic() != 0, 20000);
        QCOMPARE(firstLiveMic(), uint32_t(C_OPEN_MODEL_MIC_NOTIFY));
        QVERIFY(m_client->exitZone(5));
        QVERIFY(m_engine.control->waitIdle(kWait));
    }
};

HALVI_TEST_MAIN(tst_SimVideo)
#include "tst_SimVideo.moc"

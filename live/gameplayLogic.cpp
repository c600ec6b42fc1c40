/*
 * Runs the live-video page of a room: it turns a numeric play state into page scripts and steers
 * the engine's camera preview, publishing and snapshots. InitGameSurface is the centre, where a
 * new state is stored, shown on the page and reported by signal. m_preview and m_publishing record
 * what has been started in the engine, and stopPlaying undoes exactly that. Publishing goes from
 * OnGamePlay, sometimes through a prompt, to publish, which also starts the snapshot timer;
 * InitGameSurface ends that timer when the state falls back or the group leaves live-video mode.
 */
#include "live/gameplayLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/StoredHotkey.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/VideoDeviceRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/ObjectHandleMap.h"
#include "framework/Util.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/obstipWidget.h"
#include "live/usePageVideo.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimerEvent>
#include <QWidget>

#include <cstring>

namespace {

constexpr uint kLiveAppMode = 2;
constexpr int32_t kAnyCamera = 255;
constexpr int32_t kCaptureRate = 200;

// With this start parameter set, cameras are chosen by index and publishing first checks that one
// exists; without it the engine is given kAnyCamera.
bool testVideo()
{
    return CPlatformConfig::instance().GetStartParam()->testvideo != 0;
}

// The engine's camera list, handed back when the holder goes.
class DeviceList
{
public:
    // Without an engine the list stays null and the holder acts as an empty one.
    explicit DeviceList(ZelAudioClientApp *client)
        : m_client(client)
        , m_list(client ? client->getVideoDeviceList() : nullptr)
    { }
    // Releasing needs the engine that made the list, so the engine must outlive this holder.
    ~DeviceList()
    {
        if (m_list)
            m_client->releaseVideoDeviceList(m_list);
    }
    // A copy would release the same list a second time.
    DeviceList(const DeviceList &) = delete;
    DeviceList &operator=(const DeviceList &) = delete;

    bool exists() const { return m_list != nullptr; }
    // False also proves that the engine pointer was not null, which OnGamePlayPreView relies on.
    bool isEmpty() const { return !m_list || m_list->empty(); }
    QStringList names() const
    {
        QStringList names;
        if (!m_list)
            return names;
        for (const VideoDeviceRecord *device : *m_list) {
            // Null entries are skipped. The name is a fixed-size field, so the length search stops
            // at its end even when no terminator is there.
            if (device)
                names.append(QString::fromUtf8(device->name, int(qstrnlen(device->name, sizeof device->name))));
        }
        return names;
    }

private:
    ZelAudioClientApp *m_client;
    std::vector<VideoDeviceRecord *> *m_list;
};

} // namespace

gameplayLogic::gameplayLogic(QObject *parent)
    : basic_logic(parent)
{ }

gameplayLogic::~gameplayLogic()
{
    killSnapshotTimer();
}

QString gameplayLogic::snapshotPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/img/temp/cut_video_pic.png");
}

QVariant gameplayLogic::evaluate(const QString &script)
{
    // Without a page the result is an invalid QVariant, which reads as 0 when a number is wanted.
    return view ? view->EnvalueJs(script) : QVariant();
}

uint64_t gameplayLogic::videoWindow()
{
    // The page names the plug-in's window by handle: only a live widget of this process counts.
    const qulonglong handle = evaluate(QStringLiteral("get_video_wnd()")).toULongLong();
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    auto *widget = qobject_cast<QWidget *>(handle && handles ? handles->objectOf(handle) : nullptr);
    // 0 stands for no window: no page, no usable handle or an object that is not a widget.
    return widget ? uint64_t(widget->winId()) : 0;
}

// Translates the play state, the permission and the queue position into the code that
// flashchancall carries; 9 is the answer for combinations without a code of their own. With
// permission, state 6 gives 3 at queue index 0 and 11 at index 2. Without permission, state 6
// gives 11 whatever the index, and states below 5 give 9.
void gameplayLogic::reportPlayState()
{
    const bool permitted = m_livePermission != 0;
    uint32_t code = 9;
    if (permitted) {
        switch (m_playState) {
        case 1:
            code = m_queueIndex == -1 ? 0 : 9;
            break;
        case 2:
            code = 1;
            break;
        case 3:
            code = 2;
            break;
        case 5:
            code = m_queueIndex == 0 ? 3 : 10;
            break;
        case 6:
            code = m_queueIndex == 0 ? 3 : 11;
            break;
        case 7:
            code = m_queueIndex == 0 ? 4 : 12;
            break;
        default:
            break;
        }
    } else if (m_playState == 5) {
        code = 10;
    } else if (m_playState == 6) {
        code = 11;
    } else if (m_playState == 7) {
        code = 12;
    }
    emit flashchancall(m_myUserId, 1, code);
}

// Moves the page to a play state. Outside live-video mode it only ends the snapshots and reports,
// so m_playState keeps its old value. An unchanged state redraws nothing unless forced, but is
// still reported.
void gameplayLogic::InitGameSurface(int state, bool force)
{
    const int old = m_playState;
    CLogManager::Log_Main_Append(0,
        u"[gameplayLogic::InitGameSurface]m_vedioPalyState=%d, eStatu=%d, anchorid=%I64u, myid=%I64u.", old, state,
        m_anchorId, m_myUserId);
    const uint mode = emit get_appmode();
    // Decides whether state 7 shows the video box in the page for anyone but a permitted anchor.
    // It stays true when there is no engine to ask.
    bool pageVideo = true;
    if (ZelAudioClientApp *client = clientApp()) {
        CurRoomInfo room;
        // Zeroed first, so the group id reads as 0 if the engine fills nothing in.
        std::memset(&room, 0, sizeof room);
        client->getCurRoomInfo(&room);
        pageVideo = usePageVideo(NoticeReader(&room, int(sizeof room)).value<uint64_t>(CurRoomInfo::kGroupIdOffset));
    }
    if (mode != kLiveAppMode) {
        if (m_snapshotTimer != 0) {
            killSnapshotTimer();
            CLogManager::Log_Main_Append(0, u"killTimer(m_Timer_CutVideo)!");
        }
        // Makes the next pass in live-video mode send the video info to the page again.
        m_videoInfo = false;
        reportPlayState();
        return;
    }
    const bool anchorIsMe = m_anchorId == m_myUserId;
    // Sent before the check for an unchanged state, so a repeated state 1 sends it again.
    if (state == 1)
        emit startPlayVideo(1, anchorIsMe ? 1 : 0);
    // Only a fall from 5 or above ends the snapshots: 7 to 5 does, 5 to 7 does not. publish may
    // start the timer while the state is still below 5, and the rise from there must leave it
    // running.
    if (old >= 5 && state < old && m_snapshotTimer != 0) {
        killSnapshotTimer();
        CLogManager::Log_Main_Append(0, u"killTimer(m_Timer_CutVideo)!");
    }
    if (state == old && !force) {
        reportPlayState();
        return;
    }
    // Clears what the old state showed, since the scripts below only add the parts of the new one.
    evaluate(QStringLiteral("on_clear_screen()"));
    m_playState = state;
    const auto videoBox = [this](int which) {
        evaluate(QStringLiteral("on_display_video_box(\"%1\")").arg(jsString(QString::number(which))));
    };
    // With permission, states 1 to 4 show the controls that lead up to publishing. From 5 on the
    // anchor gets box 1, while others see the progress texts and, at 7, box 0 if the video belongs
    // in the page. Without permission, everything below 5 looks the same: not started.
    if (m_livePermission != 0) {
        switch (state) {
        case 1:
            evaluate(QStringLiteral("on_display_can_mic_on()"));
            break;
        case 2:
            evaluate(QStringLiteral("on_display_wait_first_mic()"));
            break;
        case 3:
            evaluate(QStringLiteral("on_display_play_btn(\"%1\")").arg(jsString(testVideo() ? "1" : "0")));
            break;
        case 4:
            videoBox(0);
            evaluate(QStringLiteral("on_display_video_preview()"));
            break;
        default:
            break;
        }
        if (anchorIsMe) {
            if (state >= 5)
                videoBox(1);
        } else if (state == 5) {
            evaluate(QStringLiteral("on_display_paly_on_starting()"));
        } else if (state == 6) {
            evaluate(QStringLiteral("on_display_paly_loading()"));
        } else if (state == 7 && pageVideo) {
            videoBox(0);
        }
    } else if (state < 5) {
        evaluate(QStringLiteral("on_display_paly_not_started()"));
    } else if (state == 5) {
        evaluate(QStringLiteral("on_display_paly_on_starting()"));
    } else if (state == 6) {
        evaluate(QStringLiteral("on_display_paly_loading()"));
    } else if (state == 7 && pageVideo) {
        videoBox(0);
    }
    // Sent on each redraw in preview, otherwise once until m_videoInfo is reset. The flag also
    // opens OnVedioDeviceChange. The index is -1 when there is no application object.
    if (m_playState == 4 || !m_videoInfo) {
        AudioApplication *app = AudioApplication::instance();
        const int index = app ? app->videoIndex : -1;
        evaluate(QStringLiteral("on_init_video_info(\"%1\")").arg(jsString(QString::number(index))));
        m_videoInfo = true;
    }
    reportPlayState();
}

// Stops only what was started here. The flags are cleared even without an engine, so a later call
// does not try again.
void gameplayLogic::stopPlaying()
{
    ZelAudioClientApp *client = clientApp();
    if (m_preview) {
        m_preview = false;
        if (client)
            client->stopVideoCapture();
    }
    if (m_publishing) {
        if (client)
            client->stopGamePlay();
        m_publishing = false;
    }
}

void gameplayLogic::ClearGamePlayState(int state)
{
    stopPlaying();
    if (state == 0) {
        // Stored here so that it holds outside live-video mode too, where InitGameSurface returns
        // without storing its state.
        m_playState = 0;
        if (m_anchorId != 0) {
            m_anchorId = 0;
            emit hasAnchor(0);
        }
    }
    InitGameSurface(state, false);
}

void gameplayLogic::setAnchorId(uint64_t id)
{
    // Listeners hear of an anchor only when it changes.
    if (id == m_anchorId)
        return;
    m_anchorId = id;
    emit hasAnchor(id);
}

void gameplayLogic::bindVideoWnd()
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    // The window may be 0 here, when the page names none.
    client->setVideoWindow(0, 0, videoWindow());
    client->selectVideoDevice(testVideo() ? 0 : kAnyCamera);
}

void gameplayLogic::refresh_group_name(const QString &name)
{
    evaluate(QStringLiteral("refresh_group_name(\"%1\")").arg(jsString(AudioApplication::base64Encode(name))));
}

void gameplayLogic::refresh_group_num(uint count)
{
    evaluate(QStringLiteral("refresh_group_num(\"%1\")").arg(jsString(QString::number(count))));
}

void gameplayLogic::timerEvent(QTimerEvent *event)
{
    // Other timers go to the base class. The test for 0 covers the case of no snapshot timer
    // running.
    if (event->timerId() != m_snapshotTimer || m_snapshotTimer == 0) {
        basic_logic::timerEvent(event);
        return;
    }
    ZelAudioClientApp *client = clientApp();
    // Below state 5 the tick is skipped but the timer stays, so snapshots begin once the state
    // gets there.
    if (m_playState < 5 || !client)
        return;
    int32_t length = 0;
    uint8_t *data = client->getVideoSnapshot(&length);
    if (!data)
        return;
    const QString path = snapshotPath();
    // The picture is shrunk to fit 160x120 with its proportions kept: 1280x720 becomes 160x90.
    QImage image;
    // Written through a temporary file that replaces the last snapshot, so the engine never reads half of one; a
    // snapshot that could not be saved is not uploaded, since the file still holds an older one.
    const bool saved = length > 0 && image.loadFromData(data, length)
        && Util::savePicture(image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), path);
    // Handed back before the result is looked at, so a failed save does not leak the engine's
    // buffer. The decoded image does not depend on it.
    client->releaseVideoSnapshot(data);
    if (!saved)
        return;
    CurRoomInfo room;
    std::memset(&room, 0, sizeof room);
    // The upload needs the zone and group from this record, so without it the snapshot is dropped.
    if (!client->getCurRoomInfo(&room))
        return;
    const NoticeReader record(&room, int(sizeof room));
    client->uploadVideoSnapshot(record.value<uint32_t>(CurRoomInfo::kZoneIdOffset),
        record.value<uint64_t>(CurRoomInfo::kGroupIdOffset), m_myUserId, path.toStdU16String());
}

void gameplayLogic::killSnapshotTimer()
{
    if (m_snapshotTimer != 0)
        killTimer(m_snapshotTimer);
    // 0 marks that no timer runs, which makes repeated calls harmless.
    m_snapshotTimer = 0;
}

void gameplayLogic::OnGamePlayPreView()
{
    CLogManager::Log_Main_Append(0, u"InitGameSurface at OnGamePlayPreView.");
    ZelAudioClientApp *client = clientApp();
    const DeviceList devices(client);
    // An empty list covers a missing engine as well, so client needs no check of its own below.
    if (devices.isEmpty())
        return;
    // Any running capture is ended first, because the new one may use another camera and window.
    client->stopVideoCapture();
    AudioApplication *app = AudioApplication::instance();
    const int32_t device = testVideo() ? (app ? app->videoIndex : -1) : kAnyCamera;
    // Asked once and used twice, since each request runs a script in the page.
    const uint64_t window = videoWindow();
    client->setPreviewWindow(window);
    client->startVideoCapture(device, kCaptureRate, window);
    // From now on stopPlaying knows that there is a capture to stop.
    m_preview = true;
    InitGameSurface(4, false);
}

void gameplayLogic::OnStopGamePlayPreView()
{
    CLogManager::Log_Main_Append(0, u"ClearGamePlayState at OnStopGamePlayPreView.");
    stopPlaying();
    // State 3 brings the play button back for a user with permission.
    InitGameSurface(3, false);
}

void gameplayLogic::OnGamePlay()
{
    ZelAudioClientApp *client = clientApp();
    const qulonglong groupId = emit get_groupid();
    // The prompt comes only for groups whose video is shown in the page, outside test mode and
    // while the engine's tip flag is unset. Otherwise publishing starts at once.
    if (client && usePageVideo(groupId) && !testVideo() && !client->getObsTipFlag()) {
        // The prompt is modal to the application but runs in the normal event loop; publishing follows its
        // answer, and only while the user is still in the group it was asked for.
        auto *prompt = new obstipWidget;
        const QPointer<gameplayLogic> self(this);
        connect(prompt, &obstipWidget::finished, this, [self, prompt, groupId] {
            // Option 0 ends the matter without publishing.
            if (self && prompt->option() != 0 && qulonglong(emit self->get_groupid()) == groupId)
                self->publish();
        });
        prompt->setWindowModality(Qt::ApplicationModal);
        prompt->show();
        return;
    }
    publish();
}

// Starts the broadcast in the engine and the periodic snapshots. The play state is not changed
// here; it moves with the next InitGameSurface call.
void gameplayLogic::publish()
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    if (testVideo()) {
        // The holder lives only in this block, so the camera list is handed back before the
        // broadcast starts.
        const DeviceList devices(client);
        if (devices.isEmpty()) {
            if (wndManager *windows = registry())
                windows->showMainMessageBox(GetString(QStringLiteral("INVALID_DEVICE")),
                    GetString(QStringLiteral("IDS_HALL")), 0, 0, false, 318, 143, QString(), QString());
            // Leaves before m_publishing is set, so stopPlaying has no broadcast to end.
            return;
        }
    }
    client->startGamePlay();
    m_publishing = true;
    CLogManager::Log_Main_Append(0, u"InitGameSurface at OnGamePlay.");
    client->selectVideoDevice(testVideo() ? 0 : kAnyCamera);
    client->setPreviewWindow(videoWindow());
    // Publishing again must not leave an earlier timer running beside the new one, whose id would
    // be lost.
    killSnapshotTimer();
    m_snapshotTimer = startTimer(AppClock::interval(kSnapshotMs), Qt::CoarseTimer);
    StoredHotkey stored;
    // A stored mode of 0, or a failed read, leaves the shown key as it is.
    if (StoredHotkey::read(client, &stored) && stored.mode != 0)
        emit updatekeymode(0, stored.code, stored.name);
}

// Returns to state 3, not 0. The anchor is given up last, so listeners of hasAnchor(0) find the
// surface already switched.
void gameplayLogic::OnStopGamePlay()
{
    CLogManager::Log_Main_Append(0, u"ClearGamePlayState at OnStopGamePlay.");
    stopPlaying();
    InitGameSurface(3, false);
    if (m_anchorId != 0) {
        m_anchorId = 0;
        emit hasAnchor(0);
    }
}

void gameplayLogic::OnVedioDeviceChange(uint deviceId)
{
    ZelAudioClientApp *client = clientApp();
    // Ignored until the page has been given its video info.
    if (!m_videoInfo || !client)
        return;
    client->stopVideoCapture();
    // Outside test mode the page's choice has no effect on the device.
    const int32_t device = testVideo() ? int32_t(deviceId) : kAnyCamera;
    client->selectVideoDevice(device);
    client->startVideoCapture(device, kCaptureRate, videoWindow());
}

QVariant gameplayLogic::get_vedio_device_list()
{
    // The holder is a temporary that releases the engine's list as the statement ends; the
    // returned names are copies and stay valid.
    return DeviceList(clientApp()).names();
}

void gameplayLogic::ExpandLeftTreePane(bool bExpand)
{
    emit showUserInfoList(bExpand);
}

void gameplayLogic::on_click_mic_on()
{
    emit on_mic();
}

QString gameplayLogic::base64encode_string(QString groupname)
{
    return AudioApplication::base64Encode(groupname);
}

QString gameplayLogic::base64decode_string(QString groupname)
{
    // Lets the page read names that refresh_group_name sent as Base64.
    return AudioApplication::base64Decode(groupname);
}

// Gives the page a handle from the object map, not a native window id; it is the same kind of
// number that videoWindow turns back into a widget. The answer is 0 while the window manager or
// the map does not exist.
qulonglong gameplayLogic::get_main_wnd()
{
    AudioApplication *app = AudioApplication::instance();
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    wndManager *windows = app ? app->getWndManager() : nullptr;
    if (!windows || !handles)
        return 0;
    return handles->handleOf(windows->mainWidget());
}

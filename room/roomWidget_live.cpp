// The room view's live-video and anchor notices: the video area's state, the anchor ticker, the anchor's
// information for the pages, the speed test, the stage's cookie and the subscription counters.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/StringHelpers.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/wndManager.h"
#include "live/netTestNotifyWidget.h"
#include "live/onLiveVideoNetWorkSpeedTest.h"
#include "live/vedioStageWidget.h"
#include "room/SliderWidget.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cstring>

namespace {

// The value of get_appmode in which the stop-speak and group-user handlers touch the video area.
// In other modes they leave it alone.
constexpr uint kLiveAppMode = 2;

// The anchor's record as the engine keeps it, and the follow state from the second engine object.
struct AnchorInfo
{
    uint64_t userId = 0;
    QString name;
    uint32_t gender = 0;
    uint64_t flowers = 0;
    uint32_t pictureId = 0;
    // True only after getOrderStatus has answered with success. While it is false, the two numbers
    // below are plain zeros and say nothing about the real follow state.
    bool subscribeEnable = false;
    uint64_t subscribed = 0;
    uint64_t subscribers = 0;

    // Builds the path from the id alone, so user 1234 gives img/user/1234.png under the program's
    // folder. It does not look whether the file exists.
    QString image() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/img/user/") + QString::number(userId)
            + QStringLiteral(".png");
    }
};

bool readAnchor(uint64_t anchorId, AnchorInfo *info)
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return false;
    UserRoomInfo record;
    // The record is read by offset as raw bytes, so it starts as zeros: whatever the engine leaves
    // unfilled then reads as 0 or as empty text.
    std::memset(&record, 0, sizeof record);
    if (!client->getGroupUserInfo(anchorId, &record))
        return false;
    using R = UserRoomInfo;
    const NoticeReader reader(&record, int(sizeof record));
    info->userId = reader.value<uint64_t>(R::kUserIdOffset);
    info->name = reader.text16(R::kNicknameOffset, R::kNicknameUnits);
    info->gender = reader.value<uint32_t>(R::kGenderOffset);
    info->flowers = reader.value<uint64_t>(R::kFlowersOffset);
    info->pictureId = reader.value<uint32_t>(R::kPictureIdOffset);
    // The follow state is optional. Without the second engine object, or when its call fails, the
    // anchor still counts as read and the follow fields keep their defaults.
    if (ZelAudioApp *second = audioApp()) {
        uint64_t subscribed = 0;
        uint64_t count = 0;
        // 0 means success. The results go to locals first, so a failed call cannot leave
        // half-written numbers in info.
        if (second->getOrderStatus(anchorId, &subscribed, &count) == 0) {
            info->subscribeEnable = true;
            info->subscribed = subscribed;
            info->subscribers = count;
        }
    }
    return true;
}

// The anchor's record as the ticker page takes it: percent-encoded compact JSON, with the picture to show.
QString anchorJson(const AnchorInfo &info, const QString &image)
{
    QJsonObject json;
    // JSON numbers are stored as double, which holds whole numbers exactly up to 2^53. Counts and
    // ids above that would be rounded.
    json.insert(QStringLiteral("flowernums"), double(info.flowers));
    json.insert(QStringLiteral("heartnums"), 0);
    json.insert(QStringLiteral("subscribeenable"), info.subscribeEnable);
    json.insert(QStringLiteral("subscribebtn"), double(info.subscribed));
    json.insert(QStringLiteral("subscribenums"), double(info.subscribers));
    json.insert(QStringLiteral("userid"), double(info.userId));
    json.insert(QStringLiteral("username"), info.name);
    json.insert(QStringLiteral("image"), image);
    json.insert(QStringLiteral("sex"), double(info.gender));
    const QByteArray compact = QJsonDocument(json).toJson(QJsonDocument::Compact);
    // The encoded text is pure ASCII, so fromLatin1 loses nothing, and quotes or Chinese letters
    // in the name cannot break the text around it. For example {"sex":1} becomes
    // %7B%22sex%22%3A1%7D.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(compact)));
}

// The client's copy of the anchor's picture, or empty (the page's default) while it is made or when it is refused;
// once made, the ticker gets the anchor's record again with it, as long as he is still the anchor.
QString anchorPicture(
    const AnchorInfo &info, QObject *context, videotick_logic *ticker, std::function<uint64_t()> currentAnchor)
{
    // The callback may run after the caller has returned, so it holds its own copy of info. The
    // ticker is held as a bare pointer and must live as long as the callback can run; both callers
    // pass a member of the room view, with the view as context.
    return PeerPicture::instance()->shown(
        info.image(), PeerPicture::kCardBox, QString(), context, [info, ticker, currentAnchor](const QString &copy) {
            // The anchor is asked for when the picture arrives, not when it was ordered. If
            // another one has taken over meanwhile, the late picture is dropped and does not
            // overwrite his record.
            if (currentAnchor() == info.userId)
                ticker->setAnchorInfo(anchorJson(info, copy));
        });
}

} // namespace

// Reacts only in live mode and only when the speaker who stopped is the own user. The zero check
// matters because an own id of 0 would otherwise match a speaker of 0.
void roomWidget::onLiveStopSpeak(uint64_t speaker)
{
    if (m_roomLogic.get_appmode() != kLiveAppMode || speaker == 0 || speaker != m_roomLogic.getMyUserId())
        return;
    const uint64_t anchor = m_videoLogic.anchorId();
    // The anchor waiting first in the queue goes on; otherwise the video area returns to the room.
    if (m_micQueue.size() != 0 && anchor != 0 && m_micQueue.queueAt(0) == anchor)
        return;
    CLogManager::Log_Main_Append(0, u"ClearGamePlayState at C_STOP_SPEAK_NOTIFY.");
    m_videoLogic.ClearGamePlayState(1);
}

// Reads the own live permission again from the engine's record and redraws the video area only if
// it has changed. In live mode the anchor's record is then sent to the ticker, whether or not the
// permission changed.
void roomWidget::onLiveGroupUsers()
{
    const uint mode = m_roomLogic.get_appmode();
    UserRoomInfo me;
    std::memset(&me, 0, sizeof me);
    if (ZelAudioClientApp *client = clientApp())
        client->getGroupUserInfo(m_roomLogic.getMyUserId(), &me);
    const uint64_t permission
        = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRoomInfo::kLivePermissionOffset);
    // Only the low 32 bits are kept, so only they are compared.
    if (m_videoLogic.m_livePermission != uint32_t(permission)) {
        // Stored in every mode, so the value is current when live mode is entered; only the redraw
        // is tied to the mode.
        m_videoLogic.m_livePermission = uint32_t(permission);
        if (mode == kLiveAppMode) {
            CLogManager::Log_Main_Append(0, u"InitGameSurface at C_CUR_GROUP_USER_NOTIFY.");
            // The state stays as it is and only the permission is new, so the second argument is
            // true, as in onZoneInfoNotice. The calls that set a state by number pass false.
            m_videoLogic.InitGameSurface(m_videoLogic.playState(), true);
        }
    }
    if (mode == kLiveAppMode && m_videoLogic.anchorId() != 0)
        pushAnchorInfo(m_videoLogic.anchorId());
}

// Chooses the state of the video area from two places in the queue, the own user's and the
// anchor's. First in the queue gives 3, further back 2, not in it 1. A state already reached is
// kept while the anchor still stands first, so a queue notice does not interrupt a running video.
void roomWidget::onLiveMicQueue()
{
    const int index = m_micQueue.indexInQueue(m_roomLogic.getMyUserId());
    m_videoLogic.m_queueIndex = index;
    if (m_ui.stage_vedio)
        m_ui.stage_vedio->setLogicFlag(index == 0);
    const uint64_t anchor = m_videoLogic.anchorId();
    bool anchorFirst = false;
    if (anchor != 0) {
        // The anchor has to be first. If he has moved back or left, full screen ends and both the
        // video logic and the ticker forget him.
        if (m_micQueue.indexInQueue(anchor) == 0) {
            anchorFirst = true;
        } else {
            emit exit_fullscreen_player();
            m_videoLogic.setAnchorId(0);
            m_anchorTicker.setRoleHeader(0);
        }
    }
    const int state = m_videoLogic.playState();
    if (index == 0) {
        m_roomLogic.evalBottomJs(QStringLiteral("change_music_button_state(0,1)"));
        // A queue notice must not throw the own broadcast back to its start. As anchor in state 5
        // nothing happens here; in state 2, or while someone else is anchor, the area goes to 3.
        if (!(anchor == m_roomLogic.getMyUserId() && state >= 3)) {
            CLogManager::Log_Main_Append(0, u"InitGameSurface because myself not anchor or not open mic.");
            m_videoLogic.InitGameSurface(3, false);
        }
        return;
    }
    m_roomLogic.evalBottomJs(QStringLiteral("change_music_button_state(0,0)"));
    if (index > 0) {
        // A waiting user who is watching keeps the video: state 7 with the anchor first stays 7.
        // State 1, left over from before he queued, goes to 2.
        if (!(state >= 2 && anchorFirst)) {
            CLogManager::Log_Main_Append(0, u"InitGameSurface because video not playing or anchor not in queue.");
            m_videoLogic.InitGameSurface(2, false);
        }
    } else if (!(m_micQueue.queueCount() != 0 && anchorFirst)) {
        CLogManager::Log_Main_Append(0, u"InitGameSurface because mic queue is clear or anchor not in queue.");
        // Reached by a user outside the queue when nobody is queued or the anchor is not first.
        // With the anchor first he goes on watching.
        m_videoLogic.InitGameSurface(1, false);
    }
}

// One notice carries several values, and the flags say which of them changed. A value is used only
// if its flag is set; the others must not be taken as news.
void roomWidget::onZoneInfoNotice(const NoticeReader &notice)
{
    using Z = ZoneInfoNotice;
    const uint64_t userId = notice.value<uint64_t>(Z::kUserIdOffset);
    const uint64_t experience = notice.value<uint64_t>(Z::kExperienceOffset);
    const uint64_t flowers = notice.value<uint64_t>(Z::kFlowersOffset);
    const uint32_t flags = notice.value<uint32_t>(Z::kFlagsOffset);
    // The mic card is told about any user's flowers, together with the id. The ticker below shows
    // the anchor only, so it needs the id check first.
    if ((flags & Z::kFlagFlowersChanged) && isMicCardRoom())
        m_micCard.setFlowers(userId, flowers);
    if (userId != 0 && userId == m_videoLogic.anchorId()) {
        if (flags & Z::kFlagFlowersChanged)
            m_anchorTicker.setFlowerNums(flowers);
        if (flags & Z::kFlagHeadImageChanged) {
            if (ZelAudioClientApp *client = clientApp()) {
                client->reqUserImage(userId, "png", int32_t(notice.value<uint32_t>(Z::kHeadImageOffset)));
                changeRoleHeadPic(userId);
            }
        }
    }
    // The flag already reports a change, so the value is not compared with the stored one as
    // onLiveGroupUsers does, and the redraw does not depend on the app mode.
    if (userId != 0 && userId == m_roomLogic.getMyUserId() && (flags & Z::kFlagLivePermissionChanged)) {
        m_videoLogic.m_livePermission = notice.value<uint32_t>(Z::kLivePermissionOffset);
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_ZONE_INFO_NOTIFY.");
        m_videoLogic.InitGameSurface(m_videoLogic.playState(), true);
    }
    if (flags & Z::kFlagScoreChanged)
        updateUserLevel(userId, experience);
    CLogManager::Log_Main_Append(0, u"[room]recv C_ZONE_INFO_NOTIFY msg: user=%I64d, experience=%I64d, modify_flag=%I64d.",
        qint64(userId), qint64(experience), notice.value<qint64>(Z::kFlagsOffset));
}

// Outside test video, the engine's live start text goes to the clipboard. The area moves to state
// 5 in either case, also without an engine object or a text.
void roomWidget::onLiveStart()
{
    if (CPlatformConfig::instance().GetStartParam()->testvideo == 0) {
        if (ZelAudioClientApp *client = clientApp()) {
            char text[kLiveStartTextSize];
            std::memset(text, 0, sizeof text);
            client->getLiveStartText(text);
            // std::string reads up to the first zero, so the last byte is forced to zero to keep
            // that read inside the buffer.
            text[sizeof text - 1] = '\0';
            const QString copied = QString::fromStdU16String(AnsiToUnicode(std::string(text)));
            // An empty text leaves the user's clipboard as it was.
            if (!copied.isEmpty())
                AudioApplication::setClipboardText(copied, nullptr);
        }
    }
    m_videoLogic.InitGameSurface(5, false);
}

void roomWidget::onOpenLiveMic(const NoticeReader &notice)
{
    const uint64_t userId = notice.value<uint64_t>(LiveMicNotice::kUserIdOffset);
    // Must come before pushAnchorInfo: the picture callback made there compares its user with this
    // id and drops the picture if they differ.
    m_videoLogic.setAnchorId(userId);
    CLogManager::Log_Main_Append(0, u"InitGameSurface at C_OPEN_MODEL_MIC_NOTIFY(user=%I64d).", qint64(userId));
    // For another user's broadcast the area goes to 5. For the own one this handler leaves the
    // state alone and only sends the record to the ticker.
    if (userId != m_roomLogic.getMyUserId())
        m_videoLogic.InitGameSurface(5, false);
    pushAnchorInfo(userId);
}

// The anchor is forgotten only if the closed mic is his. The state is then set from the own place
// in the queue in any case, with the same 3, 2 and 1 as in onLiveMicQueue but without keeping a
// state already reached.
void roomWidget::onCloseLiveMic(const NoticeReader &notice)
{
    const uint64_t userId = notice.value<uint64_t>(LiveMicNotice::kUserIdOffset);
    if (userId == m_videoLogic.anchorId()) {
        emit exit_fullscreen_player();
        m_videoLogic.setAnchorId(0);
        m_anchorTicker.setRoleHeader(0);
    }
    const int index = m_micQueue.indexInQueue(m_roomLogic.getMyUserId());
    if (index == 0) {
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_CLOSE_MODEL_MIC_NOTIFY, first queue.");
        m_videoLogic.InitGameSurface(3, false);
    } else if (index > 0) {
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_CLOSE_MODEL_MIC_NOTIFY, in queue.");
        m_videoLogic.InitGameSurface(2, false);
    } else {
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_CLOSE_MODEL_MIC_NOTIFY, in room.");
        m_videoLogic.InitGameSurface(1, false);
    }
}

// Arriving data sets state 7 and refreshes the delay shown in the title; the end of the data sets
// 6. The anchor is not touched here.
void roomWidget::onVideoData(bool started)
{
    if (started) {
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_VIDEO_DATA_START.");
        m_videoLogic.InitGameSurface(7, false);
        m_videoTitle.refresh_network_delay();
    } else {
        CLogManager::Log_Main_Append(0, u"InitGameSurface at C_VIDEO_DATA_STOP.");
        m_videoLogic.InitGameSurface(6, false);
    }
}

void roomWidget::onmsg_flashctrl(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < FlashCtrlNotice::kMinLength)
        return;
    const uint32_t command = notice.value<uint32_t>(FlashCtrlNotice::kCommandOffset);
    CLogManager::Log_Main_Append(0, u"onmsg_flashctrl: %u \n", command);
    switch (command) {
    case FlashCtrlNotice::kAskMic:
        m_micQueue.on_mic();
        break;
    case FlashCtrlNotice::kStartPublishing:
        m_videoLogic.OnGamePlay();
        break;
    case FlashCtrlNotice::kStopPublishing:
        m_videoLogic.OnStopGamePlay();
        break;
    case FlashCtrlNotice::kOpenSpeedTest:
        if (wndManager *windows = registry())
            windows->showLiveSpeedTestWnd();
        break;
    case FlashCtrlNotice::kSpeakerMute: {
        // Any value but 0 means muted. The page, the slider and the room logic each hold this
        // state, so all three are set together; the slider may not exist yet.
        const bool muted = notice.value<uint32_t>(FlashCtrlNotice::kValueOffset) != 0;
        m_roomLogic.evalBottomJs(QStringLiteral("volumeNewState(0,%1)").arg(muted ? 1 : 0));
        if (SliderWidget *slider = m_roomLogic.slider())
            slider->setMuteState(0, muted);
        m_roomLogic.setSpeakerMuted(muted);
        break;
    }
    default:
        break;
    }
}

void roomWidget::onmsg_netspeed_result(DataHead *data)
{
    using N = NetSpeedResultNotice;
    const NoticeReader notice(data);
    if (notice.isNull() || notice.length() < N::kMinLength)
        return;
    wndManager *windows = registry();
    // The window is looked up by the name of the entry that opens it. If there is no registry, no
    // such window or one of another class, the result is dropped.
    auto *window = windows ? qobject_cast<onLiveVideoNetWorkSpeedTest *>(
                       windows->getWnd(windows->showLiveSpeedTestWnd.name()))
                           : nullptr;
    if (!window)
        return;
    // Each text lies inside the notice's data; one that starts outside it reads as empty.
    const auto text = [&notice](int field) {
        // The offset comes from the notice as an unsigned 32-bit number. It is capped before it
        // becomes an int, because a value such as 4000000000 would turn negative.
        const int at = int(qMin<uint32_t>(notice.value<uint32_t>(field), uint32_t(kNoticeDataMax)));
        return notice.utf8(at, notice.length() - at);
    };
    networkSpeedTestLogic *logic = window->logic();
    // Whole division, so 3000 is shown as 2 and anything below 1024 as 0. The advised speed
    // further down is passed on undivided.
    logic->setUploadSpeed(notice.value<uint32_t>(N::kUploadOffset) / 1024);
    logic->setDownloadSpeed(notice.value<uint32_t>(N::kDownloadOffset) / 1024);
    logic->setIp(text(N::kIpTextOffset));
    logic->setAddress(text(N::kAddressTextOffset));
    logic->setAdviseNetSpeed(notice.value<uint32_t>(N::kAdvisedOffset));
    // Called last, when all the values it is to show have been set.
    logic->showTestResult();
}

void roomWidget::onFrameLost()
{
    ZelAudioClientApp *client = clientApp();
    if (!client || client->getNeverShowFlag(0) || m_proxy.m_frameLostNotice != 0)
        return;
    // Set before the window opens, so further lost frames open no second one until something puts
    // the flag back to 0. The two Chinese texts below mean "live speed test" and "cancel".
    m_proxy.m_frameLostNotice = 1;
    new netTestNotifyWidget(GetString(QStringLiteral("NOTIF_VIDEO_FRAME_LOST_NETTEST")),
        GetString(QStringLiteral("IDS_TIPS")), 1, 1, 318, 143, true, QStringLiteral("直播测速"),
        QStringLiteral("取消"), 0);
}

void roomWidget::onCookieNotice()
{
    UserRecord me = OwnUser::read(clientApp());
    const NoticeReader record(&me, int(sizeof me));
    const uint32_t length = record.value<uint32_t>(UserRecord::kCookieLengthOffset);
    QString cookie;
    // A length of 0, or one that reaches kCookieMax, counts as no cookie. The stage is then given
    // the empty text, which replaces what it had.
    if (length >= 1 && length < uint32_t(UserRecord::kCookieMax))
        cookie = QString::fromLatin1(record.text8(UserRecord::kCookieOffset, int(length)));
    if (m_ui.stage_vedio) {
        m_ui.stage_vedio->setCookiesData(cookie);
        m_ui.stage_vedio->setCookiesVersion(record.value<uint64_t>(UserRecord::kCookieVersionOffset));
    }
    std::memset(&me, 0, sizeof me);
}

// Two kinds of notice come here. The status and cancel notices report a change of the own follow
// state and are applied as they come; any other code brings a status that names its anchor. Each
// kind has its own minimum length and its own offset for the count.
void roomWidget::onOrderNotice(uint code, const NoticeReader &notice)
{
    using O = OrderStatusNotice;
    if (notice.isNull() || notice.result() != 0)
        return;
    if (code == C_ORDER_STATUS_NOTIFY || code == C_ORDER_CANCEL_NOTIFY) {
        if (notice.length() < O::kMinLength)
            return;
        m_anchorTicker.setSelfOrderStatus(code == C_ORDER_STATUS_NOTIFY ? 1 : 0);
        m_anchorTicker.setAnchorOrderNums(notice.value<uint64_t>(O::kCountOffset));
        return;
    }
    if (notice.length() < O::kStatusMinLength)
        return;
    const uint64_t anchor = notice.value<uint64_t>(O::kAnchorIdOffset);
    // An answer can arrive after the anchor has changed. It is used only if it names the present
    // one.
    if (anchor == 0 || anchor != m_videoLogic.anchorId())
        return;
    m_anchorTicker.setSelfOrderStatus(notice.value<uint64_t>(O::kSubscribedOffset) != 0 ? 1 : 0);
    m_anchorTicker.setAnchorOrderNums(notice.value<uint64_t>(O::kStatusCountOffset));
}

void roomWidget::pushAnchorInfo(uint64_t anchorId)
{
    AnchorInfo info;
    // If the record cannot be read, the ticker keeps what it shows.
    if (!readAnchor(anchorId, &info))
        return;
    m_anchorTicker.setAnchorInfo(
        anchorJson(info, anchorPicture(info, this, &m_anchorTicker, [this] { return m_videoLogic.anchorId(); })));
    // Comes after the ticker has its record, so the name and the counts need not wait for the
    // picture.
    if (ZelAudioClientApp *client = clientApp())
        client->reqUserImage(info.userId, "png", int32_t(info.pictureId));
}

// Fills the map with the same keys as anchorJson, but here the 64-bit numbers stay whole and are
// not turned into double. Without an anchor or a readable record nothing is inserted, so the
// caller has to expect a map without these keys.
void roomWidget::get_anchor_info(QMap<QString, QVariant> &map)
{
    AnchorInfo info;
    const uint64_t anchor = m_videoLogic.anchorId();
    if (anchor == 0 || !readAnchor(anchor, &info))
        return;
    map.insert(QStringLiteral("flowernums"), QVariant(qulonglong(info.flowers)));
    map.insert(QStringLiteral("heartnums"), QVariant(0));
    map.insert(QStringLiteral("subscribeenable"), QVariant(info.subscribeEnable));
    map.insert(QStringLiteral("subscribebtn"), QVariant(qulonglong(info.subscribed)));
    map.insert(QStringLiteral("subscribenums"), QVariant(qulonglong(info.subscribers)));
    map.insert(QStringLiteral("userid"), QVariant(qulonglong(info.userId)));
    map.insert(QStringLiteral("username"), QVariant(info.name));
    // The map gets the picture that is ready now, or an empty text. One that is finished later
    // goes to the ticker, not into this map.
    map.insert(QStringLiteral("image"),
        QVariant(anchorPicture(info, this, &m_anchorTicker, [this] { return m_videoLogic.anchorId(); })));
    map.insert(QStringLiteral("sex"), QVariant(uint(info.gender)));
}

// The room view's engine-notice dispatcher and the handling it does itself.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/LogFormatter.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/ICardPictureAnswers.h"
#include "framework/OwnUser.h"
#include "framework/wndManager.h"
#include "zelui/UIVTreeScene.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtEndian>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Below this many milliseconds the notice is asked for at once.
constexpr uint64_t kNoticeRequestAtOnceMs = 50;

// Buffers of the printf-style lines, in UTF-16 units with their NUL.
constexpr int kLineUnits = 256;
constexpr int kGiftLineUnits = 128;

std::function<int()> &randomSource()
{
    // One source is shared by the whole program, not kept per room view. It starts out empty,
    // which makes nextRandom fall back on std::rand.
    static std::function<int()> source;
    return source;
}

// 0 to 32767, as the C library's rand gives it.
int nextRandom()
{
    const std::function<int()> &source = randomSource();
    // The mask holds the range whatever the source gives: 40000 becomes 7232 and -1 becomes 32767.
    // onNoticeChanged relies on this to keep its delay within an int.
    return (source ? source() : std::rand()) & 0x7fff;
}

} // namespace

void roomWidget::setRandomSource(std::function<int()> source)
{
    // The source is replaced for all room views at once. An empty function brings std::rand back.
    randomSource() = std::move(source);
}

int roomWidget::randomValue()
{
    return nextRandom();
}

namespace {

// What a notice must be before its handler below sees it.
enum class Accept {
    Any, // handed on as it came, even empty
    Answer, // a notice of at least the length
    Success, // a notice of at least the length, its result 0
};

// A notice whose handler takes the whole block and reads it itself.
struct BlockRoute
{
    uint code;
    void (roomWidget::*handle)(DataHead *);
};

// A notice read here first: its handler is the room's, or the mic card's where the room has cards.
struct ReadRoute
{
    // Of the two handlers one is null. The dispatcher tries the room's first, and takes the card's
    // when that is null.
    uint code;
    Accept accept;
    int minLength;
    void (roomWidget::*handle)(const NoticeReader &);
    void (micard_logic::*card)(const NoticeReader &);
};

bool accepted(const NoticeReader &notice, Accept accept, int minLength)
{
    // This comes before the null test, so a handler routed with Any must check for a missing
    // notice, its result and its length itself.
    if (accept == Accept::Any)
        return true;
    // A minimum of 0 still demands that there is a notice at all. The result is looked at last,
    // and only for Success.
    if (notice.isNull() || notice.length() < minLength)
        return false;
    return accept == Accept::Answer || notice.result() == 0;
}

} // namespace

// A code is looked up in the block routes, then in the read routes, and last in the switch; the
// first match ends the search. A code entered in one of the tables therefore never reaches a case
// of the switch.
void roomWidget::onServerMsg(uint code, DataHead *data)
{
    // Both tables are static, so they are built at the first notice and reused afterwards. These
    // handlers get the raw block, which may be null, and no check is made on their behalf.
    static const BlockRoute blockRoutes[] = {
        { C_CHANGE_GROUP_MSG, &roomWidget::onmsg_change_group_res },
        { C_REQUIRE_SPEAK_MSG, &roomWidget::onmsg_require_speak_res },
        { C_CHIPIN_MSG, &roomWidget::onmsg_chipin_res },
        { C_UNCHIPIN_MSG, &roomWidget::onmsg_unchipin_res },
        { C_CREATE_CHILD_ROOM_MSG, &roomWidget::onmsg_create_child_room_res },
        { C_DEL_GROUP_MSG, &roomWidget::onmsg_del_group_res },
        { C_CREATE_GROUP_NOTIFY, &roomWidget::onmsg_create_group_notify },
        { C_DEL_GROUP_NOTIFY, &roomWidget::onmsg_del_group_notify },
        { C_ALTER_IDENTITY_MSG, &roomWidget::onmsg_alter_identity_res },
        { C_IDENTITY_CHANGED_NOTIFY, &roomWidget::onmsg_identity_changed_notify },
        { C_SET_DEFAULT_GROUP_MSG, &roomWidget::onmsg_set_default_group_res },
        { C_GROUP_MODIFY_NOTIFY, &roomWidget::onmsg_group_modify_notify },
        { C_CHAT_MSG_NOTIFY, &roomWidget::onmsg_chat_notify },
        { C_ENTER_ZOON_MSG, &roomWidget::onmsg_enterzone_msg },
        { C_ENTER_GROUP_MSG, &roomWidget::onEnterGroupNotice },
        { C_USER_INFO_LIST_MSG, &roomWidget::onmsg_user_info_list_res },
        { C_USER_INFO_MSG, &roomWidget::onmsg_user_info_res },
        { C_USER_ENTER_NOTIFY, &roomWidget::onmsg_user_enter_notify },
        { C_USER_LEAVE_NOTIFY, &roomWidget::onmsg_user_leave_notify },
        { C_MIC_MODE_NOTIFY, &roomWidget::onmsg_micmode_notify },
        { C_CHANGE_GROUP_NOTIFY, &roomWidget::onmsg_change_group_notify },
        { C_USER_VOICE_ON_NOTIFY, &roomWidget::onmsg_voice_on_notify },
        { C_USER_VOICE_OFF_NOTIFY, &roomWidget::onmsg_voice_off_notify },
        { C_USER_RIGHT_NOTIFY, &roomWidget::onmsg_user_right_notify },
        { C_DIVERT_MSG, &roomWidget::onmsg_divert_res },
        { C_DIVERT_NOTIFY, &roomWidget::onmsg_divert_notify },
        { C_DEFAULT_MSG_NOTIFY, &roomWidget::onmsg_default_msg },
        { C_BROADCAST_CTRL_NOTIFY, &roomWidget::onmsg_boardcast_notify },
        { C_KICKOUT_NOTIFY, &roomWidget::onmsg_kickout_notify },
        { C_FLASH_CTRL_NOTIFY, &roomWidget::onmsg_flashctrl },
        { C_NETSPEED_RESULT_NOTIFY, &roomWidget::onmsg_netspeed_result },
    };
    static const ReadRoute readRoutes[] = {
        { C_UNCOLLECT_ZONE_MSG, Accept::Any, 0, &roomWidget::onUncollectAnswer, nullptr },
        { C_SAVE_NOTICE_MSG, Accept::Any, 0, &roomWidget::onSaveNoticeAnswer, nullptr },
        { C_START_SPEAK_NOTIFY, Accept::Any, 0, &roomWidget::onStartSpeakNotice, nullptr },
        { C_STOP_SPEAK_NOTIFY, Accept::Any, 0, &roomWidget::onStopSpeakNotice, nullptr },
        { C_NOTICE_INFO_MSG, Accept::Success, NoticeInfoNotice::kLength, &roomWidget::onNoticeInfo, nullptr },
        { C_MICARD_INFO_NOTIFY, Accept::Success, MicardInfoNotice::kMinLength, nullptr, &micard_logic::onMicardInfo },
        { C_MICARD_AWARD_NOTIFY, Accept::Success, MicardAwardNotice::kMinLength, nullptr,
            &micard_logic::onMicardAward },
        { C_MIC_USER_AWARD_NOTIFY, Accept::Success, MicUserAwardNotice::kMinLength, nullptr,
            &micard_logic::onUserAttrChanged },
        { C_SEND_GIFT_MSG, Accept::Answer, GiftCountNotice::kMinLength, &roomWidget::onSendGiftAnswer, nullptr },
        { C_RECV_GIFT_NOTIFY, Accept::Success, RecvGiftNotice::kMinLength, &roomWidget::onReceiveGift, nullptr },
        { C_GIFT_UPDATE_NOTIFY, Accept::Success, GiftCountNotice::kMinLength, &roomWidget::onGiftUpdate, nullptr },
        { C_SYSINFO_NOTIFY, Accept::Answer, 1, &roomWidget::onSysInfo, nullptr },
        { C_NOTICE_CHANGE_NOTIFY, Accept::Success, NoticeChangeNotice::kMinLength, &roomWidget::onNoticeChanged,
            nullptr },
        { C_MICQUEUE_OPERATE_NOTIFY, Accept::Success, MicQueueOperateNotice::kMinLength,
            &roomWidget::onMicQueueOperation, nullptr },
        { C_MEDIA_CTRL_INFO, Accept::Success, 0, &roomWidget::onMediaControl, nullptr },
        { C_BROADCAST_MSG, Accept::Answer, 0, &roomWidget::onBroadcastAnswer, nullptr },
        { C_ZONE_INFO_NOTIFY, Accept::Success, ZoneInfoNotice::kMinLength, &roomWidget::onZoneInfoNotice, nullptr },
        { C_OPEN_MODEL_MIC_NOTIFY, Accept::Success, LiveMicNotice::kMinLength, &roomWidget::onOpenLiveMic, nullptr },
        { C_CLOSE_MODEL_MIC_NOTIFY, Accept::Success, LiveMicNotice::kMinLength, &roomWidget::onCloseLiveMic,
            nullptr },
    };

    for (const BlockRoute &route : blockRoutes) {
        if (route.code == code) {
            (this->*route.handle)(data);
            return;
        }
    }
    // The reader is made only once no block route has matched, and then serves both the read
    // routes and the switch.
    const NoticeReader notice(data);
    for (const ReadRoute &route : readRoutes) {
        if (route.code != code)
            continue;
        // A notice that fails its check is dropped here; it does not go on to the switch.
        if (!accepted(notice, route.accept, route.minLength))
            return;
        if (route.handle)
            (this->*route.handle)(notice);
        else if (isMicCardRoom())
            (m_micCard.*route.card)(notice);
        // In a room without mic cards a card notice also ends here, with nothing done.
        return;
    }

    // The two flags are not opposites: without a notice both are false, so neither the success nor
    // the failure branches run.
    const bool ok = !notice.isNull() && notice.result() == 0;
    const bool failed = !notice.isNull() && notice.result() != 0;
    switch (code) {
    case C_GROUP_LIST_NOTIFY:
        if (ok)
            onmsg_group_list_notify();
        break;
    case C_COLLECT_ZONE_MSG:
        // The buttons are brought up to date whatever the answer says, so a failed attempt also
        // leaves them showing the real state.
        updateSaveButtons();
        break;
    case C_SAVE_USER_DATA_MSG:
        onSaveUserData();
        break;
    case C_ALTER_ROOMINFO_MSG:
        // An answer about another zone must not touch this room's title. The flag ok already rules
        // out a missing notice, so the length and the zone id can be read.
        if (ok && notice.length() != 0
            && notice.value<uint32_t>(AlterRoomInfoNotice::kZoneIdOffset) == m_roomLogic.getZoneId())
            refreshZoneTitle();
        break;
    case C_SAVE_VIDEOIMG_MSG:
        if (failed)
            CLogManager::Log_Main_Append(0, u"C_SAVE_VIDEOIMG_MSG failed!");
        break;
    case C_MICARD_DELETE_MSG:
    case C_MICARD_UPLOAD_MSG:
        // Failed results pass as well, because the handler tells the cards about both outcomes;
        // only the length is required.
        if (!notice.isNull() && notice.length() >= MicardPictureAnswer::kMinLength)
            onMicardPictureAnswer(code, notice);
        break;
    case C_REPORT_MSG:
        if (!notice.isNull())
            m_micCard.onReportResult(notice.result());
        break;
    case C_RELOGIN_NOTIFY:
    case C_GATE_RELOGIN_NOTIFY:
        before_exit_release();
        break;
    case C_ZONE_ENTERED_NOTIFY:
        onZoneEntered();
        break;
    case C_MIC_QUEUE_NOTIFY:
        // The queue is taken in first, so the live part that follows finds the new one.
        onmsg_micqueue_notify(data);
        onLiveMicQueue();
        break;
    case C_CUR_GROUP_USER_NOTIFY:
        onGroupUsersComplete();
        break;
    case UPDATE_ZONE_INFO_NOTIFY:
        // A failed or missing notice leaves both the title and the zone data alone.
        if (ok) {
            refreshZoneTitle();
            onmsg_update_zone_info(data);
        }
        break;
    case C_OPERATE_MSG:
        // Success needs no word here; only a refused operation gets a chat line.
        if (failed)
            Chat_AppendText(GetString(QStringLiteral("IDS_CAOZUO_ERROR")), 1, QLatin1String(kInfoColour));
        break;
    case C_CHANGE_MICMODE_MSG:
        if (failed) {
            if (wndManager *manager = registry())
                manager->showMainMessageBox(GetString(QStringLiteral("IDS_CHANGE_MICMODE_FAILED")),
                    GetString(QStringLiteral("IDS_HALL")), 0, 0, false, 318, 143, QString(), QString());
        }
        break;
    case C_LIVE_START_MSG:
        if (ok)
            onLiveStart();
        break;
    case C_VIDEO_DATA_START:
    case C_VIDEO_DATA_STOP:
        // Start and stop share one handler, and the flag tells it which of the two came.
        onVideoData(code == C_VIDEO_DATA_START);
        break;
    case C_VIDEO_FRAME_LOST_NOTIFY:
        onFrameLost();
        break;
    case C_COOKIE_NOTIFY:
        onCookieNotice();
        break;
    case C_ORDER_STATUS_NOTIFY:
    case C_ORDER_CANCEL_NOTIFY:
    case C_ORDER_ANCHOR_STATUS_NOTIFY:
        onOrderNotice(code, notice);
        break;
    case C_EXIT_BTN_NOTIFY:
        m_anchorTicker.exitRoomBtnStatus();
        break;
    default:
        break;
    }
}

void roomWidget::onEnterGroupNotice(DataHead *data)
{
    m_anchorTicker.exitRoomBtnStatus();
    restartTimer(m_treeRefreshTimer, 1000, Qt::CoarseTimer);
    onmsg_entergroup_msg(data);
    // The user list is fetched ahead only when the entry succeeded, and after the entry itself has
    // been handled. The tree items and the network delay are renewed either way.
    if (const NoticeReader notice(data); !notice.isNull() && notice.result() == 0)
        prefetchUserList();
    refreshTreeItems();
    m_videoTitle.reset_network_delay();
}

void roomWidget::onUncollectAnswer(const NoticeReader &notice)
{
    // The route lets an empty notice through, so it is stopped here, before the result is read.
    if (notice.isNull())
        return;
    wndManager *manager = registry();
    // The failure box appears only while the main window is the active one, so it does not break
    // in on other work. The buttons are updated whatever the outcome.
    if (notice.result() != 0 && manager) {
        QWidget *main = manager->mainWidget();
        if (main && main->isActiveWindow())
            manager->showMainMessageBox(GetString(QStringLiteral("DEL_SUBSCRIBE_FAILURE")), QString(), 2, 0, false, 318,
                143, QString(), QString());
    }
    updateSaveButtons();
}

void roomWidget::onSaveUserData()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    const UserRecord me = OwnUser::read(engine);
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    // The card is fetched again only when it shows the own user, since it is his data that has
    // just been saved.
    if (isMicCardRoom() && m_micCard.micuserid() == myId)
        m_micCard.refresh(1, 1);
}

void roomWidget::onNoticeInfo(const NoticeReader &notice)
{
    // The text belongs to one group of one zone. An answer that arrives after the user has moved
    // on must not replace the notice of the group he is in now.
    if (notice.value<uint32_t>(NoticeInfoNotice::kZoneIdOffset) != m_roomLogic.getZoneId()
        || notice.value<uint64_t>(NoticeInfoNotice::kGroupIdOffset) != m_roomLogic.getGroupId())
        return;
    // Kind 1 adds a chat line about the change; with other kinds the text is taken over without
    // one.
    if (notice.value<uint32_t>(NoticeInfoNotice::kKindOffset) == 1)
        Chat_AppendText(GetString(QStringLiteral("IDS_NOTICE_CHANGE")), 1, QLatin1String(kInfoColour));
    m_notice.noticeinfo_notify(notice.text16(NoticeInfoNotice::kTextOffset, NoticeInfoNotice::kTextUnits));
}

void roomWidget::onSaveNoticeAnswer(const NoticeReader &notice)
{
    if (notice.isNull())
        return;
    // The notice view hears the result in either case; the message box is for failure alone.
    m_notice.savenoticeresult(notice.result());
    if (notice.result() != 0)
        tellNoticeNotSaved();
}

void roomWidget::tellNoticeNotSaved()
{
    if (wndManager *manager = registry())
        manager->showMessageBox(this, GetString(QStringLiteral("IDS_MODIFY_NOTICE_FAIL")), QString(), 2, 0, false, 318,
            143, QString(), QString(), 0);
}

void roomWidget::onMicardPictureAnswer(uint code, const NoticeReader &notice)
{
    const uint32_t result = uint32_t(notice.result());
    const uint32_t picture = notice.value<uint32_t>(MicardPictureAnswer::kPictureOffset);
    // There are two possible listeners, told independently: the room's mic card, if the room has
    // cards, and the card window, if it is open. The room's card takes the raw result first, the
    // window takes the picture first and a plain yes or no.
    if (isMicCardRoom()) {
        if (code == C_MICARD_DELETE_MSG)
            m_micCard.onMicardDeleteResult(result, picture);
        else
            m_micCard.onMicardUploadResult(result, picture);
    }
    wndManager *manager = registry();
    // A window that is not open, or one that does not take picture answers, ends up as null here
    // and is passed over.
    auto *card
        = manager ? dynamic_cast<ICardPictureAnswers *>(manager->getWnd(QStringLiteral("card_widget"))) : nullptr;
    if (!card)
        return;
    if (code == C_MICARD_DELETE_MSG)
        card->on_delete_result(picture, result == 0);
    else
        card->on_upload_result(picture, result == 0);
}

void roomWidget::onStartSpeakNotice(const NoticeReader &notice)
{
    // This route accepts everything, so the presence, result and length of the notice are all
    // checked here before its fields are read.
    if (notice.isNull() || notice.result() != 0 || notice.length() < SpeakNotice::kStartMinLength)
        return;
    const uint64_t speaker = notice.value<uint64_t>(SpeakNotice::kUserIdOffset);
    const uint64_t groupId = notice.value<uint64_t>(SpeakNotice::kGroupIdOffset);
    const uint64_t current = m_roomLogic.getGroupId();
    // Speech in another group is only logged. Passing it on would give this group's queue a
    // speaker who is not in it.
    if (groupId != current) {
        CLogManager::Log_Main_Append(
            0, u"C_START_SPEAK_NOTIFY gid differ. curgid:%I64u, hisgid:%I64u", current, groupId);
        return;
    }
    m_micQueue.onStartSpeak(
        speaker, notice.value<uint32_t>(SpeakNotice::kTimedOffset), notice.value<int32_t>(SpeakNotice::kSecondsOffset));
}

void roomWidget::onStopSpeakNotice(const NoticeReader &notice)
{
    if (notice.isNull() || notice.result() != 0 || notice.length() < SpeakNotice::kStopMinLength)
        return;
    const uint64_t speaker = notice.value<uint64_t>(SpeakNotice::kUserIdOffset);
    // Unlike the start, a stop is passed on without comparing groups, so a speaker's end gets
    // through even if the own user has changed groups meanwhile.
    m_micQueue.onStopSpeak(speaker);
    // The accompaniment belongs to the own user's speech and ends with it. The test against 0
    // keeps a missing speaker id from matching an own id that is not set.
    if (speaker != 0 && speaker == m_roomLogic.getMyUserId())
        m_roomLogic.stopAccompaniment();
    onLiveStopSpeak(speaker);
}

void roomWidget::onZoneEntered()
{
    loadGroupTree();
    refreshZoneTitle();
    restartTimer(m_userCountTimer, 1000, Qt::CoarseTimer);
    updateSaveButtons();
    // The queue compares speakers and waiting users with this id, both for the mic buttons and for
    // bringing the card forward, so it has to be given the own id on each entry.
    m_micQueue.setMyUserId(m_roomLogic.getMyUserId());
    // The chat starts afresh for the room, but its lines stay: they are this room's, shown since its entry
    // was answered, and the room before was cleared away then.
    m_roomChat.on_page_close(1);
    m_videoChat.on_page_close(1);
}

void roomWidget::onGroupUsersComplete()
{
    if (ZelAudioClientApp *engine = clientApp()) {
        // The time from the zone entry to a complete user list; nothing to measure without an entry.
        const uint32_t elapsed = m_enterStarted ? AppClock::tickCount() - m_enterTick : 0;
        // The time is an unsigned 32-bit difference and so survives a wrap of the counter: from
        // 0xFFFFFF00 to 0x100 it gives 0x200, which is 512 ticks.
        engine->reportEvent(kReportEnterTime, int32_t(elapsed), 0, 0);
    }
    // The users go into the tree first; the count, the queue view and the scrolling below come
    // after that.
    loadUserTree();
    refreshMemberCount();
    refreshTreeView();
    // A queue view marked incomplete is built again now that the user list is whole.
    if (m_treeFlags & kTreeQueueIncomplete)
        rebuildMicQueueView();
    if (m_userTree)
        m_userTree->EnsureVisible(findGroupItem(m_roomLogic.getGroupId()));
    // The switch to the room has to come before the focus is asked for, since a box that is out of
    // view cannot take it.
    emit switch2room();
    // At a first entry the group's entry ended while the room was still out of view, and its chat box could not
    // take the focus then; now the room is in view and the user types into the box.
    emit set_inputfocus();
    if (m_activeChat) {
        m_activeChat->on_boardmsg_display();
        m_activeChat->on_reset_font_info();
    }
    onLiveGroupUsers();
}

void roomWidget::onSendGiftAnswer(const NoticeReader &notice)
{
    // The answer's own code decides, not the head's result.
    const uint32_t code = notice.value<uint32_t>(GiftCountNotice::kCodeOffset);
    // The gift view hears of success and failure alike.
    m_freeGift.notifySendResult(code);
    // The counts are taken over before the code is judged, so a refused gift also brings the shown
    // number in line with the answer.
    m_freeGift.setFlowerNums(notice.value<uint64_t>(GiftCountNotice::kGiftIdOffset),
        notice.value<uint64_t>(GiftCountNotice::kCountOffset), notice.value<uint64_t>(GiftCountNotice::kSecondsOffset));
    QString line;
    switch (code) {
    // Success is silent in the chat, as the new count already shows it.
    case 0:
        return;
    case GATE_GIFT_ID_ERROR:
        line = GetString(QStringLiteral("IDS_GIFT_ID_ERR"));
        break;
    case GATE_GIFT_NUM_ERROR:
        line = GetString(QStringLiteral("IDS_GIFT_NUM_ERR"));
        break;
    case GATE_GIFT_ANCHOR_ERROR:
        line = GetString(QStringLiteral("IDS_GIFT_ANCHOR_ERR"));
        break;
    default:
        // A code without a text of its own goes into the line as a number. The length allows for
        // the closing NUL: 128 units leave 127 for the text.
        line = bundleLineWithin("IDS_GIFT_SEND_ERR", kGiftLineUnits - 1, code);
        break;
    }
    Chat_AppendText(line, 1, QLatin1String(kWarnColour));
}

void roomWidget::onReceiveGift(const NoticeReader &notice)
{
    const uint64_t giver = notice.value<uint64_t>(RecvGiftNotice::kGiverIdOffset);
    const uint64_t receiver = notice.value<uint64_t>(RecvGiftNotice::kReceiverIdOffset);
    // Only gifts of kind 1 to the user at the head of the queue count here. The test against 0
    // comes first, so a notice without a receiver cannot match an empty head.
    if (receiver == 0 || receiver != m_micQueue.queueAt(0) || notice.value<uint64_t>(RecvGiftNotice::kKindOffset) != 1)
        return;
    const uint64_t total = notice.value<uint64_t>(RecvGiftNotice::kTotalOffset);
    // The total is shown before the giver is looked up, so it stays right even when he cannot be
    // read and the announcement is dropped. It goes to the card in card rooms and to the ticker
    // elsewhere.
    if (isMicCardRoom())
        m_micCard.setFlowers(receiver, total);
    else
        m_anchorTicker.setFlowerNums(total);

    UserRoomInfo record;
    if (giver == 0 || !readRoomUser(clientApp(), giver, &record))
        return;
    const NoticeReader user(&record, int(sizeof record));
    QJsonObject json;
    json.insert(QStringLiteral("userid"), qint64(user.value<uint64_t>(UserRoomInfo::kUserIdOffset)));
    json.insert(QStringLiteral("username"), user.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits));
    json.insert(QStringLiteral("text"), GetString(QStringLiteral("IDS_GIFT_RECV_NOTITY")));
    // This is the number given this time, not the receiver's total, which was passed on above.
    json.insert(QStringLiteral("giftnum"), qint64(notice.value<uint64_t>(RecvGiftNotice::kCountOffset)));
    json.insert(QStringLiteral("identityimg"),
        MapIdFromIdenty(
            user.value<uint32_t>(UserRoomInfo::kIdentityOffset), user.value<uint32_t>(UserRoomInfo::kGenderOffset)));
    // Percent-encoding leaves only plain ASCII, so names in any script and the quotes of the JSON
    // reach the gift view whole, and reading the bytes back as Latin-1 loses nothing.
    const QByteArray text
        = QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    m_freeGift.notifyAnchorReceived(QString::fromLatin1(text));
}

void roomWidget::onGiftUpdate(const NoticeReader &notice)
{
    const uint64_t giftId = notice.value<uint64_t>(GiftCountNotice::kGiftIdOffset);
    const uint64_t count = notice.value<uint64_t>(GiftCountNotice::kCountOffset);
    const uint64_t seconds = notice.value<uint64_t>(GiftCountNotice::kSecondsOffset);
    m_freeGift.setFlowerNums(giftId, count, seconds);
    CLogManager::Log_Main_Append(0, u"recv gift update(id=%I64d, num=%I64d, spectime=%I64d).", giftId, count, seconds);
}

void roomWidget::onSysInfo(const NoticeReader &notice)
{
    // The text is the data, never read past its length.
    if (wndManager *windows = registry())
        windows->showSysinfoWnd(notice.utf8(0, notice.length()));
}

void roomWidget::onNoticeChanged(const NoticeReader &notice)
{
    const uint32_t zone = notice.value<uint32_t>(NoticeChangeNotice::kZoneIdOffset);
    const uint64_t group = notice.value<uint64_t>(NoticeChangeNotice::kGroupIdOffset);
    // Only a change of kind 1 to the notice of the present group leads to a request.
    if (zone != m_roomLogic.getZoneId() || group != m_roomLogic.getGroupId()
        || notice.value<uint32_t>(NoticeChangeNotice::kKindOffset) != 1)
        return;
    const uint64_t users = m_roomLogic.groupUserCount();
    // The user count becomes the divisor below, so 0 has to leave here; it would mean dividing by
    // zero.
    if (users == 0)
        return;
    // Every client asks within 2 x n ms, spread at random; 64 bits, so no count makes the span 0.
    const uint64_t delay = (uint64_t(nextRandom()) + 1) % (2 * users);
    // With up to 25 users the span is at most 50 ms, so every delay falls below the limit and the
    // request goes out at once. With 100 users the span is 200 ms: a random 4321 gives 4322 % 200
    // = 122, and the timer waits 122 ms.
    if (delay < kNoticeRequestAtOnceMs) {
        m_notice.reqnoticeinfo(1, zone, group);
        return;
    }
    // The cast loses nothing, because the random number plus one is at most 32768 and the
    // remainder cannot exceed that.
    restartTimer(m_noticeRequestTimer, int(delay), Qt::CoarseTimer);
}

void roomWidget::onMicQueueOperation(const NoticeReader &notice)
{
    ZelAudioClientApp *engine = clientApp();
    const uint64_t operatorId = notice.value<uint64_t>(MicQueueOperateNotice::kOperatorIdOffset);
    const uint64_t targetId = notice.value<uint64_t>(MicQueueOperateNotice::kTargetIdOffset);
    const uint8_t operation = notice.value<uint8_t>(MicQueueOperateNotice::kOperationOffset);

    UserRoomInfo target;
    // The target's name is needed for the lines below, so without his record the handling stops,
    // before the switch gets to act on the operation.
    if (!readRoomUser(engine, targetId, &target)) {
        CLogManager::Log_Main_Append(0, u"dest_user_id is %I64u, but getusername failure!\n", targetId);
        return;
    }
    UserRoomInfo oper;
    // An operator who cannot be read does not stop the handling. It only decides which of the two
    // lines is used, and whether there is one at all.
    const bool operatorKnown = readRoomUser(engine, operatorId, &oper);
    const NoticeReader targetRecord(&target, int(sizeof target));
    const NoticeReader operRecord(&oper, int(sizeof oper));
    const QString tgt = targetRecord.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    const QString op = operRecord.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    const QString idn = identityName(operRecord.value<uint32_t>(UserRoomInfo::kIdentityOffset));

    // Being put in the queue oneself has a wording of its own, without the target's name.
    const bool toSelf = operation == 7 && targetId == m_roomLogic.getMyUserId();
    // The line with the operator known, and the one without him.
    const char *key = nullptr;
    const char *unknownKey = nullptr;
    switch (operation) {
    case 1:
        // This is the only operation that changes the queue's state here; for the others the
        // handler just picks a line.
        m_micQueue.addMicTime();
        key = "IDS_ADD_MICTIME";
        unknownKey = "IDS_ADD_MICTIME_MA";
        break;
    case 2:
        key = "IDS_REMOVE_MICSERIES";
        unknownKey = "IDS_REMOVE_MICSERIES_MA";
        break;
    case 3:
        // No second key is set, so clearing by an unknown operator leaves the line empty and
        // nothing is shown.
        key = "IDS_CLEAR_MICSERIEST";
        break;
    case 4:
        key = "IDS_UP_MICSERIEST";
        unknownKey = "IDS_UP_MICSERIEST_MA";
        break;
    case 5:
        key = "IDS_DOWN_MICSERIEST";
        unknownKey = "IDS_DOWN_MICSERIEST_MA";
        break;
    case 6:
        key = "IDS_SET_MICSERIEST_2";
        unknownKey = "IDS_SET_MICSERIEST_2_MA";
        break;
    case 7:
        key = toSelf ? "IDS_ADD_TOMICSELF" : "IDS_ADD_TOMIC";
        unknownKey = toSelf ? "IDS_ADD_TOMICSELF_MA" : "IDS_ADD_TOMIC_MA";
        break;
    default:
        // An unknown operation ends here, which also means that key is set wherever it is used
        // below.
        return;
    }
    // Each line names the operator by identity and name, then the target; the line without the operator names the
    // target alone. Clearing the queue has no target and is told only with its operator; an entry of one's own
    // names no target either.
    const bool namesTarget = operation != 3 && !toSelf;
    QString line;
    // For operation 4 a known operator gives a line with his identity, his name and the target's
    // name; an unknown one gives a line with the target's name alone. The number of values must
    // match the places in the bundle text, so both have to be changed together.
    if (operatorKnown) {
        line = namesTarget ? bundleLineWithin(key, kLineUnits - 1, idn, op, tgt)
                           : bundleLineWithin(key, kLineUnits - 1, idn, op);
    } else if (unknownKey) {
        line = namesTarget ? bundleLineWithin(unknownKey, kLineUnits - 1, tgt)
                           : bundleLineWithin(unknownKey, kLineUnits - 1);
    }
    if (!line.isEmpty())
        Chat_AppendText(line, 1, QLatin1String(kInfoColour));
}

void roomWidget::onMediaControl(const NoticeReader &notice)
{
    // Flag and text only from inside the data: a short notice reads as no flag and no text.
    const QString text
        = notice.utf8(MediaControlNotice::kTextOffset, notice.length() - MediaControlNotice::kTextOffset);
    if (text.isEmpty()) {
        CLogManager::Log_Main_Append(0, u"C_MEDIA_CTRL_INFO szText is empty.");
        return;
    }
    // With the flag at 0 the text is shown to the own user alone. Otherwise it is sent to the
    // group as a chat message in his name.
    if (notice.value<uint8_t>(MediaControlNotice::kSendAsChatOffset) == 0) {
        Chat_AppendText(text, 1, QLatin1String(kWarnColour));
        return;
    }
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    const UserRecord me = OwnUser::read(engine);
    ChatMsgInfoEx record;
    fillMediaChatRecord(&record,
        NoticeReader(&me, int(sizeof me)).text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits),
        m_roomLogic.getMyUserId(), AppClock::tickCount(), text);
    // The record goes to the zone and group the own user is in at this moment, as the notice's own
    // data is read only for the flag and the text.
    engine->sendChat(m_roomLogic.getZoneId(), m_roomLogic.getGroupId(), &record);
}

void roomWidget::fillMediaChatRecord(
    ChatMsgInfoEx *record, const QString &nick, uint64_t uid, uint32_t tick, const QString &text)
{
    // Everything is zeroed first, so the fields not written below go out as 0 and not as leftover
    // memory. The text fields are each limited to their own number of units.
    std::memset(record, 0, sizeof *record);
    ByteWriter w(record, int(sizeof *record));
    w.text16Field(ChatMsgInfoEx::kSendUserNameOffset, nick, ChatMsgInfoEx::kNameUnits);
    w.u64(ChatMsgInfoEx::kSendUserIdOffset, uid);
    w.i32(ChatMsgInfoEx::kMsgKindOffset, ChatMsgInfoEx::kMsgKindTip);
    // The time is handed in and not read here, so the same arguments always give the same record.
    w.u32(ChatMsgInfoEx::kSendTimeOffset, tick);
    w.text16Field(ChatMsgInfoEx::kContentOffset, text, ChatMsgInfoEx::kContentUnits);
}

void roomWidget::onBroadcastAnswer(const NoticeReader &notice)
{
    // Only the minutes are padded in this format: three seconds past 9:05 reads "9:05:3".
    const QString now = AppClock::now().time().toString(QStringLiteral("h:mm:s"));
    // The route lets failed answers through, so both outcomes are told. Any result other than 0
    // counts as failure, for the line and for the signal below.
    const char *key = notice.result() == 0 ? "IDS_BROADCAST_OK" : "IDS_BROADCAST_FAIL";
    Chat_AppendText(bundleLineWithin(key, kLineUnits - 1, now), 1, QLatin1String(kInfoColour));
    emit room_broadcast_answered(notice.result() == 0);
}

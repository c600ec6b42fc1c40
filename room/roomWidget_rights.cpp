// What operators did to users and groups: mic-mode changes, identities, rights, new groups, and the answers to
// the local user's own identity-change and move requests.
#include "room/roomWidget.h"

#include "app/CLogManager.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/GroupMicInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

// Lines and boxes of these handlers are cut to these many units.
constexpr int kLineUnits = 255;
constexpr int kBoxUnits = 127;
// As a number of seconds this would come out as 49710 days, so the ban lines test for it before
// they use the day count.
constexpr uint32_t kForEver = 0xFFFFFFFFu;
// The gate result of an identity change past the group's quota of that identity.
// A stored talk key name is at most this long.
constexpr int32_t kHotkeyNameMaxBytes = 1024;

// The name is read by offset through a reader bounded to the record's size, the same way notices
// are read.
QString nickOf(const UserRoomInfo &record)
{
    return NoticeReader(&record, int(sizeof record))
        .text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
}

uint32_t identityOf(const UserRoomInfo &record)
{
    return NoticeReader(&record, int(sizeof record)).value<uint32_t>(UserRoomInfo::kIdentityOffset);
}

void showBox(const QString &text, int tipsType = 0)
{
    if (wndManager *manager = registry())
        manager->showMainMessageBox(
            text, GetString(QStringLiteral("IDS_HALL")), tipsType, 0, false, 318, 143, QString(), QString());
}

} // namespace

// Prints one line about a move of the local user. A text kept by onmsg_user_right_notify for a
// kick out of the group comes first; otherwise the operator stored by onmsg_divert_notify is
// named.
void roomWidget::announceDivert()
{
    if (m_pendingDivertMark && !m_pendingDivertText.isEmpty()) {
        Chat_AppendText(m_pendingDivertText, 1, QLatin1String(kInfoColour));
        m_pendingDivertMark = false;
    } else {
        // A property that was never set converts to 0, so a move that no operator caused prints
        // nothing and plays no sound.
        const uint64_t oper = property("divert.oper").toULongLong();
        if (oper != 0) {
            // The group named is the one m_roomLogic holds at this moment. Called before the group
            // id has changed, this would name the group being left.
            Chat_AppendText(bundleLineWithin("IDS_BEENDIVERT_MSG", kLineUnits, getUserName(oper),
                                m_roomLogic.getGroupName(m_roomLogic.getGroupId())),
                1, QLatin1String(kInfoColour));
            const QString sound = QCoreApplication::applicationDirPath() + QStringLiteral("/wav/change.wav");
            if (SoundPlayer::playAsync(sound))
                CLogManager::Log_Main_Append(0, u"Success play change.wav\n");
            else
                CLogManager::Log_Main_Append(0, u"Failed play change.wav\n");
        }
    }
    // An invalid QVariant removes the dynamic property. It is removed on both paths, or the user's
    // next move of their own would be put down to this operator.
    setProperty("divert.oper", QVariant());
}

void roomWidget::onmsg_identity_changed_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < IdentityChangedNotice::kLength)
        return;
    const uint32_t zone = notice.value<uint32_t>(IdentityChangedNotice::kZoneIdOffset);
    const uint64_t group = notice.value<uint64_t>(IdentityChangedNotice::kGroupIdOffset);
    const uint64_t user = notice.value<uint64_t>(IdentityChangedNotice::kUserIdOffset);
    const uint16_t oldIdentity = notice.value<uint16_t>(IdentityChangedNotice::kOldIdentityOffset);
    const uint16_t newIdentity = notice.value<uint16_t>(IdentityChangedNotice::kNewIdentityOffset);
    const uint64_t oper = notice.value<uint64_t>(IdentityChangedNotice::kOperatorIdOffset);

    UserRoomInfo userInfo;
    UserRoomInfo operInfo;
    const bool userRead = readRoomUser(clientApp(), user, &userInfo);
    const bool operRead = readRoomUser(clientApp(), oper, &operInfo);
    // This is the identity the engine holds now, which need not equal the notice's new identity.
    // The room-wide test and the manager list go by this one, the chat line by the notice's pair.
    const uint32_t current = identityOf(userInfo);
    // A group id equal to the zone id means that the change applies to the whole room and not to
    // one group.
    const bool roomWide = group == uint64_t(zone);
    // Room-wide steps between 4 and 2 or lower are dropped before anything is refreshed. Old 4
    // with current 1 returns here, while old 4 with current 3 goes on.
    if (roomWide && ((oldIdentity == 4 && current <= 2) || (current == 4 && oldIdentity <= 2)))
        return;

    updateUserBand(user);
    updateMicPanelForMode();
    // The manager list follows the identity in the group the user's item stands in.
    const uint64_t itemGroup = groupIdForItem(findUserItem(user));
    // Above 4 a user is listed as manager wherever they stand. Exactly 4 counts only in the group
    // on view, so a user with identity 4 whose item is in another group, or who has no item, is
    // taken off the list.
    if (current > 4 || (current == 4 && itemGroup != 0 && itemGroup == m_roomLogic.getGroupId()))
        noteManager(user);
    else
        forgetManager(user, true);

    // The line needs both users' records for the names, a change inside one group, and a link to
    // the local user: it happened in their group or they made it. Operator 1 and a change to the
    // same identity print nothing.
    if (userRead && operRead && !roomWide && (group == m_roomLogic.getGroupId() || oper == m_roomLogic.getMyUserId())
        && oper != 1 && oldIdentity != newIdentity) {
        Chat_AppendText(bundleLineWithin("IDS_IDENTITY_CHANGED_NOTICE", kLineUnits, identityName(identityOf(operInfo)),
                            nickOf(operInfo), nickOf(userInfo), identityName(oldIdentity), identityName(newIdentity),
                            AppClock::now().toString(QStringLiteral("HH:mm:ss"))),
            1, QLatin1String(kInfoColour));
    }
    if (user == m_roomLogic.getMyUserId()) {
        // Editing the group notice needs identity 4 or above: tell the page when the change crossed that line.
        if ((oldIdentity > 3 && newIdentity < 3) || (oldIdentity < 3 && newIdentity > 3))
            m_notice.authchange_notify();
        // The local user's identity changed, so the open chat sets its font state and board
        // message anew.
        if (m_activeChat) {
            m_activeChat->on_reset_font_info();
            m_activeChat->on_boardmsg_display();
        }
    }
}

// Builds one text from three things: the kind of action, whether the operator's record can be
// read, and whether the local user is the target. The text is then kept for announceDivert, shown
// in a box after leaving the room, or added to the chat.
void roomWidget::onmsg_user_right_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0 || notice.length() < UserRightNotice::kLength)
        return;
    const uint64_t group = notice.value<uint64_t>(UserRightNotice::kGroupIdOffset);
    const uint64_t oper = notice.value<uint64_t>(UserRightNotice::kOperatorIdOffset);
    const uint64_t target = notice.value<uint64_t>(UserRightNotice::kTargetIdOffset);
    const QString targetName = notice.text16(UserRightNotice::kTargetNameOffset, UserRightNotice::kTargetNameUnits);
    const uint8_t kind = notice.value<uint8_t>(UserRightNotice::kKindOffset);
    const uint32_t seconds = notice.value<uint32_t>(UserRightNotice::kSecondsOffset);
    // The lines end with the reason only when the operator gave one.
    const QString givenReason = notice.utf8(UserRightNotice::kReasonOffset, UserRightNotice::kReasonBytes);
    const QString reason
        = givenReason.trimmed().isEmpty() ? QString() : bundleLineWithin("IDS_PUNISH_REASON", kLineUnits, givenReason);

    // Done ahead of the checks on the target, so a notice without a target name still refreshes
    // the mic state.
    refreash_usrmicstate(target, false);
    ZelAudioClientApp *engine = clientApp();
    GroupRecord groupRecord;
    readGroup(engine, group, &groupRecord);
    CurRoomInfo room;
    // Without an engine nothing fills the record, and the room name below is then read from zeros
    // and not from uninitialised memory.
    std::memset(&room, 0, sizeof room);
    if (engine)
        engine->getCurRoomInfo(&room);
    const QString groupName
        = NoticeReader(&groupRecord, int(sizeof groupRecord)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits);
    const QString roomName
        = NoticeReader(&room, int(sizeof room)).text16(CurRoomInfo::kNameOffset, CurRoomInfo::kNameUnits);
    UserRoomInfo operInfo;
    // Decides between two sets of texts: those that name the operator and, when the record cannot
    // be read, the keys ending in _MA.
    const bool present = readRoomUser(engine, oper, &operInfo);
    if (target == 0) {
        CLogManager::Log_Main_Append(0, u"dest_user_id error");
        return;
    }
    if (targetName.isEmpty()) {
        CLogManager::Log_Main_Append(0, u"dest_user_name empty");
        return;
    }
    const bool me = target == m_roomLogic.getMyUserId();
    const QString on = present ? nickOf(operInfo) : QString();
    const QString oi = get_bandname(identityOf(operInfo));
    // Whole minutes and days, rounded down: 90 seconds give 1 minute, and 172800 seconds give 2
    // days while 86399 give 0.
    const int32_t minutes = int32_t(seconds / 60);
    const int32_t days = int32_t(seconds / 86400);

    QString text;
    switch (kind) {
    case 1:
        if (present)
            text = me ? bundleLineWithin("IDS_KICK_FROM_GROUP_SELF", kLineUnits, on, groupName, minutes, reason)
                      : bundleLineWithin("IDS_KICK_FROM_GROUP", kLineUnits, targetName, on, groupName, reason);
        else
            text = me
                ? bundleLineWithin("IDS_KICK_FROM_GROUP_SELF_MA", kLineUnits, targetName, groupName, minutes, reason)
                : bundleLineWithin("IDS_KICK_FROM_GROUP_MA", kLineUnits, targetName, groupName, reason);
        break;
    // For other users this uses the same keys as kind 1, with the room's name in the place of the
    // group's.
    case 3:
        if (present)
            text = me ? bundleLineWithin("IDS_KICK_FROM_ZONE_SELF", kLineUnits, on, roomName, minutes, reason)
                      : bundleLineWithin("IDS_KICK_FROM_GROUP", kLineUnits, targetName, on, roomName, reason);
        else
            text = me
                ? bundleLineWithin("IDS_KICK_FROM_ZONE_SELF_MA", kLineUnits, targetName, roomName, minutes, reason)
                : bundleLineWithin("IDS_KICK_FROM_GROUP_MA", kLineUnits, targetName, roomName, reason);
        break;
    case 2:
        // Onlookers get a line without a duration. Only the target is told how long the ban lasts,
        // or that it has no end.
        if (!me)
            text = present ? bundleLineWithin("IDS_ADDBLACK", kLineUnits, targetName, on, reason)
                           : bundleLineWithin("IDS_ADDBLACK_MA", kLineUnits, targetName, reason);
        else if (seconds == kForEver)
            text = bundleLineWithin(
                present ? "IDS_ADDBLACK_ID_TIP_EVER" : "IDS_ADDBLACK_ID_TIP_EVER_MA", kLineUnits, on, roomName, reason);
        else
            text = bundleLineWithin(
                present ? "IDS_ADDBLACK_ID_TIP" : "IDS_ADDBLACK_ID_TIP_MA", kLineUnits, on, days, roomName, reason);
        break;
    case 8:
        if (!me)
            text = present ? bundleLineWithin("IDS_ADDBLACK", kLineUnits, targetName, on, reason)
                           : bundleLineWithin("IDS_ADDBLACK_MA", kLineUnits, targetName, reason);
        else
            text = present ? bundleLineWithin("IDS_ADDBLACK_IP_TIP", kLineUnits, on, roomName, reason)
                           : bundleLineWithin("IDS_ADDBLACK_IP_TIP_MA", kLineUnits, roomName, reason);
        break;
    case 4:
    case 5:
    case 6:
    case 7: {
        // Both tables are indexed by kind - 4 and must keep the order of the case labels: kind 6
        // takes entry 2, IDS_CANNOT_TEXT. A further kind in this case needs an entry in each
        // table.
        static const char *const keys[]
            = { "IDS_CANNOT_SPEAK", "IDS_ALLOW_SPEAK_MSG", "IDS_CANNOT_TEXT", "IDS_ALLOW_TEXT_MSG" };
        static const char *const absentKeys[]
            = { "IDS_CANNOT_SPEAK_MA", "IDS_ALLOW_SPEAK_MSG_MA", "IDS_CANNOT_TEXT_MA", "IDS_ALLOW_TEXT_MSG_MA" };
        text = present ? bundleLineWithin(keys[kind - 4], kLineUnits, oi, on, targetName)
                       : bundleLineWithin(absentKeys[kind - 4], kLineUnits, targetName);
        break;
    }
    default:
        break;
    }

    // Without a reason the line ends at its last full stop.
    text = text.trimmed();
    // The local user is put out of the group, so the line is held back: the mark stops the append
    // at the end of this method, and announceDivert prints the text later.
    if (kind == 1 && present && me) {
        m_pendingDivertMark = true;
        m_pendingDivertText = text;
    }
    // Losing the right to speak also takes the local user out of any other talk mode.
    if (kind == 4 && me)
        switchToPushToTalk();
    // These three kinds end the local user's stay. The text is complete by now, so the room can be
    // left first and the box shown over the hall; the return keeps the line out of a chat that was
    // just left.
    if ((kind == 2 || kind == 3 || kind == 8) && me) {
        on_exit2hall();
        showBox(text, 1);
        return;
    }
    // Actions in other groups still refresh the mic state above but print nothing here.
    if (!m_pendingDivertMark && !text.isEmpty() && group == m_roomLogic.getGroupId())
        Chat_AppendText(text, 1, QLatin1String(kInfoColour));
}

// Keeps the stored key and its name and changes only the mode, to 1. If the engine, the name
// length or the key cannot be had, the setting stays as it is.
void roomWidget::switchToPushToTalk()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    // The stored key is read as the login reads it: a name of 0 to 1,024 bytes.
    const int32_t nameLength = engine->getHotkeyNameLen();
    if (nameLength < 0 || nameLength > kHotkeyNameMaxBytes)
        return;
    // One byte more than the name, for the NUL: a name of 5 bytes gets 6, and an empty name still
    // gives getHotkey a buffer of one byte.
    std::vector<char> name(size_t(nameLength) + 1, '\0');
    int32_t mode = 0;
    int32_t code = 0;
    if (!engine->getHotkey(&mode, &code, name.data()))
        return;
    // The engine has written into the buffer since it was zeroed, so the end is set again:
    // fromUtf8 reads up to a NUL.
    name.back() = '\0';
    // updatekeymode stores, arms and shows the key in one go. It is skipped when mode 1 is already
    // in force.
    if (mode != 1)
        updatekeymode(1, uint32_t(code), QString::fromUtf8(name.data()));
}

void roomWidget::onmsg_create_group_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    // A refusal is the create-sub-room dialog's to tell: it keeps what was typed, and says why over it.
    if (notice.result() != 0 || notice.length() < CreateGroupNotice::kLength)
        return;
    const QString name = notice.text16(CreateGroupNotice::kNameOffset, CreateGroupNotice::kNameUnits);
    // The new group goes into the tree behind the group the notice names, and the counts are
    // refreshed after that so that they cover it.
    addGroupItem(notice.value<uint64_t>(CreateGroupNotice::kGroupIdOffset),
        notice.value<uint64_t>(CreateGroupNotice::kAfterGroupIdOffset));
    refreshGroupCounts();
    UserRoomInfo creator;
    // Only the chat line depends on the creator's record; the tree has its new item either way.
    if (!readRoomUser(clientApp(), notice.value<uint64_t>(CreateGroupNotice::kCreatorIdOffset), &creator))
        return;
    const QString line = bundleLineWithin("IDS_CREATE_GROUP_NOTICE", kLineUnits, nickOf(creator), name);
    if (!line.isEmpty())
        Chat_AppendText(line, 1, QLatin1String(kInfoColour));
}

void roomWidget::onmsg_alter_identity_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    if (notice.result() == TOOMUCH_MEMBER) {
        // The identity that was asked for is read back from this property, because the answer is
        // used only for its result code. Without it, or with 0xFFFFFFFF, there is no name to put
        // in and no box is shown.
        const QVariant wanted = property("modi.hisband2");
        if (!wanted.isValid() || wanted.toUInt() == 0xFFFFFFFFu)
            return;
        QString text = gateResultText(notice.result());
        // The text for this result carries the marker "-band", which is replaced by the name of
        // the wanted identity.
        text.replace(QLatin1String("-band"), get_bandname(wanted.toUInt()));
        showBox(text);
        return;
    }
    showBox(bundleLineWithin("IDS_ALTER_IDENTITY_FAILED", kBoxUnits, gateResultText(notice.result())));
}

void roomWidget::onmsg_divert_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    // The move was refused, so the dragged user is put back first; the tree is right again before
    // the box asks for attention.
    restoreDraggedUser();
    showBox(bundleLineWithin("IDS_DIVERT_FAILED", kBoxUnits, gateResultText(notice.result())));
}

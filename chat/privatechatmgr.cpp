#include "chat/privatechatmgr.h"

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"

privatechatmgr *privatechatmgr::instance()
{
    static privatechatmgr manager;
    return &manager;
}

void privatechatmgr::set_room(uint64_t zoneId, uint64_t groupId)
{
    m_curZone = zoneId;
    m_curGroup = groupId;
    emit peerStateChanged(0, RoomEntered);
}

void privatechatmgr::clear_room()
{
    m_curZone = 0;
    m_curGroup = 0;
    emit peerStateChanged(0, RoomLeft);
}

void privatechatmgr::friend_enter(uint64_t userId)
{
    emit peerStateChanged(userId, PeerEntered);
}

void privatechatmgr::friend_leave(uint64_t userId)
{
    emit peerStateChanged(userId, PeerLeft);
}

void privatechatmgr::recv_user_image(uint64_t uid)
{
    // No private-chat window uses another user's record yet.
    Q_UNUSED(uid)
}

void privatechatmgr::msgcome(const ChatMsgInfoEx *record)
{
    if (!record)
        return;
    const NoticeReader fields(record, int(sizeof *record));
    emit privateMessage(fields.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset),
        fields.text16(ChatMsgInfoEx::kSendUserNameOffset, ChatMsgInfoEx::kNameUnits),
        fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits));
}

void privatechatmgr::talkwith(uint64_t peerId)
{
    Q_UNUSED(peerId)
}

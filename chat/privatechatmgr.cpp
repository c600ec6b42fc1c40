#include "chat/privatechatmgr.h"

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"

privatechatmgr *privatechatmgr::instance()
{
    static privatechatmgr manager;
    return &manager;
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

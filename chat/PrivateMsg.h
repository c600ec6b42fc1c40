#pragma once

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"

#include <QString>

#include <cstdint>
#include <cstring>

// The stored copy of a private message: the chat record's fields from the sender's name up to and including
// the group, without the reserved word, the extra length and any extra bytes.
struct PrivateMsg
{
    uint8_t bytes[ChatMsgInfoEx::kReservedOffset];

    static PrivateMsg from(const ChatMsgInfoEx &record)
    {
        PrivateMsg msg;
        std::memcpy(msg.bytes, record.bytes, sizeof msg.bytes);
        return msg;
    }
    // The full record again, its reserved word and extra length 0.
    ChatMsgInfoEx record() const
    {
        ChatMsgInfoEx out;
        std::memset(&out, 0, sizeof out);
        std::memcpy(out.bytes, bytes, sizeof bytes);
        return out;
    }

    NoticeReader fields() const { return NoticeReader(bytes, int(sizeof bytes)); }
    uint64_t senderId() const { return fields().value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset); }
    uint32_t sendTime() const { return fields().value<uint32_t>(ChatMsgInfoEx::kSendTimeOffset); }
    QString senderName() const
    {
        return fields().text16(ChatMsgInfoEx::kSendUserNameOffset, ChatMsgInfoEx::kNameUnits);
    }
    QString content() const { return fields().text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits); }
};
static_assert(sizeof(PrivateMsg) == 1188, "a stored private message keeps the record's first 1188 bytes");

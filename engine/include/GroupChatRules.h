#pragma once

#include <cstdint>

// The eleven chat rules of a group (int32 each), as they stand at bytes 168 to 211 of its GroupRecord.
struct GroupChatRules
{
    uint8_t bytes[44];

    // Offsets inside the rules (add GroupRecord::kChatRulesOffset for the group record's bytes).
    static constexpr int kLimitTextSendOffset = 0; // non-zero: members below identity 4 wait between messages
    static constexpr int kLimitTextSendTimeOffset = 4; // seconds
    static constexpr int kBlockGuestChatOffset = 8; // non-zero: guests may not chat
    static constexpr int kBlockChatIdentityOffset = 12; // 0: identity 0 only; 1: identities 0 and 1
    static constexpr int kBlockGuestLinkOffset = 16; // non-zero: links are limited
    static constexpr int kBlockLinkIdentityOffset = 20; // the highest identity the link limit covers
    static constexpr int kGuestSpecialFontOffset = 24; // non-zero: identity 0 keeps the default font
    static constexpr int kGuestWaitAfterEnterOffset = 28; // non-zero: identity 0 waits after entering
    static constexpr int kGuestWaitTimeOffset = 32; // seconds
    static constexpr int kLimitGuestLengthOffset = 36; // non-zero: identity 0 has a length limit
    static constexpr int kGuestLengthOffset = 40; // characters
    static constexpr int kCount = 11;
};
static_assert(sizeof(GroupChatRules) == 44, "GroupChatRules is 44 bytes");

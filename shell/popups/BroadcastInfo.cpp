/*
 * Turns a stored broadcast, and its sender's record if there is one, into the values a broadcast
 * window shows, and names the picture that goes with an identity and gender.
 */
#include "shell/popups/BroadcastInfo.h"

#include "engine/include/NoticeReader.h"
#include "shell/popups/BroadcastMsg.h"

BroadcastInfo BroadcastInfo::make(uint32_t zoneId, const BroadcastMsg &msg, const UserRoomInfo *sender)
{
    BroadcastInfo info;
    info.zoneId = zoneId;
    info.senderId = msg.senderId;
    info.content = msg.text;
    info.time = msg.time;
    // Without a record the name stays empty and identity and gender stay 0, for which
    // identityImage returns no picture.
    if (sender) {
        // The fields are read by byte offset, with the record's size given as the bound.
        const NoticeReader record(sender, int(sizeof *sender));
        using R = UserRoomInfo;
        info.identity = record.value<uint32_t>(R::kIdentityOffset);
        // The name runs up to its terminating zero, bounded by the record.
        info.senderName = record.text16(R::kNicknameOffset, (int(sizeof *sender) - R::kNicknameOffset) / 2);
        info.gender = record.value<uint32_t>(R::kGenderOffset);
    }
    return info;
}

QString BroadcastInfo::identityImage(uint32_t identity, uint32_t gender)
{
    const bool first = gender != 0;
    // Identities are compared whole, not bit by bit: 4 with gender 1 gives "1_09.png" and with
    // gender 0 "1_10.png", while 12 gives an empty name.
    switch (identity) {
    case 4:
        return QLatin1String(first ? "1_09.png" : "1_10.png");
    case 6:
        return QLatin1String(first ? "1_07.png" : "1_08.png");
    case 8:
        return QLatin1String(first ? "1_05.png" : "1_06.png");
    case 16:
        return QLatin1String(first ? "1_03.png" : "1_04.png");
    case 128:
        return QLatin1String(first ? "1_01.png" : "1_02.png");
    default:
        return QString();
    }
}

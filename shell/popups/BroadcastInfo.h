#pragma once

#include "engine/include/UserRoomInfo.h"

#include <QString>

#include <cstdint>

struct BroadcastMsg;

// What one broadcast window shows: the broadcast, its sender and where the page asked to go.
struct BroadcastInfo
{
    uint64_t zoneId = 0;
    uint64_t senderId = 0;
    uint32_t identity = 0;
    QString senderName;
    QString content;
    // Not 0 selects the first picture of each identity's pair.
    uint32_t gender = 0;
    uint32_t time = 0;
    uint64_t targetZone = 0;
    uint64_t targetGroup = 0;
    uint32_t targetType = 0;

    // The record of a stored message; sender, when given, is the record kept for the message's sender.
    static BroadcastInfo make(uint32_t zoneId, const BroadcastMsg &msg, const UserRoomInfo *sender);

    // The picture name of an identity ("1_01.png" ...); empty for identities without one.
    static QString identityImage(uint32_t identity, uint32_t gender);
    QString identityImage() const { return identityImage(identity, gender); }
};

#pragma once

#include <QString>

#include <cstdint>

struct DataHead;

// The user a kick-out or black-list dialog punishes, and the one engine operation both send.
class PunishTarget
{
public:
    // The reason's bound in UTF-8 bytes (a 128-byte buffer with its NUL).
    static constexpr int kReasonBytes = 127;

    PunishTarget(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, const QString &name);

    // punishUser with the reason cut to whole characters within its bound; an empty reason goes as none. False
    // when the engine did not take the call (no answer will come).
    bool punish(int32_t kind, uint32_t seconds, const QString &reason) const;
    // Whether the notice answers a punishment of this user: the user's new right when taken, the operate answer
    // naming him when refused; the answer's result goes to result.
    bool isAnswer(uint code, DataHead *data, int32_t *result) const;
    // The identity of a user of the current room from the engine's record; 0 when it cannot be read.
    static uint32_t identityOf(uint64_t userId);
    // The name of a user of the current room from the engine's record.
    static QString nameOf(uint64_t userId);

    const uint32_t zoneId;
    const uint64_t groupId;
    const uint64_t operatorId;
    const uint64_t targetId;
    QString name;
};

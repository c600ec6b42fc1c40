#pragma once

#include "engine/include/GateLoginRecord.h"
#include "engine/include/UserRecord.h"

#include <cstdint>

// Makes the record of the second gate login from the own user record: the gate hosts and ports, the user id,
// the gate value, the platform version and the login cookie, each at its offset in GateLoginRecord.
class GateLoginRecordBuilder
{
public:
    static GateLoginRecord build(const UserRecord &user, uint64_t gateSession, uint32_t platformVersion);
};

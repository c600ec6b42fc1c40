#pragma once

#include <cstdint>

// One award of a user as the engine lists it.
struct UserAward
{
    uint32_t id;
    uint32_t kind; // 1 shown as a badge, 2 a card background
};
static_assert(sizeof(UserAward) == 8, "UserAward is 8 bytes");

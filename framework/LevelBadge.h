#pragma once

#include "zelui/edBase.h"

#include <array>

// A user's level (0 to 999) is drawn from four image elements of the user's item: the background
// "lev.bk" and the digits "num.100", "num.10" and "num.1", whose pictures are indexes into the room's
// image list (backgrounds 36 to 40, five digit sets from 41 on, 33 an empty picture).
namespace LevelBadge {

// Levels above the highest the digit pictures can show are drawn as that level.
constexpr unsigned int kMaxLevel = 999;

struct Images
{
    int background;
    int hundreds;
    int tens;
    int ones;
};

// The pictures of the four elements for a level.
Images images(unsigned int level);
// What the background's width (int at 40) grows by: 8 from level 10, 16 from level 100.
int backgroundWidthAdd(unsigned int level);
// What the hundreds element's width grows by: 2 below level 10.
int hundredsWidthAdd(unsigned int level);

// The four elements, in the order "lev.bk", "num.100", "num.10", "num.1", built with their fixed values,
// the width adjustments and the pictures of the level.
std::array<edBase, 4> elements(unsigned int level);

} // namespace LevelBadge

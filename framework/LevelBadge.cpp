/*
 * Turns a level number into four ready-made image elements. The level is clamped and split into
 * decimal digits, its range picks a background and a digit set, and elements() writes the
 * resulting picture indexes into elements built with the matching widths.
 */
#include "framework/LevelBadge.h"

#include <algorithm>

namespace LevelBadge {

namespace {

constexpr int kEmpty = 33;

edBase badgeElement(const char *name, int width, int height, int left, int shift)
{
    edBase e;
    e.setName(name);
    e.setType(edBase::TypeImage);
    e.setMark(1);
    e.setI32(edBase::AtLayout, 96);
    e.setI32(edBase::AtWidth, width);
    e.setI32(edBase::AtHeight, height);
    e.setI32(edBase::AtLeft, left);
    e.setI32(edBase::AtTop, edBase::kNotSet);
    e.setI32(edBase::AtRight, edBase::kNotSet);
    e.setI32(edBase::AtShift, shift);
    return e;
}

} // namespace

Images images(unsigned int level)
{
    level = std::min(level, kMaxLevel);
    const int h = static_cast<int>(level / 100);
    const int t = static_cast<int>(level / 10 % 10);
    const int o = static_cast<int>(level % 10);
    // A single digit goes in the tens element, with the other two digit slots left empty: level 7
    // gives 36, 33, 48, 33.
    if (level < 10)
        return { 36, kEmpty, 41 + o, kEmpty };
    // Two-digit levels sit one element to the left, tens digit in hundreds and ones digit in tens:
    // level 15 gives 36, 42, 46, 33.
    if (level < 20)
        return { 36, 42, 41 + o, kEmpty };
    if (level < 40)
        return { 37, 51 + t, 51 + o, kEmpty };
    if (level < 60)
        return { 38, 61 + t, 61 + o, kEmpty };
    if (level < 80)
        return { 39, 71 + t, 71 + o, kEmpty };
    if (level < 100)
        return { 40, 81 + t, 81 + o, kEmpty };
    // Three digits fill every slot: level 345 gives 40, 84, 85, 86.
    return { 40, 81 + h, 81 + t, 81 + o };
}

int backgroundWidthAdd(unsigned int level)
{
    return (level >= 10 ? 8 : 0) + (level >= 100 ? 8 : 0);
}

int hundredsWidthAdd(unsigned int level)
{
    return level < 10 ? 2 : 0;
}

std::array<edBase, 4> elements(unsigned int level)
{
    const Images pictures = images(level);
    std::array<edBase, 4> badge = {
        badgeElement("lev.bk", 52 + backgroundWidthAdd(level), 15, 3, -1),
        badgeElement("num.100", 8 + hundredsWidthAdd(level), 9, -41, -3),
        badgeElement("num.10", 8, 9, 0, 0),
        badgeElement("num.1", 8, 9, 0, 0),
    };
    badge[0].setValue(pictures.background);
    badge[1].setValue(pictures.hundreds);
    badge[2].setValue(pictures.tens);
    badge[3].setValue(pictures.ones);
    return badge;
}

} // namespace LevelBadge

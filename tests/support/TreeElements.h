#pragma once

#include "zelui/edBase.h"

#include <cstdint>
#include <initializer_list>

namespace halvi::test {

// An element of a tree item: name, type, byte 33 and the layout values from offset 36 on, in order
// (layout bits, width, height, left, top, right, shift).
inline edBase treeElement(const char *name, int type, int mark = 0, std::initializer_list<int> layout = {})
{
    edBase element;
    element.setName(name);
    element.setType(std::uint8_t(type));
    element.setMark(std::uint8_t(mark));
    int offset = edBase::AtLayout;
    for (int value : layout) {
        element.setI32(offset, value);
        offset += 4;
    }
    return element;
}

} // namespace halvi::test

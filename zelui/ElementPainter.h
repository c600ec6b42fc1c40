#pragma once

#include "zelui/edBase.h"

#include <QFont>
#include <QRect>
#include <QVector>

#include <vector>

class QPainter;
class ZelImageList;

// Lays out and draws one row of elements (a button sub-item or a tree item).
//
// Layout, element by element in list order (type 1 and unknown types take no room):
//   width   the int at 40; a text element whose layout value (36) has bit 0x1000 takes its text's width
//   height  the int at 44, or the row's height when not set
//   left    the int at 48: the gap after the previous element (after the row's left edge for the first)
//   top     the int at 52 from the row's top, or centred in the row when not set
//   right   the int at 56: with no left gap the element sits that far from the row's right edge; with
//           both it ends there at the latest
//   shift   the int at 60 moves the element sideways without moving the ones after it, except after a
//           fitted text, whose followers keep their gap from the text as drawn
// -1000 means "not set". Drawing: type 2 draws image value(); type 3 draws wideText() in the text
// style named by text(); type 4 draws one of four image indexes (normal, hover, down, disabled) of the
// group at 74, or of the group at 84 for the alternate state; type 5 draws like type 3, taking the
// styles and colours at 77/109 (normal) and 141/173 (pressed) when byte 76 is 1.
class ElementPainter
{
public:
    enum State { Normal = 0, Hover = 1, Down = 2, Disabled = 3 };

    // How the left value places an element: Flow, always as the gap after the previous element (button
    // sub-items); TreeRow, from the row's left edge, except for elements whose byte 33 is 1 and whose layout
    // value has 0x40, which follow the previous one (tree items, where a level badge follows the name).
    enum Placement { Flow, TreeRow };

    // One rectangle per element, empty for elements that take no room. bold measures fitted texts in bold.
    static QVector<QRect> layout(
        const edBaseVector &elements, const QRect &row, Placement placement = Flow, bool bold = false);

    // bold draws a text element's style in bold (a tree's marked row).
    static void paint(QPainter &painter, const edBase &element, const QRect &rect, const ZelImageList *images,
        State state, bool alternate = false, bool bold = false);

    // The font a text element is drawn in, in the state; layout measures fitted texts in the normal state's.
    static QFont textFont(const edBase &element, bool bold = false, State state = Normal);

    // The image index a button element shows in that state.
    static int buttonImage(const edBase &element, State state, bool alternate);
};

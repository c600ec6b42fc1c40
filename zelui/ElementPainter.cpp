#include "zelui/ElementPainter.h"

#include "zelui/ZelImageList.h"
#include "zelui/ZelResourceManager.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFitText = 0x1000;
constexpr int kFollows = 0x40;

bool isSet(int value)
{
    return value != edBase::kNotSet;
}

QString wideTextOf(const edBase &element)
{
    const char16_t *text = element.wideText();
    return text ? QString::fromUtf16(text) : QString();
}

bool takesRoom(const edBase &element)
{
    const int type = element.type();
    return type >= edBase::TypeImage && type <= edBase::TypeStateText;
}

bool isTextType(const edBase &element)
{
    return element.type() == edBase::TypeText || element.type() == edBase::TypeStateText;
}

// The style name and colour a text element uses in the given state.
void textLook(const edBase &element, ElementPainter::State state, QString &styleName, QString &colourName)
{
    if (element.type() == edBase::TypeStateText && element.u8(edBase::kTextOffset) == 1) {
        const bool down = state == ElementPainter::Down;
        styleName = QString::fromStdString(element.textAt(down ? 141 : 77, 32));
        colourName = QString::fromStdString(element.textAt(down ? 173 : 109, 32));
        return;
    }
    styleName = QString::fromStdString(element.text());
    colourName.clear();
}

} // namespace

QVector<QRect> ElementPainter::layout(const edBaseVector &elements, const QRect &row, Placement placement, bool bold)
{
    QVector<QRect> rects;
    rects.reserve(static_cast<int>(elements.size()));
    int flow = row.left();
    for (const edBase &e : elements) {
        if (!takesRoom(e)) {
            rects.append(QRect());
            continue;
        }
        const int layoutBits = e.i32(edBase::AtLayout);
        const int left = e.i32(edBase::AtLeft);
        const int right = e.i32(edBase::AtRight);
        int width = std::max(0, e.i32(edBase::AtWidth));
        // Measured in the font and weight it is drawn in, rounded up: a fitted text measured a fraction short
        // would be cut when it is drawn.
        const bool fitted = isTextType(e) && (layoutBits & kFitText);
        if (fitted)
            width = int(std::ceil(QFontMetricsF(textFont(e, bold)).horizontalAdvance(wideTextOf(e))));
        const int height
            = isSet(e.i32(edBase::AtHeight)) && e.i32(edBase::AtHeight) > 0 ? e.i32(edBase::AtHeight) : row.height();

        // In a tree row only the elements marked to follow (byte 33 and layout bit 0x40, such as the level
        // badge after a name) take their left value as a gap; the others are placed from the row's left.
        const bool follows = placement == Flow || (e.mark() == 1 && (layoutBits & kFollows));
        int x;
        if (!isSet(left) && isSet(right))
            x = row.right() + 1 - right - width;
        else if (follows || !isSet(left))
            x = flow + (isSet(left) ? left : 0);
        else
            x = row.left() + left;
        if (isSet(left) && isSet(right))
            width = std::max(0, std::min(width, row.right() + 1 - right - x));
        const int top = e.i32(edBase::AtTop);
        const int y = isSet(top) ? row.top() + top : row.top() + (row.height() - height) / 2;

        QRect rect(x, y, width, height);
        const int shift = isSet(e.i32(edBase::AtShift)) ? e.i32(edBase::AtShift) : 0;
        // A fitted text is as wide as its text, so what follows it (a level badge after a name) follows the
        // text where it is drawn; any other element's shift leaves the flow where it was.
        if (fitted)
            rect.translate(shift, 0);
        flow = rect.right() + 1;
        if (!fitted)
            rect.translate(shift, 0);
        rects.append(rect);
    }
    return rects;
}

int ElementPainter::buttonImage(const edBase &element, State state, bool alternate)
{
    const int group = alternate ? 84 : 74;
    return element.u16(group + 2 * static_cast<int>(state));
}

QFont ElementPainter::textFont(const edBase &element, bool bold, State state)
{
    QString style;
    QString colour;
    textLook(element, state, style, colour);
    QFont font = GetResourceManager()->textStyle(style).font;
    if (bold)
        font.setBold(true);
    return font;
}

void ElementPainter::paint(QPainter &painter, const edBase &element, const QRect &rect, const ZelImageList *images,
    State state, bool alternate, bool bold)
{
    if (rect.isEmpty())
        return;
    switch (element.type()) {
    case edBase::TypeImage:
        if (images)
            images->draw(painter, element.value(), rect);
        break;
    case edBase::TypeButton:
        if (images)
            images->draw(painter, buttonImage(element, state, alternate), rect);
        break;
    case edBase::TypeText:
    case edBase::TypeStateText: {
        QString styleName;
        QString colourName;
        textLook(element, state, styleName, colourName);
        const ZelTextStyle style = GetResourceManager()->textStyle(styleName);
        QColor colour(colourName);
        if (!colour.isValid())
            colour = style.color;
        painter.save();
        painter.setFont(textFont(element, bold, state));
        painter.setPen(colour);
        const QString text = painter.fontMetrics().elidedText(wideTextOf(element), Qt::ElideRight, rect.width());
        painter.drawText(rect, static_cast<int>(style.alignment), text);
        painter.restore();
        break;
    }
    default:
        break;
    }
}

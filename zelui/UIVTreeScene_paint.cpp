// Drawing the tree: only the rows inside the exposed area, each from its elements.
#include "zelui/UIVTreeScene.h"

#include "zelui/ElementPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QVector<QRect> UIVTreeScene::elementRects(const _ZELTREEITEM *item, const QRect &row) const
{
    return ElementPainter::layout(item->elements, row, ElementPainter::TreeRow, item->state & StateMarked);
}

void UIVTreeScene::drawRow(QPainter *painter, _ZELTREEITEM *item, const QRect &row) const
{
    if (item == m_selected || item == m_dropTarget)
        painter->fillRect(row, m_colours[1]);
    else if (item == m_hover)
        painter->fillRect(row, m_colours[0]);
    const QVector<QRect> rects = elementRects(item, row);
    // A button shows its second picture group while its item is open.
    const bool open = item->expanded && item->childCount > 0;
    const bool bold = item->state & StateMarked;
    for (int i = 0; i < rects.size(); ++i) {
        if (!rects[i].isEmpty())
            ElementPainter::paint(
                *painter, item->elements[std::size_t(i)], rects[i], m_images, ElementPainter::Normal, open, bold);
    }
}

void UIVTreeScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    const int first = std::max(0, int(std::floor(rect.top() / m_itemHeight)));
    const int end = std::min(m_root.rowsBelow, int(std::ceil(rect.bottom() / m_itemHeight)));
    // While a batch is open the items may be half changed: nothing is drawn until it ends.
    if (end <= first || !ensureRows(first, end))
        return;
    ++m_paints;
    const int width = sceneWidth();
    for (int row = first; row < end; ++row)
        drawRow(painter, m_rows[std::size_t(row - m_rowsFirst)], QRect(0, row * m_itemHeight, width, m_itemHeight));
    m_paintedRows += end - first;
}

int UIVTreeScene::elementAt(_ZELTREEITEM *item, const QPointF &point)
{
    const QRect row = GetItemRect(item);
    if (row.isEmpty())
        return -1;
    const QVector<QRect> rects = elementRects(item, row);
    for (int i = rects.size() - 1; i >= 0; --i) {
        if (rects[i].contains(point.toPoint()))
            return i;
    }
    return -1;
}

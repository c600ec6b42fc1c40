// The tree scene's settings, its view and its update batch: when rows are laid out and what is repainted.
#include "zelui/UIVTreeScene.h"

#include <QEvent>
#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// One frame at 60 per second: the scene is repainted at most this often.
constexpr qint64 kFrameMs = 16;

} // namespace

UIVTreeScene::UIVTreeScene(QObject *parent)
    : QGraphicsScene(parent)
{
    // A single-shot timer means each start leads to one flushPaint, however many update calls came
    // in while it ran.
    m_paintTimer.setSingleShot(true);
    m_paintTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_paintTimer, &QTimer::timeout, this, &UIVTreeScene::flushPaint);
    m_root.level = -1;
    m_colours[0] = QColor(0, 0, 0, 0);
    m_colours[1] = QColor(0, 0, 0, 0);
    // fitSceneRect sets the rectangle from the row count later on. Without an explicit one,
    // QGraphicsScene would work out its size from graphics items, and the rows are not such items.
    setSceneRect(0, 0, 1, 1);
}

UIVTreeScene::~UIVTreeScene()
{
    // Deletes every item below the top; m_root itself is a member and goes with the scene.
    freeSubtree(&m_root);
}

void UIVTreeScene::SetView(QGraphicsView *view)
{
    // The old viewport must stop sending its events here before the pointer is replaced. m_view is
    // a QPointer, so a view destroyed earlier reads as null.
    if (m_view)
        m_view->viewport()->removeEventFilter(this);
    m_view = view;
    if (!view)
        return;
    view->setScene(this);
    view->setVerticalScrollBarPolicy(m_scrollPolicy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view->viewport()->installEventFilter(this);
    view->viewport()->setMouseTracking(true);
    fitSceneRect();
}

void UIVTreeScene::SetScrollPlicy(int policy)
{
    m_scrollPolicy = policy;
    if (m_view)
        m_view->setVerticalScrollBarPolicy(policy == 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

bool UIVTreeScene::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the viewport, whose width the rows span. When the pointer leaves it no
    // row can be hovered, so the hover mark is cleared. The event still goes on to the base class.
    if (m_view && watched == m_view->viewport()) {
        if (event->type() == QEvent::Resize)
            fitSceneRect();
        else if (event->type() == QEvent::Leave)
            moveMark(m_hover, nullptr);
    }
    return QGraphicsScene::eventFilter(watched, event);
}

void UIVTreeScene::setImageList(ZelImageList *list)
{
    m_images = list;
    update();
}

void UIVTreeScene::setItemHeight(int height)
{
    // At least 1, because viewRows and itemAt divide by the height.
    m_itemHeight = std::max(1, height);
    changed();
}

void UIVTreeScene::setColor(int index, const QColor &colour)
{
    // Indexes 1 and 2 map to slots 0 and 1. Others are ignored here, and color answers them with
    // an invalid QColor.
    if (index == 1 || index == 2)
        m_colours[index - 1] = colour;
}

QColor UIVTreeScene::color(int index) const
{
    return (index == 1 || index == 2) ? m_colours[index - 1] : QColor();
}

void UIVTreeScene::setDragEnabled(int enabled)
{
    m_dragEnabled = enabled != 0;
}

void UIVTreeScene::beginUpdate()
{
    ++m_batch;
}

void UIVTreeScene::endUpdate()
{
    // Batches nest: with two open, the first call takes the depth from 2 to 1 and returns, and the
    // second reaches 0 and does the work. A call with no batch open does nothing.
    if (m_batch == 0 || --m_batch > 0 || !m_batchChanged)
        return;
    m_batchChanged = false;
    // The scene takes its new size before the pending scroll, since a view cannot scroll beyond
    // the scene rectangle to a row added in the batch. The depth is 0 by now, so scrollTo may lay
    // rows out again.
    fitSceneRect();
    update();
    if (_ZELTREEITEM *item = m_pendingVisible) {
        m_pendingVisible = nullptr;
        scrollTo(item);
    }
}

void UIVTreeScene::relayout()
{
    if (m_batch > 0)
        return;
    ensureRows();
    fitSceneRect();
    update();
}

void UIVTreeScene::update(const QRectF &rect)
{
    // A null rectangle outranks any others at the flush. The rest are joined into one bounding
    // rectangle, which also takes in the rows lying between two changed ones.
    if (rect.isNull())
        m_paintAll = true;
    else
        m_paintRect |= rect;
    if (m_paintTimer.isActive())
        return;
    // A run of changes, one notice after another, costs one paint a frame rather than one each.
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kFrameMs;
    // With the last paint 10 ms ago the wait is 16 - 10 = 6 ms. After 40 ms, or before the first
    // paint, it is 0 and the timer fires on the next pass of the event loop.
    m_paintTimer.start(int(std::max<qint64>(0, kFrameMs - since)));
}

void UIVTreeScene::flushPaint()
{
    m_sincePaint.start();
    // The requests are taken and cleared before the scene is told, so that any made from then on
    // are gathered afresh.
    const bool all = m_paintAll;
    const QRectF rect = m_paintRect;
    m_paintAll = false;
    m_paintRect = QRectF();
    if (all)
        QGraphicsScene::update();
    else if (!rect.isEmpty())
        QGraphicsScene::update(rect);
}

void UIVTreeScene::changed()
{
    // Set inside a batch too: m_rows may now point at deleted items, and ensureRows refuses to
    // hand them out until a new layout.
    m_rowsValid = false;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    // The rows themselves are laid out when they are next needed (painting, a hit, a row's rectangle), so a
    // run of single changes costs one layout.
    fitSceneRect();
    update();
}

void UIVTreeScene::rowChanged(_ZELTREEITEM *item)
{
    if (!item)
        return;
    if (m_batch > 0) {
        m_batchChanged = true;
        return;
    }
    // With the layout current, a row outside the laid-out ones is not in view: nothing shows the change yet.
    if (!m_rowsValid)
        update();
    else if (laidOut(item))
        update(QRectF(0, item->row * m_itemHeight, sceneWidth(), m_itemHeight));
}

void UIVTreeScene::collectRows(std::vector<_ZELTREEITEM *> &rows) const
{
    rows.clear();
    rows.reserve(std::size_t(m_root.rowsBelow));
    for (_ZELTREEITEM *item = m_root.firstChild; item; item = nextRow(item))
        rows.push_back(item);
}

_ZELTREEITEM *UIVTreeScene::nextRow(_ZELTREEITEM *item) const
{
    // A walk from parent to children: an open item's first child, else the next sibling, else that
    // of the nearest ancestor having one. A top item without a next sibling ends it with null.
    // Closed ancestors are not checked, so the given item must itself be shown.
    if (item->expanded && item->firstChild)
        return item->firstChild;
    while (item->parent != &m_root && !item->nextSibling)
        item = item->parent;
    return item->nextSibling;
}

_ZELTREEITEM *UIVTreeScene::itemAtRow(int row) const
{
    if (row < 0 || row >= m_root.rowsBelow)
        return nullptr;
    // Whole subtrees above the row are stepped over by their row counts.
    _ZELTREEITEM *item = m_root.firstChild;
    while (item) {
        // Say A is open with 3 rows below it and B follows. Row 4 is past A's 4 rows, so it
        // becomes row 0 at B, which is returned. Row 2 lies inside A: one is taken off for A's own
        // row and the search goes on at its first child with row 1.
        const int rows = 1 + (item->expanded ? item->rowsBelow : 0);
        if (row >= rows) {
            row -= rows;
            item = item->nextSibling;
        } else if (row == 0) {
            return item;
        } else {
            --row;
            item = item->firstChild;
        }
    }
    return nullptr;
}

void UIVTreeScene::viewRows(int &first, int &end) const
{
    first = 0;
    end = m_root.rowsBelow;
    if (!m_view)
        return;
    const QRectF seen = m_view->mapToScene(m_view->viewport()->rect()).boundingRect();
    // With rows 20 high and the view showing 50 to 130, first is 2 (2.5 rounded down) and end is 8
    // (6.5 rounded up, plus one spare row).
    first = std::max(0, int(std::floor(seen.top() / m_itemHeight)));
    end = std::min(end, int(std::ceil(seen.bottom() / m_itemHeight)) + 1);
}

bool UIVTreeScene::laidOut(const _ZELTREEITEM *item) const
{
    // The row number stored in an item may come from an earlier layout, so the slot must also hold
    // this very item. The answer counts only while m_rowsValid is true.
    const int at = item->row - m_rowsFirst;
    return at >= 0 && at < int(m_rows.size()) && m_rows[std::size_t(at)] == item;
}

bool UIVTreeScene::ensureRows(int first, int end)
{
    int viewFirst = 0;
    int viewEnd = 0;
    viewRows(viewFirst, viewEnd);
    if (first < 0 || end <= first) {
        first = viewFirst;
        end = viewEnd;
    }
    end = std::min(end, m_root.rowsBelow);
    // One continuous run of rows is kept, so the asked range is covered only when it lies wholly
    // inside that run.
    const bool covered = first >= m_rowsFirst && end <= m_rowsFirst + int(m_rows.size());
    if (m_rowsValid && (covered || end <= first))
        return true;
    if (m_batch > 0 && !m_rowsValid)
        return false;
    // Only a layout after a change is counted; one that merely moves to other rows is not.
    if (!m_rowsValid)
        ++m_layouts;
    // The view's rows are laid out with the ones asked for, so that a change in view finds its row.
    if (viewEnd > viewFirst) {
        // The two ranges are joined into one run: rows 10 to 12 asked for with 2 to 8 in view lay
        // out 2 to 12.
        first = std::min(first, viewFirst);
        end = std::max(end, std::min(viewEnd, m_root.rowsBelow));
    }
    m_rows.clear();
    m_rowsFirst = std::max(0, first);
    int row = m_rowsFirst;
    for (_ZELTREEITEM *item = itemAtRow(row); item && row < end; item = nextRow(item), ++row) {
        item->row = row;
        m_rows.push_back(item);
    }
    m_laidOutRows += std::int64_t(m_rows.size());
    m_rowsValid = true;
    return true;
}

bool UIVTreeScene::isShown(const _ZELTREEITEM *item) const
{
    if (!resolve(item))
        return false;
    for (const _ZELTREEITEM *up = item->parent; up && up != &m_root; up = up->parent) {
        if (!up->expanded)
            return false;
    }
    return true;
}

int UIVTreeScene::rowOf(const _ZELTREEITEM *item)
{
    if (!isShown(item))
        return -1;
    if (ensureRows() && laidOut(item))
        return item->row;
    // Outside the laid-out rows (or inside a batch), the rows above the item are counted from its siblings'
    // extents.
    int row = 0;
    // Say A is closed and B after it is open with children x and y. For y, x gives 1 and the
    // parent's own row 1 more; then A gives 1, so y is at row 3.
    for (const _ZELTREEITEM *p = item; p != &m_root; p = p->parent) {
        for (const _ZELTREEITEM *s = p->prevSibling; s; s = s->prevSibling)
            row += 1 + (s->expanded ? s->rowsBelow : 0);
        if (p->parent != &m_root)
            ++row;
    }
    return row;
}

int UIVTreeScene::sceneWidth() const
{
    return m_view ? std::max(1, m_view->viewport()->width()) : std::max(1, int(sceneRect().width()));
}

void UIVTreeScene::fitSceneRect()
{
    const QRectF rect(0, 0, sceneWidth(), std::max(1, m_root.rowsBelow * m_itemHeight));
    if (rect != sceneRect())
        setSceneRect(rect);
}

void UIVTreeScene::scrollTo(_ZELTREEITEM *item)
{
    if (!m_view)
        return;
    const QRect rect = GetItemRect(item);
    if (!rect.isEmpty())
        m_view->ensureVisible(rect, 0, 0);
}

void UIVTreeScene::EnsureVisible(_ZELTREEITEM *item)
{
    _ZELTREEITEM *it = resolve(item);
    if (!it)
        return;
    bool opened = false;
    // setExpanded stands before the "||" so that it runs for each parent, even once one has been
    // opened.
    for (_ZELTREEITEM *up = it->parent; up && up != &m_root; up = up->parent)
        opened = setExpanded(up, true) || opened;
    if (opened)
        changed();
    // One item is remembered per batch, so the last call wins.
    if (m_batch > 0) {
        m_pendingVisible = it;
        m_batchChanged = true;
        return;
    }
    scrollTo(it);
}

void UIVTreeScene::moveMark(_ZELTREEITEM *&mark, _ZELTREEITEM *item)
{
    if (item == mark)
        return;
    // The mark moves before the repaints are asked for, and rowChanged ignores null on either
    // side.
    _ZELTREEITEM *old = mark;
    mark = item;
    rowChanged(old);
    rowChanged(item);
}

void UIVTreeScene::Select(_ZELTREEITEM *item)
{
    // An item that is not in the tree resolves to null, which clears the selection.
    moveMark(m_selected, resolve(item));
}

QRect UIVTreeScene::GetItemRect(_ZELTREEITEM *item)
{
    const int row = rowOf(item);
    return row < 0 ? QRect() : QRect(0, row * m_itemHeight, sceneWidth(), m_itemHeight);
}

std::vector<_ZELTREEITEM *> UIVTreeScene::visibleItems()
{
    // Listed without a layout: the layout holds only the rows in view.
    std::vector<_ZELTREEITEM *> rows;
    collectRows(rows);
    return rows;
}

_ZELTREEITEM *UIVTreeScene::itemAt(const QPointF &point)
{
    // Inside a batch the rows are not laid out, so nothing can be hit.
    if (point.y() < 0 || point.x() < 0 || !ensureRows())
        return nullptr;
    const auto row = std::size_t(point.y()) / std::size_t(m_itemHeight);
    // For a row above the laid-out ones this unsigned subtraction wraps round, so the next test
    // compares the rows first. Rows outside the run are found through the row counts.
    const std::size_t at = row - std::size_t(m_rowsFirst);
    if (row >= std::size_t(m_rowsFirst) && at < m_rows.size())
        return m_rows[at];
    return row < std::size_t(m_root.rowsBelow) ? itemAtRow(int(row)) : nullptr;
}

int UIVTreeScene::rowTop(_ZELTREEITEM *item)
{
    const int row = rowOf(item);
    return row < 0 ? -1 : row * m_itemHeight;
}

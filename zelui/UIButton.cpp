/*
 * Draws rows of elements as one button and turns mouse events into notifications about single
 * elements. Layout() computes one rectangle per element into m_rects, which runs parallel to
 * m_items by index; painting, hit tests and tool tips all read it, so a change to the items must
 * be followed by Layout(). The mouse handlers keep the element under the cursor in m_hover and the
 * one the press began on in m_pressed. A slot run by a notification may destroy the button, so the
 * handlers check for that before going on.
 */
#include "zelui/UIButton.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

UIButton::UIButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Without tracking, move events come only while a mouse button is held, and m_hover would not
    // follow the cursor.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void UIButton::SetImageList(ZelImageList *images)
{
    m_images = images;
    update();
}

int UIButton::SubItem_InsertItem(int index, const edBase *elements, int count)
{
    if (!elements || count <= 0)
        return -1;
    if (index < 0 || index > SubItem_Count())
        index = SubItem_Count();
    m_items.insert(m_items.begin() + index, edBaseVector(elements, elements + count));
    // Hits are plain indexes, which an insertion can shift, so both are dropped. A press in
    // progress then ends without an element click.
    m_hover = Hit();
    m_pressed = Hit();
    Layout();
    return index;
}

bool UIButton::SubItem_SetSubItem(const char *name, const edBase *element, uint mask)
{
    if (!name || !element)
        return false;
    const std::string target = element->name();
    for (edBaseVector &item : m_items) {
        if (item.empty() || !item.front().nameIs(name))
            continue;
        for (edBase &e : item) {
            if (e.nameIs(target.c_str())) {
                e.update(*element, mask);
                Layout();
                return true;
            }
        }
        // Only the first sub-item with this name is searched; a later one of the same name is not
        // tried.
        return false;
    }
    return false;
}

const edBaseVector *UIButton::SubItem_Elements(int index) const
{
    return (index >= 0 && index < SubItem_Count()) ? &m_items[index] : nullptr;
}

void UIButton::Layout()
{
    m_rects.clear();
    const int n = SubItem_Count();
    if (n > 0) {
        // Integer division: 100 pixels shared by 3 sub-items give rows of 33, and the last pixel
        // line belongs to none.
        const int rowHeight = height() / n;
        for (int i = 0; i < n; ++i)
            m_rects.append(ElementPainter::layout(m_items[i], QRect(0, i * rowHeight, width(), rowHeight)));
    }
    update();
}

QRect UIButton::elementRect(int item, int element) const
{
    if (item < 0 || item >= m_rects.size() || element < 0 || element >= m_rects[item].size())
        return QRect();
    return m_rects[item][element];
}

UIButton::Hit UIButton::hitAt(const QPoint &pos) const
{
    // The last element drawn is on top, so it wins where elements overlap.
    for (int i = m_rects.size() - 1; i >= 0; --i) {
        for (int j = m_rects[i].size() - 1; j >= 0; --j) {
            if (m_rects[i][j].contains(pos))
                return Hit { i, j };
        }
    }
    return Hit();
}

void UIButton::notifyElement(const Hit &hit, std::uint8_t mark)
{
    if (!hit.valid() || hit.item >= SubItem_Count() || hit.element >= static_cast<int>(m_items[hit.item].size()))
        return;
    // The mark is set on a local copy, so the stored element keeps its own. Both the copy and the
    // notify data die when this method returns: a slot must use them during the emit and keep no
    // pointer to them.
    edBase element = m_items[hit.item][hit.element];
    element.setMark(mark);
    treeNotifyData notify;
    notify.name = mark ? QStringLiteral("click") : QStringLiteral("press");
    notify.kind = treeNotifyData::KindElementClick;
    notify.element = &element;
    emit triggerNotify(&notify);
}

bool UIButton::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const Hit hit = hitAt(help->pos());
        const char16_t *hint = hit.valid() ? m_items[hit.item][hit.element].altText() : nullptr;
        if (hint) {
            QToolTip::showText(help->globalPos(), QString::fromUtf16(hint), this);
            return true;
        }
    }
    // An element without a hint, or a spot outside all elements, gets the widget's ordinary tool
    // tip handling.
    return QAbstractButton::event(e);
}

void UIButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < SubItem_Count() && i < m_rects.size(); ++i) {
        const edBaseVector &item = m_items[i];
        for (int j = 0; j < static_cast<int>(item.size()) && j < m_rects[i].size(); ++j) {
            ElementPainter::State state = ElementPainter::Normal;
            // Down needs the cursor still over the pressed element: dragging off it takes the
            // pressed look away, and dragging back restores it.
            const Hit here { i, j };
            if (!isEnabled())
                state = ElementPainter::Disabled;
            else if (m_pressed == here && m_hover == here)
                state = ElementPainter::Down;
            else if (m_hover == here)
                state = ElementPainter::Hover;
            ElementPainter::paint(painter, item[j], m_rects[i][j], m_images, state);
        }
    }
}

void UIButton::resizeEvent(QResizeEvent *e)
{
    QAbstractButton::resizeEvent(e);
    Layout();
}

void UIButton::mouseMoveEvent(QMouseEvent *e)
{
    const Hit hit = hitAt(e->pos());
    if (!(hit == m_hover)) {
        m_hover = hit;
        update();
    }
    QAbstractButton::mouseMoveEvent(e);
}

void UIButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_hover = hitAt(e->pos());
        m_pressed = m_hover;
        update();
        // A slot may close the window and with it this button.
        QPointer<UIButton> alive(this);
        // The element's press is reported before the base class handles the event, so
        // triggerNotify comes ahead of pressed().
        notifyElement(m_pressed, 0);
        if (!alive)
            return;
    }
    QAbstractButton::mousePressEvent(e);
}

void UIButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        // Copied before the reset, because the comparison below still needs it. Two empty hits
        // compare equal, so validity is asked as well as equality.
        const Hit pressed = m_pressed;
        m_pressed = Hit();
        m_hover = hitAt(e->pos());
        update();
        QPointer<UIButton> alive(this);
        if (pressed.valid() && pressed == m_hover)
            notifyElement(pressed, 1);
        if (!alive)
            return;
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void UIButton::leaveEvent(QEvent *e)
{
    m_hover = Hit();
    update();
    QAbstractButton::leaveEvent(e);
}

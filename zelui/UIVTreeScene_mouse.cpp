// The mouse on the tree: selection, the open/close buttons, hover, hints, and the notifications the owner
// answers (clicks and the three drag-and-drop queries).
#include "zelui/UIVTreeScene.h"

#include <QApplication>
#include <QGraphicsSceneHelpEvent>
#include <QGraphicsSceneMouseEvent>
#include <QToolTip>

// The data lives in this call's stack frame and its result is read as soon as the emit returns, so
// a receiver must answer during the signal and must not keep the pointer.
std::uint16_t UIVTreeScene::notify(treeNotifyData::Kind kind, const char *name, _ZELTREEITEM *item, _ZELTREEITEM *item2)
{
    treeNotifyData data;
    data.kind = kind;
    data.name = QLatin1String(name);
    data.item = item;
    data.item2 = item2;
    emit TreeNotify(&data);
    return data.result;
}

// Clearing m_pressed too keeps a drag that was broken off from starting again while the button
// stays down: mouseMoveEvent then waits for a new left press.
void UIVTreeScene::endDrag()
{
    moveMark(m_dropTarget, nullptr);
    m_dragged = nullptr;
    m_askedTarget = nullptr;
    m_pressed = nullptr;
}

void UIVTreeScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    _ZELTREEITEM *item = itemAt(event->scenePos());
    m_pressed = nullptr;
    if (!item)
        return;
    Select(item);
    if (event->button() == Qt::RightButton) {
        notify(treeNotifyData::KindMouseCommand, "rclick", item);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = item;
    const int element = elementAt(item, event->scenePos());
    // The toggle comes before the click is sent, so the owner answers the click after it. A button
    // on a childless item only clicks.
    if (element >= 0 && item->elements[std::size_t(element)].type() == edBase::TypeButton && item->childCount > 0)
        expand(item, TVE_TOGGLE);
    notify(treeNotifyData::KindMouseCommand, "click", item);
}

void UIVTreeScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) {
        moveMark(m_hover, itemAt(event->scenePos()));
        return;
    }
    if (!m_dragEnabled || !m_pressed)
        return;
    if (!m_dragged) {
        // Manhattan length adds both axes: with a start distance of 10, moving 6 across and 3 down
        // is not yet a drag, 6 and 4 is.
        const QPointF moved = event->scenePos() - event->buttonDownScenePos(Qt::LeftButton);
        if (moved.manhattanLength() < QApplication::startDragDistance())
            return;
        _ZELTREEITEM *candidate = m_pressed;
        const bool allowed = notify(treeNotifyData::KindDragQuery, "dragable", candidate) != 0;
        // The owner may have changed the tree while it answered.
        if (!allowed || !contains(candidate)) {
            // Forgetting the press makes a refusal last until the next press, so the owner is not
            // asked again on every move.
            m_pressed = nullptr;
            return;
        }
        m_dragged = candidate;
    }
    _ZELTREEITEM *target = itemAt(event->scenePos());
    // A refused target is remembered as well, so the owner is asked again only after the pointer
    // has been over something else.
    if (target == m_askedTarget)
        return;
    m_askedTarget = target;
    bool accepted = false;
    if (target && target != m_dragged) {
        bool inside = false;
        // Climbs from the target to the root. If B is a child of the dragged A, the walk meets A
        // and B is refused without asking the owner, since the move would put A inside itself.
        for (const _ZELTREEITEM *up = target; up && !inside; up = up->parent)
            inside = up == m_dragged;
        accepted = !inside && notify(treeNotifyData::KindDragQuery, "acceptable", target) != 0;
    }
    // m_dragged was set above, so null here means it was cleared while the owner answered.
    if ((target && !contains(target)) || !m_dragged) {
        endDrag();
        return;
    }
    moveMark(m_dropTarget, accepted ? target : nullptr);
}

void UIVTreeScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Both are copied first because endDrag clears them.
    _ZELTREEITEM *dragged = m_dragged;
    _ZELTREEITEM *target = m_dropTarget;
    endDrag();
    if (!dragged || !target)
        return;
    // The item shows under its new parent at once; the owner is told of the drop with the item already moved,
    // and may put it back (as it does when the move is refused).
    if (target != dragged->parent)
        moveItem(dragged, target, TVI_LAST);
    notify(treeNotifyData::KindDragQuery, "candrop", target, dragged);
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so it neither
// toggles a branch nor arms a drag.
void UIVTreeScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (_ZELTREEITEM *item = itemAt(event->scenePos())) {
        Select(item);
        notify(treeNotifyData::KindDoubleClick, "dblclick", item);
    }
}

void UIVTreeScene::helpEvent(QGraphicsSceneHelpEvent *event)
{
    QString hint;
    if (_ZELTREEITEM *item = itemAt(event->scenePos())) {
        const int element = elementAt(item, event->scenePos());
        if (element >= 0 && item->elements[std::size_t(element)].altText())
            hint = QString::fromUtf16(item->elements[std::size_t(element)].altText());
    }
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->screenPos(), hint, event->widget());
    event->setAccepted(!hint.isEmpty());
}

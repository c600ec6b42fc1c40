#pragma once

#include "zelui/ElementPainter.h"
#include "zelui/edBase.h"
#include "zelui/treeNotifyData.h"

#include <QAbstractButton>
#include <QVector>

#include <vector>

class ZelImageList;

// A button drawn from sub-items, each a row of elements (the same format as tree items) whose pictures
// come from an image list. The button emits clicked() like any button; besides, a press on an element
// and a click on it (press and release over the same element) are reported through triggerNotify with
// kind 13 and a copy of the element whose byte 33 is 0 for the press and 1 for the click.
class UIButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit UIButton(QWidget *parent = nullptr);

    // The pictures the elements refer to; not owned.
    void SetImageList(ZelImageList *images);
    ZelImageList *imageList() const { return m_images; }

    // Inserts a sub-item made of copies of count elements before index (at the end when the index is
    // outside the list) and returns its index; -1 when no element was given.
    int SubItem_InsertItem(int index, const edBase *elements, int count);
    // Updates, in the sub-item whose first element has the given name, the element of the same name as
    // element, copying the parts chosen by mask (edBase::UpdateMask). False when either is missing.
    bool SubItem_SetSubItem(const char *name, const edBase *element, uint mask);
    int SubItem_Count() const { return static_cast<int>(m_items.size()); }
    // The elements of a sub-item, or null outside the list.
    const edBaseVector *SubItem_Elements(int index) const;

    // Places the sub-items (one row each, top to bottom, sharing the height) and their elements.
    void Layout();
    // Where an element of a sub-item is drawn; empty when it takes no room or does not exist.
    QRect elementRect(int item, int element) const;

signals:
    void triggerNotify(treeNotifyData *notify);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    struct Hit
    {
        int item = -1;
        int element = -1;
        bool valid() const { return item >= 0 && element >= 0; }
        bool operator==(const Hit &other) const { return item == other.item && element == other.element; }
    };

    Hit hitAt(const QPoint &pos) const;
    void notifyElement(const Hit &hit, std::uint8_t mark);

    ZelImageList *m_images = nullptr;
    std::vector<edBaseVector> m_items;
    QVector<QVector<QRect>> m_rects;
    Hit m_hover;
    Hit m_pressed;
};

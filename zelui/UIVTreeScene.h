#pragma once

#include "zelui/UITreeView.h"
#include "zelui/treeNotifyData.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>

#include <vector>

class ZelImageList;

// A tree drawn on a graphics scene: one row per shown item, each row drawn from its elements (image
// elements from the image list, text elements as their text), children indented under their parent. Mouse
// clicks on a row become TreeNotify notifications to the owner.
class UIVTreeScene : public QGraphicsScene, public UITreeView
{
    Q_OBJECT

public:
    static constexpr int kIndent = 20;

    explicit UIVTreeScene(QObject *parent = nullptr);
    ~UIVTreeScene() override;

    // The view that shows the scene; the scene follows its width.
    void SetView(QGraphicsView *view);
    QGraphicsView *view() const { return m_view; }
    // 1: the vertical scroll bar shows only when needed; 0: never.
    void SetScrollPlicy(int policy);
    int scrollPolicy() const { return m_scrollPolicy; }
    // Scrolls so that the item's row is in view; a null item does nothing.
    void EnsureVisible(_ZELTREEITEM *item);

    void setImageList(ZelImageList *list) override;
    ZelImageList *imageList() const { return m_images; }
    void setItemHeight(int height) override;
    int itemHeight() const { return m_itemHeight; }
    void setColor(int index, const QColor &colour) override;
    QColor color(int index) const;
    void setDragEnabled(int enabled) override;
    bool dragEnabled() const { return m_dragEnabled; }

    void beginUpdate() override;
    void endUpdate() override;

    _ZELTREEITEM *rootItem() override { return &m_root; }
    _ZELTREEITEM *insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count) override;
    void deleteItem(_ZELTREEITEM *item) override;
    void deleteAllItems() override;

    // The item whose first element has the name (ASCII case ignored), or null.
    _ZELTREEITEM *findItem(const char *name) const;
    // The shown rows, top to bottom.
    std::vector<_ZELTREEITEM *> visibleItems() const;
    // The row's item at a scene point, or null.
    _ZELTREEITEM *itemAt(const QPointF &point) const;
    // The item's row top in scene coordinates; -1 while it is not shown.
    int rowTop(_ZELTREEITEM *item) const;

signals:
    void TreeNotify(treeNotifyData *data);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void relayout();
    void drawRow(QPainter *painter, _ZELTREEITEM *item, int depth, int top) const;
    void notify(treeNotifyData::Kind kind, const char *name, _ZELTREEITEM *item);

    _ZELTREEITEM m_root;
    QPointer<QGraphicsView> m_view;
    ZelImageList *m_images = nullptr;
    _ZELTREEITEM *m_selected = nullptr;
    QColor m_colours[2];
    int m_itemHeight = 20;
    int m_scrollPolicy = 0;
    int m_batch = 0;
    bool m_dragEnabled = false;
};

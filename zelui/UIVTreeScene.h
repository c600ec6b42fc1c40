#pragma once

#include "zelui/UITreeView.h"
#include "zelui/edBasePool.h"
#include "zelui/treeNotifyData.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QHelpEvent;

// A tree drawn on a graphics scene, one row per shown item, each row drawn from its elements. Items are
// plain structs found by key through an index; every change costs only the items it touches, and the rows
// are laid out at most once per update batch, lazily, when they are next needed, and then only the rows the
// view shows. Repaints are gathered into at most one a frame; painting draws only the rows inside the exposed
// area. A parent may keep its children in an order of the owner's, with an index to find a new child's place. Mouse
// actions become TreeNotify notifications to the owner: "rclick" and "click" (kind 6), a double click (kind 7) and the
// drag queries "dragable", "acceptable" and "candrop" (kind 14).
class UIVTreeScene : public QGraphicsScene, public UITreeView
{
    Q_OBJECT

public:
    explicit UIVTreeScene(QObject *parent = nullptr);
    ~UIVTreeScene() override;

    // The view that shows the scene; the scene follows its width.
    void SetView(QGraphicsView *view);
    QGraphicsView *view() const { return m_view; }
    // 1: the vertical scroll bar shows only when needed; 0: never.
    void SetScrollPlicy(int policy);
    int scrollPolicy() const { return m_scrollPolicy; }
    // Opens every item / closes every item that has children.
    void ExpandAll();
    void CollapseAll();
    // Opens the item's parents and scrolls its row into view (after the batch, inside one).
    void EnsureVisible(_ZELTREEITEM *item);
    // Makes the item the selected one (null clears the selection).
    void Select(_ZELTREEITEM *item);
    _ZELTREEITEM *selectedItem() const { return m_selected; }
    // The item's row in scene coordinates; empty while the item is not shown.
    QRect GetItemRect(_ZELTREEITEM *item);

    // UITreeView
    void setImageList(ZelImageList *list) override;
    void setItemHeight(int height) override;
    void setColor(int index, const QColor &colour) override;
    void setDragEnabled(int enabled) override;
    void beginUpdate() override;
    void endUpdate() override;
    void relayout() override;
    _ZELTREEITEM *rootItem() override { return &m_root; }
    _ZELTREEITEM *insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, const edBase *elements, int count) override;
    // The same, taking the elements over.
    _ZELTREEITEM *insertItem(_ZELTREEITEM *parent, _ZELTREEITEM *after, edBaseVector &&elements);
    // Points the elements' bytes at the copies the scene keeps for its items (all but the first, the item's own
    // name), so that items made from them later are taken in without their bytes being compared.
    void shareElements(edBase *elements, int count);
    void deleteItem(_ZELTREEITEM *item) override;
    void deleteAllItems() override;
    _ZELTREEITEM *findItem(const char *name) const override;
    std::string getItemName(const _ZELTREEITEM *item) const override;
    _ZELTREEITEM *getParent(const _ZELTREEITEM *item) const override;
    _ZELTREEITEM *getChild(const _ZELTREEITEM *item) const override;
    _ZELTREEITEM *getLastChild(const _ZELTREEITEM *item) const override;
    _ZELTREEITEM *getNextSibling(const _ZELTREEITEM *item) const override;
    _ZELTREEITEM *getPrevSibling(const _ZELTREEITEM *item) const override;
    int getChildCount(const _ZELTREEITEM *item) const override;
    int getLevel(const _ZELTREEITEM *item) const override;
    const edBase *getElement(const _ZELTREEITEM *item, const char *name) const override;
    const edBase *getElementAt(const _ZELTREEITEM *item, int index) const override;
    int getElementCount(const _ZELTREEITEM *item) const override;
    bool updateElement(_ZELTREEITEM *item, const edBase *from, std::uint32_t mask) override;
    bool updateElement(_ZELTREEITEM *item, const char *name, const edBase *from, std::uint32_t mask) override;
    void setItemState(_ZELTREEITEM *item, std::uint32_t state) override;
    std::uint32_t getItemState(const _ZELTREEITEM *item) const override;
    bool expand(_ZELTREEITEM *item, int code) override;
    bool isExpanded(const _ZELTREEITEM *item) const override;
    void sortChildren(_ZELTREEITEM *parent, const ItemLess &less) override;
    void setChildOrder(_ZELTREEITEM *parent, const ItemKey &key) override;
    void orderChildren(_ZELTREEITEM *parent) override;
    bool moveItem(_ZELTREEITEM *item, _ZELTREEITEM *newParent, _ZELTREEITEM *after) override;

    ZelImageList *imageList() const { return m_images; }
    int itemHeight() const { return m_itemHeight; }
    QColor color(int index) const;
    bool dragEnabled() const { return m_dragEnabled; }
    bool inUpdate() const { return m_batch > 0; }
    // Whether the item is in this tree (the top counts).
    bool contains(const _ZELTREEITEM *item) const;
    // Number of items in the tree.
    int itemCount() const { return int(m_live.size()); }
    // Makes room in the item indexes for this many items in all, so that a long fill does not grow them step by step.
    void reserve(int items);
    // Number of rows shown (kept as items change, without a layout).
    int rowCount() const { return m_root.rowsBelow; }

    // The shown rows, top to bottom.
    std::vector<_ZELTREEITEM *> visibleItems();
    // The row's item at a scene point, or null.
    _ZELTREEITEM *itemAt(const QPointF &point);
    // The item's row top in scene coordinates; -1 while it is not shown.
    int rowTop(_ZELTREEITEM *item);

    // Asks for a repaint of the rectangle (all of the scene when null). Requests are gathered: the scene is
    // repainted at most once a frame, within one frame of the first request.
    void update(const QRectF &rect = QRectF());

    // What the scene has done, for checks of its cost, since creation: layouts of the rows after changes, rows
    // laid out, paints and rows painted.
    int layoutCount() const { return m_layouts; }
    std::int64_t laidOutRows() const { return m_laidOutRows; }
    int paintCount() const { return m_paints; }
    std::int64_t paintedRows() const { return m_paintedRows; }

signals:
    void TreeNotify(treeNotifyData *data);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void helpEvent(QGraphicsSceneHelpEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A parent's kept order and its index.
    struct ChildOrder
    {
        // By key, and among equal keys in the order the children were placed in.
        struct Before
        {
            bool operator()(const _ZELTREEITEM *a, const _ZELTREEITEM *b) const
            {
                return a->orderKey < b->orderKey || (a->orderKey == b->orderKey && a->orderSeq < b->orderSeq);
            }
        };

        ItemKey key;
        // Every child, in the children's own order while valid.
        std::set<_ZELTREEITEM *, Before, PagePoolAllocator<_ZELTREEITEM *>> index;
        bool valid = false;
        std::uint32_t nextSeq = 1;
    };

    // Items (UIVTreeScene_items.cpp)
    _ZELTREEITEM *resolve(const _ZELTREEITEM *item) const;
    _ZELTREEITEM *resolveParent(const _ZELTREEITEM *item) const;
    // keepOrder: the item's place was found in the parent's kept order and the index holds it already.
    void link(_ZELTREEITEM *parent, _ZELTREEITEM *after, _ZELTREEITEM *item, bool keepOrder = false);
    void unlink(_ZELTREEITEM *item);
    void addKey(_ZELTREEITEM *item);
    void removeKey(_ZELTREEITEM *item);
    void forgetSubtree(_ZELTREEITEM *item);
    void freeSubtree(_ZELTREEITEM *item);
    void setLevels(_ZELTREEITEM *item, int level);
    void addRows(_ZELTREEITEM *parent, int delta);
    int recountRows(_ZELTREEITEM *item);
    bool setExpanded(_ZELTREEITEM *item, bool open);
    void dropPointersInto(const _ZELTREEITEM *item);
    void relinkChildren(_ZELTREEITEM *parent, const std::vector<_ZELTREEITEM *> &children);
    // Kept orders (UIVTreeScene_order.cpp)
    ChildOrder *orderOf(const _ZELTREEITEM *parent) const;
    void dropOrderIndex(_ZELTREEITEM *parent);
    // Sorts the children when they are out of order and builds the index; true when an item moved.
    bool restoreOrder(_ZELTREEITEM *parent, ChildOrder &order);
    // The place of a new child in the kept order (entered in the index), as insertItem takes it.
    _ZELTREEITEM *sortedPlace(_ZELTREEITEM *parent, ChildOrder &order, _ZELTREEITEM *item);
    // A child linked at a fixed place stays in the index when it came last in order, else the index goes.
    void noteLinked(_ZELTREEITEM *parent, _ZELTREEITEM *item);
    void noteUnlinked(_ZELTREEITEM *item);
    // After an element change of a child: its new key, and its new place in the index while still in order.
    void rekeyInOrder(_ZELTREEITEM *item);

    // Layout (UIVTreeScene.cpp)
    void changed();
    void rowChanged(_ZELTREEITEM *item);
    // Moves a row mark (selection, hover, drop target) to the item and repaints both rows.
    void moveMark(_ZELTREEITEM *&mark, _ZELTREEITEM *item);
    // Lays out the rows the view shows (every row without a view), and those from first to end when given;
    // false inside a batch that changed the rows.
    bool ensureRows(int first = -1, int end = -1);
    // The rows the view shows, [first, end).
    void viewRows(int &first, int &end) const;
    // The shown items in row order.
    void collectRows(std::vector<_ZELTREEITEM *> &rows) const;
    // The shown item at the row, found through the row counts; null past the last row.
    _ZELTREEITEM *itemAtRow(int row) const;
    // The shown item after this one, in row order.
    _ZELTREEITEM *nextRow(_ZELTREEITEM *item) const;
    // Whether the item is one of the laid-out rows.
    bool laidOut(const _ZELTREEITEM *item) const;
    int rowOf(const _ZELTREEITEM *item);
    void flushPaint();
    bool isShown(const _ZELTREEITEM *item) const;
    void fitSceneRect();
    void scrollTo(_ZELTREEITEM *item);
    int sceneWidth() const;

    // Drawing (UIVTreeScene_paint.cpp)
    void drawRow(QPainter *painter, _ZELTREEITEM *item, const QRect &row) const;
    QVector<QRect> elementRects(const _ZELTREEITEM *item, const QRect &row) const;
    int elementAt(_ZELTREEITEM *item, const QPointF &point);

    // Mouse (UIVTreeScene_mouse.cpp)
    std::uint16_t notify(
        treeNotifyData::Kind kind, const char *name, _ZELTREEITEM *item, _ZELTREEITEM *item2 = nullptr);
    void endDrag();

    _ZELTREEITEM m_root;
    // Every item of the tree, to tell live pointers from stale ones.
    std::unordered_set<const _ZELTREEITEM *, std::hash<const _ZELTREEITEM *>, std::equal_to<const _ZELTREEITEM *>,
        PagePoolAllocator<const _ZELTREEITEM *>>
        m_live;
    // Items by key (the first element's name, ASCII lower case); the first of equal keys is found.
    std::unordered_map<std::string, _ZELTREEITEM *, std::hash<std::string>, std::equal_to<std::string>,
        PagePoolAllocator<std::pair<const std::string, _ZELTREEITEM *>>>
        m_keys;
    // The later items of a key held by another, in the order they came (rare: keys are unique in use).
    std::unordered_map<std::string, std::vector<_ZELTREEITEM *>> m_laterKeys;
    // The items' element bytes, each distinct record held once.
    edBasePool m_elementBytes;
    // Parents' kept orders.
    std::unordered_map<const _ZELTREEITEM *, std::unique_ptr<ChildOrder>> m_orders;
    // The rows of the last layout, from row m_rowsFirst on; valid while m_rowsValid.
    std::vector<_ZELTREEITEM *> m_rows;
    int m_rowsFirst = 0;
    bool m_rowsValid = true;
    // Repaints asked for and not yet handed to the scene.
    QTimer m_paintTimer;
    QElapsedTimer m_sincePaint;
    QRectF m_paintRect;
    bool m_paintAll = false;

    QPointer<QGraphicsView> m_view;
    ZelImageList *m_images = nullptr;
    QColor m_colours[2];
    int m_itemHeight = 20;
    int m_scrollPolicy = 0;
    int m_batch = 0;
    bool m_batchChanged = false;
    bool m_dragEnabled = false;

    _ZELTREEITEM *m_selected = nullptr;
    _ZELTREEITEM *m_hover = nullptr;
    _ZELTREEITEM *m_pendingVisible = nullptr;
    _ZELTREEITEM *m_pressed = nullptr;
    QPointF m_pressPos;
    _ZELTREEITEM *m_dragged = nullptr;
    _ZELTREEITEM *m_dropTarget = nullptr;
    _ZELTREEITEM *m_askedTarget = nullptr;

    int m_layouts = 0;
    std::int64_t m_laidOutRows = 0;
    int m_paints = 0;
    std::int64_t m_paintedRows = 0;
};

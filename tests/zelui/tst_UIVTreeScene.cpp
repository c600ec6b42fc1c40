// The tree scene the room's lists are drawn with: where items go, what removing takes with it, finding items
// by key, the rows shown, the update batch and the notifications a click sends.
#include "zelui/UIVTreeScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QtTest>

#include <string>

Q_DECLARE_METATYPE(treeNotifyData *)

namespace {

_ZELTREEITEM *add(UIVTreeScene &scene, _ZELTREEITEM *parent, _ZELTREEITEM *after, const char *key)
{
    edBase element;
    element.setName(key);
    element.setType(edBase::TypeItem);
    return scene.insertItem(parent, after, &element, 1);
}

QStringList keys(UIVTreeScene &scene)
{
    QStringList list;
    for (const _ZELTREEITEM *item : scene.visibleItems())
        list.append(QString::fromStdString(item->elements.front().name()));
    return list;
}

} // namespace

class tst_UIVTreeScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<treeNotifyData *>(); }

    void insertPlaces()
    {
        UIVTreeScene scene;
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        _ZELTREEITEM *b = add(scene, group, TVI_LAST, "u2");
        add(scene, group, TVI_FIRST, "u1");
        add(scene, group, b, "u3");
        add(scene, group, TVI_LAST, "u4");
        add(scene, nullptr, TVI_LAST, "g2");
        QCOMPARE(keys(scene), (QStringList { "g1", "u1", "u2", "u3", "u4", "g2" }));
        QCOMPARE(scene.rowTop(b), 2 * scene.itemHeight());
    }

    void collapsedChildrenAreNotRows()
    {
        UIVTreeScene scene;
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        _ZELTREEITEM *user = add(scene, group, TVI_LAST, "u1");
        scene.expand(group, UITreeView::TVE_COLLAPSE);
        QCOMPARE(keys(scene), QStringList { "g1" });
        QCOMPARE(scene.rowTop(user), -1);
        QCOMPARE(scene.findItem("U1"), user);
    }

    void deletingTakesTheSubtree()
    {
        UIVTreeScene scene;
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        add(scene, group, TVI_LAST, "u1");
        _ZELTREEITEM *sub = add(scene, group, TVI_LAST, "g2");
        add(scene, sub, TVI_LAST, "u2");
        scene.deleteItem(sub);
        QCOMPARE(keys(scene), (QStringList { "g1", "u1" }));
        QVERIFY(!scene.findItem("u2"));
        // The root cannot be removed; everything below it can.
        scene.deleteItem(scene.rootItem());
        QCOMPARE(keys(scene).size(), 2);
        scene.deleteAllItems();
        QVERIFY(keys(scene).isEmpty());
    }

    // Inside a batch nothing is laid out; the outermost end lays out once.
    void batchLaysOutAtTheEnd()
    {
        UIVTreeScene scene;
        scene.setItemHeight(26);
        scene.beginUpdate();
        scene.beginUpdate();
        for (int i = 0; i < 3; ++i)
            add(scene, nullptr, TVI_LAST, "u");
        scene.endUpdate();
        QCOMPARE(scene.sceneRect().height(), 1.0);
        scene.endUpdate();
        QCOMPARE(scene.sceneRect().height(), 78.0);
        // An end without a begin changes nothing.
        scene.endUpdate();
        add(scene, nullptr, TVI_LAST, "u");
        QCOMPARE(scene.sceneRect().height(), 104.0);
    }

    void clicksNotify()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        scene.SetView(&view);
        scene.setItemHeight(20);
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        add(scene, group, TVI_LAST, "u1");
        QVector<QPair<int, QString>> seen;
        QVector<_ZELTREEITEM *> items;
        connect(&scene, &UIVTreeScene::TreeNotify, this, [&](treeNotifyData *data) {
            seen.append({ data->kind, data->name });
            items.append(data->item);
        });

        QGraphicsSceneMouseEvent right(QEvent::GraphicsSceneMousePress);
        right.setButton(Qt::RightButton);
        right.setScenePos(QPointF(5, 25));
        QCoreApplication::sendEvent(&scene, &right);
        QGraphicsSceneMouseEvent twice(QEvent::GraphicsSceneMouseDoubleClick);
        twice.setButton(Qt::LeftButton);
        twice.setScenePos(QPointF(5, 5));
        QCoreApplication::sendEvent(&scene, &twice);
        // Below the last row nothing is hit.
        right.setScenePos(QPointF(5, 500));
        QCoreApplication::sendEvent(&scene, &right);

        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0), qMakePair(int(treeNotifyData::KindMouseCommand), QStringLiteral("rclick")));
        QCOMPARE(items.at(0), scene.findItem("u1"));
        QCOMPARE(seen.at(1).first, int(treeNotifyData::KindDoubleClick));
        QCOMPARE(items.at(1), group);
        // The owner decides what a double click does; the scene only reports it.
        QCOMPARE(keys(scene), (QStringList { "g1", "u1" }));
    }

    void ensureVisibleOpensTheWay()
    {
        UIVTreeScene scene;
        QGraphicsView view;
        scene.SetView(&view);
        _ZELTREEITEM *group = add(scene, nullptr, TVI_LAST, "g1");
        _ZELTREEITEM *user = add(scene, group, TVI_LAST, "u1");
        scene.expand(group, UITreeView::TVE_COLLAPSE);
        scene.EnsureVisible(nullptr);
        QCOMPARE(keys(scene), QStringList { "g1" });
        scene.EnsureVisible(user);
        QCOMPARE(keys(scene), (QStringList { "g1", "u1" }));
    }
};

QTEST_MAIN(tst_UIVTreeScene)
#include "tst_UIVTreeScene.moc"

// The map between live objects and the numbers pages and plug-ins hold in their place.
#include "support/TestMain.h"

#include "framework/ObjectHandleMap.h"
#include "plugins/WebKitPluginInterface.h"

#include <QWidget>

#include <memory>

// Checks that a number leads back to its object only while that object lives, and that other
// numbers lead to null. The first three tests each use a map of their own on the stack, so no
// numbers carry over between them or between data rows; the last works on the map the whole
// process shares.
class tst_ObjectHandleMap : public QObject
{
    Q_OBJECT

private slots:
    void handlesAreStableSmallAndNonZero()
    {
        ObjectHandleMap map;
        QObject a;
        QObject b;
        const qulonglong ha = map.handleOf(&a);
        const qulonglong hb = map.handleOf(&b);
        QVERIFY(ha != 0);
        QVERIFY(hb != 0);
        QVERIFY(ha != hb);
        QVERIFY(ha < ObjectHandleMap::kLimit);
        QVERIFY(hb < ObjectHandleMap::kLimit);
        QCOMPARE(map.handleOf(&a), ha);
        QCOMPARE(map.objectOf(ha), &a);
        QCOMPARE(map.objectOf(hb), &b);
        // Null maps to 0, which no live object gets, so 0 can stand for "no object" in both
        // directions.
        QCOMPARE(map.handleOf(nullptr), qulonglong(0));
    }

    void unknownAndStaleHandlesResolveToNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("zero") << "zero";
        QTest::newRow("never handed out") << "unknown";
        QTest::newRow("object deleted") << "stale";
        QTest::newRow("an object's address") << "address";
    }

    void unknownAndStaleHandlesResolveToNothing()
    {
        QFETCH(QString, kind);
        ObjectHandleMap map;
        auto object = std::make_unique<QObject>();
        const qulonglong live = map.handleOf(object.get());
        // The "zero" row matches no branch below and keeps this value.
        qulonglong handle = 0;
        if (kind == QLatin1String("unknown")) {
            // This map has handed out one number only, so any other is unknown to it: after 1,
            // this asks for 1001.
            handle = live + 1000;
        } else if (kind == QLatin1String("stale")) {
            // The map isn't told of the deletion; it has to notice by itself.
            handle = live;
            object.reset();
        } else if (kind == QLatin1String("address")) {
            // The object still lives here, so null can only mean that its address isn't accepted
            // as a number.
            handle = qulonglong(quintptr(object.get()));
        }
        QCOMPARE(map.objectOf(handle), static_cast<QObject *>(nullptr));
    }

    // An object made where a deleted one lived gets a number of its own; the old number stays dead.
    void numbersAreNeverReused()
    {
        ObjectHandleMap map;
        QList<qulonglong> seen;
        for (int i = 0; i < 50; ++i) {
            // Each object dies at the end of its round, so the next may get the same address; a
            // map that went by address alone would repeat the number.
            auto object = std::make_unique<QObject>();
            const qulonglong handle = map.handleOf(object.get());
            QVERIFY(!seen.contains(handle));
            seen.append(handle);
        }
        for (qulonglong handle : seen)
            QVERIFY(!map.objectOf(handle));
    }

    // The plug-ins, which link nothing of the client, find the process's map by its published name and
    // reach both members by name.
    void pluginsReachThePublishedMap()
    {
        ObjectHandleMap *map = ObjectHandleMap::instance();
        QVERIFY(map);
        QCOMPARE(map, ObjectHandleMap::instance());
        QWidget window;
        const qulonglong handle = WebKitPluginHandles::handleOf(&window);
        QVERIFY(handle != 0);
        // Equal numbers show that the plug-ins' side reached this very map.
        QCOMPARE(map->handleOf(&window), handle);
        QCOMPARE(WebKitPluginHandles::objectOf(handle), &window);
        QCOMPARE(WebKitPluginHandles::objectOf(0), static_cast<QObject *>(nullptr));
        QCOMPARE(WebKitPluginHandles::objectOf(qulonglong(quintptr(&window))), static_cast<QObject *>(nullptr));
    }
};

HALVI_TEST_MAIN(tst_ObjectHandleMap)
#include "tst_ObjectHandleMap.moc"

// The room's tree rows as the tree scene lays them out and draws them: a user's name and his level badge, and
// a queue row's place number and its role badge, never overlap; the badge keeps the layout's gap from the text
// as it is drawn, whatever the name (short, long, bold for the own user, wide, CJK, markup, empty).
#include "support/AppTestMain.h"

#include "framework/edBaseList.h"
#include "room/roomWidget.h"
#include "zelui/ElementPainter.h"
#include "zelui/UIVTreeScene.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

int indexOf(const edBaseList &list, const char *name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).nameIs(name))
            return i;
    }
    return -1;
}

// The columns the scene's drawing of the row covers; a null rectangle when nothing is drawn. Without an image
// list only the row's texts are drawn.
QRect inkOf(UIVTreeScene &scene, const QRect &row)
{
    QImage image(row.width(), row.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(image.rect()));
    }
    int left = image.width();
    int right = -1;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right < 0 ? QRect() : QRect(left, row.top(), right - left + 1, row.height());
}

} // namespace

class tst_roomTreeBadges : public QObject
{
    Q_OBJECT

private:
    // The room view only builds the rows' element layouts here.
    std::unique_ptr<roomWidget> m_room;

private slots:
    void initTestCase() { m_room = std::make_unique<roomWidget>(nullptr); }
    void cleanupTestCase() { m_room.reset(); }

    void badgeClearsTheText_data()
    {
        QTest::addColumn<QString>("layout"); // user, subuser, queue
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("own");
        const QStringList names { QStringLiteral("Omar"), QStringLiteral("Alice"), QStringLiteral("Jo"),
            QStringLiteral("Maximilian Alexander von Humboldt"), QStringLiteral("李小龙"),
            QStringLiteral("Anna 李 W"), QString(15, QChar(0xFF37)), QStringLiteral("<b>bold</b>&amp;"),
            QString() };
        for (const char *layout : { "user", "subuser" }) {
            for (const QString &name : names) {
                for (bool own : { false, true })
                    QTest::addRow("%s, %s%s", layout, qPrintable(name.isEmpty() ? QStringLiteral("empty") : name),
                        own ? ", own" : "")
                        << QString::fromLatin1(layout) << name << own;
            }
        }
        for (const char *place : { "1", "12", "100" })
            QTest::addRow("queue, place %s", place) << QStringLiteral("queue") << QString::fromLatin1(place) << false;
    }

    void badgeClearsTheText()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(bool, own);
        edBaseList list;
        if (layout == QLatin1String("queue"))
            m_room->makeWaitingElements(&list);
        else if (layout == QLatin1String("subuser"))
            m_room->makeSubUserElements(&list);
        else
            m_room->makeUserElements(&list);
        const bool queue = layout == QLatin1String("queue");
        const char *textName = queue ? "pos" : "default.label";
        const char *badgeName = queue ? "band" : "lev.bk";
        list.setWideText(textName, text);

        // Drawn by the tree scene; the own user's row is marked and drawn in bold.
        UIVTreeScene scene;
        scene.setItemHeight(26);
        scene.setSceneRect(0, 0, 240, 26);
        _ZELTREEITEM *item = scene.insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
        QVERIFY(item);
        if (own)
            scene.setItemState(item, UITreeView::StateMarked);
        const QRect row = scene.GetItemRect(item);
        QCOMPARE(row.height(), 26);
        // The rectangles the scene lays the row out in.
        const QVector<QRect> rects = ElementPainter::layout(list.elements(), row, ElementPainter::TreeRow, own);
        const int t = indexOf(list, textName);
        const int b = indexOf(list, badgeName);
        const edBase &badgeElement = list.at(b);
        const QRect textRect = rects[t];
        const QRect badge = rects[b];
        QVERIFY(!badge.isEmpty());

        // The text is drawn whole, within its rectangle's end, left of the badge.
        const QRect ink = inkOf(scene, row);
        if (text.isEmpty()) {
            QVERIFY(ink.isNull());
        } else {
            QVERIFY(!ink.isNull());
            // A glyph may reach left of its advance (the "J"), never past the rectangle's end.
            QVERIFY2(ink.right() <= textRect.right(),
                qPrintable(QStringLiteral("ink ends at %1, past %2").arg(ink.right()).arg(textRect.right())));
            QVERIFY2(ink.right() < badge.left(),
                qPrintable(QStringLiteral("ink ends at %1, badge starts at %2").arg(ink.right()).arg(badge.left())));
            const QFontMetricsF metrics(ElementPainter::textFont(list.at(t), own));
            QCOMPARE(textRect.width(), int(std::ceil(metrics.horizontalAdvance(text))));
        }
        // The gap is the badge's own: its left value and its shift, counted from the text as drawn.
        const int gap = badgeElement.i32(edBase::AtLeft) + badgeElement.i32(edBase::AtShift);
        const int textEnd = text.isEmpty() ? textRect.left() : textRect.right() + 1;
        QCOMPARE(badge.left() - textEnd, gap);
        QVERIFY(!badge.intersects(textRect));
    }
};

HALVI_APP_TEST_MAIN(tst_roomTreeBadges)
#include "tst_roomTreeBadges.moc"

// Shows a small tree on a real X server as a user sees it (groups with their open/close buttons and counts, users
// with their mic, role badge, name and level picture, one row selected, the own row bold) and saves the picture.
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelImageList.h"

#include "support/TestMain.h"
#include "support/TreeElements.h"
#include "support/WindowShot.h"

#include <QGraphicsView>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace {

using halvi::test::treeElement;

// Positions in the image list, in the order smallTree adds the pictures: the ten band pictures
// take 5 to 14. Adding a picture in between means changing both places.
enum Picture { Closed, Open, MicOff, MicOn, Level, Band };

// These two colours are both drawn and looked for in the saved picture, so they must stay opaque
// and unlike the rest of the scene.
const QColor kMicOn(40, 170, 60);
const QColor kSelected(212, 243, 244);

// Builds a group row as the item followed by its button, name and count; the code below reaches
// them by position, so the order matters. The indent moves only the button and the name: with 20
// their left edges are 28 and 50, while the count is placed by its right distance of 2.
edBaseVector groupItem(const char *key, const char16_t *name, const char16_t *count, int indent)
{
    edBaseVector list { treeElement(key, edBase::TypeItem),
        treeElement("default.button", edBase::TypeButton, 0, { 34, 16, 16, 8 + indent, 5, -1000, -1000 }),
        treeElement("default.label", edBase::TypeText, 0, { 96, 200, 16, 30 + indent, 7, 25, -1000 }),
        treeElement("usr.count", edBase::TypeText, 0, { 96, 30, 16, -1000, 7, 2, -1000 }) };
    // Fills two runs of four 16-bit values in the button: Closed at offsets 74, 76, 78 and 80,
    // Open at 84, 86, 88 and 90.
    for (int i = 0; i < 4; ++i) {
        list[1].setU16(74 + 2 * i, Closed);
        list[1].setU16(84 + 2 * i, Open);
    }
    list[2].setText("usr.group");
    list[2].setWideText(name);
    list[3].setText("red.right");
    list[3].setWideText(count);
    return list;
}

// Builds a user row as the item followed by mic, band, name and level picture, again filled in by
// position. The band runs from 0 to 9, one for each picture loaded; 8 gives list position 13, the
// file 1_09.png.
edBaseVector userItem(const char *key, const char16_t *name, bool talking, int band, int indent)
{
    edBaseVector list { treeElement(key, edBase::TypeItem),
        treeElement("mic", edBase::TypeImage, 0, { 34, 16, 16, 8 + indent, 5, -1000, -1000 }),
        treeElement("band", edBase::TypeImage, 0, { 2, 20, 20, 25 + indent, 3, -1000, -1000 }),
        treeElement("default.label", edBase::TypeText, 1, { 4096, 43, 16, 50 + indent, 7, -1000, 4 }),
        treeElement("lev.bk", edBase::TypeImage, 1, { 96, 52, 15, 3, -1000, -1000, -1 }) };
    list[1].setValue(talking ? MicOn : MicOff);
    list[2].setValue(Band + band);
    list[3].setText("usr.group");
    list[3].setWideText(name);
    list[4].setValue(Level);
    return list;
}

// Adds the item after its parent's earlier children, so the order of the calls is the order of the
// rows.
_ZELTREEITEM *insert(UIVTreeScene &scene, _ZELTREEITEM *parent, const edBaseVector &elements)
{
    return scene.insertItem(parent, TVI_LAST, elements.data(), int(elements.size()));
}

QString drawPicture(
    const QString &folder, const char *file, const QSize &size, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter must let go of the image before it is saved.
    painter.end();
    const QString path = folder + '/' + file;
    image.save(path);
    return path;
}

} // namespace

// Draws its own pictures, builds the tree from them and checks a few pixels of the saved window.
class shot_treeScene : public QObject
{
    Q_OBJECT

private slots:
    void smallTree()
    {
        // Declared first and so destroyed last: the picture files outlive the view and the scene.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString dir = folder.path();
        ZelImageList *images = CreateImageList();
        auto triangle = [](QPainter &p, const QPolygonF &shape) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 110, 120));
            p.drawPolygon(shape);
        };
        images->AddImage(drawPicture(dir, "closed.png", { 16, 16 },
                             [&](QPainter &p) {
                                 triangle(p, QPolygonF({ { 5, 3 }, { 12, 8 }, { 5, 13 } }));
                             }),
            "closed", QRect(), QRect(), 1);
        images->AddImage(drawPicture(dir, "open.png", { 16, 16 },
                             [&](QPainter &p) {
                                 triangle(p, QPolygonF({ { 3, 5 }, { 13, 5 }, { 8, 12 } }));
                             }),
            "open", QRect(), QRect(), 1);
        // Grey comes before green because MicOff comes before MicOn in Picture.
        for (const QColor &colour : { QColor(170, 170, 170), kMicOn }) {
            images->AddImage(drawPicture(dir, colour == kMicOn ? "micon.png" : "micoff.png", { 16, 16 },
                                 [&](QPainter &p) {
                                     p.setBrush(colour);
                                     p.setPen(Qt::NoPen);
                                     p.drawRoundedRect(QRectF(5, 1, 6, 10), 3, 3);
                                     p.fillRect(QRectF(7, 11, 2, 3), colour);
                                     p.fillRect(QRectF(4, 14, 8, 1.5), colour);
                                 }),
                "mic", QRect(), QRect(), 1);
        }
        images->AddImage(drawPicture(dir, "level.png", { 52, 15 },
                             [](QPainter &p) {
                                 p.setBrush(QColor(255, 236, 200));
                                 p.setPen(QColor(240, 150, 40));
                                 p.drawRoundedRect(QRectF(10.5, 0.5, 30, 14), 6, 6);
                                 p.setBrush(QColor(240, 150, 40));
                                 for (int i = 0; i < 3; ++i)
                                     p.drawEllipse(QRectF(15 + 8 * i, 5, 5, 5));
                             }),
            "level", QRect(), QRect(), 1);
        // The number is padded to two digits, giving 1_01.png to 1_10.png.
        for (int i = 1; i <= 10; ++i) {
            images->AddImage(QCoreApplication::applicationDirPath()
                    + QString("/webres/images/identity/1_%1.png").arg(i, 2, 10, QLatin1Char('0')),
                "band", QRect(), QRect(), 1);
        }

        QGraphicsView view;
        // Without a frame, and aligned to the top left, the scene's coordinates can serve as pixel
        // positions in the saved picture.
        view.setFrameShape(QFrame::NoFrame);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setStyleSheet("background-color: rgb(251, 255, 255);");
        view.resize(260, 300);
        UIVTreeScene scene(&view);
        scene.setImageList(images);
        scene.SetScrollPlicy(1);
        scene.SetView(&view);
        // The checks at the end count in rows of this height.
        scene.setItemHeight(26);
        scene.setColor(1, QColor(212, 243, 244, 128));
        scene.setColor(2, kSelected);

        scene.beginUpdate();
        _ZELTREEITEM *root = insert(scene, TVI_ROOT, groupItem("root", u"Zone 1001", u"5", 0));
        _ZELTREEITEM *lobby = insert(scene, root, groupItem("g1001", u"Lobby", u"4", 0));
        // Added before Lobby's users, so the inner group and Mira take rows 2 and 3, counted from
        // 0, and Ana follows in row 4. The indent of 20 is passed by hand for both.
        _ZELTREEITEM *corner = insert(scene, lobby, groupItem("g1002", u"Quiet corner", u"1", 20));
        insert(scene, corner, userItem("u7", u"Mira", false, 8, 20));
        _ZELTREEITEM *own = insert(scene, lobby, userItem("u1", u"Ana (me)", true, 0, 0));
        insert(scene, lobby, userItem("u2", u"Bruno", true, 2, 0));
        _ZELTREEITEM *chen = insert(scene, lobby, userItem("u3", u"Chen", false, 5, 0));
        insert(scene, lobby, userItem("u4", u"Dara", false, 9, 0));
        _ZELTREEITEM *closed = insert(scene, root, groupItem("g1003", u"Music room", u"", 0));
        // Eli's parent is collapsed next, so this item gets no row: ten items below the root, nine
        // rows in all with the root.
        insert(scene, closed, userItem("u5", u"Eli", false, 9, 0));
        scene.expand(closed, UITreeView::TVE_COLLAPSE);
        scene.setItemState(own, UITreeView::StateMarked);
        scene.Select(chen);
        scene.endUpdate();
        scene.relayout();

        view.show();
        // The size must equal the view's size above, or the check inside fails.
        halvi::test::shootWindow(&view, QStringLiteral("tree_scene.png"), QSize(260, 300));
        // A failed check in shootWindow returns only from there; without this test the code would
        // go on to read a picture that may not exist.
        if (QTest::currentTestFailed())
            return;

        // What the picture must show, without depending on fonts: the selected row's colour, the green mic of a
        // talking user in its place, and nothing below the last of the nine rows.
        const QImage shot(halvi::test::screenshotPath(QStringLiteral("tree_scene.png")));
        const QRect chenRow = scene.GetItemRect(chen);
        // Six rows stand above Chen: the root, Lobby, Quiet corner, Mira, Ana and Bruno, so the
        // top is at 156.
        QCOMPARE(chenRow.top(), 6 * 26);
        QCOMPARE(shot.pixelColor(200, chenRow.top() + 2).rgb(), kSelected.rgb());
        const QRect ownRow = scene.GetItemRect(own);
        // The mic starts 8 from the left and 5 below the row's top; 8 and 5 further on lies inside
        // its rounded body. For Ana's row, at 104, that is the pixel 16, 114.
        QCOMPARE(shot.pixelColor(8 + 8, ownRow.top() + 5 + 5).rgb(), kMicOn.rgb());
        QCOMPARE(scene.rowCount(), 9);
        // The rows end at 234, so the pixel at 254 is below them but inside the 300 high view,
        // where the style sheet's background must show.
        QCOMPARE(shot.pixelColor(130, 9 * 26 + 20).rgb(), QColor(251, 255, 255).rgb());
        ReleaseImageList(images);
    }
};

HALVI_TEST_MAIN(shot_treeScene)
#include "shot_treeScene.moc"

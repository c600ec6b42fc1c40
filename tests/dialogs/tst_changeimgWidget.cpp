// The picture and skin dialogs: the cut is taken from the chosen picture at the page's scale, fitted into the
// square of its kind and uploaded from the per-user "new_image.png"; a camera's photo of any usual size is taken,
// a file the image gate refuses is refused when it is chosen, naming the limit, and the page keeps its picture;
// pictures are read off the GUI thread while the page shows that it is busy; a
// scale that makes no sense or a picture that cannot be saved shows its box and uploads nothing; the upload's
// answer counts only for its own user or room, an upload the engine does not take or never answers is told, and an
// answer that comes once the dialog was closed is told over the main window. The skin dialog stores and applies
// skins 1 to 4.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "app/CLogManager.h"
#include "dialogs/EngineAnswerWait.h"
#include "dialogs/changeClothesWidget.h"
#include "dialogs/changeimgWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/ImageGate.h"
#include "framework/PeerPicture.h"
#include "framework/PictureRead.h"
#include "framework/gateResultText.h"
#include "shell/mainwindow/ImageButton.h"
#include "shell/mainwindow/mainframe.h"
#include "support/BlockedOptionsFile.h"
#include "support/FakeMainWnd.h"
#include "support/GuiTurns.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/PictureFiles.h"
#include "support/PoolHold.h"
#include "support/TestFiles.h"
#include "zelui/TextEscapes.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>

using namespace dialogtest;

namespace {

using halvi::test::writePicture;

QStringList uploads()
{
    return EngineFixture::calls(QStringLiteral("uploadRoomImage"))
        + EngineFixture::calls(QStringLiteral("uploadUserImage"));
}

// The file an upload call of the engine's log names.
QString uploadedFile(const QString &call)
{
    const int open = call.indexOf(QLatin1Char('"'));
    return open < 0 ? QString() : call.mid(open + 1, call.lastIndexOf(QLatin1Char('"')) - open - 1);
}

zelsim::SimNotice answer(uint32_t code, int32_t result, qulonglong id)
{
    return code == C_USER_IMAGE_MSG ? zelsim::userImageAnswer(result, id)
                                    : zelsim::roomImageAnswer(result, uint32_t(id));
}

} // namespace

class tst_changeimgWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;
    QString m_chosen;

    changeimgWidget *open(int type)
    {
        if (type == 1)
            registry().showChangeimgWnd(1, kManaged, 0);
        else
            registry().showChangeimgWnd(0, 0, kMe);
        return registered<changeimgWidget>("changeimgWidget");
    }

    QString file(const QString &name) const { return m_files.filePath(name); }

    // The picture dialog of the kind as a user opens it: the own picture directly, a room's from the room settings'
    // "Change picture" button.
    changeimgWidget *openAsUser(int type)
    {
        if (type != 1)
            return open(0);
        registry().showZoneinfosetWnd(kManaged, kManaged);
        auto *settings = registered<zoneinfosetWidget>("zoneinfosetWidget");
        const auto page = settings ? loadedPage(settings->webView()) : nullptr;
        if (!page || !page->click(QStringLiteral("#btnImage")))
            return nullptr;
        auto *dialog = registered<changeimgWidget>("changeimgWidget");
        return dialog && dialog->isOpenedFor(1, kManaged, 0) ? dialog : nullptr;
    }

    // Chooses a picture and saves it in the open dialog of the type; the engine takes the upload with the value
    // given and, for a value other than 0, sends no answer of its own. Whether the upload was made.
    bool uploadTaking(changeimgWidget *dialog, int type, int64_t taken)
    {
        m_chosen = file("wide.png");
        dialog->logic()->btn_select_file();
        if (!readsDone(dialog))
            return false;
        EngineFixture::engine()->failNextCall(
            type == 1 ? QStringLiteral("uploadRoomImage") : QStringLiteral("uploadUserImage"), taken);
        dialog->logic()->btn_ok_click(1, m_chosen, 0, 0, 100, 100, 1.0f);
        return readsDone(dialog) && QTest::qWaitFor([] { return uploads().size() == 1; }, EngineFixture::kWait);
    }

    // The rows of a test of both picture dialogs: the own picture (type 0) and a room's (type 1).
    static void pictureKinds()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("own") << 0;
        QTest::newRow("room") << 1;
    }

    // Whether the dialog's picture reads have all reported.
    static bool readsDone(changeimgWidget *dialog)
    {
        return QTest::qWaitFor([dialog] { return dialog->logic()->findChildren<PictureRead *>().isEmpty(); }, 60000);
    }

    // Chooses the file with the page's button, as a user does; whether the page then shows it with its square.
    static bool chooseInPage(halvi::test::PageHarness &page)
    {
        return page.click(QStringLiteral("#btnChoose"))
            && page.waitFor(QStringLiteral("document.getElementById('frame').style.display === '' && "
                                           "document.getElementById('busy').className === ''"),
                60000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(m_files.isValid());
        ImageGate::setDialog([this](QWidget *, const QString &, const QString &) { return m_chosen; });
        writePicture(file("wide.png"), 300, 200);
        writePicture(file("photo.jpg"), 300, 200, "JPEG");
        writePicture(file("tall.png"), 10, 5000);
        halvi::test::writeBytes(file("text.png"), "just some text, not a picture");
        // What a phone or camera makes: a 4000 x 3000 JPEG of more than 3 MiB, a 6000 x 6000 PNG.
        QVERIFY(!writePicture(file("camera.jpg"), 4000, 3000, "JPEG", true).isEmpty());
        QVERIFY(QFileInfo(file("camera.jpg")).size() > 3 * 1024 * 1024);
        QVERIFY(!writePicture(file("square.png"), 6000, 6000).isEmpty());
        // What no camera makes: a small file whose head claims 20000 x 20000, a file past the byte limit (a hole on
        // disk), a folder and a FIFO named like pictures.
        halvi::test::writeBytes(file("claims.png"), halvi::test::pngHeadClaiming(20000, 20000));
        // Under the pixel limit but not the memory one: a 14000 x 14000 PNG, a 4200 x 4200 one of 16-bit samples.
        QVERIFY(halvi::test::writeBigPng(file("14000.png"), 14000, 14000));
        QVERIFY(halvi::test::writeBigPng(file("deep.png"), 4200, 4200, 16));
        QVERIFY(halvi::test::writeBigJpeg(file("12000.jpg"), 12000, 9000));
        halvi::test::writeBytes(file("truncated.jpg"), halvi::test::truncatedJpeg());
        halvi::test::writeBytes(file("damaged.jpg"), halvi::test::damagedJpeg());
        QVERIFY(halvi::test::writeSparse(
            file("huge.png"), halvi::test::readBytes(file("wide.png")), ImageGate::kPhotoLimits.bytes + 1));
        QVERIFY(QDir().mkpath(file("folder.png")));
        QVERIFY(halvi::test::makeFifo(file("fifo.png")));
        // A real PNG head followed by more than 3 MiB.
        QFile big(file("big.png"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(halvi::test::readBytes(file("wide.png")));
        big.write(QByteArray(4 * 1024 * 1024, '\0'));
        big.close();
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(world()));
        const QString uploads = QFileInfo(changeimgLogic::uploadFile()).absolutePath();
        QFile::remove(uploads);
        QDir(uploads).removeRecursively();
        m_chosen.clear();
    }

    void cleanup()
    {
        AppClock::setSpeedUp(1);
        QVERIFY(closeEverything());
    }

    void pages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("page");
        QTest::addColumn<uint>("imgType");
        QTest::addColumn<QString>("current");
        QTest::newRow("room") << 1 << "changeRoomHead" << 0u << "/img/room/1001.png";
        // The own sex; the account has no picture of its own yet.
        QTest::newRow("own") << 0 << "changeMyHead" << 1u << "";
    }

    void pages()
    {
        QFETCH(int, type);
        QFETCH(QString, page);
        QFETCH(uint, imgType);
        QFETCH(QString, current);
        changeimgWidget *dialog = open(type);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->size(), QSize(562, 383));
        QVERIFY(loadedPage(dialog->webView()));
        QVERIFY(dialog->webView()->url().toString().endsWith(page + QStringLiteral(".html")));
        QCOMPARE(dialog->logic()->get_img_type().toUInt(), imgType);
        const QString path = dialog->logic()->getimagepath().toString();
        if (current.isEmpty()) {
            QCOMPARE(path, QString());
        } else {
            // The picture in use is shown as the client's copy of it, once made.
            QVERIFY(QFileInfo::exists(QCoreApplication::applicationDirPath() + current));
            QTRY_VERIFY(dialog->logic()->getimagepath().toString().startsWith(PeerPicture::folder() + '/'));
        }
        // The same dialog comes to the front for the same values.
        QCOMPARE(open(type), dialog);
    }

    // On an empty cache the copy of the picture in use is still being made when the page asks for it: the page
    // shows its default, then the copy once it is made.
    void thePageShowsTheCopyOnceMade_data() { pictureKinds(); }
    void thePageShowsTheCopyOnceMade()
    {
        QFETCH(int, type);
        // The own user with a picture of his own: the one the client ships for the demo account.
        QString ownPicture = world();
        ownPicture.replace(QStringLiteral("\"sex\": 1}"), QStringLiteral("\"sex\": 1, \"pictureExtension\": \"png\"}"));
        QVERIFY(EngineFixture::signedIn(ownPicture));
        const QDir copies(PeerPicture::folder());
        for (const QString &name : copies.entryList(QDir::Files))
            QVERIFY(QFile::remove(copies.filePath(name)));
        changeimgWidget *dialog = open(type);
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        const QString folderUrl
            = QUrl::fromLocalFile(PeerPicture::folder() + QLatin1Char('/')).toString(QUrl::FullyEncoded);
        const QString current = QStringLiteral("document.getElementById('current')");
        QVERIFY2(page->waitFor(current + QStringLiteral(".src.indexOf(\"") + jsString(folderUrl)
                         + QStringLiteral("\") === 0 && ") + current + QStringLiteral(".complete && ") + current
                         + QStringLiteral(".naturalWidth > 0"),
                     halvi::test::MachinePace::paced(10000)),
            qPrintable(page->eval(current + QStringLiteral(".src")).toString()));
        const QString copy = dialog->logic()->getimagepath().toString();
        QCOMPARE(page->eval(current + QStringLiteral(".src")).toString(),
            QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded));
    }

    void chooser()
    {
        changeimgWidget *dialog = open(1);
        QVERIFY(!dialog->logic()->btn_select_file().isValid());
        m_chosen = file("wide.png");
        QCOMPARE(dialog->logic()->btn_select_file().toString(), m_chosen);
    }

    // A file that is no picture is refused where it is chosen, with the reason; the dialog stays.
    void chooserRefusesAFileThatIsNoPicture()
    {
        changeimgWidget *dialog = open(0);
        m_chosen = file("text.png");
        QVERIFY(!dialog->logic()->btn_select_file().isValid());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("CHANGE_IMG_NOT_PICTURE")) });
        QVERIFY(dialog->isVisible());
        halvi::test::closeBoxes();
        m_chosen = file("photo.jpg");
        QCOMPARE(dialog->logic()->btn_select_file().toString(), m_chosen);
    }

    // A photo far larger than the stage: the page draws it scaled to the stage, the square keeps the picture's side
    // in stage pixels (not that side shrunk by the scale), and the saved cut is that square's part of the full photo.
    void largePhotoIsCutInStagePixels()
    {
        changeimgWidget *dialog = open(0);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        m_chosen = writePicture(file("large.jpg"), 3000, 2000, "JPEG");
        QVERIFY(page->click(QStringLiteral("#btnChoose")));
        QVERIFY(page->waitFor(QStringLiteral("document.getElementById('frame').style.display === ''"), 20000));
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('busy').className")).toString(), QString());
        const double scaled = page->eval(QStringLiteral("changehead.scaled")).toDouble();
        QVERIFY2(qAbs(scaled - 380.0 / 3000) < 0.001, qPrintable(QString::number(scaled)));
        QCOMPARE(page->eval(QStringLiteral("changehead.square.size")).toInt(), 68);
        const int x = page->eval(QStringLiteral("changehead.square.x")).toInt();
        const int y = page->eval(QStringLiteral("changehead.square.y")).toInt();
        // The square stays inside the drawn picture, below the footer's top.
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('scaledPicture').height")).toInt(), 253);
        QVERIFY(page->eval(QStringLiteral("document.getElementById('stage').getBoundingClientRect().bottom <= "
                                          "document.getElementById('footer').getBoundingClientRect().top"))
                    .toBool());
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(uploads().size(), 1);
        const QImage image(changeimgLogic::uploadFile());
        QCOMPARE(image.size(), QSize(68, 68));
        // The first pixel is the cut's corner of the photo, whose red and green are its x and y (mod 256); the
        // shrinking blends a few pixels and the photo is a JPEG, hence the margin.
        const int left = int(float(x) / float(scaled)) % 256;
        const int top = int(float(y) / float(scaled)) % 256;
        QVERIFY2(qAbs(qRed(image.pixel(0, 0)) - left) < 24 && qAbs(qGreen(image.pixel(0, 0)) - top) < 24,
            qPrintable(QStringLiteral("%1 %2 vs %3 %4")
                           .arg(qRed(image.pixel(0, 0)))
                           .arg(qGreen(image.pixel(0, 0)))
                           .arg(left)
                           .arg(top)));
    }

    void crop_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QRect>("cut");
        QTest::addColumn<float>("scaled");
        QTest::addColumn<QSize>("saved");
        QTest::addColumn<QPoint>("topLeft"); // red and green of the saved picture's first pixel
        QTest::newRow("room 100 x 100 unscaled")
            << 1 << "wide.png" << QRect(10, 20, 100, 100) << 1.0f << QSize(100, 100) << QPoint(10, 20);
        QTest::newRow("own 68 x 68 unscaled")
            << 0 << "wide.png" << QRect(5, 6, 68, 68) << 1.0f << QSize(68, 68) << QPoint(5, 6);
        QTest::newRow("non-square fits") << 1 << "wide.png" << QRect(0, 0, 200, 100) << 1.0f << QSize(100, 50)
                                         << QPoint(0, 0);
        QTest::newRow("scaled 2.0, x 3 gives left 1")
            << 1 << "wide.png" << QRect(3, 0, 200, 200) << 2.0f << QSize(100, 100) << QPoint(1, 0);
        // Only 50 x 50 lie inside the picture: that part is fitted to the square.
        QTest::newRow("a cut past the edge is clipped")
            << 1 << "wide.png" << QRect(250, 150, 100, 100) << 1.0f << QSize(100, 100) << QPoint(-1, -1);
        QTest::newRow("jpeg") << 0 << "photo.jpg" << QRect(0, 0, 68, 68) << 1.0f << QSize(68, 68) << QPoint(-1, -1);
        // More than the mic card takes is no reason to refuse a picture that is scaled down anyway.
        QTest::newRow("more than 3 MiB") << 1 << "big.png" << QRect(10, 20, 100, 100) << 1.0f << QSize(100, 100)
                                         << QPoint(10, 20);
        QTest::newRow("5000 pixels high")
            << 1 << "tall.png" << QRect(0, 4900, 10, 10) << 1.0f << QSize(100, 100) << QPoint(-1, -1);
    }

    void crop()
    {
        QFETCH(int, type);
        QFETCH(QString, picture);
        QFETCH(QRect, cut);
        QFETCH(float, scaled);
        QFETCH(QSize, saved);
        QFETCH(QPoint, topLeft);
        // The last upload's picture is never sent again.
        QVERIFY(QDir().mkpath(QFileInfo(changeimgLogic::uploadFile()).absolutePath()));
        halvi::test::writeBytes(changeimgLogic::uploadFile(), "old");
        changeimgWidget *dialog = open(type);
        m_chosen = file(picture);
        dialog->logic()->btn_select_file();
        // The page offers Save once the picture shows.
        QVERIFY(readsDone(dialog));
        dialog->logic()->btn_ok_click(1, m_chosen, cut.x(), cut.y(), cut.width(), cut.height(), scaled);
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        const QImage image(changeimgLogic::uploadFile());
        QCOMPARE(image.size(), saved);
        if (topLeft.x() >= 0 && saved == QSize(cut.width(), cut.height()) / int(scaled))
            QCOMPARE(QPoint(qRed(image.pixel(0, 0)), qGreen(image.pixel(0, 0))), topLeft);
        const QString path = QStringLiteral("\"%1\")").arg(changeimgLogic::uploadFile());
        QCOMPARE(uploads(), QStringList { type == 1 ? QStringLiteral("(1001, ") + path : QStringLiteral("(") + path });
        // The engine took it: the answer closes the dialog.
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // A picture whose name holds characters that mean something in an address is shown and uploaded like any
    // other, through the page's own buttons.
    void oddFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("hash") << "my #1.png";
        QTest::newRow("question mark") << "why?.png";
        QTest::newRow("percent") << "100%25 me.png";
        QTest::newRow("line break") << "two\nlines.png";
        QTest::newRow("not ASCII") << QStringLiteral("f\u00f6t\u00f6 \u7167.png");
    }

    void oddFileNames()
    {
        QFETCH(QString, name);
        changeimgWidget *dialog = open(0);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        m_chosen = writePicture(file(name), 300, 200);
        page->eval(QStringLiteral("document.getElementById('btnChoose').click(); 0"));
        QVERIFY(page->waitFor(QStringLiteral("changehead.square.size > 0 && changehead.file !== ''")));
        page->eval(QStringLiteral("document.getElementById('btnOk').click(); 0"));
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(uploads().size(), 1);
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // Refused before anything is sent: the box, the dialog stays.
    void refused_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<float>("scaled");
        QTest::addColumn<QString>("text");
        const QString failure = QStringLiteral("UPLOAD_IMG_FAILURE");
        QTest::newRow("a path not chosen") << "wide.png"
                                           << "photo.jpg" << 1.0f << failure;
        QTest::newRow("nothing chosen") << ""
                                        << "wide.png" << 1.0f << failure;
        // The chooser refused it already, so the page never showed it.
        QTest::newRow("a text file named .png") << "text.png"
                                                << "text.png" << 1.0f << failure;
        QTest::newRow("scaled 0") << "wide.png"
                                  << "wide.png" << 0.0f << failure;
        QTest::newRow("scaled negative") << "wide.png"
                                         << "wide.png" << -1.0f << failure;
        QTest::newRow("scaled not a number") << "wide.png"
                                             << "wide.png" << std::numeric_limits<float>::quiet_NaN() << failure;
        QTest::newRow("scaled infinite") << "wide.png"
                                         << "wide.png" << std::numeric_limits<float>::infinity() << failure;
        QTest::newRow("a cut outside the picture") << "wide.png"
                                                   << "wide.png" << 0.01f << failure;
    }

    void refused()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, sent);
        QFETCH(float, scaled);
        QFETCH(QString, text);
        changeimgWidget *dialog = open(1);
        m_chosen = chosen.isEmpty() ? QString() : file(chosen);
        dialog->logic()->btn_select_file();
        QVERIFY(readsDone(dialog));
        // The chooser's own refusal of a file that is no picture is not what is looked at here.
        halvi::test::closeBoxes();
        dialog->logic()->btn_ok_click(1, file(sent), 10, 10, 100, 100, scaled);
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(text) });
        QVERIFY(uploads().isEmpty());
        QVERIFY(dialog->isVisible());
    }

    // A camera's photo, chosen, cut and saved through the page as a user does it: the engine gets the square of
    // its kind, whatever the photo's bytes and pixels, and its answer closes the dialog.
    void cameraPhotos_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("side");
        QTest::newRow("own, 4000 x 3000 JPEG") << 0 << "camera.jpg" << 68;
        QTest::newRow("own, 6000 x 6000 PNG") << 0 << "square.png" << 68;
        QTest::newRow("room, 4000 x 3000 JPEG") << 1 << "camera.jpg" << 100;
        QTest::newRow("room, 6000 x 6000 PNG") << 1 << "square.png" << 100;
    }

    void cameraPhotos()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, side);
        changeimgWidget *dialog = openAsUser(type);
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        m_chosen = file(name);
        QVERIFY(chooseInPage(*page));
        QVERIFY(halvi::test::boxTexts().isEmpty());
        QCOMPARE(page->eval(QStringLiteral("changehead.file")).toString(), m_chosen);
        // The user drags the square 40 pixels right and 20 down.
        QVERIFY(page->eval(QStringLiteral(R"((function () {
            var frame = document.getElementById('frame');
            var at = function (type, target, x, y) {
                var e = document.createEvent('MouseEvents');
                e.initMouseEvent(type, true, true, window, 0, x, y, x, y, false, false, false, false, 0, null);
                target.dispatchEvent(e);
            };
            var from = changehead.square.x;
            at('mousedown', frame, 100, 100);
            at('mousemove', document, 140, 120);
            at('mouseup', document, 140, 120);
            return changehead.square.x === from + 40;
        })())"))
                    .toBool());
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(EngineFixture::waitIdle());
        // The cut of the largest photos is decoded on a worker, seconds on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(uploads().size(), 1, 60000);
        const QString path = uploadedFile(uploads().first());
        QCOMPARE(path, changeimgLogic::uploadFile());
        QCOMPARE(uploads().first().startsWith(QStringLiteral("(1001, ")), type == 1);
        // The engine was handed the scaled square, not the photo.
        const QImage sent(path);
        QCOMPARE(sent.size(), QSize(side, side));
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // A file the photo limits refuse is refused when it is chosen, with a box that says why and that the page
    // keeps the picture it showed; saving then uploads that one.
    void refusedAtTheChoice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("names"); // what the text says of the limit
        const QString notPicture = GetString(QStringLiteral("CHANGE_IMG_NOT_PICTURE"));
        const QString tooLarge = GetString(QStringLiteral("CHANGE_IMG_TOO_LARGE")).arg(256);
        const QString tooManyPixels = GetString(QStringLiteral("CHANGE_IMG_TOO_MANY_PIXELS")).arg(200);
        const QString tooMuchMemory = GetString(QStringLiteral("CHANGE_IMG_TOO_MUCH_MEMORY")).arg(256);
        for (int type : { 0, 1 }) {
            const QByteArray kind = type == 1 ? "room: " : "own: ";
            QTest::newRow(kind + "not a picture") << type << "text.png" << notPicture << "PNG or JPEG";
            QTest::newRow(kind + "head claims 20000 x 20000")
                << type << "claims.png" << tooManyPixels << "200 megapixels";
            QTest::newRow(kind + "over the byte limit") << type << "huge.png" << tooLarge << "256 MB";
            QTest::newRow(kind + "a folder") << type << "folder.png" << notPicture << "PNG or JPEG";
            QTest::newRow(kind + "a FIFO") << type << "fifo.png" << notPicture << "PNG or JPEG";
            QTest::newRow(kind + "14000 x 14000 PNG") << type << "14000.png" << tooMuchMemory << "256 MB";
            QTest::newRow(kind + "4200 x 4200 PNG of 16-bit samples")
                << type << "deep.png" << tooMuchMemory << "256 MB";
            // Found only when the file is read, which the page waits for.
            QTest::newRow(kind + "a JPEG cut short") << type << "truncated.jpg" << notPicture << "PNG or JPEG";
            QTest::newRow(kind + "a JPEG with wrong bytes") << type << "damaged.jpg" << notPicture << "PNG or JPEG";
        }
    }

    void refusedAtTheChoice()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, names);
        QVERIFY(text.contains(names));
        changeimgWidget *dialog = openAsUser(type);
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        m_chosen = file("wide.png");
        QVERIFY(chooseInPage(*page));
        m_chosen = file(name);
        QVERIFY(page->click(QStringLiteral("#btnChoose")));
        QVERIFY(halvi::test::waitForBox(60000));
        // The box says that the picture shown stays, since Save stores it.
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { text + QLatin1Char(' ') + GetString(QStringLiteral("CHANGE_IMG_SHOWN_KEPT")) });
        halvi::test::closeBoxes();
        QVERIFY(dialog->isVisible());
        QVERIFY(uploads().isEmpty());
        QCOMPARE(page->eval(QStringLiteral("changehead.file")).toString(), file("wide.png"));
        QVERIFY(page->isShown(QStringLiteral("#frame")));
        QVERIFY(page->waitFor(QStringLiteral("document.getElementById('busy').className === ''")));
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(uploads().size(), 1);
        const int side = dialog->logic()->pictureSide();
        QCOMPARE(QImage(changeimgLogic::uploadFile()).size(), QSize(side, side));
    }

    // The 12000 x 9000 JPEG is read by a worker: while every worker is held, the page shows that it is busy and
    // the GUI keeps turning (a timer keeps firing) with the picture not yet shown; once they are free the page
    // shows it and the cut of the full picture is uploaded.
    void bigPhotoIsReadOffTheGuiThread_data() { pictureKinds(); }

    void bigPhotoIsReadOffTheGuiThread()
    {
        QFETCH(int, type);
        changeimgWidget *dialog = openAsUser(type);
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        halvi::test::PoolHold hold;
        QVERIFY(hold.holds());
        const halvi::test::GuiTurns turns;
        m_chosen = file("12000.jpg");
        QVERIFY(page->click(QStringLiteral("#btnChoose")));
        const QString waiting = QStringLiteral("document.getElementById('busy').className === 'on' && "
                                               "document.getElementById('frame').style.display === 'none'");
        QTRY_VERIFY_WITH_TIMEOUT(turns.count() >= 50 && page->eval(waiting).toBool(), 60000);
        QVERIFY(halvi::test::boxTexts().isEmpty());
        hold.end();
        QVERIFY(page->waitFor(QStringLiteral("document.getElementById('frame').style.display === '' && "
                                             "document.getElementById('busy').className === ''"),
            60000));
        QCOMPARE(page->eval(QStringLiteral("changehead.file")).toString(), m_chosen);
        const double scaled = page->eval(QStringLiteral("changehead.scaled")).toDouble();
        // The stage's height (282) limits the drawn picture.
        QVERIFY2(qAbs(scaled - 282.0 / 9000) < 0.0001, qPrintable(QString::number(scaled)));
        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(uploads().size(), 1);
        const int side = dialog->logic()->pictureSide();
        QCOMPARE(QImage(changeimgLogic::uploadFile()).size(), QSize(side, side));
    }

    // A newer choice is read while every worker is held: Save cannot be pressed on the page, and a save of the
    // picture shown before is refused by the client, then and once the newer one shows. The user's Save then
    // stores the newer picture: the square of the grey 12000 x 9000 JPEG, not of the coloured one before it.
    void saveDuringAReadNeverStoresTheOlderPicture_data() { pictureKinds(); }

    void saveDuringAReadNeverStoresTheOlderPicture()
    {
        QFETCH(int, type);
        changeimgWidget *dialog = openAsUser(type);
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        const QString older = file("wide.png");
        m_chosen = older;
        QVERIFY(chooseInPage(*page));
        const double scaled = page->eval(QStringLiteral("changehead.scaled")).toDouble();
        const QString failure = GetString(QStringLiteral("UPLOAD_IMG_FAILURE"));
        {
            halvi::test::PoolHold hold;
            QVERIFY(hold.holds());
            m_chosen = file("12000.jpg");
            QVERIFY(page->click(QStringLiteral("#btnChoose")));
            QVERIFY(page->waitFor(QStringLiteral("document.getElementById('busy').className === 'on'")));
            QVERIFY(page->eval(QStringLiteral("document.getElementById('btnOk').disabled")).toBool());
            QVERIFY(page->click(QStringLiteral("#btnOk")));
            // A page that sends the older picture anyway.
            dialog->logic()->btn_ok_click(1, older, 0, 0, 68, 68, float(scaled));
            QTRY_COMPARE(halvi::test::boxTexts(), QStringList { failure });
            halvi::test::closeBoxes();
        }
        QVERIFY(page->waitFor(QStringLiteral("document.getElementById('busy').className === ''"), 60000));
        QCOMPARE(page->eval(QStringLiteral("changehead.file")).toString(), m_chosen);
        QVERIFY(!page->eval(QStringLiteral("document.getElementById('btnOk').disabled")).toBool());
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(uploads().isEmpty());
        QVERIFY(dialog->isVisible());
        dialog->logic()->btn_ok_click(1, older, 0, 0, 68, 68, float(scaled));
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { failure });
        halvi::test::closeBoxes();
        QVERIFY(uploads().isEmpty());

        QVERIFY(page->click(QStringLiteral("#btnOk")));
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(uploads().size(), 1);
        const QImage sent(changeimgLogic::uploadFile());
        const int side = dialog->logic()->pictureSide();
        QCOMPARE(sent.size(), QSize(side, side));
        const QRgb middle = sent.pixel(side / 2, side / 2);
        QVERIFY2(qAbs(qRed(middle) - qGreen(middle)) <= 4 && qAbs(qGreen(middle) - qBlue(middle)) <= 4,
            qPrintable(QColor(middle).name()));
    }

    void nothingToDo_data()
    {
        QTest::addColumn<uint>("needUpdate");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stays");
        QTest::newRow("needUpdate 0") << 0u << "wide.png" << 100 << true;
        QTest::newRow("no file") << 1u << "" << 100 << false;
        QTest::newRow("no width") << 1u << "wide.png" << 0 << false;
    }

    void nothingToDo()
    {
        QFETCH(uint, needUpdate);
        QFETCH(QString, fileName);
        QFETCH(int, width);
        QFETCH(bool, stays);
        changeimgWidget *dialog = open(1);
        m_chosen = file("wide.png");
        dialog->logic()->btn_select_file();
        // The page offers Save once the picture shows.
        QVERIFY(readsDone(dialog));
        dialog->logic()->btn_ok_click(
            needUpdate, fileName.isEmpty() ? QString() : file(fileName), 0, 0, width, 100, 1.0f);
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(uploads().isEmpty());
        QVERIFY(halvi::test::boxTexts().isEmpty());
        QCOMPARE(dialog->isVisible(), stays);
    }

    // The picture for the upload cannot be written: the box says so and names the file, the log says why, nothing
    // is uploaded and the dialog stays.
    void failedSave_data()
    {
        QTest::addColumn<bool>("fileAsFolder");
        // A regular file where the folder should be: no permission bits involved, so it holds for root too.
        QTest::newRow("the folder cannot be made") << true;
        // A folder where the picture would go: it cannot be replaced.
        QTest::newRow("the file cannot be replaced") << false;
    }

    void failedSave()
    {
        QFETCH(bool, fileAsFolder);
        const QString target = changeimgLogic::uploadFile();
        if (fileAsFolder) {
            QVERIFY(QDir().mkpath(QFileInfo(QFileInfo(target).path()).path()));
            halvi::test::writeBytes(QFileInfo(target).path(), "in the way");
        } else {
            QVERIFY(QDir().mkpath(target + QStringLiteral("/blocked")));
        }
        changeimgWidget *dialog = open(0);
        m_chosen = file("wide.png");
        dialog->logic()->btn_select_file();
        // The page offers Save once the picture shows.
        QVERIFY(readsDone(dialog));
        const int from = halvi::test::mainLog().size();
        dialog->logic()->btn_ok_click(1, m_chosen, 0, 0, 68, 68, 1.0f);
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(
            halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("UPLOAD_IMG_NOT_SAVED")).arg(target) });
        QVERIFY(uploads().isEmpty());
        QVERIFY(dialog->isVisible());
        const QString logged = halvi::test::mainLog().mid(from);
        QVERIFY2(
            logged.contains(QStringLiteral("The picture %1 could not be saved: ").arg(target)), qPrintable(logged));
    }

    // The engine refuses a visitor's room picture: the answer shows the box and the dialog stays.
    void refusedByTheEngine()
    {
        registry().showChangeimgWnd(1, kVisited, 0);
        auto *dialog = registered<changeimgWidget>("changeimgWidget");
        m_chosen = file("wide.png");
        dialog->logic()->btn_select_file();
        // The page offers Save once the picture shows.
        QVERIFY(readsDone(dialog));
        dialog->logic()->btn_ok_click(1, m_chosen, 0, 0, 100, 100, 1.0f);
        QVERIFY(readsDone(dialog));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(uploads().size(), 1);
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("UPLOAD_IMG_FAILURE")) });
        QVERIFY(dialog->isVisible());
    }

    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<qulonglong>("id");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("box");
        const qulonglong me = kMe;
        const qulonglong other = kMira;
        const qulonglong room = kManaged;
        const qulonglong otherRoom = kVisited;
        QTest::newRow("own picture taken") << 0 << C_USER_IMAGE_MSG << 0 << me << true << false;
        QTest::newRow("own picture refused") << 0 << C_USER_IMAGE_MSG << 5 << me << false << true;
        QTest::newRow("another user's picture") << 0 << C_USER_IMAGE_MSG << 5 << other << false << false;
        QTest::newRow("a room's answer to the own dialog") << 0 << C_ROOM_IMAGE_MSG << 0 << room << false << false;
        QTest::newRow("room picture taken") << 1 << C_ROOM_IMAGE_MSG << 0 << room << true << false;
        QTest::newRow("room picture refused") << 1 << C_ROOM_IMAGE_MSG << 5 << room << false << true;
        QTest::newRow("another room's answer") << 1 << C_ROOM_IMAGE_MSG << 0 << otherRoom << false << false;
        QTest::newRow("the own answer to a room dialog") << 1 << C_USER_IMAGE_MSG << 0 << me << false << false;
    }

    void answers()
    {
        QFETCH(int, type);
        QFETCH(uint, code);
        QFETCH(int, result);
        QFETCH(qulonglong, id);
        QFETCH(bool, closes);
        QFETCH(bool, box);
        changeimgWidget *dialog = open(type);
        QVERIFY(uploadTaking(dialog, type, 1));
        EngineFixture::inject(answer(code, result, id));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(dialog->isVisible(), !closes);
        QCOMPARE(!halvi::test::boxTexts().isEmpty(), box);
    }

    // An answer with no upload of the dialog's awaited is none of its own: it neither closes the dialog nor shows a
    // box.
    void answerWithoutAnUpload()
    {
        changeimgWidget *dialog = open(1);
        EngineFixture::inject(answer(C_ROOM_IMAGE_MSG, 0, kManaged));
        EngineFixture::inject(answer(C_ROOM_IMAGE_MSG, 5, kManaged));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(dialog->isVisible());
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // A dialog closed while its upload's answer is awaited tells the answer when it comes: over the main window,
    // never over its own hidden window.
    void answerAfterTheDialogClosed_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("taken") << 0;
        QTest::newRow("refused") << 5;
    }
    void answerAfterTheDialogClosed()
    {
        QFETCH(int, result);
        auto *main = new halvi::test::FakeMainWnd;
        registry().registerWnd(QString::fromLatin1(kMainWndName), main);
        main->show();
        changeimgWidget *dialog = open(1);
        QVERIFY(uploadTaking(dialog, 1, 1));
        dialog->logic()->btn_cancel_click();
        QVERIFY(!dialog->isVisible());
        EngineFixture::inject(answer(C_ROOM_IMAGE_MSG, result, kManaged));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { result == 0 ? GetString(QStringLiteral("IDS_SENT_DONE"))
                                      : GetString(QStringLiteral("IDS_SENT_REFUSED")).arg(gateResultText(result)) });
        QCOMPARE(halvi::test::openBoxes().first()->parentWidget(), static_cast<QWidget *>(main));
        QCOMPARE(halvi::test::openBoxes().first()->capital(), GetString(QStringLiteral("CHANGE_HEADER_IMG")));
    }

    // An upload the engine does not take, or never answers, is told over the dialog, which stays with the picture
    // and takes Save again.
    void uploadWithoutAnAnswerIsTold_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("box");
        for (const int type : { 0, 1 }) {
            const char *kind = type == 1 ? "room" : "own";
            QTest::addRow("%s, not taken", kind) << type << false << GetString(QStringLiteral("UPLOAD_IMG_FAILURE"));
            QTest::addRow("%s, never answered", kind) << type << true << gateResultText(TIME_OUT);
        }
    }
    void uploadWithoutAnAnswerIsTold()
    {
        QFETCH(int, type);
        QFETCH(bool, taken);
        QFETCH(QString, box);
        changeimgWidget *dialog = open(type);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        // The dialog waits a thousandth of its time.
        AppClock::setSpeedUp(1000);
        const bool uploaded = uploadTaking(dialog, type, taken ? 1 : 0);
        const bool told = halvi::test::waitForBox(EngineFixture::kWait) != nullptr;
        AppClock::setSpeedUp(1);
        QVERIFY(uploaded);
        QVERIFY(told);
        QCOMPARE(halvi::test::boxTexts(), QStringList { box });
        QCOMPARE(halvi::test::openBoxes().first()->parentWidget(), static_cast<QWidget *>(dialog));
        QVERIFY(dialog->isVisible());
        halvi::test::closeBoxes();
        QVERIFY(page->waitFor(QStringLiteral("!document.getElementById('btnOk').disabled")));
        // Save sends the picture again (the engine holds this answer back too: the first one, never sent, would be
        // taken for it).
        EngineFixture::engine()->failNextCall(
            type == 1 ? QStringLiteral("uploadRoomImage") : QStringLiteral("uploadUserImage"), 1);
        dialog->logic()->btn_ok_click(1, m_chosen, 0, 0, 100, 100, 1.0f);
        QVERIFY(readsDone(dialog));
        QTRY_COMPARE(uploads().size(), 2);
    }

    void setClothes_data()
    {
        QTest::addColumn<uint>("index");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("theme");
        QTest::newRow("blue") << 2u << QStringList { "(2)" } << "blue";
        QTest::newRow("brown") << 4u << QStringList { "(4)" } << "brown";
        QTest::newRow("5 does nothing") << 5u << QStringList() << "green";
        QTest::newRow("0 does nothing") << 0u << QStringList() << "green";
    }

    void setClothes()
    {
        QFETCH(uint, index);
        QFETCH(QStringList, stored);
        QFETCH(QString, theme);
        const QString green = QStringLiteral("green");
        GetResourceManager()->theme()->setSkinName(reinterpret_cast<const char16_t *>(green.utf16()));
        changeClothesWidget dialog;
        QVERIFY(basic_logic::findLogic(QStringLiteral("changeClothesLogic")) == dialog.logic());
        dialog.logic()->setClothes(index);
        QCOMPARE(EngineFixture::calls(QStringLiteral("setSkin")), stored);
        QCOMPARE(GetResourceManager()->theme()->skinName(), theme);
    }

    void getClothes_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<uint>("answer");
        QTest::newRow("0") << 0 << 1u;
        QTest::newRow("7") << 7 << 1u;
        QTest::newRow("3") << 3 << 3u;
    }

    void getClothes()
    {
        QFETCH(int, stored);
        QFETCH(uint, answer);
        changeClothesWidget dialog;
        // The engine answers the next getSkin with the stored value.
        EngineFixture::engine()->failNextCall(QStringLiteral("getSkin"), stored);
        QCOMPARE(dialog.logic()->getClothes(), answer);
    }

    // A skin the engine cannot store (a folder stands where its options file should be): the user is told over
    // the dialog, which stays; the skin is not applied, the one stored stays, and the main log says what was
    // lost. Once the file can be written, the same tile stores and applies it.
    void aSkinThatCannotBeStoredIsToldAndNotApplied()
    {
        const QString green = QStringLiteral("green");
        GetResourceManager()->theme()->setSkinName(reinterpret_cast<const char16_t *>(green.utf16()));
        client()->setSkin(1);
        changeClothesWidget dialog;
        dialog.show();
        const auto page = loadedPage(dialog.webView());
        QVERIFY(page);
        halvi::test::BlockedOptionsFile blocked;
        QVERIFY(blocked.isValid());
        const int logFrom = halvi::test::mainLog().size();

        QVERIFY(page->click(QStringLiteral("#skin2")));
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("SETTINGS_NOT_SAVED")) });
        QVERIFY(dialog.isVisible());
        QCOMPARE(GetResourceManager()->theme()->skinName(), green);
        QCOMPARE(client()->getSkin(), 1);
        // The dialog still marks the skin that is in use.
        QCOMPARE(page->eval(QStringLiteral("document.querySelector('.skin.chosen').id")).toString(),
            QStringLiteral("skin1"));
        const QString logged = halvi::test::mainLog().mid(logFrom);
        QVERIFY2(logged.contains(QStringLiteral("the engine did not keep the skin blue")), qPrintable(logged));

        halvi::test::closeBoxes();
        QVERIFY(blocked.restore());
        QVERIFY(page->click(QStringLiteral("#skin2")));
        QTRY_COMPARE(GetResourceManager()->theme()->skinName(), QStringLiteral("blue"));
        QCOMPARE(client()->getSkin(), 2);
        QCOMPARE(page->eval(QStringLiteral("document.querySelector('.skin.chosen').id")).toString(),
            QStringLiteral("skin2"));
        QVERIFY(halvi::test::boxTexts().isEmpty());
    }

    // The main window's skin button makes the dialog once and shows it again afterwards.
    void skinButton()
    {
        auto *main = registry().replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QPushButton *button = main->toolBar()->clothesButton();
        QVERIFY(button->isEnabled());
        button->click();
        const auto dialogs = [] {
            QList<changeClothesWidget *> found;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<changeClothesWidget *>(window))
                    found.append(dialog);
            }
            return found;
        };
        QCOMPARE(dialogs().size(), 1);
        changeClothesWidget *dialog = dialogs().first();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->size(), QSize(463, 373));
        dialog->hide();
        button->click();
        QCOMPARE(dialogs(), QList<changeClothesWidget *> { dialog });
        QVERIFY(dialog->isVisible());
    }

    // The page's tiles reach the page object.
    void skinPage()
    {
        changeClothesWidget dialog;
        dialog.show();
        const auto page = loadedPage(dialog.webView());
        QVERIFY(page);
        QVERIFY(page->click(QStringLiteral("#skin2")));
        QTRY_COMPARE(EngineFixture::calls(QStringLiteral("setSkin")), QStringList { "(2)" });
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('skin2').className")).toString(),
            QStringLiteral("skin chosen"));
    }
};

HALVI_DIALOG_TEST_MAIN(tst_changeimgWidget)
#include "tst_changeimgWidget.moc"

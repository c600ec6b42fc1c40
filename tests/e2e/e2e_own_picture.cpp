// The own-picture dialog in the real Halvi program, as a user drives it: the account dialog's "Change picture..."
// opens it, its chooser is the file dialog, where the user types a file's name. A file whose head claims a
// picture of 20000 x 20000 is refused at once with a box that names the limit, and the dialog stays; a camera's
// 4000 x 3000 JPEG of more than 3 MB is then shown; a 16000 x 12500 JPEG chosen after it, with Save pressed while
// it loads, is shown, saved, and reaches the engine as the 68 x 68 square (never the photo before it), after which
// the dialog closes.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;
// A large photo takes a while to decode in the page on a busy machine.
constexpr int kPhotoWaitMs = 60000;

// The picture dialog (562 x 383): Save left of Cancel on the footer's right; the stage where the chosen picture
// is drawn.
constexpr int kFooterY = 383 - 1 - 22;
constexpr int kSaveX = 562 - 12 - 64 - 8 - 32;
const QRect kStage(1 + 14 + 1, 30 + 14 + 1, 380, 282);

// The square the user moves over the chosen picture is drawn with a border of this colour, two pixels wide: with
// a picture of 68 pixels a side, some 500 of them.
const QColor kFrameColour(0x2a, 0xa5, 0x8f);
constexpr int kFramePixels = 300;

// How many of the picture's pixels pass the test.
int pixelsWhere(const QImage &picture, const std::function<bool(QRgb)> &test)
{
    int found = 0;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            found += test(line[x]) ? 1 : 0;
    }
    return found;
}

// Whether the stage shows the square: a picture drawn there, not what another window left on the screen while
// the client was busy decoding the photo.
bool frameShown(const QImage &stage)
{
    return pixelsWhere(stage, [](QRgb pixel) {
        return qAbs(qRed(pixel) - kFrameColour.red()) <= 6 && qAbs(qGreen(pixel) - kFrameColour.green()) <= 6
            && qAbs(qBlue(pixel) - kFrameColour.blue()) <= 6;
    }) >= kFramePixels;
}

// The photos lie in the client's working folder, where its file dialog opens: the user types only the name.
const char *const kClaimsName = "claims";
const char *const kCameraName = "camera";
// A 16000 x 12500 JPEG of grey blocks, which takes a while to read.
const char *const kGreyName = "grey";

// Whether the stage shows the grey picture: most of it grey and not the light stage or the busy mark over the
// camera photo, whose pixels are coloured.
bool greyShown(const QImage &stage)
{
    const int grey = pixelsWhere(stage, [](QRgb pixel) {
        return qRed(pixel) < 200 && qAbs(qRed(pixel) - qGreen(pixel)) <= 3 && qAbs(qGreen(pixel) - qBlue(pixel)) <= 3;
    });
    return grey * 2 > stage.width() * stage.height();
}

} // namespace

class e2e_own_picture : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    QString m_pid;

    static bool click(const QString &window, int x, int y) { return XTool::click(window, QPoint(x, y)); }
    bool modalShown() const { return XTool::boxShown(m_pid); }

    // Chooses "<name>.png" or "<name>.jpg" in the dialog's file dialog; false when a step failed.
    bool chooseFile(const char *name, const char *suffix)
    {
        return Journeys::chooseOwnPicture(m_pid, QLatin1String(name) + QLatin1Char('.') + QLatin1String(suffix));
    }
    // Answers the message box that came, saving the screen with it first; false when none came.
    bool answerBox(const QString &shot)
    {
        const QString box = QStringLiteral("-box");
        if (!XTool::act({ box, QStringLiteral("still"), m_pid, QStringLiteral(HALVI_SCREENSHOT_DIR "/") + shot }))
            return false;
        return XTool::boxKey(m_pid, "Return") && E2eWait::waitUntil([&] { return !modalShown(); }, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
        const QString folder = m_session->sandbox().root() + QLatin1Char('/');
        const QString camera = folder + QLatin1String(kCameraName) + QStringLiteral(".jpg");
        QVERIFY(!halvi::test::writePicture(camera, 4000, 3000, "JPEG", true).isEmpty());
        QVERIFY(QFileInfo(camera).size() > 3 * 1024 * 1024);
        QVERIFY(halvi::test::writeBigJpeg(folder + QLatin1String(kGreyName) + QStringLiteral(".jpg"), 16000, 12500));
        halvi::test::writeBytes(
            folder + QLatin1String(kClaimsName) + QStringLiteral(".png"), halvi::test::pngHeadClaiming(20000, 20000));
        m_client = m_session->enterHall(QStringLiteral("picture"));
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_own_picture_failed.png"));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
    }

    void refusedAtTheChoiceThenTheLastChosenPhotoIsUploaded()
    {
        // The account dialog from the main menu, and the picture dialog from its profile.
        const QString dialog = Journeys::openOwnPictureDialog(*m_session, m_pid);
        QVERIFY(!dialog.isEmpty());
        const QImage emptyStage = m_session->shots().windowPart(dialog, kStage);
        QVERIFY(ScreenShots::plain(emptyStage));

        // The file whose head claims 20000 x 20000: a box at once, nothing drawn, nothing sent.
        int mark = m_session->logs().callLogLines().size();
        QVERIFY(chooseFile(kClaimsName, "png"));
        E2E_WAIT(modalShown(), kWaitMs);
        QVERIFY(answerBox(QStringLiteral("e2e_own_picture_refused.png")));
        QVERIFY(XTool::windowRect(dialog).isValid());
        QVERIFY(m_session->shots().stillWindow(dialog));
        QVERIFY(ScreenShots::plain(m_session->shots().windowPart(dialog, kStage)));
        QVERIFY(!frameShown(m_session->shots().windowPart(dialog, kStage)));
        QVERIFY(m_session->logs().logHasPrefix(
            QStringLiteral("picture"), QStringLiteral("changeimgLogic::btn_select_file refused ")));

        // The camera's photo: drawn on the stage with its square, saved, sent as the 68 x 68 square.
        QVERIFY(chooseFile(kCameraName, "jpg"));
        E2E_WAIT(!modalShown(), kWaitMs);
        E2E_WAIT(frameShown(m_session->shots().windowPart(dialog, kStage)), kPhotoWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_own_picture.png")));
        const QString upload = QStringLiteral("ZelAudioClientApp::uploadUserImage(\"");
        QCOMPARE(LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(mark), upload), -1);

        // The grey 16000 x 12500 JPEG, with Save pressed while it loads: nothing is stored until it shows, and
        // then Save stores its square, never the camera photo's.
        mark = m_session->logs().callLogLines().size();
        QVERIFY(chooseFile(kGreyName, "jpg"));
        E2E_WAIT(!modalShown(), kWaitMs);
        QVERIFY(click(dialog, kSaveX, kFooterY));
        (void)m_session->shots().saveScreen(QStringLiteral("e2e_own_picture_save_while_loading.png"));
        // On a fast machine the picture may show before the click: then that Save stores it and the dialog
        // closes. Otherwise the click did nothing, and the user presses Save again once it shows.
        const auto closed = [&] { return !XTool::windowRect(dialog).isValid(); };
        E2E_WAIT(closed() || greyShown(m_session->shots().windowPart(dialog, kStage)), kPhotoWaitMs);
        if (!closed() && LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(mark), upload) < 0)
            QVERIFY(click(dialog, kSaveX, kFooterY));
        int at = -1;
        E2E_WAIT(
            (at = LogReader::indexOfPrefix(m_session->logs().callLogLines().mid(mark), upload)) >= 0, kPhotoWaitMs);
        const QString line = m_session->logs().callLogLines().mid(mark).at(at);
        const QString path = line.mid(upload.size(), line.lastIndexOf(QLatin1Char('"')) - upload.size());
        // The engine took it: the dialog closes, with no box.
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(!modalShown());
        // One picture was stored, the 68 x 68 square of the grey one.
        int uploads = 0;
        for (const QString &call : m_session->logs().callLogLines().mid(mark))
            uploads += call.startsWith(upload) ? 1 : 0;
        QCOMPARE(uploads, 1);
        const QImage sent(path);
        QVERIFY2(sent.size() == QSize(68, 68), qPrintable(line));
        const QRgb middle = sent.pixel(34, 34);
        QVERIFY2(qAbs(qRed(middle) - qGreen(middle)) <= 4 && qAbs(qGreen(middle) - qBlue(middle)) <= 4,
            qPrintable(QColor(middle).name()));
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_own_picture)
#include "e2e_own_picture.moc"

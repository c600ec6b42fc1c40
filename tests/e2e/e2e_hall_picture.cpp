// A room manager changes the room's picture in the real Halvi program and goes to the hall: the room's card in
// the public list, the list the hall opens on, shows the new picture. The room name in the head bar opens the room
// settings, its "Change picture" the picture dialog, whose chooser is the file dialog where the user types a
// file's name; the title bar's logo leads to the hall while the user stays in the room.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;

// The room's name in the head bar of the 1024-pixel main window, and the logo on the left of the title bar.
const QPoint kZoneName(413, 24);
const QPoint kLogo(27, 22);

// The room settings dialog (552 x 383): its "Change picture" button beside the picture, its Cancel button.
const QString kSettingsSize = QStringLiteral("@552x383");
const QPoint kChangePicture(153, 77);
const QPoint kSettingsCancel(504, 360);

// The picture dialog (562 x 383): the footer's choose button on the left, Save left of Cancel on the right.
const QString kPictureSize = QStringLiteral("@562x383");
const QPoint kChoose(12 + 50, 383 - 1 - 22);
const QPoint kSave(562 - 12 - 64 - 8 - 32, 383 - 1 - 22);

// The picture of the first card of the hall's public list, the Lobby's, within its 76-pixel square.
const QRect kFirstCardPicture(36, 188, 60, 60);

// The file the user chooses lies in the client's working folder, where its file dialog opens.
const char *const kPictureName = "orange";
const QColor kPictureColour(0xf0, 0x80, 0x10);

// Whether nearly every pixel of the part has the colour: the new picture and not the old one.
bool showsColour(const QImage &part, const QColor &colour)
{
    if (part.isNull())
        return false;
    const QImage image = part.convertToFormat(QImage::Format_RGB32);
    int matching = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel(image.pixel(x, y));
            if (qAbs(pixel.red() - colour.red()) <= 8 && qAbs(pixel.green() - colour.green()) <= 8
                && qAbs(pixel.blue() - colour.blue()) <= 8)
                ++matching;
        }
    }
    return matching >= image.width() * image.height() * 9 / 10;
}

} // namespace

class e2e_hall_picture : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    QString m_pid;

    bool modalShown() const { return XTool::boxShown(m_pid); }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(kPictureColour);
        QVERIFY(picture.save(
            m_session->sandbox().root() + QLatin1Char('/') + QLatin1String(kPictureName) + QStringLiteral(".png")));
        m_client = m_session->enterRoom(1001, 1001, QStringLiteral("hallpicture"));
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_hall_picture_failed.png"));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
    }

    void publicCardShowsTheNewPicture()
    {
        // The room settings from the room's name, the picture dialog from them.
        QVERIFY(XTool::click(m_pid, kZoneName));
        const QString settings = m_pid + kSettingsSize;
        E2E_WAIT(XTool::windowRect(settings).isValid(), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(settings));
        QVERIFY(XTool::click(settings, kChangePicture));
        const QString dialog = m_pid + kPictureSize;
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(dialog, QRect(0, 383 - 44, 562, 44))), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));

        // The file typed into the file dialog, then saved.
        const QString box = QStringLiteral("-box");
        QVERIFY(XTool::click(dialog, kChoose));
        E2E_WAIT(modalShown(), kWaitMs);
        QVERIFY(XTool::act({ box, QStringLiteral("focus"), m_pid }));
        QVERIFY(XTool::act({ box, QStringLiteral("type"), m_pid, QLatin1String(kPictureName) }));
        QVERIFY(XTool::boxKey(m_pid, "period"));
        QVERIFY(XTool::act({ box, QStringLiteral("type"), m_pid, QStringLiteral("png") }));
        QVERIFY(XTool::boxKey(m_pid, "Return"));
        E2E_WAIT(!modalShown(), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));
        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(XTool::click(dialog, kSave));
        E2E_WAIT(
            LogReader::inOrder(m_session->logs().callLogLines().mid(mark),
                { QStringLiteral("ZelAudioClientApp::uploadRoomImage(1001,"), QStringLiteral("notice 1023 result 0") })
                .isEmpty(),
            kWaitMs);
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);

        // To the hall, still in the room: the Lobby's card heads the public list with the new picture.
        QVERIFY(XTool::click(settings, kSettingsCancel));
        E2E_WAIT(!XTool::windowRect(settings).isValid(), kWaitMs);
        QVERIFY(XTool::click(m_pid, kLogo));
        E2E_WAIT(showsColour(m_session->shots().windowPart(m_pid, kFirstCardPicture), kPictureColour), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(m_pid, QStringLiteral("e2e_hall_picture.png")));
    }
};

HALVI_TEST_MAIN(e2e_hall_picture)
#include "e2e_hall_picture.moc"

// Pictures that other people chose, in the real Halvi program on a real X server: Sofia's own picture, her mic
// card's picture and the Music corner's cover are each, in turn, a phone's photo, a PNG over 2048 x 2048, a small
// file whose head claims a huge picture (PNG and JPEG), an SVG named .png, a PNG whose text chunks inflate and an
// animated GIF named .png. The demo user enters the Music corner, where Sofia writes to him privately; he opens
// her window from the unread button (its icon is her picture), her information from her menu, and goes to the
// hall, whose public list shows the cover. The client stays alive, grows by less than the gate's bound for such
// pictures, and a refused file is named in the main log and shows the default picture.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "framework/ImageGate.h"
#include "support/PictureFiles.h"
#include "support/ProcessStatus.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kPrivate = QStringLiteral("notice 118 result 0");

// Sofia writes once, privately, shortly after the entry; nobody else in the world chats or moves.
void privateScript(QJsonObject &world)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    world.remove(QStringLiteral("sysPops"));
    world.insert(QStringLiteral("chatScriptPaceMs"), 500);
    QJsonObject step;
    step.insert(QStringLiteral("kind"), QStringLiteral("private"));
    step.insert(QStringLiteral("group"), 1001001);
    step.insert(QStringLiteral("from"), 20006);
    step.insert(QStringLiteral("text"), QStringLiteral("Look at my picture!"));
    world.insert(QStringLiteral("chatScript"), QJsonArray { step });
}

// The file's bytes, written where a test file is made; empty when it could not be made.
QByteArray peerFile(const QString &kind, const QString &scratch)
{
    const QString path = scratch + QStringLiteral("/peer");
    if (kind == QLatin1String("photo"))
        return halvi::test::writePicture(path, 4000, 3000, "JPEG", true).isEmpty() ? QByteArray()
                                                                                   : halvi::test::readBytes(path);
    if (kind == QLatin1String("big png"))
        return halvi::test::writeBigPng(path, 4000, 4000) ? halvi::test::readBytes(path) : QByteArray();
    if (kind == QLatin1String("huge png"))
        return halvi::test::writeBigPng(path, 14000, 14000) ? halvi::test::readBytes(path) : QByteArray();
    if (kind == QLatin1String("png head"))
        return halvi::test::pngHeadClaiming(30000, 30000);
    if (kind == QLatin1String("jpeg head"))
        return halvi::test::jpegHeadClaiming(60000, 60000);
    if (kind == QLatin1String("svg"))
        return halvi::test::svgClaiming(23000);
    if (kind == QLatin1String("png texts"))
        return halvi::test::pngWith(halvi::test::pngCompressedText(32 * 1024 * 1024));
    if (kind == QLatin1String("gif"))
        return halvi::test::animatedGif();
    return QByteArray();
}

} // namespace

class e2e_peer_pictures : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;

    // Places the file as Sofia's picture (which the engine fetches into the picture folder), as her first mic-card
    // picture and as the Music corner's cover; false when it failed.
    bool placeEverywhere(const QByteArray &bytes)
    {
        const QString app = m_session->sandbox().appDir();
        const QString userImages = app + QStringLiteral("/data/userimg");
        // The data folder links to the shipped pictures: Sofia's picture becomes a folder of this test's own.
        if (!QFile::remove(userImages) || !QDir().mkpath(userImages))
            return false;
        halvi::test::writeBytes(userImages + QStringLiteral("/20006.png"), bytes);
        const QString pictures = m_session->sandbox().pictureFolder();
        halvi::test::writeBytes(pictures + QStringLiteral("/room/1001_cover.png"), bytes);
        halvi::test::writeBytes(pictures + QStringLiteral("/mic/20006_1.png"), bytes);
        return QFileInfo(userImages + QStringLiteral("/20006.png")).size() == bytes.size();
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_peer_pictures_failed.png"));
    }

    void aPeersPictureOnEveryRoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("phone photo") << "photo" << false;
        QTest::newRow("PNG over 2048 square") << "big png" << false;
        QTest::newRow("PNG of 14000 square") << "huge png" << true;
        QTest::newRow("small PNG claiming a huge picture") << "png head" << true;
        QTest::newRow("small JPEG claiming a huge picture") << "jpeg head" << true;
        QTest::newRow("SVG named .png") << "svg" << true;
        QTest::newRow("PNG with inflating texts") << "png texts" << false;
        QTest::newRow("animated GIF named .png") << "gif" << true;
    }

    void aPeersPictureOnEveryRoad()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        m_session->reset();
        QVERIFY(m_session->changeWorld(privateScript));
        const QByteArray bytes = peerFile(kind, m_session->sandbox().root());
        QVERIFY(!bytes.isEmpty());
        QVERIFY(placeEverywhere(bytes));

        const QString log = QStringLiteral("peer");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, log);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const qint64 process = client->processId();
        const qint64 before = halvi::test::statusKb("VmHWM:", process);
        QVERIFY(before > 0);

        // Her message waits; the unread button opens the popup, the popup her window, whose icon is her picture.
        E2E_WAIT(m_session->logs().callLogLines().contains(kPrivate), kWaitMs);
        const QPoint unread(725, 749);
        const auto lit = [&] {
            const QImage part = m_session->shots().windowPart(pid, QRect(unread - QPoint(30, 8), QSize(60, 16)));
            int orange = 0;
            for (int y = 0; y < part.height(); ++y) {
                for (int x = 0; x < part.width(); ++x) {
                    const QColor c = part.pixelColor(x, y);
                    orange += c.red() > 200 && c.green() > 70 && c.green() < 120 && c.blue() < 60 ? 1 : 0;
                }
            }
            return orange > 200;
        };
        E2E_WAIT(lit(), kWaitMs);
        QVERIFY(XTool::click(pid, unread));
        E2E_WAIT(XTool::windowRect(pid + QStringLiteral("@258x170")).isValid(), kWaitMs);
        QVERIFY(XTool::click(pid + QStringLiteral("@258x170"), QPoint(100, 47)));
        const QString chat = pid + QStringLiteral("@432x377");
        E2E_WAIT(XTool::windowRect(chat).isValid(), kWaitMs);

        // Her information from her menu in the tree: the second entry.
        const QRect window = XTool::windowRect(pid);
        const QPoint sofia(89, 290);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid, QRect(sofia.x() - 30, sofia.y() - 8, 60, 16))),
            kWaitMs);
        const QRect menu = XTool::openMenu(pid, sofia, kWaitMs);
        QVERIFY(menu.isValid());
        QVERIFY(XTool::click(pid, menu.topLeft() - window.topLeft() + QPoint(40, 25 + 12)));
        const QString info = pid + QStringLiteral("@564x383");
        E2E_WAIT(XTool::windowRect(info).isValid(), kWaitMs);

        // The hall from the title bar's logo: the public list shows the Music corner's cover.
        QVERIFY(XTool::click(pid, QPoint(27, 22)));
        const QString shown = QStringLiteral("picture not shown: ");
        const auto refusals = [&] {
            int count = 0;
            for (const QString &line : m_session->logs().logMessages(log))
                count += line.contains(shown) ? 1 : 0;
            return count;
        };
        if (refused) {
            // Each file is named once, whatever roads it took: her picture, and the cover. Her card's picture
            // shows only while she speaks, so it may not be read at all.
            E2E_WAIT(refusals() >= 2, kWaitMs);
        }
        QVERIFY(m_session->shots().saveStillScreen(
            pid, QStringLiteral("e2e_peer_pictures_%1.png").arg(kind).replace(QLatin1Char(' '), QLatin1Char('_'))));

        // Still alive and still answering: the private window is there and takes a click.
        QVERIFY(!halvi::test::processGone(process));
        QCOMPARE(client->state(), QProcess::Running);
        QVERIFY(XTool::windowRect(chat).isValid());
        const qint64 after = halvi::test::statusKb("VmHWM:", process);
        QVERIFY2((after - before) * 1024 < ImageGate::kPeerMemory,
            qPrintable(QStringLiteral("the peak grew from %1 kB to %2 kB").arg(before).arg(after)));
        if (!refused)
            QCOMPARE(refusals(), 0);
        client->kill();
        client->waitForFinished();
    }

    // The copies over a restart: the client ran and made the hall's copies; before the next start, each copy's
    // name holds a link to a 14000 x 14000 PNG and the folder holds 2,000 peers' copies (6,001 in all, a third of
    // them unused for a month, 117 MiB). The next start trims the folder to its bounds, and replaces each link by
    // the copy made anew from the gated picture: nothing of the huge file is read or shown.
    void theCopiesOverARestart()
    {
        m_session->reset();
        const QString folder = m_session->sandbox().root() + QStringLiteral("/home/.cache/Tarvo/pictures");
        const QString firstLog = QStringLiteral("copies-first");
        std::unique_ptr<QProcess> client = m_session->enterHall(firstLog);
        QVERIFY(client);
        const auto copies = [&folder] {
            return QDir(folder).entryInfoList({ QStringLiteral("*-*.png") }, QDir::Files | QDir::System);
        };
        E2E_WAIT(copies().size() >= 2, kWaitMs);
        QVERIFY(
            m_session->shots().saveStillScreen(XTool::pidOf(*client), QStringLiteral("e2e_peer_pictures_hall.png")));
        client->kill();
        QVERIFY(client->waitForFinished());
        client.reset();

        const QString huge = m_session->sandbox().root() + QStringLiteral("/huge.png");
        QVERIFY(halvi::test::writeBigPng(huge, 14000, 14000));
        QStringList made;
        for (const QFileInfo &copy : copies()) {
            made.append(copy.fileName());
            QVERIFY(QFile::remove(copy.filePath()));
            QVERIFY(QFile::link(huge, copy.filePath()));
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        constexpr qint64 kDay = 24 * 3600;
        const QByteArray head = halvi::test::readBytes(huge).left(64);
        for (int i = 0; i < 6001; ++i) {
            const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png")
                                                           .arg(QStringLiteral("%1").arg(i, 24, 16, QLatin1Char('0')))
                                                           .arg(QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0'))));
            QVERIFY(halvi::test::writeSparse(path, head, 20 * 1024));
            const qint64 used = i < 2000 ? now - 31 * kDay - i : now - 29 * kDay + i * 400;
            const struct timespec times[2] = { { time_t(used), 0 }, { time_t(used), 0 } };
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        }

        const QString log = QStringLiteral("copies-next");
        client = m_session->enterHall(log);
        QVERIFY(client);
        // The copies of earlier runs keep to the bound; the running client's own come on top of them.
        const auto bytes = [&](bool earlier) {
            qint64 total = 0;
            for (const QFileInfo &copy : copies())
                total
                    += copy.isSymLink() || (copy.lastModified().toSecsSinceEpoch() < now) != earlier ? 0 : copy.size();
            return total;
        };
        const auto trimmed
            = [&] { return !m_session->logs().logMessages(log).filter(QStringLiteral("picture copies: ")).isEmpty(); };
        E2E_WAIT(trimmed(), kWaitMs);
        QVERIFY2(bytes(true) <= 64 * 1024 * 1024, qPrintable(QString::number(bytes(true))));
        QVERIFY2(bytes(false) < 1024 * 1024, qPrintable(QString::number(bytes(false))));
        for (const QFileInfo &copy : copies())
            QVERIFY2(now - copy.lastModified().toSecsSinceEpoch() <= 30 * kDay, qPrintable(copy.fileName()));
        // The hall's copies are made again, as the client's own files.
        const auto remade = [&] {
            for (const QString &name : made) {
                const QFileInfo copy(QDir(folder).filePath(name));
                if (copy.isSymLink() || !copy.isFile() || copy.size() >= QFileInfo(huge).size())
                    return false;
            }
            return true;
        };
        E2E_WAIT(remade(), kWaitMs);
        QVERIFY(m_session->logs().logMessages(log).filter(QStringLiteral("picture not shown")).isEmpty());
        QVERIFY(QFileInfo(huge).isFile());
        QVERIFY(m_session->shots().saveStillScreen(
            XTool::pidOf(*client), QStringLiteral("e2e_peer_pictures_hall_again.png")));
        QCOMPARE(client->state(), QProcess::Running);
        client->kill();
        QVERIFY(client->waitForFinished());
    }
};

HALVI_TEST_MAIN(e2e_peer_pictures)
#include "e2e_peer_pictures.moc"

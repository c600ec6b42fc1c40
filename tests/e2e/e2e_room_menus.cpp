// The room's menus in the real Halvi program: a right-click on a user of the lobby's tree opens his menu at
// the pointer, and its forbid-speech entry reaches the engine, whose answer marks his mic in the tree. The
// tree's top row, the room's own group, has a menu that enters the group and opens its information. Another
// user's information shows the awards the world gives her.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("menus");
constexpr int kWaitMs = 20000;

// A still lobby: nobody comes, goes or speaks by himself, its mic is taken in turn and nobody waits for it, so
// the tree's rows and the user menu's entries stand where the room puts them.
void stillLobby(QJsonObject &world)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    E2eSession::changeZone(world, 1001, [](QJsonObject &zone) {
        QJsonArray groups = zone.value(QStringLiteral("groups")).toArray();
        for (int g = 0; g < groups.size(); ++g) {
            QJsonObject group = groups.at(g).toObject();
            if (group.value(QStringLiteral("groupId")).toInt() != 1001)
                continue;
            group.insert(QStringLiteral("micMode"), 3);
            group.remove(QStringLiteral("micQueue"));
            groups.replace(g, group);
        }
        zone.insert(QStringLiteral("groups"), groups);
    });
}

} // namespace

class e2e_room_menus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->changeWorld(stillLobby));
    }

    void forbidSpeechFromTheUserMenu()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QRect window = XTool::windowRect(pid);
        QVERIFY(window.isValid());
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_menus_room.png")));
        const int marksBefore = redIn(QStringLiteral(HALVI_SCREENSHOT_DIR "/e2e_room_menus_room.png"), window);
        QVERIFY(marksBefore >= 0);

        // The menu opens where the pointer is, as under a user's hand.
        const QRect menu = openMenu(pid, QPoint(kJonasX, kJonasY));
        QVERIFY(menu.isValid());
        QCOMPARE(menu.topLeft(), window.topLeft() + QPoint(kJonasX, kJonasY));
        QVERIFY(m_session->shots().saveStillScreen(pid + QStringLiteral("@%1x%2").arg(menu.width()).arg(menu.height()),
            QStringLiteral("e2e_room_menus_menu.png")));

        // Clicking the forbid-speech entry: the engine bars his speech and tells the room.
        const int before = m_session->logs().callLogLines().size();
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(kEntryX, kForbidSpeechY);
        QCOMPARE(
            XTool::xtool({ QStringLiteral("click"), pid, QString::number(entry.x()), QString::number(entry.y()) }), 0);
        const QStringList forbidden {
            QStringLiteral("ZelAudioClientApp::punishUser(1001, 1001, 10001, 20002, 4, 4294967295"),
            QStringLiteral("notice 4010 result 0"),
        };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), forbidden).isEmpty(), kWaitMs);
        E2E_WAIT(!XTool::popupRect(pid).isValid(), kWaitMs);

        // His row now carries the barred mic, the red one.
        const QString shot = m_session->sandbox().root() + QStringLiteral("/after.png");
        E2E_WAIT(
            XTool::xtool({ QStringLiteral("shot"), shot }) == 0 && redIn(shot, window) >= marksBefore + kMicMarkPixels,
            kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_menus_forbidden.png")));
        client->kill();
        client->waitForFinished();
    }

    // From a sub-group, the top row's first entry enters the room's own group; there, its first entry is the
    // group's information, which opens the group's settings for the demo, who manages the room.
    void topRowMenuEntersAndShowsTheGroup()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, QStringLiteral("top"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(m_session->shots().saveStillScreen(pid, QStringLiteral("e2e_room_menus_top.png"), kBesideTheTree));

        const int before = m_session->logs().callLogLines().size();
        QVERIFY(
            pickEntry(pid, QPoint(kTopRowX, kTopRowY), kFirstEntryY, QStringLiteral("e2e_room_menus_top_menu.png")));
        const QStringList entered { QStringLiteral("ZelAudioClientApp::enterGroup(1001, "),
            QStringLiteral("notice 1004 result 0") };
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines().mid(before), entered).isEmpty(), kWaitMs);

        // In the group, once the tree has taken it in, the first entry is no longer the entering one: the
        // information opens.
        QVERIFY(m_session->shots().stillWindow(pid, kBesideTheTree));
        const QString settings = pid + QStringLiteral("@552x383");
        QVERIFY(pickEntry(pid, QPoint(kTopRowX, kTopRowY), kFirstEntryY));
        E2E_WAIT(XTool::windowRect(settings).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(settings, QStringLiteral("e2e_room_menus_top_info.png")));
        client->kill();
        client->waitForFinished();
    }

    // Sofia's information, from her menu in the tree: the world gives her a star and a heart, which stand in
    // her awards row.
    void anotherUsersAwards()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001001, QStringLiteral("awards"));
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // The tree's rows stand where they are drawn once Sofia's row is drawn and the tree stands still.
        E2E_WAIT(
            ScreenShots::drawn(m_session->shots().windowPart(pid, QRect(kSofiaX - 30, kSofiaY - 8, 60, 16))), kWaitMs);
        QVERIFY(m_session->shots().stillWindow(pid, kBesideTheTree));
        QVERIFY(pickEntry(pid, QPoint(kSofiaX, kSofiaY), kInformationY));

        const QString info = pid + QStringLiteral("@564x383");
        E2E_WAIT(XTool::windowRect(info).isValid(), kWaitMs);
        // The profile beside the tabs; the award pictures' own colours are nowhere else on it.
        const QRect profile(114, 30, 450, 320);
        const auto inColour = [](const QImage &picture, const QColor &colour) {
            int count = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    count += qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
                            + qAbs(c.blue() - colour.blue())
                        < 40;
                }
            }
            return count;
        };
        QImage picture;
        E2E_WAIT((picture = m_session->shots().windowPart(info, profile),
                     inColour(picture, kStarGold) >= kAwardPixels && inColour(picture, kHeartRed) >= kAwardPixels),
            kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(info, QStringLiteral("e2e_room_menus_awards.png")));
        client->kill();
        client->waitForFinished();
    }

private:
    // Sofia's row in the Music corner, below the demo's, and the information entry of her menu, the second.
    static constexpr int kSofiaX = 89;
    static constexpr int kSofiaY = 290;
    static constexpr int kInformationY = 25 + 12;
    // The star's and the heart's colours, of which each picture, drawn 20 pixels square, shows at least this many.
    static constexpr QColor kStarGold { 0xff, 0xc7, 0x1a };
    static constexpr QColor kHeartRed { 0xd9, 0x26, 0x26 };
    static constexpr int kAwardPixels = 40;

    static QRect openMenu(const QString &pid, const QPoint &at) { return XTool::openMenu(pid, at, kWaitMs); }

    // Opens the menu of the tree's row at the point and clicks its entry at the height, the menu's picture
    // saved into the file when one is named; whether every step went and the menu closed.
    bool pickEntry(const QString &pid, const QPoint &row, int entryY, const QString &shot = QString())
    {
        const QRect window = XTool::windowRect(pid);
        const QRect menu = openMenu(pid, row);
        if (!window.isValid() || !menu.isValid()) {
            qWarning("no menu opened at %d, %d", row.x(), row.y());
            return false;
        }
        if (!shot.isEmpty()
            && !m_session->shots().saveStillScreen(
                pid + QStringLiteral("@%1x%2").arg(menu.width()).arg(menu.height()), shot))
            return false;
        if (!XTool::click(pid, menu.topLeft() - window.topLeft() + QPoint(kEntryX, entryY)))
            return false;
        if (!E2eWait::waitUntil([&] { return !XTool::popupRect(pid).isValid(); }, kWaitMs)) {
            qWarning("the menu stayed open");
            return false;
        }
        return true;
    }

    // The main window but the users' tree: the Music corner's chat script and mic go on while the tree stands.
    const QList<QRect> kBesideTheTree { QRect(0, 0, 1024, 190), QRect(262, 0, 762, 768) };
    // The tree's top row, the room's own group.
    static constexpr int kTopRowX = 70;
    static constexpr int kTopRowY = 212;
    static constexpr int kFirstEntryY = 12;
    // A point on Jonas's name in the main window, as the still lobby lays its tree out: the lobby, its two
    // sub-groups, then its users by rank and level.
    static constexpr int kJonasX = 70;
    static constexpr int kJonasY = 393;
    // The forbid-speech entry in the menu, 25 pixels an entry: below private chat, information, copying the
    // name, the rank sub-menu and the mic-queue entry, past the separator.
    static constexpr int kEntryX = 40;
    static constexpr int kForbidSpeechY = 139;
    // The barred mic picture has at least this many red pixels.
    static constexpr int kMicMarkPixels = 20;

    // The red pixels across Jonas's row of the tree on a screen picture of the window; -1 without a picture.
    static int redIn(const QString &file, const QRect &window)
    {
        const QImage shot(file);
        if (shot.isNull())
            return -1;
        int red = 0;
        for (int y = kJonasY - 10; y <= kJonasY + 10; ++y) {
            for (int x = 0; x < kTreeWidth; ++x) {
                const QColor c = shot.pixelColor(window.topLeft() + QPoint(x, y));
                red += c.red() > 180 && c.green() < 110 && c.blue() < 110 ? 1 : 0;
            }
        }
        return red;
    }
    static constexpr int kTreeWidth = 250;

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_menus)
#include "e2e_room_menus.moc"

// The room's menus in the real Halvi program: a right-click on a user of the lobby's tree opens his menu at
// the pointer, and its forbid-speech entry reaches the engine, whose answer marks his mic in the tree.
#include "E2eSession.h"
#include "support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;

namespace {

const QString kLog = QStringLiteral("menus");
constexpr int kWaitMs = 20000;

// A still lobby: nobody comes, goes or speaks by himself, its mic is taken in turn and nobody waits for it, so
// the tree's rows and the user menu's entries stand where the room puts them.
void stillLobby(QJsonObject &world)
{
    world.insert(QStringLiteral("livePaceMs"), 0);
    QJsonArray zones = world.value(QStringLiteral("zones")).toArray();
    for (int z = 0; z < zones.size(); ++z) {
        QJsonObject zone = zones.at(z).toObject();
        if (zone.value(QStringLiteral("zoneId")).toInt() != 1001)
            continue;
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
        zones.replace(z, zone);
    }
    world.insert(QStringLiteral("zones"), zones);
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
        const QString pid = E2eSession::pidOf(*client);
        const QRect window = E2eSession::windowRect(pid);
        QVERIFY(window.isValid());
        QVERIFY(m_session->saveStillScreen(pid, QStringLiteral("e2e_room_menus_room.png")));
        const int marksBefore = redIn(QStringLiteral(HALVI_SCREENSHOT_DIR "/e2e_room_menus_room.png"), window);
        QVERIFY(marksBefore >= 0);

        // The menu opens where the pointer is, as under a user's hand.
        const QString x = QString::number(kJonasX);
        const QString y = QString::number(kJonasY);
        QCOMPARE(E2eSession::xtool({ QStringLiteral("move"), pid, x, y }), 0);
        QCOMPARE(E2eSession::xtool({ QStringLiteral("rclick"), pid, x, y }), 0);
        QRect menu;
        E2E_WAIT((menu = E2eSession::popupRect(pid)).isValid(), kWaitMs);
        QCOMPARE(menu.topLeft(), window.topLeft() + QPoint(kJonasX, kJonasY));
        QVERIFY(m_session->saveStillScreen(pid + QStringLiteral("@%1x%2").arg(menu.width()).arg(menu.height()),
            QStringLiteral("e2e_room_menus_menu.png")));

        // Clicking the forbid-speech entry: the engine bars his speech and tells the room.
        const int before = m_session->callLogLines().size();
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(kEntryX, kForbidSpeechY);
        QCOMPARE(
            E2eSession::xtool({ QStringLiteral("click"), pid, QString::number(entry.x()), QString::number(entry.y()) }),
            0);
        const QStringList forbidden {
            QStringLiteral("ZelAudioClientApp::punishUser(1001, 1001, 10001, 20002, 4, 4294967295"),
            QStringLiteral("notice 4010 result 0"),
        };
        E2E_WAIT(E2eSession::inOrder(m_session->callLogLines().mid(before), forbidden).isEmpty(), kWaitMs);
        E2E_WAIT(!E2eSession::popupRect(pid).isValid(), kWaitMs);

        // His row now carries the barred mic, the red one.
        const QString shot = m_session->sandbox().root() + QStringLiteral("/after.png");
        E2E_WAIT(E2eSession::xtool({ QStringLiteral("shot"), shot }) == 0
                && redIn(shot, window) >= marksBefore + kMicMarkPixels,
            kWaitMs);
        QVERIFY(m_session->saveStillScreen(pid, QStringLiteral("e2e_room_menus_forbidden.png")));
        client->kill();
        client->waitForFinished();
    }

private:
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

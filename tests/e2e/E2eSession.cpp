/*
 * Prepares a sandboxed client for end-to-end tests and starts it there. The world, engine options,
 * held pages and video setup go into the current sandbox, and the start methods then launch the
 * client with that sandbox's environment and log folder. Apart from startWithLink, they return
 * only when the logs and a shown window prove how far the client has come, and null when it fails
 * to get there. A reset swaps the sandbox, so the preparation has to be repeated, while the silent
 * server lives on.
 */
#include "E2eSession.h"

#include "E2ePlaces.h"
#include "E2eWait.h"
#include "XTool.h"

#include "support/FlashPlayerRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

namespace halvi::test {

E2eSession::E2eSession(bool withLauncher)
{
    reset(withLauncher);
}

void E2eSession::reset(bool withLauncher)
{
    // The new sandbox is built before the assignment destroys the old one, so both exist for a
    // moment.
    m_sandbox = std::make_unique<HalviSandbox>(E2ePlaces::appDir(), withLauncher);
    if (m_sandbox->isValid())
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), LogReader::callLogPath(*m_sandbox));
}

// The pages get a picture from a local server that accepts connections but never answers, so their
// loading cannot finish. The server and its port are shared by later calls; a failed listen drops
// it, so that the next call tries again.
bool E2eSession::holdPages(const QStringList &pages)
{
    if (!m_silentServer) {
        m_silentServer = std::make_unique<QTcpServer>();
        if (!m_silentServer->listen(QHostAddress::LocalHost)) {
            m_silentServer.reset();
            return false;
        }
    }
    const QUrl picture(
        QStringLiteral("http://127.0.0.1:%1/held.png").arg(m_silentServer->serverPort()), QUrl::StrictMode);
    return m_sandbox->holdPages(pages, picture);
}

int E2eSession::heldRequests()
{
    if (!m_silentServer)
        return 0;
    // The connections are taken and kept open as the server's children, never read: closing one would end its
    // page's load.
    while (m_silentServer->waitForNewConnection(0)) {
        while (m_silentServer->nextPendingConnection()) { }
    }
    // The sockets stay children of the server, so this is the total since it began listening, not
    // the number new since the last call.
    return m_silentServer->findChildren<QTcpSocket *>().size();
}

QStringList E2eSession::roomPanePages()
{
    return { QStringLiteral("chat.html"), QStringLiteral("floatBar.html"), QStringLiteral("notice.html"),
        QStringLiteral("card.html"), QStringLiteral("gameVideoChat.html"), QStringLiteral("gameVideoContent.html"),
        QStringLiteral("gameVideoAnchor.html") };
}

QString E2eSession::engineOptionsPath() const
{
    return m_sandbox->environment().value(QStringLiteral("XDG_DATA_HOME"))
        + QStringLiteral("/Tarvo/zelsim-options.json");
}

// Replaces any earlier options as a whole. An empty object also succeeds, since its braces are
// still written.
bool E2eSession::storeEngineOptions(const QJsonObject &options) const
{
    const QString path = engineOptionsPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(options).toJson()) > 0;
}

// Replaces whole top-level values and merges nothing below them: passing "zones" with one zone
// drops all the other zones.
bool E2eSession::useWorld(const QJsonObject &changes)
{
    return changeWorld([&changes](QJsonObject &world) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            world.insert(it.key(), it.value());
    });
}

// Each call reads the shipped file and hands over a complete world, so edits that belong together
// go into one change function. Content that does not parse reaches that function as an empty
// object.
bool E2eSession::changeWorld(const std::function<void(QJsonObject &world)> &change)
{
    QFile in(m_sandbox->shippedWorldPath());
    if (in.fileName().isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject world = QJsonDocument::fromJson(in.readAll()).object();
    change(world);
    return m_sandbox->setWorld(QJsonDocument(world).toJson());
}

void E2eSession::changeZone(QJsonObject &world, uint32_t zoneId, const std::function<void(QJsonObject &zone)> &change)
{
    QJsonArray zones = world.value(QStringLiteral("zones")).toArray();
    for (int z = 0; z < zones.size(); ++z) {
        QJsonObject zone = zones.at(z).toObject();
        if (zone.value(QStringLiteral("zoneId")).toInt() != int(zoneId))
            continue;
        change(zone);
        // The zone and the array are copies, so the edit is lost unless the zone is put back here
        // and the array below.
        zones.replace(z, zone);
    }
    world.insert(QStringLiteral("zones"), zones);
}

QString E2eSession::signOnArgument() const
{
    return m_sandbox->signOnArgument();
}

// Linking fails where the name already exists, so asking for the host program twice in one sandbox
// returns false the second time.
bool E2eSession::useHostVideo(bool withHostProgram)
{
    const QString app = m_sandbox->appDir();
    if (withHostProgram) {
        for (const QString &name : { QStringLiteral("HalviLive"), QStringLiteral("flash") }) {
            if (!QFile::link(E2ePlaces::appDir() + QLatin1Char('/') + name, app + QLatin1Char('/') + name))
                return false;
        }
    }
    const QString registry
        = m_sandbox->environment().value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Tarvo/registry.ini");
    // The program itself stands for the player's file: the client only checks that it exists.
    return registerFlashPlayer(app + QStringLiteral("/Halvi"), QStringLiteral("32.0.0.465"), registry);
}

std::unique_ptr<QProcess> E2eSession::startWithLink(
    uint32_t zone, uint64_t group, const QString &log, const QStringList &more)
{
    const QString signOn = signOnArgument();
    if (signOn.isEmpty())
        return nullptr;
    const QString link = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=%1;groupid=%2;").arg(zone).arg(group);
    auto client = m_sandbox->start(
        QStringList { QStringLiteral("-entranceApp"), signOn, link, m_sandbox->logDirArgument(log) } + more);
    if (!client->waitForStarted())
        return nullptr;
    return client;
}

std::unique_ptr<QProcess> E2eSession::startUntilShown(
    const QStringList &arguments, const QString &log, const QString &message)
{
    auto client = m_sandbox->start(arguments + QStringList { m_sandbox->logDirArgument(log) });
    if (!client->waitForStarted())
        return nullptr;
    const bool shown = E2eWait::waitUntil(
        [&] {
            // An exited client ends the wait at once instead of using up the timeout. The X tool
            // runs only after the message is in the log, which spares a process on each earlier
            // round.
            return client->state() != QProcess::Running
                || (logs().logHas(log, message)
                    && XTool::xtool({ QStringLiteral("shown"), XTool::pidOf(*client) }) == 0);
        },
        kStartTimeoutMs);
    // The wait also succeeds when the client has exited, so its state decides here.
    if (!shown || client->state() != QProcess::Running)
        return nullptr;
    return client;
}

std::unique_ptr<QProcess> E2eSession::startToLoginWindow(const QString &log, bool failedSignOn)
{
    if (!failedSignOn)
        return startUntilShown({ QStringLiteral("-entranceApp") }, log, QStringLiteral("bRunFormPlatform=0."));
    // Nothing here creates this file, so the client is given a sign-on path that leads nowhere. It
    // then logs bRunFormPlatform as 1, where a start without a path logs 0.
    const QString missing = m_sandbox->root() + QStringLiteral("/no-sign-on.ini");
    return startUntilShown({ QStringLiteral("-entranceApp"),
                               QStringLiteral("/configpath=") + QString::fromLatin1(missing.toUtf8().toBase64()) },
        log, QStringLiteral("bRunFormPlatform=1."));
}

std::unique_ptr<QProcess> E2eSession::enterHall(const QString &log, const QStringList &more)
{
    const QString signOn = signOnArgument();
    if (signOn.isEmpty())
        return nullptr;
    return startUntilShown(QStringList { QStringLiteral("-entranceApp"), signOn } + more, log,
        QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG."));
}

std::unique_ptr<QProcess> E2eSession::enterRoom(
    uint32_t zone, uint64_t group, const QString &log, const QStringList &more)
{
    auto client = startWithLink(zone, group, log, more);
    if (!client)
        return nullptr;
    // The group's complete user list (2007) is the last step into the room: its handler reads the list.
    const QStringList entered { QStringLiteral("ZelAudioClientApp::enterZone("),
        QStringLiteral("ZelAudioClientApp::getGroupUserList(") };
    const bool in = E2eWait::waitUntil(
        [&] {
            // Entry is read from the engine's call log, whose path reset puts into the
            // environment, and not from the client's own log. An empty result from inOrder counts
            // as both calls found in that order.
            return client->state() != QProcess::Running
                || (LogReader::inOrder(logs().callLogLines(), entered).isEmpty()
                    && XTool::xtool({ QStringLiteral("shown"), XTool::pidOf(*client) }) == 0);
        },
        kStartTimeoutMs);
    if (!in || client->state() != QProcess::Running)
        return nullptr;
    return client;
}

} // namespace halvi::test

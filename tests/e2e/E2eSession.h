#pragma once

#include "HalviSandbox.h"
#include "LogReader.h"
#include "ScreenShots.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <cstdint>
#include <functional>
#include <memory>

namespace halvi::test {

// A sandbox to run the real client in, the world and settings its clients find there, and clients started in it:
// signed on by the launcher's file, into the hall or by an action link into a room. What the clients wrote is
// read through logs(), pictures of the screen are taken through shots().
class E2eSession
{
public:
    static constexpr int kStartTimeoutMs = 30000;

    explicit E2eSession(bool withLauncher = true);

    bool isValid() const { return m_sandbox && m_sandbox->isValid(); }
    HalviSandbox &sandbox() { return *m_sandbox; }
    // Starts again with a fresh sandbox (the client started before is killed).
    void reset(bool withLauncher = true);

    // The logs of the current sandbox, and pictures of the screen kept in it; neither outlives a reset.
    LogReader logs() const { return LogReader(*m_sandbox); }
    ScreenShots shots() const { return ScreenShots(*m_sandbox); }

    // The sandbox's data folder becomes a folder of its own: the shipped files linked, the world the shipped
    // one with the given top-level keys set. For the clients started from now on; false when it failed.
    bool useWorld(const QJsonObject &changes);
    // The same with the shipped world as the change leaves it, for changes below the top level.
    bool changeWorld(const std::function<void(QJsonObject &world)> &change);
    // The change of one zone of a world, for changeWorld's changes: the zone of that id as the change leaves it.
    static void changeZone(QJsonObject &world, uint32_t zoneId, const std::function<void(QJsonObject &zone)> &change);

    // A Flash player new enough for the live-video host program, registered for the clients started from now
    // on, and, when asked, the host program and its movie in the sandbox's application directory; false when
    // it failed.
    bool useHostVideo(bool withHostProgram);

    // The named pages of the sandbox (file names below "webres") never finish loading in the clients started
    // from now on: each also asks for a picture from an address of this session that takes the request and
    // never answers. False when it failed.
    bool holdPages(const QStringList &pages);
    // How many requests for the held pages' picture came so far; each keeps a page loading.
    int heldRequests();
    // The pages of a room's panes in the main window, as holdPages names them.
    static QStringList roomPanePages();

    // The per-user settings the simulated engine keeps (talk key, music player, ...), as the clients started
    // from now on find them; false when they could not be written.
    bool storeEngineOptions(const QJsonObject &options) const;
    // The file the simulated engine keeps them in, in the sandbox.
    QString engineOptionsPath() const;

    // The launcher's sign-on file for the demo user, as the "/configpath=" argument that names it.
    QString signOnArgument() const;
    // Starts a client signed on as the demo user with the action link into the zone and group, logging into
    // the named main log; waits until the group's user list has been read and the window is on the screen.
    // Null when it did not get there.
    std::unique_ptr<QProcess> enterRoom(
        uint32_t zone, uint64_t group, const QString &log, const QStringList &more = {});
    // Starts a client with the arguments and "/logdir=" of the named main log; waits until that log holds the
    // message and a window of the client is on the screen. Null when it did not get there.
    std::unique_ptr<QProcess> startUntilShown(const QStringList &arguments, const QString &log, const QString &message);
    // Starts a client without a link that stops at the login window, logging into the named main log; with
    // failedSignOn the launcher's sign-on file it is given cannot be read (there is none). Waits until the login
    // page has taken its road and the window is on the screen; null when it did not get there.
    std::unique_ptr<QProcess> startToLoginWindow(const QString &log, bool failedSignOn);
    // Starts a client signed on as the demo user without a link, logging into the named main log; waits until the
    // hall has read its room list and the window is on the screen. Null when it did not get there.
    std::unique_ptr<QProcess> enterHall(const QString &log, const QStringList &more = {});
    // Starts a client signed on as the demo user with the action link into the zone and group, logging into
    // the named main log, without waiting for anything; null when it did not start.
    std::unique_ptr<QProcess> startWithLink(
        uint32_t zone, uint64_t group, const QString &log, const QStringList &more = {});

private:
    std::unique_ptr<HalviSandbox> m_sandbox;
    // Listens and never answers: the kernel takes the connections, nobody reads them.
    std::unique_ptr<QTcpServer> m_silentServer;
};

} // namespace halvi::test

#include "E2eSession.h"

#include "support/FlashPlayerRegistry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace halvi::test {

E2eSession::E2eSession(bool withLauncher)
{
    reset(withLauncher);
}

void E2eSession::reset(bool withLauncher)
{
    m_sandbox = std::make_unique<HalviSandbox>(QStringLiteral(HALVI_BIN_DIR), withLauncher);
    if (m_sandbox->isValid())
        m_sandbox->setEnvironmentVariable(QStringLiteral("HALVI_SIM_CALL_LOG"), callLogPath());
}

namespace {

// Longer than any command of the tool takes on a busy machine; "still" waits up to 15 s itself.
constexpr int kToolTimeoutMs = 25000;
constexpr int kWindowWaitMs = 20000;

// The head tool bar's drop-down of the main menu in the 1024-pixel main window, and the menu's first entry, the
// personal information.
constexpr QPoint kMainMenuButton { 1024 - 193 + 87 + 9, 12 + 9 };
constexpr QPoint kPersonalInfoEntry { 40, 12 };
// The account dialog (564 x 383): the profile panel's rows of 28 pixels start 12 below the caption's 30; the
// ninth row holds "Change picture...", at the panel's left edge (113 + 16).
const QString kAccountSize = QStringLiteral("@564x383");
constexpr QPoint kPictureButton { 113 + 16 + 40, 30 + 12 + 8 * 28 + 14 };
// The picture dialog (562 x 383): the footer's choose button on the left.
const QString kPictureSize = QStringLiteral("@562x383");
constexpr QPoint kChooseButton { 12 + 50, 383 - 1 - 22 };
// In the hall: the tab of the user's own rooms, and the Enter button of Demo's room, the second of them.
constexpr QPoint kMyRoomsTab { 246, 132 };
constexpr QPoint kDemosRoomEnter { 710, 192 };

} // namespace

bool E2eSession::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QTest::qWait(int(qMin<qint64>(kPollMs, deadline.remainingTime())));
    }
}

int E2eSession::xtool(const QStringList &arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), arguments);
    if (!tool.waitForFinished(kToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

bool E2eSession::act(const QStringList &arguments)
{
    const int code = xtool(arguments);
    if (code != 0)
        qWarning().noquote() << "e2e_xtool" << arguments.join(QLatin1Char(' ')) << "ended with" << code;
    return code == 0;
}

bool E2eSession::click(const QString &target, const QPoint &point)
{
    return act({ QStringLiteral("click"), target, QString::number(point.x()), QString::number(point.y()) });
}

bool E2eSession::press(const QString &target, const QString &key)
{
    return act({ QStringLiteral("key"), target, key, QStringLiteral("down") })
        && act({ QStringLiteral("key"), target, key, QStringLiteral("up") });
}

bool E2eSession::boxKey(const QString &pid, const char *key)
{
    const QString box = QStringLiteral("-box");
    if (!act({ box, QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("down") }))
        return false;
    (void)xtool({ box, QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("up") });
    return true;
}

bool E2eSession::boxShown(const QString &pid)
{
    return xtool({ QStringLiteral("-box"), QStringLiteral("where"), pid }) == 0;
}

QString E2eSession::pidOf(const QProcess &process)
{
    return QString::number(process.processId());
}

QRect E2eSession::windowRect(const QString &target)
{
    return toolPlace({ QStringLiteral("where"), target });
}

QRect E2eSession::popupRect(const QString &pid)
{
    return toolPlace({ QStringLiteral("popup"), pid });
}

QRect E2eSession::boxRect(const QString &pid)
{
    return toolPlace({ QStringLiteral("-box"), QStringLiteral("where"), pid });
}

int E2eSession::zoneEntries(uint32_t zone) const
{
    const QString entry = QStringLiteral("ZelAudioClientApp::enterZone(");
    const QString zoneArgument = QStringLiteral(", %1, ").arg(zone);
    const QStringList lines = callLogLines();
    return int(std::count_if(lines.begin(), lines.end(),
        [&](const QString &line) { return line.startsWith(entry) && line.contains(zoneArgument); }));
}

bool E2eSession::leaveAndEnterDemosRoom(const QString &pid, const QString &log) const
{
    if (clickLeaveRoom(pid) != 0
        || !waitUntil([&] { return logHas(log, QStringLiteral("mainframe::on_logoutRoom")); }, kWindowWaitMs)) {
        qWarning("the room was not left");
        return false;
    }
    return stillWindow(pid) && click(pid, kMyRoomsTab) && stillWindow(pid) && click(pid, kDemosRoomEnter);
}

QString E2eSession::openAccountDialog(const QString &pid)
{
    const QRect window = windowRect(pid);
    QRect menu;
    if (!window.isValid() || !click(pid, kMainMenuButton)) {
        qWarning("the main window is not there to open the main menu");
        return QString();
    }
    if (!waitUntil([&] { return (menu = popupRect(pid)).isValid(); }, kWindowWaitMs)) {
        qWarning("the main menu did not open");
        return QString();
    }
    const QString account = pid + kAccountSize;
    if (!click(pid, menu.topLeft() - window.topLeft() + kPersonalInfoEntry)
        || !waitUntil([&] { return windowRect(account).isValid(); }, kWindowWaitMs)) {
        qWarning("the account dialog did not open");
        return QString();
    }
    return account;
}

QString E2eSession::openOwnPictureDialog(const QString &pid) const
{
    const QString account = openAccountDialog(pid);
    const QRect button(kPictureButton - QPoint(30, 10), QSize(60, 20));
    if (account.isEmpty() || !waitUntil([&] { return drawn(windowPart(account, button)); }, kWindowWaitMs)
        || !stillWindow(account) || !click(account, kPictureButton))
        return QString();
    const QString dialog = pid + kPictureSize;
    const bool shown = waitUntil([&] { return windowRect(dialog).isValid(); }, kWindowWaitMs)
        && waitUntil([&] { return drawn(windowPart(dialog, QRect(0, 383 - 44, 562, 44))); }, kWindowWaitMs)
        && stillWindow(dialog);
    return shown ? dialog : QString();
}

bool E2eSession::chooseOwnPicture(const QString &pid, const QString &fileName)
{
    const QString box = QStringLiteral("-box");
    if (!click(pid + kPictureSize, kChooseButton) || !waitUntil([&] { return boxShown(pid); }, kWindowWaitMs)
        || !act({ box, QStringLiteral("focus"), pid }))
        return false;
    // The tool types key names: a dot is the key "period".
    const QStringList parts = fileName.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        if ((i > 0 && !boxKey(pid, "period"))
            || (!parts.at(i).isEmpty() && !act({ box, QStringLiteral("type"), pid, parts.at(i) })))
            return false;
    }
    return boxKey(pid, "Return");
}

QRect E2eSession::openMenu(const QString &pid, const QPoint &at, int timeoutMs)
{
    const QString x = QString::number(at.x());
    const QString y = QString::number(at.y());
    QRect menu;
    (void)waitUntil(
        [&] {
            return xtool({ QStringLiteral("move"), pid, x, y }) == 0
                && xtool({ QStringLiteral("rclick"), pid, x, y }) == 0
                && waitUntil([&] { return (menu = popupRect(pid)).isValid(); }, 4000);
        },
        timeoutMs);
    return menu;
}

QRect E2eSession::toolPlace(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), arguments);
    const bool ended = tool.waitForFinished(kToolTimeoutMs);
    if (!ended)
        tool.kill();
    // 1: no such window, which a wait for a window to come or go expects.
    if (ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 1)
        return QRect();
    const QStringList parts = QString::fromLatin1(tool.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0 || parts.size() != 4) {
        qWarning().noquote() << "e2e_xtool" << arguments.join(QLatin1Char(' '))
                             << "failed:" << (ended ? tool.exitCode() : -1) << parts.join(QLatin1Char(' '));
        return QRect();
    }
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

int E2eSession::pointerAt(const char *command, const QString &target, const QPoint &point)
{
    return xtool({ QLatin1String(command), target, QString::number(point.x()), QString::number(point.y()) });
}

QList<qulonglong> E2eSession::windowInfo(qulonglong id)
{
    QProcess tool;
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("window"), QString::number(id) });
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QList<qulonglong> values;
    for (const QByteArray &word : tool.readAllStandardOutput().simplified().split(' '))
        values.append(word.toULongLong());
    return values.size() == 5 ? values : QList<qulonglong>();
}

QList<QRect> E2eSession::viewableWindows(const QString &pid)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("windows"), pid });
    if (!tool.waitForFinished(kToolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        qWarning() << "e2e_xtool windows" << pid << "failed";
        return {};
    }
    QList<QRect> places;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 5)
            places.append(QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()));
    }
    return places;
}

QRect E2eSession::viewablePlace(qulonglong id)
{
    return toolPlace({ QStringLiteral("onscreen"), QString::number(id) });
}

int E2eSession::clickLeaveRoom(const QString &pid)
{
    // The button sits at the right end of the bar, which the main window keeps 193 pixels from its right edge,
    // 12 from its top (105 by 18, its buttons aligned right and centred). The window is 1024 pixels wide on the
    // test screen.
    const int x = 1024 - 193 + 105 - 9;
    const int y = 12 + 9;
    return xtool({ QStringLiteral("click"), pid, QString::number(x), QString::number(y) });
}

QString E2eSession::callLogPath() const
{
    return m_sandbox->root() + QStringLiteral("/calls.log");
}

QStringList E2eSession::callLogLines() const
{
    return callLogLines(callLogPath());
}

QStringList E2eSession::callLogLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A line still being written has no line break yet; it is read next time.
    lines.removeLast();
    return lines;
}

int E2eSession::indexOfPrefix(const QStringList &lines, const QString &prefix, int from)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QString E2eSession::inOrder(const QStringList &lines, const QStringList &prefixes)
{
    int at = -1;
    for (const QString &prefix : prefixes) {
        at = indexOfPrefix(lines, prefix, at + 1);
        if (at < 0)
            return QStringLiteral("no \"%1\" after the ones before it in:\n%2")
                .arg(prefix, lines.join(QLatin1Char('\n')));
    }
    return QString();
}

QString E2eSession::hostLog(const QString &log) const
{
    QFile file(QFileInfo(m_sandbox->mainLogPath(log)).path() + QStringLiteral("/gameshow.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {

const QRegularExpression &flashWindowLine()
{
    static const QRegularExpression named(QStringLiteral("play\\.view\\.winid=(\\d+)"));
    return named;
}

} // namespace

qulonglong E2eSession::newestFlashWindow(const QString &log) const
{
    qulonglong id = 0;
    auto it = flashWindowLine().globalMatch(hostLog(log));
    while (it.hasNext())
        id = it.next().captured(1).toULongLong();
    return id;
}

int E2eSession::flashWindowsNamed(const QString &log) const
{
    int count = 0;
    auto it = flashWindowLine().globalMatch(hostLog(log));
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

QMap<qint64, QString> E2eSession::hostsOf(qint64 pid)
{
    QMap<qint64, QString> hosts;
    if (pid <= 0)
        return hosts;
    // A child is listed by the thread that started it.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &id : list.readAll().split(' ')) {
            const qint64 child = id.trimmed().toLongLong();
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child));
            if (child <= 0 || !cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> arguments = cmdline.readAll().split('\0');
            if (arguments.value(0).endsWith("/HalviLive"))
                hosts.insert(child, QString::fromLocal8Bit(arguments.join(' ').trimmed()));
        }
    }
    return hosts;
}

QStringList E2eSession::logMessages(const QString &log) const
{
    return HalviSandbox::logMessages(m_sandbox->mainLogPath(log));
}

bool E2eSession::logHas(const QString &log, const QString &message) const
{
    return logMessages(log).contains(message);
}

bool E2eSession::logHasPrefix(const QString &log, const QString &prefix) const
{
    const QStringList messages = logMessages(log);
    return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); });
}

QImage E2eSession::windowPart(const QString &target, const QRect &rect) const
{
    const QRect window = windowRect(target);
    const QString file = m_sandbox->root() + QStringLiteral("/part.png");
    if (window.isEmpty() || xtool({ QStringLiteral("shot"), file }) != 0)
        return QImage();
    return QImage(file).copy(rect.translated(window.topLeft()));
}

bool E2eSession::plain(const QImage &picture)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [first](QRgb pixel) { return pixel == first; }))
            return false;
    }
    return true;
}

bool E2eSession::drawn(const QImage &picture)
{
    return !picture.isNull() && !plain(picture);
}

QStringList E2eSession::emptyTips() const
{
    QStringList found;
    const QDir logs(m_sandbox->root() + QStringLiteral("/logs"));
    for (const QString &name : logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &message : logMessages(name)) {
            if (message.startsWith(QLatin1String("tip window without text")))
                found << name + QStringLiteral(": ") + message;
        }
    }
    return found;
}

bool E2eSession::noEmptyTips() const
{
    const QStringList found = emptyTips();
    if (!found.isEmpty())
        qWarning().noquote() << "shown without text:" << found.join(QLatin1Char('\n'));
    return found.isEmpty();
}

bool E2eSession::saveScreen(const QString &file)
{
    if (!noEmptyTips() || !QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR)))
        return false;
    return act({ QStringLiteral("shot"), QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file });
}

bool E2eSession::saveStillScreen(const QString &target, const QString &file, const QList<QRect> &excluded)
{
    if (!noEmptyTips() || !QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR)))
        return false;
    return waitForStillWindow(target, QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file, excluded);
}

bool E2eSession::waitForStillWindow(const QString &target, const QString &file, const QList<QRect> &excluded)
{
    QStringList arguments { QStringLiteral("still"), target, file };
    for (const QRect &rect : excluded) {
        arguments << QString::number(rect.x()) << QString::number(rect.y()) << QString::number(rect.width())
                  << QString::number(rect.height());
    }
    return act(arguments);
}

bool E2eSession::stillWindow(const QString &target, const QList<QRect> &excluded) const
{
    return waitForStillWindow(target, m_sandbox->root() + QStringLiteral("/still.png"), excluded);
}

QString E2eSession::engineOptionsPath() const
{
    return m_sandbox->environment().value(QStringLiteral("XDG_DATA_HOME"))
        + QStringLiteral("/Tarvo/zelsim-options.json");
}

bool E2eSession::storeEngineOptions(const QJsonObject &options) const
{
    const QString path = engineOptionsPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(options).toJson()) > 0;
}

bool E2eSession::useWorld(const QJsonObject &changes)
{
    return changeWorld([&changes](QJsonObject &world) {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            world.insert(it.key(), it.value());
    });
}

bool E2eSession::changeWorld(const std::function<void(QJsonObject &world)> &change)
{
    QFile in(m_sandbox->shippedWorldPath());
    if (in.fileName().isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject world = QJsonDocument::fromJson(in.readAll()).object();
    change(world);
    return m_sandbox->setWorld(QJsonDocument(world).toJson());
}

QString E2eSession::signOnArgument() const
{
    return m_sandbox->signOnArgument();
}

bool E2eSession::useHostVideo(bool withHostProgram)
{
    const QString app = m_sandbox->appDir();
    if (withHostProgram) {
        for (const QString &name : { QStringLiteral("HalviLive"), QStringLiteral("flash") }) {
            if (!QFile::link(QStringLiteral(HALVI_BIN_DIR) + QLatin1Char('/') + name, app + QLatin1Char('/') + name))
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
    const bool shown = waitUntil(
        [&] {
            return client->state() != QProcess::Running
                || (logHas(log, message) && xtool({ QStringLiteral("shown"), pidOf(*client) }) == 0);
        },
        kStartTimeoutMs);
    if (!shown || client->state() != QProcess::Running)
        return nullptr;
    return client;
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
    const bool in = waitUntil(
        [&] {
            return client->state() != QProcess::Running
                || (inOrder(callLogLines(), entered).isEmpty()
                    && xtool({ QStringLiteral("shown"), pidOf(*client) }) == 0);
        },
        kStartTimeoutMs);
    if (!in || client->state() != QProcess::Running)
        return nullptr;
    return client;
}

} // namespace halvi::test

/*
 * Drives the X test tool by starting it as a process of its own for each command and waiting for
 * it to end, so calls block and no state is kept between them. Commands that act go through
 * xtool(), which reduces a run to its exit code, and act() adds the warning on failure. Queries
 * whose printed answer matters start the tool themselves, as xtool() discards the output;
 * toolPlace() and windowList() turn that answer into rectangles.
 */
#include "XTool.h"

#include "E2ePlaces.h"
#include "E2eWait.h"

#include "support/MachinePace.h"

#include <QDebug>

namespace halvi::test {

namespace {

// Longer than any command of the tool takes on a busy machine; "still" waits up to 15 s itself.
int toolTimeoutMs()
{
    return MachinePace::paced(25000);
}

} // namespace

int XTool::xtool(const QStringList &arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(E2ePlaces::xtool(), arguments);
    // Also false when the tool could not be started. After the kill, the second wait lets the
    // process end before its QProcess is destroyed.
    if (!tool.waitForFinished(toolTimeoutMs())) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    // A crashed tool has no meaningful exit code, so it too answers -1.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

bool XTool::act(const QStringList &arguments)
{
    const int code = xtool(arguments);
    if (code != 0)
        qWarning().noquote() << "e2e_xtool" << arguments.join(QLatin1Char(' ')) << "ended with" << code;
    return code == 0;
}

bool XTool::click(const QString &target, const QPoint &point)
{
    return act({ QStringLiteral("click"), target, QString::number(point.x()), QString::number(point.y()) });
}

bool XTool::press(const QString &target, const QString &key)
{
    // The release is sent only when the press succeeded.
    return act({ QStringLiteral("key"), target, key, QStringLiteral("down") })
        && act({ QStringLiteral("key"), target, key, QStringLiteral("up") });
}

bool XTool::handClick(const QString &target, const QPoint &point)
{
    return act({ QStringLiteral("hand"), target, QString::number(point.x()), QString::number(point.y()) });
}

bool XTool::typeKeys(const QString &text)
{
    // The whole text is translated before the tool runs, so a character without a key means that
    // nothing is typed at all. "ab 1.{Return}" becomes: strokes a b space 1 period Return.
    QStringList keys { QStringLiteral("strokes") };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('{')) {
            const int end = text.indexOf(QLatin1Char('}'), i);
            if (end < 0)
                return false;
            keys.append(text.mid(i + 1, end - i - 1));
            // Stands on the closing brace now; the loop's step goes past it. For "{Return}" at 0
            // the end is 7, and the six characters from 1 on are the key name.
            i = end;
        } else if (c == QLatin1Char(' ')) {
            keys.append(QStringLiteral("space"));
        } else if (c == QLatin1Char('.')) {
            keys.append(QStringLiteral("period"));
        } else if (c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
            keys.append(c);
        } else {
            qWarning().noquote() << "XTool::typeKeys: no key for" << c;
            return false;
        }
    }
    return act(keys);
}

bool XTool::boxKey(const QString &pid, const char *key)
{
    const QString box = QStringLiteral("-box");
    // The press goes through act() and warns on failure. The release goes through xtool() and its
    // result is dropped, because the box may already be gone.
    if (!act({ box, QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("down") }))
        return false;
    (void)xtool({ box, QStringLiteral("key"), pid, QLatin1String(key), QStringLiteral("up") });
    return true;
}

bool XTool::boxShown(const QString &pid)
{
    // Asks without act(), as having no box is an ordinary answer that deserves no warning.
    return xtool({ QStringLiteral("-box"), QStringLiteral("where"), pid }) == 0;
}

QString XTool::pidOf(const QProcess &process)
{
    // A process that is not running has the id 0, so take the pid while it runs.
    return QString::number(process.processId());
}

QRect XTool::windowRect(const QString &target)
{
    return toolPlace({ QStringLiteral("where"), target });
}

QRect XTool::popupRect(const QString &pid)
{
    return toolPlace({ QStringLiteral("popup"), pid });
}

QRect XTool::boxRect(const QString &pid)
{
    return toolPlace({ QStringLiteral("-box"), QStringLiteral("where"), pid });
}

QString XTool::wmState(const QString &target)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(E2ePlaces::xtool(), { QStringLiteral("wmstate"), target });
    // The timeout, a crash and a non-zero exit code all end in the same empty answer.
    if (!tool.waitForFinished(toolTimeoutMs()) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        return QString();
    }
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

QRect XTool::openMenu(const QString &target, const QPoint &at, int timeoutMs)
{
    const QString x = QString::number(at.x());
    const QString y = QString::number(at.y());
    QRect menu;
    (void)E2eWait::waitUntil(
        [&] {
            // One round: move, right-click, then up to 4 s for the menu. A failed step or no menu
            // makes the round false, so that the outer wait can start another. The steps use
            // xtool() to keep lost attempts out of the warnings.
            return xtool({ QStringLiteral("move"), target, x, y }) == 0
                && xtool({ QStringLiteral("rclick"), target, x, y }) == 0
                && E2eWait::waitUntil([&] { return (menu = popupRect(target)).isValid(); }, 4000);
        },
        timeoutMs);
    // The inner wait stores each answer here, so the outer wait's result is not needed: without a
    // menu this is still an invalid rectangle.
    return menu;
}

QRect XTool::toolPlace(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(E2ePlaces::xtool(), arguments);
    const bool ended = tool.waitForFinished(toolTimeoutMs());
    if (!ended)
        tool.kill();
    // 1: no such window, which a wait for a window to come or go expects.
    if (ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 1)
        return QRect();
    // An answer such as "100 50 1024 768" gives four parts; simplified() removes the line break at
    // its end. Empty output still gives one part and so fails the check for four.
    const QStringList parts = QString::fromLatin1(tool.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0 || parts.size() != 4) {
        qWarning().noquote() << "e2e_xtool" << arguments.join(QLatin1Char(' '))
                             << "failed:" << (ended ? tool.exitCode() : -1) << parts.join(QLatin1Char(' '));
        return QRect();
    }
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

int XTool::pointerAt(const char *command, const QString &target, const QPoint &point)
{
    // Gives no warning, so the caller has to judge the exit code.
    return xtool({ QLatin1String(command), target, QString::number(point.x()), QString::number(point.y()) });
}

QList<qulonglong> XTool::windowInfo(qulonglong id)
{
    QProcess tool;
    tool.start(E2ePlaces::xtool(), { QStringLiteral("window"), QString::number(id) });
    if (!tool.waitForFinished(toolTimeoutMs()) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QList<qulonglong> values;
    for (const QByteArray &word : tool.readAllStandardOutput().simplified().split(' '))
        values.append(word.toULongLong());
    // Anything but five numbers counts as no answer, so a caller that gets a list which is not
    // empty can index 0 to 4.
    return values.size() == 5 ? values : QList<qulonglong>();
}

QList<QRect> XTool::viewableWindows(const QString &pid)
{
    return windowList(QStringLiteral("windows"), pid);
}

QList<QRect> XTool::managedWindows(const QString &pid)
{
    return windowList(QStringLiteral("managed"), pid);
}

QRect XTool::activeWindow(const QString &pid)
{
    return toolPlace({ QStringLiteral("active"), pid });
}

QList<QRect> XTool::windowList(const QString &command, const QString &pid)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(E2ePlaces::xtool(), { command, pid });
    if (!tool.waitForFinished(toolTimeoutMs()) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        // A failed run gives the same empty list as a process without windows; the warning is what
        // tells them apart.
        tool.kill();
        qWarning() << "e2e_xtool" << command << pid << "failed";
        return {};
    }
    QList<QRect> places;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // The place is in the last four of the five words, and the first is not used. The empty
        // part after the last line break has one word and is skipped.
        if (parts.size() == 5)
            places.append(QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt()));
    }
    return places;
}

QRect XTool::viewablePlace(qulonglong id)
{
    // The id is passed in decimal, as in windowInfo().
    return toolPlace({ QStringLiteral("onscreen"), QString::number(id) });
}

} // namespace halvi::test

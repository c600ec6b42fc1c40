#include "E2eTools.h"

#include "HalviSandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace halvi::test {

int E2eTools::xtool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(HALVI_E2E_XTOOL), arguments);
    if (!tool.waitForFinished(15000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

QString E2eTools::pidOf(const QProcess &process)
{
    return QString::number(process.processId());
}

QStringList E2eTools::callLogLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A line still being written has no line break yet; it is read next time.
    lines.removeLast();
    return lines;
}

int E2eTools::indexOfPrefix(const QStringList &lines, const QString &prefix, int from)
{
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QString E2eTools::inOrder(const QStringList &lines, const QStringList &prefixes)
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

int E2eTools::clickLeaveRoom(const QString &pid)
{
    // The leave button sits at the right end of the head tool bar, which the main window keeps 193 pixels from
    // its right edge, 12 from its top (105 by 18, its buttons aligned right and centred). The window is 1024
    // pixels wide on the test screen.
    const int x = 1024 - 193 + 105 - 9;
    const int y = 12 + 9;
    return xtool({ QStringLiteral("click"), pid, QString::number(x), QString::number(y) });
}

QString E2eTools::signOnArgument(const HalviSandbox &sandbox)
{
    const QString ini = sandbox.root() + QStringLiteral("/signon.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("[userinfo]\r\nuserid=0\r\nusername=" + QByteArray("demo").toBase64()
        + "\r\nnickname=" + QByteArray("Demo").toBase64() + "\r\nruntype=0\r\n");
    return QStringLiteral("/configpath=") + QString::fromLatin1(ini.toUtf8().toBase64());
}

bool E2eTools::saveStillScreen(const HalviSandbox &sandbox, const QString &file)
{
    const QString still = sandbox.root() + QStringLiteral("/still.png");
    QByteArray last;
    const bool settled = QTest::qWaitFor(
        [&] {
            if (xtool({ QStringLiteral("shot"), still }) != 0)
                return false;
            QFile picture(still);
            if (!picture.open(QIODevice::ReadOnly))
                return false;
            const QByteArray now = picture.readAll();
            const bool same = !last.isEmpty() && now == last;
            last = now;
            return same;
        },
        10000);
    if (!settled || !QDir().mkpath(QStringLiteral(HALVI_SCREENSHOT_DIR)))
        return false;
    return xtool({ QStringLiteral("shot"), QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file }) == 0;
}

} // namespace halvi::test

/*
 * Turns the program's arguments into the one settings record that globalHelper() hands out. The
 * prase_cmdline without parameters passes on Qt's argument list, so the application object must
 * exist by then; numeric values go through unsignedValue. LogManager asks for logFolder() once,
 * when it makes the process's log, so "logdir=" counts only if it was parsed before that.
 */
#include "CGlobalHelper.h"

#include <QCoreApplication>
#include <QDebug>

#include <limits>

namespace {

// A whole unsigned decimal within the limit, else 0: no sign, no blank, no letter, not empty.
quint64 unsignedValue(const QString &text, quint64 limit)
{
    if (text.isEmpty())
        return 0;
    // Checked by hand because toULongLong on its own lets surrounding blanks and a plus sign
    // through.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, 10);
    // Too large gives 0 instead of a wrapped number: "videoport=70000" exceeds 65535 and yields 0,
    // where the bare cast to quint16 would give 4464.
    return ok && value <= limit ? value : 0;
}

} // namespace

void CGlobalHelper::prase_cmdline()
{
    prase_cmdline(QCoreApplication::arguments());
}

void CGlobalHelper::prase_cmdline(const QStringList &arguments)
{
    constexpr quint64 k64 = std::numeric_limits<quint64>::max();
    constexpr quint64 k32 = std::numeric_limits<quint32>::max();
    constexpr quint64 k16 = std::numeric_limits<quint16>::max();
    // A field without an argument keeps its earlier value. The "=" belongs to the prefix, so
    // "useridkem=5" cannot match "userid=".
    for (const QString &argument : arguments) {
        // Cuts off as many characters as the option has, "zid=12" leaving "12", so each branch
        // must name the same option twice.
        const auto value = [&argument](const char *option) { return argument.mid(int(qstrlen(option))); };
        if (argument.startsWith(QLatin1String("hwnd=")))
            clientWindow = unsignedValue(value("hwnd="), k64);
        else if (argument.startsWith(QLatin1String("flashparentwnd=")))
            flashParentWindow = unsignedValue(value("flashparentwnd="), k64);
        else if (argument.startsWith(QLatin1String("userid=")))
            userId = unsignedValue(value("userid="), k64);
        else if (argument.startsWith(QLatin1String("useridkem=")))
            secondUserId = unsignedValue(value("useridkem="), k64);
        else if (argument.startsWith(QLatin1String("zid=")))
            zoneId = quint32(unsignedValue(value("zid="), k32));
        else if (argument.startsWith(QLatin1String("gid=")))
            groupId = unsignedValue(value("gid="), k64);
        else if (argument.startsWith(QLatin1String("sid=")))
            serverId = quint32(unsignedValue(value("sid="), k32));
        else if (argument.startsWith(QLatin1String("uname=")))
            userName = value("uname=");
        else if (argument.startsWith(QLatin1String("gname=")))
            groupName = value("gname=");
        else if (argument.startsWith(QLatin1String("logdir=")))
            logDir = value("logdir=");
        else if (argument.startsWith(QLatin1String("testflash=")))
            testFlag = quint32(unsignedValue(value("testflash="), k32));
        else if (argument.startsWith(QLatin1String("videoport=")))
            videoPort = quint16(unsignedValue(value("videoport="), k16));
        else if (argument.startsWith(QLatin1String("flashid=")))
            startNumber = quint32(unsignedValue(value("flashid="), k32));
        else if (argument.startsWith(QLatin1String("-window")))
            windowMode = true;
    }
    qInfo().noquote() << arguments.join(QLatin1Char(' '));
}

QString CGlobalHelper::logFolder() const
{
    return logDir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Log") : logDir;
}

CGlobalHelper &globalHelper()
{
    static CGlobalHelper helper;
    return helper;
}

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The host program's settings from its command line, read once at start and then read by the whole program.
class CGlobalHelper
{
public:
    quint64 clientWindow = 0; // "hwnd="
    quint64 flashParentWindow = 0; // "flashparentwnd="
    quint64 userId = 0; // "userid="
    quint64 secondUserId = 0; // "useridkem="
    quint32 zoneId = 0; // "zid="
    quint64 groupId = 0; // "gid="
    quint32 serverId = 0; // "sid="
    QString userName; // "uname="
    QString groupName; // "gname="
    QString logDir; // "logdir="
    quint32 testFlag = 0; // "testflash="
    quint16 videoPort = 0; // "videoport="
    quint32 startNumber = 0; // "flashid="
    bool windowMode = false; // "-window"

    // Fills the settings from the program's arguments.
    void prase_cmdline();
    // Fills the settings from an argument list (the program path first). Each argument is matched against the
    // options in the order above, case-sensitive, by its start; the rest is the value. A number that is not a
    // whole decimal of the field's width gives 0; the last of several arguments for one option counts;
    // arguments of no option are passed over.
    void prase_cmdline(const QStringList &arguments);

    // The folder of the log file and the crash dumps: "logdir=", or "Log" in the application directory.
    QString logFolder() const;
};

// The one settings record of the process.
CGlobalHelper &globalHelper();

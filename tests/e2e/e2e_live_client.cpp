// A stand-in client for the live-video host program's end-to-end suite, run under Xvfb. It owns what the real
// client owns for the host: the channel, a main window and a video pane. It starts HalviLive as its child with
// the client's command line, fits the host's Flash window into the pane as the client would, and reports on
// stdout, one line each:
//   "CLIENT <main window id> <pane id>"  its windows are shown
//   "HOST <pid>"                         the host program runs
//   "RECV <type> <hex payload>"          the host sent a message
//   "PEERGONE"                           the host's end of the channel closed
//   "EXIT <code> <normal|crash>"         the host ended
// Commands on stdin: "send <type> <hex payload>" (answers "SENT <type>" or "SENDFAIL <type>"), "quit".
// Started as: e2e_live_client <HalviLive> [--no-hwnd] [--no-parent] [--fsize=<bytes>] [--at=<x>,<y>] [host
// arguments...]; the first two options leave out the client's window and the pane from the host's command line, the
// third starts the host under that limit on the size of the files it writes, the fourth puts the main window's
// top-left corner at that point of the desktop (0,0 without it).
#include "platform/HostMessageServer.h"
#include "platform/HostMessageTypes.h"
#include "platform/NativeWindows.h"
#include "tests/platform/ReportLine.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 1;
    const QString program = args.takeFirst();
    const bool noClientWindow = args.removeAll(QStringLiteral("--no-hwnd")) > 0;
    const bool noPane = args.removeAll(QStringLiteral("--no-parent")) > 0;
    // "--fsize=<bytes>": the host runs under that limit on the size of the files it writes.
    QString sizeLimit;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--fsize=")))
            sizeLimit = arg;
    }
    args.removeAll(sizeLimit);
    // "--at=<x>,<y>": where the main window stands, on a second monitor say.
    QPoint at;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("--at="))) {
            const QStringList xy = arg.mid(5).split(QLatin1Char(','));
            at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
            args.removeAll(arg);
            break;
        }
    }

    HostMessageServer channel;
    if (!channel.listen(QStringLiteral("e2e-live-%1").arg(::getpid())))
        return 2;

    QWidget main;
    main.setWindowTitle(QStringLiteral("e2e live client"));
    main.setStyleSheet(QStringLiteral("background: #3a5f3a;"));
    main.setGeometry(QRect(at, QSize(640, 480)));
    QWidget pane(&main);
    pane.setStyleSheet(QStringLiteral("background: #5f3a3a;"));
    pane.setGeometry(80, 60, 480, 360);
    pane.setAttribute(Qt::WA_NativeWindow);
    main.show();
    const quint64 mainId = main.winId();
    const quint64 paneId = pane.winId();
    reportLine(QByteArray("CLIENT ") + QByteArray::number(mainId) + ' ' + QByteArray::number(paneId));

    quint64 flashWindow = 0;
    quint64 hostPeer = 0;
    // The host's window is fitted into the pane only when it was given one.
    const auto fit = [&] {
        if (!noPane)
            NativeWindows::setGeometry(flashWindow, QRect(QPoint(0, 0), pane.size()));
    };
    QObject::connect(&channel, &HostMessageServer::peerConnected, [&](quint64 peer, qint64) { hostPeer = peer; });
    QObject::connect(&channel, &HostMessageServer::peerDisconnected, [&](quint64 peer) {
        if (peer == hostPeer)
            reportLine("PEERGONE");
    });
    QObject::connect(
        &channel, &HostMessageServer::messageReceived, [&](quint64, quint32 type, const QByteArray &payload) {
            reportLine("RECV " + QByteArray::number(type) + ' ' + payload.toHex());
            HostMessage::WindowIds ids;
            bool on = false;
            if ((type == IPM_SEND_HWND || type == IPM_HWND_CHANGED) && HostMessage::decodeWindowIds(payload, &ids)) {
                flashWindow = quint64(ids.flashWindow);
                fit();
            } else if (type == IPM_FULLSCREEN && HostMessage::decodeBool(payload, &on) && !on) {
                fit();
            }
        });

    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HALVI_LIVE_CHANNEL"), channel.fullServerName());
    host.setProcessEnvironment(environment);
    QStringList hostArgs;
    if (!noClientWindow)
        hostArgs << QStringLiteral("hwnd=%1").arg(mainId);
    if (!noPane)
        hostArgs << QStringLiteral("flashparentwnd=%1").arg(paneId);
    hostArgs << args;
    QObject::connect(
        &host, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), [&](int code, QProcess::ExitStatus status) {
            reportLine("EXIT " + QByteArray::number(code) + (status == QProcess::NormalExit ? " normal" : " crash"));
        });
    if (sizeLimit.isEmpty())
        host.start(program, hostArgs);
    else
        host.start(QStringLiteral("prlimit"), QStringList { sizeLimit, program } + hostArgs);
    if (!host.waitForStarted(10000))
        return 3;
    reportLine("HOST " + QByteArray::number(host.processId()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    const auto command = [&](const QByteArray &line) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.value(0) == "send" && words.size() >= 2) {
            const quint32 type = words.at(1).toUInt();
            const bool sent = channel.sendMessage(hostPeer, type, QByteArray::fromHex(words.value(2)));
            reportLine((sent ? "SENT " : "SENDFAIL ") + words.at(1));
        } else if (words.value(0) == "quit") {
            app.quit();
        }
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, int(count));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            command(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    const int result = app.exec();
    if (host.state() != QProcess::NotRunning) {
        host.kill();
        host.waitForFinished(5000);
    }
    return result;
}

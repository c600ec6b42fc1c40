// A stand-in host program for the message-channel tests. It connects to the server named by its first
// argument and takes commands on stdin, one per line; it reports on stdout, one line each:
//   started as: host_message_peer <server> [--window <id>] [--raw]
//   "CONNECTED" / "FAILED"          the connection was made (exit code 2 when it was not)
//   "RECV <type> <hex payload>"     a message arrived (framed mode)
//   "RAW <hex bytes>"               bytes arrived (raw mode)
//   "DISCONNECTED"                  the connection ended; the program then exits
// Commands: "send <type> <hex payload>" (answers "SENT <type>" or "SENDFAIL <type>"), "window <id>"
// (answers "WINDOW <id>"), "raw <hex bytes>" written unframed in raw mode (answers "WROTE <count>"), "quit".
//
// Started by the client's proxy (HALVI_LIVE_CHANNEL set), it plays a live-video host on its own, since the proxy
// gives it no input or output: it connects to that channel, answers to the message window 4 x its pid + 1, names
// that window and its Flash window (4 x pid + 2) in IPM_SEND_HWND, and appends one line per event to the file
// HALVI_PEER_LOG names: "<pid> START <flashid> <arguments, tab-separated>", "<pid> RECV <type> <hex payload>".
// HALVI_PEER_BEAT: "once" sends one heartbeat after the window message, a number of ms beats at that pace.
// HALVI_PEER_CONNECT=1 answers IPS_INIT with IPM_VIDEO_CONNECTED. IPS_CLOSEFLASH_WINDOW ends it with code 0.
// SIGUSR1 makes it name its windows again, in IPM_HWND_CHANGED, as a host does whose windows changed.
// HALVI_PEER_DUMP_FOLDER installs the crash handler as the host does: a fatal signal writes the dump into that folder
// and its note into the log folder of the "logdir=" argument.
#include "ReportLine.h"
#include "platform/CrashHandler.h"
#include "platform/HostMessageClient.h"
#include "platform/HostMessageTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_renameAsked = 0;

void askRename(int)
{
    g_renameAsked = 1;
}

int runAsHost(QCoreApplication &app, const QString &channel)
{
    const qint64 pid = QCoreApplication::applicationPid();
    const QStringList args = app.arguments().mid(1);
    QFile log(qEnvironmentVariable("HALVI_PEER_LOG"));
    const bool logging = !log.fileName().isEmpty() && log.open(QIODevice::Append | QIODevice::Unbuffered);
    const auto note = [&](const QByteArray &line) {
        if (logging)
            log.write(QByteArray::number(pid) + ' ' + line + '\n');
    };
    QString flashId = QStringLiteral("0");
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("flashid=")))
            flashId = arg.mid(8);
    }
    note("START " + flashId.toLatin1() + ' ' + args.join(QLatin1Char('\t')).toUtf8());
    QString logFolder;
    for (const QString &arg : args) {
        if (arg.startsWith(QLatin1String("logdir=")))
            logFolder = arg.mid(7);
    }
    const QString dumpFolder = qEnvironmentVariable("HALVI_PEER_DUMP_FOLDER");
    std::unique_ptr<CrashHandler> crashHandler;
    if (!dumpFolder.isEmpty() && !logFolder.isEmpty())
        crashHandler = std::make_unique<CrashHandler>(dumpFolder, CrashHandler::noteFor(logFolder, pid));
    const qint64 messageWindow = pid * 4 + 1;
    HostMessageClient client;
    client.setWindowId(quint64(messageWindow));
    if (!client.connectToServer(channel))
        return 2;
    const auto beat = [&] {
        client.sendMessage(IPM_HEART_BEAT, HostMessage::encodeHeartBeat({ qint32(flashId.toInt()), messageWindow }));
    };
    QObject::connect(&client, &HostMessageClient::messageReceived, [&](quint32 type, const QByteArray &payload) {
        note("RECV " + QByteArray::number(type) + ' ' + payload.toHex());
        if (type == IPS_INIT && qEnvironmentVariable("HALVI_PEER_CONNECT") == QLatin1String("1"))
            client.sendMessage(IPM_VIDEO_CONNECTED, HostMessage::encodeLiteral(HostMessage::kVideoConnected));
        if (type == IPS_CLOSEFLASH_WINDOW)
            QCoreApplication::exit(0);
    });
    QObject::connect(&client, &HostMessageClient::disconnected, [] { QCoreApplication::exit(3); });
    client.sendMessage(IPM_SEND_HWND, HostMessage::encodeWindowIds({ pid * 4 + 2, messageWindow }));
    const QString pace = qEnvironmentVariable("HALVI_PEER_BEAT");
    QTimer beats;
    QObject::connect(&beats, &QTimer::timeout, beat);
    // The signal only marks the wish; the message goes from the event loop.
    std::signal(SIGUSR1, askRename);
    QTimer renames;
    QObject::connect(&renames, &QTimer::timeout, [&] {
        if (g_renameAsked == 0)
            return;
        g_renameAsked = 0;
        note("RENAME");
        client.sendMessage(IPM_HWND_CHANGED, HostMessage::encodeWindowIds({ pid * 4 + 2, messageWindow }));
    });
    renames.start(20);
    if (pace == QLatin1String("once"))
        beat();
    else if (pace.toInt() > 0)
        beats.start(pace.toInt());
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString hostChannel = qEnvironmentVariable("HALVI_LIVE_CHANNEL");
    if (!hostChannel.isEmpty())
        return runAsHost(app, hostChannel);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    const QString server = args.at(1);
    const bool raw = args.contains(QStringLiteral("--raw"));
    const int windowAt = args.indexOf(QStringLiteral("--window"));
    const quint64 windowId = windowAt > 0 && windowAt + 1 < args.size() ? args.at(windowAt + 1).toULongLong() : 0;

    HostMessageClient client;
    QLocalSocket rawSocket;
    const auto ended = [] {
        reportLine("DISCONNECTED");
        QCoreApplication::exit(0);
    };
    if (raw) {
        rawSocket.connectToServer(server);
        if (!rawSocket.waitForConnected(5000)) {
            reportLine("FAILED");
            return 2;
        }
        QObject::connect(
            &rawSocket, &QLocalSocket::readyRead, [&] { reportLine("RAW " + rawSocket.readAll().toHex()); });
        QObject::connect(&rawSocket, &QLocalSocket::disconnected, ended);
    } else {
        client.setWindowId(windowId);
        if (!client.connectToServer(server)) {
            reportLine("FAILED");
            return 2;
        }
        QObject::connect(&client, &HostMessageClient::messageReceived, [](quint32 type, const QByteArray &payload) {
            reportLine("RECV " + QByteArray::number(type) + ' ' + payload.toHex());
        });
        QObject::connect(&client, &HostMessageClient::disconnected, ended);
    }
    reportLine("CONNECTED");

    QByteArray input;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[65536];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            notifier.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        input.append(buffer, int(got));
        int end;
        while ((end = input.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = input.left(end).trimmed().split(' ');
            input.remove(0, end + 1);
            const QByteArray &command = words.at(0);
            const QByteArray argument = words.value(1);
            const QByteArray bytes = QByteArray::fromHex(words.value(2));
            if (command == "send") {
                const bool sent = client.sendMessage(argument.toUInt(), bytes);
                reportLine((sent ? "SENT " : "SENDFAIL ") + argument);
            } else if (command == "window") {
                client.setWindowId(argument.toULongLong());
                reportLine("WINDOW " + argument);
            } else if (command == "raw") {
                const qint64 written = rawSocket.write(QByteArray::fromHex(argument));
                rawSocket.flush();
                reportLine("WROTE " + QByteArray::number(written));
            } else if (command == "quit") {
                QCoreApplication::exit(0);
            }
        }
    });
    return app.exec();
}

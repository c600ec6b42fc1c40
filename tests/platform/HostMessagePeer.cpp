// A stand-in host program for the message-channel tests. It connects to the server named by its first
// argument and takes commands on stdin, one per line; it reports on stdout, one line each:
//   started as: host_message_peer <server> [--window <id>] [--raw]
//   "CONNECTED" / "FAILED"          the connection was made (exit code 2 when it was not)
//   "RECV <type> <hex payload>"     a message arrived (framed mode)
//   "RAW <hex bytes>"               bytes arrived (raw mode)
//   "DISCONNECTED"                  the connection ended; the program then exits
// Commands: "send <type> <hex payload>" (answers "SENT <type>" or "SENDFAIL <type>"), "window <id>"
// (answers "WINDOW <id>"), "raw <hex bytes>" written unframed in raw mode (answers "WROTE <count>"), "quit".
#include "ReportLine.h"
#include "platform/HostMessageClient.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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

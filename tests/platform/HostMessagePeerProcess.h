#pragma once

// Runs the stand-in host program (host_message_peer, built beside the suites) as a child of the test, sends it
// commands and waits for its report lines while the test's own event loop keeps running, so a server in the
// test process can answer it.

#include "ReportingProcess.h"

#include <QCoreApplication>
#include <QStringList>

class HostMessagePeerProcess : public ReportingProcess
{
public:
    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/host_message_peer"); }

    // Starts the peer directly; true when it reported its connection.
    bool start(const QString &server, const QStringList &options = QStringList())
    {
        m_process.start(program(), QStringList { server } + options);
        return m_process.waitForStarted(kWaitMs) && !waitForLine("CONNECTED").isEmpty();
    }
    // Starts the peer as a child of a shell that stays its parent, so the peer is a grandchild of the test.
    bool startAsGrandchild(const QString &server)
    {
        m_process.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; exit $?"), program(), server });
        return m_process.waitForStarted(kWaitMs) && !waitForLine("CONNECTED").isEmpty();
    }
};

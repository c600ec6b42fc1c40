#pragma once

#include <QMap>
#include <QString>

namespace halvi::test {

// The processes a client started, as /proc lists them.
class ProcessTree
{
public:
    // The live-video host programs (HalviLive) among the process's children: pid and command line (arguments
    // joined by blanks). None for a pid of 0 or below.
    static QMap<qint64, QString> hostsOf(qint64 pid);
};

} // namespace halvi::test

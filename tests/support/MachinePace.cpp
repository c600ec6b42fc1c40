/*
 * Stretches a wait's deadline by how busy the machine is. paced() multiplies by factor(), which
 * gathers the environment's text and the load average, and factorFor() picks one of them and
 * bounds it.
 */
#include "MachinePace.h"

#include <QFile>
#include <QThread>
#include <QtGlobal>

#include <cmath>

namespace halvi::test {

namespace {

// The first field of /proc/loadavg: runnable processes averaged over the last minute; 0 when it cannot be read.
double loadOverLastMinute()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const double load = file.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : 0;
}

} // namespace

double MachinePace::factorFor(const char *paceText, double loadPerProcessor)
{
    bool ok = false;
    double pace = paceText ? QByteArray(paceText).trimmed().toDouble(&ok) : 0;
    // "inf" and "nan" convert without an error, so ok alone does not rule them out.
    if (!ok || !std::isfinite(pace))
        pace = loadPerProcessor;
    if (!std::isfinite(pace))
        pace = 1;
    // A load of 6 on 4 processors gives 1.5, making 5000 ms into 7500; 20 on 4 gives 5, cut to 4.
    return qBound(1.0, pace, kMostPace);
}

double MachinePace::factor()
{
    const QByteArray pace = qgetenv("HALVI_TEST_PACE");
    return factorFor(pace.isNull() ? nullptr : pace.constData(),
        loadOverLastMinute() / double(qMax(1, QThread::idealThreadCount())));
}

int MachinePace::paced(int ms)
{
    return int(std::ceil(double(ms) * factor()));
}

} // namespace halvi::test

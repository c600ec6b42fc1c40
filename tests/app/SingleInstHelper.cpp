// A small client stand-in for the single-instance tests: it takes the guard with the command-line arguments
// it was given and writes to stdout what happens, one line each:
//   "SECOND"                      another client runs and was handed the arguments (exit code 3)
//   "RUNNING"                     this process is the running client
//   "MSG <hex message> [<text>]"  a message the guard delivered on the GUI thread
//   "STOPPED <answer> <threads before> <threads after>"  after "stop" on stdin (or its end) stopped the guard
#include "app/CEnsureSingleInst.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int threadsBefore = threadCount();
    CEnsureSingleInst &guard = CEnsureSingleInst::instance();
    const auto onMessage = [](quint32 message, const QString &text) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            say(QStringLiteral("WRONG-THREAD"));
        QString line = QStringLiteral("MSG %1").arg(message, 0, 16);
        if (!text.isEmpty())
            line += QLatin1Char(' ') + text;
        say(line);
    };
    if (!guard.Create(QThread::currentThread(), 0x1C, 0x401, onMessage)) {
        say(QStringLiteral("SECOND"));
        return 3;
    }
    say(QStringLiteral("RUNNING"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got > 0 && !QByteArray(buffer, int(got)).contains("stop"))
            return;
        input.setEnabled(false);
        const bool stopped = guard.Stop(3000);
        say(QStringLiteral("STOPPED %1 %2 %3").arg(int(stopped)).arg(threadsBefore).arg(threadCount()));
        app.quit();
    });
    return app.exec();
}

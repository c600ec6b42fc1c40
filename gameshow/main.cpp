// The live-video host program: plays the live-video movie inside the client's video pane and talks with the
// client over the channel the client names.
#include "CGlobalHelper.h"
#include "LogManager.h"
#include "eventFilterObj.h"
#include "logMessageHandler.h"
#include "wndManager.h"

#include "platform/CrashHandler.h"
#include "platform/QuitSignalWatcher.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>

static void initResources()
{
    Q_INIT_RESOURCE(gameshow);
}

int main(int argc, char *argv[])
{
    CrashHandler::letFileSizeLimitFailWrites();
    // A log-out, a shut-down or Ctrl+C ends the host as the client's quit message does. Made first and gone last,
    // so that no signal of a burst ends the host by default handling while it ends by its own road.
    QuitSignalWatcher quitSignals;
    QApplication app(argc, argv);
    initResources();
    CGlobalHelper &settings = globalHelper();
    settings.prase_cmdline();
    const QtMessageHandler previousHandler = qInstallMessageHandler(logMessageHandler);
    auto *filter = new eventFilterObj(settings.windowMode);
    app.installEventFilter(filter);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logo.ico")));
    QApplication::setApplicationName(QStringLiteral("Halvi"));
    qInfo() << "gameshow started";

    auto *windows = new wndManager(settings);
    QObject::connect(windows, &wndManager::quitRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &app, [](int signalNumber) {
        qInfo().noquote() << "quit on signal " + QString::number(signalNumber);
        QCoreApplication::quit();
    });

    qInfo().noquote() << "logdir=" + settings.logFolder();
    // The dump goes where the log went: a folder the log refused is no place for it either. When that is the
    // folder the client gave, a note there names the dump for the client, which sees the host end by a signal.
    const QString logFolder = LogManager::processLogFolder();
    const bool givenFolder
        = !logFolder.isEmpty() && QDir::cleanPath(logFolder) == QDir::cleanPath(settings.logFolder());
    auto *crashHandler = new CrashHandler(
        logFolder, givenFolder ? CrashHandler::noteFor(logFolder, QCoreApplication::applicationPid()) : QString());

    const int result = app.exec();
    qInfo().noquote() << "gameshow quitcode=" + QString::number(result);
    // Every line logged so far is written before the program takes anything down; later lines go to stderr.
    LogManager::finishProcessLog();
    if (previousHandler)
        qInstallMessageHandler(previousHandler);
    delete crashHandler;
    windows->deleteFlashWidget();
    delete windows;
    delete filter;
    return result;
}

// The entry of Halvi: the whole life of the client in one fixed order. Every step that fails goes to the same
// shut-down; the step only decides whether the launcher, or after a change of user the client, is started again.

#include "app/AudioApplication.h"
#include "app/CEnsureSingleInst.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/LauncherRestart.h"
#include "app/QMfcAppEventFilter.h"
#include "app/applicationLogic.h"
#include "chat/ChatWindowFactories.h"
#include "dialogs/DialogWindowFactories.h"
#include "framework/IMainWnd.h"
#include "framework/WebPluginFactory.h"
#include "framework/wndManager.h"
#include "platform/CrashHandler.h"
#include "platform/DesktopShell.h"
#include "platform/QuitSignalWatcher.h"
#include "platform/SoundPluginScan.h"
#include "platform/files/PrivateFolder.h"
#include "shell/ShellWindowFactories.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

const char16_t *const kProgramVersion = u"2.1.2.0120";

// Start-up steps after the logs and the crash handler; answers the event loop's result (0 when it never ran).
int startClient(AudioApplication &app, CPlatformConfig &config)
{
    const StartParam *param = config.GetStartParam();
    if (!param->internal && !param->entranceApp) {
        app.bNeverStartApp = true;
        return 0;
    }

    CLogManager::Log_Main_Append(0, u"--------check muti process----------------");
    if (!param->internal) {
        const bool first = CEnsureSingleInst::instance().Create(QThread::currentThread(),
            AudioApplication::kActivateAppMessage, AudioApplication::kProcessParamMessage,
            [&app](quint32 message, const QString &text) { app.onNativeMessage(message, text); });
        if (!first) {
            app.bNeverStartApp = true;
            return 0;
        }
    }

    CLogManager::Log_Main_Append(0, u"----start load dll.--------------------");
    if (!app.getAppLogic()->loadDll()) {
        CLogManager::Log_Main_Append(0, u"----dll init failed.--------------------");
        return 0;
    }

    int32_t major = 0;
    int32_t minor = 0;
    config.ReadFlashVersion(major, minor);
    CLogManager::Log_Main_Append(0, u"finish request platform update info.");
    CLogManager::Log_Main_Append(0, u"bSysInfoWin7=%d.", app.bSysInfoWin7 ? 1 : 0);
    if (app.bSysInfoWin7)
        config.SetAppUserModelID();

    WebPluginFactory::instance();

    if (!app.initAppDll()) {
        CLogManager::Log_Main_Append(0, u"----initAppDll failed.--------------------");
        return 0;
    }

    registerShellWindowFactories(*app.getWndManager());
    registerChatWindowFactories(*app.getWndManager());
    registerDialogWindowFactories(*app.getWndManager());
    CLogManager::Log_Main_Append(0, u"show login wnd.");
    app.getWndManager()->createLoginWnd();
    app.getWndManager()->createMainWnd();

    if (QMfcAppEventFilter *filter = getAppEventFilter()) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->installNativeEventFilter(filter);
    }
    return app.exec();
}

// Starts the launcher beside the client again, with the arguments the client was started with; without a
// launcher, a change of user starts the client itself for the new login.
void restartLauncher(AudioApplication &app, const CPlatformConfig &config)
{
    CLogManager::Log_Main_Append(
        0, u"bRelogin=%d, bNeverStartApp=%d.", app.bRelogin ? 1 : 0, app.bNeverStartApp ? 1 : 0);
    LauncherRestart::run(app.bRelogin, app.bNeverStartApp, config.GetCmdArguments(),
        QCoreApplication::applicationDirPath() + QStringLiteral("/Tarvo"), QCoreApplication::applicationFilePath());
    app.bRelogin = false;
}

} // namespace

int main(int argc, char **argv)
{
    CrashHandler::letFileSizeLimitFailWrites();
    // While there is one thread: a user's first start holds the sound system's plug-in scan until a window shows.
    SoundPluginScan::holdOnFirstStart();
    // A log-out, a shut-down or Ctrl+C ends the client as the tray menu's Exit does, so that it finishes its logs
    // and settings and takes the live-video host program with it. Made first and gone last, so that no signal of a
    // burst ends the client by default handling while it ends by its own road.
    QuitSignalWatcher quitSignals;
    // Diagnostics belong in the log files; the terminal keeps what a user needs: where they are, and errors.
    CLogManager::RouteQtMessages();
    AudioApplication app(argc, argv);
    SoundPluginScan::scanAfterFirstWindow();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(app.GetString(QStringLiteral("IDS_HALL")));

    CPlatformConfig &config = CPlatformConfig::instance();
    config.ProcessCmdLine();
    const StartParam *param = config.GetStartParam();
    if (CLogManager::Init(QString::fromUtf16(param->logdir), config.lastlogpath))
        std::fprintf(stderr, "Halvi: the logs of this run are in %s\n",
            QDir::toNativeSeparators(CLogManager::GetLogPath(false)).toLocal8Bit().constData());
    else
        std::fprintf(stderr, "Halvi: no log folder could be made; this run writes no logs\n");
    CLogManager::Log_Main_Append(0, u"platform cmdline:%s", config.GetCmdLine());
    CLogManager::Log_Main_Append(0, u"PlatForm ver=%s.", kProgramVersion);

    // A crash keeps its dump's path in the user's own folder, and the next start names it in the main log, once.
    const QString userFolder = DesktopShell::userDataFolder();
    const QString crashNote = PrivateFolder::make(userFolder) && PrivateFolder::isOwnersAlone(userFolder)
        ? userFolder + QStringLiteral("lastcrash")
        : QString();
    const QString lastDump = CrashHandler::takeNote(crashNote);
    if (!lastDump.isEmpty())
        CLogManager::Log_Main_Append(0, u"the last run crashed; its dump is %s.", lastDump);
    auto crashHandler = std::make_unique<CrashHandler>(CLogManager::GetLogPath(false), crashNote);
    if (crashHandler->isInstalled())
        CLogManager::Log_Main_Append(0, u"a crash writes its dump to %s.", crashHandler->dumpPath());
    QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &app, [&app](int signalNumber) {
        CLogManager::Log_Main_Append(0, u"quit on signal %d.", signalNumber);
        if (IMainWnd *main = app.getWndManager()->mainWndInterface())
            main->quitWithoutQuestion();
        else
            QCoreApplication::exit(0);
    });

    const int result = startClient(app, config);

    // The guard is given up as soon as the client begins to end: a later start, or a client restarted for a
    // change of user, must become the running client, not hand its arguments to this ending one.
    CEnsureSingleInst::instance().Stop(3000);
    CLogManager::Log_Main_Append(0, u"******** _finish ****************.");
    app.uninitApp();
    crashHandler.reset();
    CLogManager::SetExitResult(1);
    restartLauncher(app, config);
    CLogManager::Log_Main_Append(0, u"******** end ****************.");
    return result;
}

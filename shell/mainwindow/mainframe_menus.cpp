// The main menu and the tool buttons that open pages or windows outside the main window.
#include "shell/mainwindow/mainframe.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QUrl>

// Fills the main menu and the tray menu, and must run once: a second call would append the entries
// again. m_trayMenu must already exist by then. The labels are fetched here, so they keep the
// wording GetString gave at this moment.
void mainframe::initMenu()
{
    const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/");
    // Appends one entry and returns its action for the caller to connect; the menu owns the
    // action. A null icon leaves the entry without a picture, and "controls/set.png" is looked up
    // as webres/images/controls/set.png below the program's folder.
    auto add = [&](QMenu *menu, const QString &label, const char *icon) {
        QAction *action = menu->addAction(label);
        if (icon)
            action->setIcon(QIcon(icons + QLatin1String(icon)));
        return action;
    };
    // The own account dialog, on its information page or its settings page.
    connect(add(&m_mainMenu, GetString(QStringLiteral("MITEM_PERSONAL_INFO")), "controls/data.png"),
        &QAction::triggered, this, [this] { m_hallView.logic()->ShowUserInfoSet(0); });
    connect(add(&m_mainMenu, GetString(QStringLiteral("MITEM_SYS_SETTING")), "controls/set.png"), &QAction::triggered,
        this, [this] { m_hallView.logic()->ShowUserInfoSet(2); });
    connect(add(&m_mainMenu, GetString(QStringLiteral("MITEM_ONLINE_UPDATE")), "controls/promotion.png"),
        &QAction::triggered, this, &mainframe::open_update);
    connect(add(&m_mainMenu, GetString(QStringLiteral("LIVE_VIDEO_NETSPEED_TEST")), nullptr), &QAction::triggered, this,
        &mainframe::open_livespeedtest);
    // The main menu is given as parent because addMenu does not take ownership of a submenu; the
    // parent deletes it.
    auto *help = new UIMenu(&m_mainMenu);
    help->setTitle(GetString(QStringLiteral("MITEM_HELP")));
    help->setIcon(QIcon(icons + QStringLiteral("controls/help.png")));
    m_mainMenu.addMenu(help);
    connect(add(help, GetString(QStringLiteral("MITEM_OFFICAL_WEB")), nullptr), &QAction::triggered, this,
        &mainframe::open_officialweb);
    connect(add(help, GetString(QStringLiteral("MITEM_CUST_SERVICE")), nullptr), &QAction::triggered, this,
        &mainframe::open_staff);
    connect(add(help, GetString(QStringLiteral("MITEM_ABOUT_AUDIO")), nullptr), &QAction::triggered, this,
        &mainframe::open_about);
    // The flag is read once, while the menu is built; changing it later neither adds nor removes
    // the entry.
    if (CPlatformConfig::instance().GetStartParam()->internal) {
        connect(add(help, QStringLiteral("open log path"), "controls/openlog.png"), &QAction::triggered, this,
            &mainframe::openlogpath);
    }
    connect(add(&m_mainMenu, GetString(QStringLiteral("MITEM_CHANGE_USER")), "controls/cancel.png"),
        &QAction::triggered, this, &mainframe::open_changeusr);
    connect(add(&m_mainMenu, GetString(QStringLiteral("MITEM_EXIT")), "controls/exit.png"), &QAction::triggered, this,
        &mainframe::open_exit);

    // The tray menu has its own two entries. Its exit entry runs the same open_exit as the main
    // menu, so both ask the same question before quitting.
    connect(add(m_trayMenu, GetString(QStringLiteral("IDS_OPEN_AUDIO")), nullptr), &QAction::triggered, this,
        &mainframe::open_mainwnd);
    connect(add(m_trayMenu, GetString(QStringLiteral("IDS_EXIT_AUDIO")), nullptr), &QAction::triggered, this,
        &mainframe::open_exit);
}

void mainframe::onclick_feedback()
{
    if (ZelAudioClientApp *client = clientApp())
        client->reqWebAutoLogin(0, GetString(QStringLiteral("IDS_USER_FANKUI")).toStdU16String());
}

// Opens the main menu directly below the button. The point (0, height) is the button's lower left
// corner in its own coordinates, and exec wants it in global ones. exec runs an event loop of its
// own until the menu closes, so this method does not return before then.
void mainframe::onclick_dropdown()
{
    auto *button = findChild<QWidget *>(QStringLiteral("syssetting"));
    if (!button)
        return;
    m_mainMenu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

void mainframe::open_officialweb()
{
    DesktopShell::openUrl(QUrl(GetString(QStringLiteral("IDS_OFFICAL_ADDRESS"))));
}

void mainframe::open_staff()
{
    DesktopShell::openUrl(QUrl(GetString(QStringLiteral("IDS_CUSTOM_SERVICE"))));
}

void mainframe::open_livespeedtest()
{
    if (wndManager *windows = registry())
        windows->showLiveSpeedTestWnd();
}

void mainframe::open_about()
{
    if (AudioApplication *app = AudioApplication::instance())
        app->getWndManager()->showAboutWnd();
}

void mainframe::on_audioKemClothes()
{
    // The window is made on the first click and kept, so later clicks show the same one again. If
    // no window could be made the pointer stays null and the next click tries afresh.
    if (!m_clothesWnd) {
        wndManager *windows = registry();
        m_clothesWnd.reset(windows ? windows->createClothesWnd() : nullptr);
        if (!m_clothesWnd)
            return;
        m_clothesWnd->setFixedSize(463, 373);
    }
    m_clothesWnd->show();
    activateWnd(m_clothesWnd.get());
}

void mainframe::openlogpath()
{
    const QString folder = CLogManager::GetLogPath(true);
    // An empty path means there is no folder to show, and nothing is started.
    if (!folder.isEmpty())
        DesktopShell::startDetached(QStringLiteral("xdg-open"), { folder });
}

void mainframe::open_changeusr()
{
    // Only the answer 1 goes on; with any other answer the session continues as it was.
    if (askMain("IDS_QUERY_EXIT_RELOGIN", "IDS_TIPS", 0, 1) != 1)
        return;
    if (ZelAudioClientApp *client = clientApp())
        client->reportEvent(kReportChangeUser, 1, 0, 0);
    // Set before the loop is told to quit, so that whatever runs after the loop finds the flag in
    // place. It is what tells a change of user from open_exit, which quits the same loop without
    // setting it.
    if (AudioApplication *app = AudioApplication::instance())
        app->bRelogin = true;
    quitEventLoop();
}

// The main window in the tray: minimising to it, its menu's roads back and out, and the icon that flashes for
// unread messages.
#include "shell/mainwindow/mainframe.h"

#include "app/CLogManager.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "platform/NativeWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>

namespace {

QString trayIconPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/capital/logo16.png");
}

} // namespace

void mainframe::minimiseToTray()
{
    // Without a tray the window would vanish with no way back: it goes to the task bar instead.
    if (!s_trayAvailable()) {
        showMinimized();
        return;
    }
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(QIcon(trayIconPath()), this);
        m_trayIcon->setToolTip(GetString(QStringLiteral("IDS_HALL")));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &mainframe::tray_active);
        m_trayIcon->setContextMenu(m_trayMenu);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &mainframe::tellTrayMenuSafe);
    }
    rememberTheKeys();
    hide();
    m_trayIcon->show();
    CLogManager::Log_Main_Append(0, u"mainframe::minimiseToTray");
    // Once the close question, if one was asked, is gone too, and what the X server has told of the keyboard
    // until then has been read: a window manager may still have given it to this window before it was hidden.
    QTimer::singleShot(0, this, [this] {
        const QPointer<mainframe> self(this);
        QGuiApplication::sync();
        if (self)
            tellTrayMenuSafe();
    });
}

void mainframe::tellTrayMenuSafe()
{
    if (!isHidden() || !m_trayIcon || !m_trayIcon->isVisible())
        return;
    // The hidden window stays the active one until the X server's word that it lost the keyboard has come and
    // settled; Qt then closes every open menu, the tray icon's one too. Where no window of ours has the keyboard
    // any more (the close question that had it is gone), no such word is left to come.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || !QGuiApplication::focusWindow())
        CLogManager::Log_Main_Append(0, u"mainframe: in the tray, the application inactive.");
}

void mainframe::rememberTheKeys()
{
    // The close question has just gone: the keyboard may still be on its way back, so the window's own last
    // focus child counts as well as the application's focus widget.
    QWidget *keys = QApplication::focusWidget();
    if (!keys || keys->window() != this)
        keys = focusWidget();
    m_keysBeforeTray = keys;
}

void mainframe::giveTheKeysBack()
{
    m_keysToGiveBack = false;
    QWidget *keys = m_keysBeforeTray;
    m_keysBeforeTray = nullptr;
    if (keys && keys->isVisible() && keys->window() == this && keys->focusPolicy() != Qt::NoFocus) {
        keys->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // Nothing of the window had the keyboard: in a room the user types into its chat box.
    if (m_roomView.isVisible())
        emit m_roomView.set_inputfocus();
}

void mainframe::tray_active(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_trayFlashTimer == 0) {
        comeBack();
        return;
    }
    if (unreadmsgmgr::instance()->openmsgs(10))
        return;
    killTimer(m_trayFlashTimer);
    m_trayFlashTimer = 0;
    if (m_trayIcon)
        m_trayIcon->setIcon(QIcon(trayIconPath()));
}

void mainframe::flashmsg()
{
    if (!isHidden() || !m_trayIcon || m_trayFlashTimer != 0)
        return;
    m_trayFlashTimer = startTimer(AppClock::interval(500), Qt::CoarseTimer);
}

bool mainframe::open_mainwnd()
{
    if (!m_hallView.isDataReady())
        return false;
    comeBack();
    return true;
}

void mainframe::comeBack()
{
    // The window manager keeps the start state of a window that was once minimised as iconic, also after the
    // window was restored: shown again out of the tray it would be mapped minimised, with the icon gone. A window
    // the user calls back comes back normal.
    if (isHidden() && internalWinId() != 0)
        NativeWindows::startNormal(quint64(internalWinId()));
    const bool fromTheTray = isHidden();
    showNormal();
    raise();
    if (m_trayIcon)
        m_trayIcon->hide();
    // The window manager activates the window after it is mapped, and the activation hands the keyboard to
    // whatever took it last; the keys go back where they were once that has happened. Without a manager nothing
    // activates a window that is shown: it takes the keyboard itself.
    if (fromTheTray) {
        m_keysToGiveBack = true;
        if (isActiveWindow())
            giveTheKeysBack();
        else if (!NativeWindows::managerRuns())
            activateWindow();
    }
}

void mainframe::open_exit()
{
    ZelAudioClientApp *client = clientApp();
    if (client && client->getExitRemembered() && !quitroomquery(1))
        return;
    quitEventLoop();
}

void mainframe::onTrayFlashTick()
{
    if (!m_trayIcon)
        return;
    ++s_trayFlashCount;
    m_trayIcon->setIcon(s_trayFlashCount % 2 ? QIcon(trayIconPath()) : QIcon());
}

#pragma once

#include "engine/include/DataHead.h"
#include "framework/SelfWnd.h"
#include "framework/WndFactoryTable.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>
#include <utility>

class IMainWnd;

// The main window's registry name.
constexpr char kMainWndName[] = "MainWidget";

// Brings a visible window to the front: a minimised one is restored first. False, and nothing changes, for a
// null or hidden window; otherwise true once the window system was asked to activate it (it answers later).
bool activateWnd(QWidget *window);
// Brings one of the client's windows in front of another application's window, showing it when it is hidden.
// Always true; a null window is ignored.
bool forceForegroundWnd(QWidget *window);

// The registry of the client's named top-level windows ("MainWidget", "loginWidget", ...). It owns every
// registered window and deletes it when the name is replaced or removed, finds windows by name, hands every
// engine notice to every registered window in name order and video frames and action URLs to the main window.
// A closed window stays registered (hidden) until it is replaced or removed. GUI thread only.
//
// Where no window manager runs, the registry also hands the keyboard on when any window of the client that has
// it is hidden (a dialog closed, a private chat closed): the window under it takes it (see windowUnder). Under
// any window manager it keeps a modal window (a message box) in front of the client's windows it blocks.
//
// The window classes live above this library. A window is opened through its request below, answered by the
// factory that the window's library registered at start-up; the main window is reached through IMainWnd.
class wndManager : public QWidget
{
    Q_OBJECT

    // First: the requests below hold it.
    WndFactoryTable m_factories;

public:
    // How a create-and-show operation leaves its new window.
    enum class Showing {
        Hidden, // QWidget::hide
        Shown, // SelfWnd::show
        Modal, // application-modal, then SelfWnd::show; returns at once
        AsConstructed // left as the constructor made it (the caller shows it)
    };

    explicit wndManager(QWidget *parent = nullptr);
    ~wndManager() override;

    // The window registered under the name (names compare case-sensitively), or null. Never adds an entry.
    QWidget *getWnd(const QString &name) const;
    // Forgets the name; with deleteWindow the window is deleted too. An unknown name does nothing. A window
    // that deletes itself on close calls it with false from its closeEvent.
    void removeWnd(const QString &name, bool deleteWindow);
    // The same, only while the name still points to that window: a closing dialog that a newer window of its
    // name has replaced leaves the newer entry alone.
    void removeWnd(const QString &name, bool deleteWindow, const QWidget *onlyIf);
    // Deletes every registered window, in name order, and empties the registry.
    void removeAllWnd();

    // Hands the notice to SelfWnd::onServerMsg of every registered window, in name order ("MainWidget" sorts
    // before the dialogs). Windows registered or replaced while the notice is delivered do not get it; a
    // window removed meanwhile is skipped. Always 0.
    int broadcastServerMsg(uint code, DataHead *data);
    // Hands a video frame to the main window's SelfWnd::onImageData while the bytes are alive; nothing
    // without a main window.
    void forwardImageData(uint unused1, uint unused2, const uchar *data, uint size, uint width, uint height);
    // Runs the main window's action-URL handler and returns its result; 0 without a main window that has one.
    int handleProcessParam();

    // The skin name handed to the theme ("green").
    QString skinName() const { return m_skinName; }
    // Passes the skin name and the value to the widget library's theme; a value of 0 does nothing.
    void applySkin(int value);

    // The message box: the page "roomAlert" in a tipsWidget. Blocks (nested event loop) unless btnType is 0.
    // Returns -1 for a box that does not block or was closed otherwise, 1 for OK with btnType 1, 2 for the
    // close or cancel button; bit 31 is set when the never-show box is ticked. A null parent means the main
    // window. The box is not registered.
    int showMessageBox(QWidget *parent, const QString &text, const QString &caption, int tipsType, int btnType,
        bool neverShow, int width, int height, const QString &btnOkName, const QString &btnCancelName, int second);
    // showMessageBox over the registered main window, with second 0.
    int showMainMessageBox(const QString &text, const QString &caption, int tipsType, int btnType, bool neverShow,
        int width, int height, const QString &btnOkName, const QString &btnCancelName);

    // The registered main window as a widget (a parent, a handle); null without one.
    QWidget *mainWidget() const;
    // The main window as the core and the room call it; null without a main window or when the registered one
    // does not offer it.
    IMainWnd *mainWndInterface() const;

    // The window requests, one line each: the window's class (`class name` declares it; it lives above this
    // library), the request's arguments and the window's registry name. The window's library registers the
    // factory at start-up; a request without one logs and answers null (see WndRequest).
    //
    // The login window, new and hidden (a previous one is deleted).
    const WndRequest<class loginWidget> createLoginWnd { m_factories, "loginWidget" };
    // The main window, new and hidden; when one is registered already, that one is shown instead.
    const WndRequest<class mainframe> createMainWnd { m_factories, kMainWndName };
    // The sign-in window, new and left hidden for its caller to load and show.
    const WndRequest<class singinWidget> createSinginWnd { m_factories, "singinWidget" };
    // The about window, new and shown.
    const WndRequest<class aboutWidget> showAboutWnd { m_factories, "aboutWidget" };
    // The system-information window with the text, new and shown.
    const WndRequest<class sysinfoWidget, const QString &> showSysinfoWnd { m_factories, "sysinfoWidget" };
    // A new room-password dialog for the zone and group, registered, modal and shown; showInputpassWnd asks.
    const WndRequest<class inputpassWidget, uint32_t, uint64_t> createInputpassWnd { m_factories, "inputpassWidget" };
    // The user-information window on a page (0 information, 2 settings) for the user, new and left hidden.
    const WndRequest<class userinfoWidget, int, uint64_t> createUserinfoWnd { m_factories, "userinfoWidget" };
    // The microphone and speaker test (microphone index, speaker index), new and shown, not modal.
    const WndRequest<class trymicoWidget, int, int> showTrymicoWnd { m_factories, "trymicoWidget" };
    // The mic-card picture dialog (none of the values is used), modal; its library is the chat's.
    const WndRequest<class card_widget, int, int, uint64_t, int> showCardWnd { m_factories, "card_widget" };
    // The kick and black-list dialogs (zone, the user's group, the own user, the user, the user's name), modal.
    const WndRequest<class kickuserWidget, uint32_t, uint64_t, uint64_t, uint64_t, const QString &> showKickuserWnd {
        m_factories, "kickuserWidget"
    };
    const WndRequest<class addblackWidget, uint32_t, uint64_t, uint64_t, uint64_t, const QString &> showAddblackWnd {
        m_factories, "addblackWidget"
    };
    // The create-group dialog (the two group ids of the menu entry, zone), modal.
    const WndRequest<class creategroupWidget, uint64_t, uint64_t, uint32_t> showCreategroupWnd { m_factories,
        "creategroupWidget" };
    // The group information dialog (zone, group) and the group settings dialog (zone, group, own user), shown.
    const WndRequest<class groupinfoWidget, uint32_t, uint64_t> showGroupinfoWnd { m_factories, "groupinfoWidget" };
    const WndRequest<class groupinfosetWidget, uint32_t, uint64_t, uint64_t> showGroupinfosetWnd { m_factories,
        "groupinfosetWidget" };
    // The live-video speed test: the open one raised, else a new one shown and activated.
    const WndRequest<class onLiveVideoNetWorkSpeedTest> showLiveSpeedTestWnd { m_factories,
        "onLiveVideoNetWorkSpeedTest" };
    // The room information and room settings dialogs (zone, group); a visible one of the same zone comes to the
    // front instead.
    const WndRequest<class zoneinfoWidget, uint32_t, uint64_t> showZoneinfoWnd { m_factories, "zoneinfoWidget" };
    const WndRequest<class zoneinfosetWidget, uint32_t, uint64_t> showZoneinfosetWnd { m_factories,
        "zoneinfosetWidget" };
    // The create-room dialog (rooms the user may still create, the offered room id) and the room-created dialog
    // (zone, its name), modal.
    const WndRequest<class createzoneWidget, int, uint32_t> showCreatezoneWnd { m_factories, "createzoneWidget" };
    const WndRequest<class createzoneresWidget, uint32_t, const QString &> showCreatezoneresWnd { m_factories,
        "createzoneresWidget" };
    // The picture dialog (kind: 1 a room's picture; zone; user), shown; a visible one for the same values comes
    // to the front instead.
    const WndRequest<class changeimgWidget, int, uint32_t, uint64_t> showChangeimgWnd { m_factories,
        "changeimgWidget" };

    // The skin dialog, new, hidden and not registered: the main window keeps it for the rest of the run.
    const WndRequest<SelfWnd> createClothesWnd { m_factories, "changeClothesWidget" };

    // The group password dialog of the game plug-in (group name, group id, the plug-in's application object),
    // registered under "inputpassWidget" over the old entry without deleting it, modal and shown.
    const WndRequest<class inputpassWidget, const QString &, int, class IOstraApp *> showTeamPwdWnd { m_factories,
        "inputpassWidget" };
    // A visible "inputpassWidget" receives the answer through IInputpassWnd::on_pass_result; otherwise nothing.
    void notifyPasswordResult(int a, int b);

    // The room-password dialog "inputpassWidget". A visible one only receives the answer (result, 0) through
    // IInputpassWnd::on_pass_result. Otherwise zone and group 0 do nothing, and any other pair asks for a new
    // dialog for that zone and group through createInputpassWnd.
    void showInputpassWnd(uint32_t zoneId, uint64_t groupId, int result);

    // The building blocks of the create-and-show operations.

    // Registers the window under the name, overwriting an entry without deleting its window.
    void registerWnd(const QString &name, QWidget *window);

    // Deletes the window registered under the name, constructs a new Window from the arguments followed by a
    // null parent, registers it under the name and applies the showing rule. Exactly one window is registered
    // under the name afterwards.
    template <typename Window, typename... Args>
    Window *replaceWnd(const QString &name, Showing showing, Args &&...args)
    {
        static_assert(std::is_base_of<SelfWnd, Window>::value, "registered windows derive from SelfWnd");
        retireWnd(name);
        auto *window = new Window(std::forward<Args>(args)..., nullptr);
        registerWnd(name, window);
        giveOwner(window);
        applyShowing(window, showing);
        return window;
    }

    // Re-activation of an open window: when a visible Window is registered under the name and same(window)
    // holds, it is brought to the front (activateWnd) and returned; otherwise null and nothing happens.
    template <typename Window, typename Same> Window *reactivateWnd(const QString &name, Same same)
    {
        auto *window = qobject_cast<Window *>(getWnd(name));
        if (!window || !window->isVisible() || !same(*window))
            return nullptr;
        activateWnd(window);
        return window;
    }

    // The factory of a plain create-and-show request: replaceWnd under the request's name with the request's
    // arguments and the showing rule. Called where the window's class is known.
    template <typename Window, typename... Args>
    void setReplacingFactory(const WndRequest<Window, Args...> &request, Showing showing)
    {
        const QString name = request.name();
        request.setFactory([this, name, showing](Args... args) {
            return replaceWnd<Window>(name, showing, std::forward<Args>(args)...);
        });
    }

    // The factory of a request whose open window is re-used: a visible Window registered under the name for
    // which opened(window, arguments...) holds comes to the front (reactivateWnd); otherwise as
    // setReplacingFactory. opened is typically a const member function of the window.
    template <typename Window, typename... Args, typename Opened>
    void setReactivatingFactory(const WndRequest<Window, Args...> &request, Showing showing, Opened opened)
    {
        const QString name = request.name();
        request.setFactory([this, name, showing, opened](Args... args) -> Window * {
            auto same = [&](const Window &window) { return std::invoke(opened, window, args...); };
            if (Window *open = reactivateWnd<Window>(name, same))
                return open;
            return replaceWnd<Window>(name, showing, std::forward<Args>(args)...);
        });
    }

    static void applyShowing(SelfWnd *window, Showing showing);
    // A dialog belongs to the window on the screen, the main window or before it the login window, and stays
    // above it (QWnd::setOwner); the main and the login window, and a dialog opened while neither is shown,
    // belong to none.
    void giveOwner(SelfWnd *window) const;
    // Takes the window of the name out of the registry, hides it and deletes it once control is back in the
    // event loop: the call that replaces it may run inside one of its own slots.
    void retireWnd(const QString &name);

protected:
    // Notes each window of the client that becomes the active one and each that a modal window blocks, hands the
    // keyboard on when the active one is hidden by the program, and brings a modal window to the front when the
    // keyboard goes to it or to a window it blocks, or when a window it blocks comes in sight.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window that takes the keyboard when the closing one goes: the one the user must answer first (a modal
    // box), else the closing window's owner, else the window the user was in before it, else the main window;
    // each only while shown and not minimised. Null when none is.
    QWidget *windowUnder(const QWidget *closing) const;
    void noteActivated(QWidget *window);
    void keepTheModalInFrontOf(QWidget *window);

    // QPointer: a registered window that something else deleted is never deleted a second time.
    QMap<QString, QPointer<QWidget>> m_windows;
    // The client's windows in the order the user was last in them, the latest first.
    QList<QPointer<QWidget>> m_activated;
    // The client's windows a modal window blocks now.
    QList<QPointer<QWidget>> m_blocked;
    QString m_skinName;
};

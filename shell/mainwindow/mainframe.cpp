/*
 * Builds the client's main window and carries it from a hidden start, through the set-up after
 * login, to the end of the event loop. One layout holds the hall view and the room view, while the
 * room head bar and the tool bar float in the 46-pixel strip above them. Requests to enter a zone
 * go to the hall view, and the room view's switch2room signal brings the window to the room.
 * loadHallInfo reads the signed-in user, so it belongs after the login. Delayed work hangs on
 * timer ids kept in members, where 0 means not running and timerEvent tells them apart.
 */
#include "shell/mainwindow/mainframe.h"

#include "shell/mainwindow/headWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/EngineLogCallback.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/ObjectHandleMap.h"
#include "framework/OwnUser.h"
#include "framework/PageDialog.h"
#include "framework/SkinNames.h"
#include "framework/WindowKeys.h"
#include "live/gameplayProxy.h"
#include "platform/HostMessageTypes.h"
#include "shell/mainwindow/GateLoginRecordBuilder.h"
#include "shell/popups/broadcastmgr.h"
#include "shell/small/exittipWidget.h"
#include "zelui/ScreenLookup.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QKeyEvent>
#include <QPixmap>
#include <QRect>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Both are one-shot delays in milliseconds: they pass through AppClock::interval before
// startTimer, and timerEvent kills each timer on its first tick.
constexpr int kLoginRemovalMs = 2000;
constexpr int kDisplayChangeMs = 1000;

} // namespace

int mainframe::s_trayFlashCount = 0;
bool (*mainframe::s_trayAvailable)() = &QSystemTrayIcon::isSystemTrayAvailable;

// The two views and the tool bar are value members with this window as Qt parent. That is sound
// because members are destroyed before the QWidget base, and each leaves its parent's child list
// as it goes, so Qt does not delete them again.
mainframe::mainframe(QWidget *parent)
    : SelfWnd(parent)
    , m_roomView(this)
    , m_headToolBar(this)
{
    CLogManager::Log_Main_Append(0, u"mainframe.");
    m_hallView.setParent(this);
    m_roomView.setParentWnd(this);
    m_roomView.setObjectName(QStringLiteral("Room"));
    m_roomView.setStyleSheet(QStringLiteral("QWidget#Room{background-color:transparent;}"));
    m_trayMenu = new UIMenu();

    // Read by the title bar: where the caption sits (corner coordinates) and its fixed size.
    setProperty("capital.margin", QRect(QPoint(-1, 12), QPoint(2, 46)));
    setProperty("capital.fixsize", QSize(80, 0));

    setupUi();
    setWindowFlags(Qt::WindowFlags(PageDialog::kMainWindow));
    build();
    initTitleBar();
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/halllogo.png")));

    // resizeEvent uses m_roomHead without a null test, so the window has to stay hidden until this
    // is set. Qt holds back the resize event of a hidden widget until it is shown.
    m_roomHead = new headWidget(this);
    m_roomHead->setFixedSize(400, 34);
    m_roomHead->hide();
    m_roomHead->installEventFilter(this);
    m_roomHead->setRoomLogic(m_roomView.getRoomLogic());
    m_roomView.setHeadBar(m_roomHead);

    connect(&m_roomView, &roomWidget::switch2room, this, &mainframe::showroom);
    // Leaving the room closes the compose window of its broadcasts.
    connect(
        &m_roomView, &roomWidget::close_room_broadcast, broadcastmgr::instance(), &broadcastmgr::closeRoomBroadcastWnd);
    connect(&m_roomView, &roomWidget::room_broadcast_answered, broadcastmgr::instance(),
        &broadcastmgr::roomBroadcastAnswered);
    // Slots run in the order they were connected, so on switch2room the window goes to showroom
    // first and the hall gets stop_mumplay after it.
    connect(&m_roomView, &roomWidget::switch2room, &m_hallView, &hallWidget::stop_mumplay);

    unreadmsgmgr::instance()->setmainwnd(this);
    connect(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow, this, &mainframe::flashmsg);

    initSkin();
    CLogManager::Log_Main_Append(0, u"mainframe finish.");
}

mainframe::~mainframe()
{
    // The unread manager outlives this window: it forgets it before anything of it goes.
    if (unreadmsgmgr::instance()->mainwnd() == this)
        unreadmsgmgr::instance()->setmainwnd(nullptr);
    // Made with no parent argument, so no parent's child list frees it and the window has to.
    delete m_trayMenu;
}

void mainframe::setupUi()
{
    setObjectName(QStringLiteral("mainframe"));
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setContentsMargins(1, 46, 1, 1);
    m_hallView.setObjectName(QStringLiteral("hall.view"));
    m_roomView.setObjectName(QStringLiteral("room.view"));
    m_mainLayout->addWidget(&m_hallView);
    m_mainLayout->addWidget(&m_roomView);
    m_roomView.hide();
    m_hallView.setupUi();
    m_roomView.initWebViews();
    // Left, top, right and bottom margins of the frame the title bar draws.
    setNcMargin(QRect(QPoint(2, 46), QPoint(3, 47)));
    setWindowIconPt(QPoint(15, 8));
    initMenu();
}

// Skin number 1 stands in both when there is no client yet and when the client's number has no
// name.
void mainframe::initSkin()
{
    QString name = clientApp() ? skinNameOf(clientApp()->getSkin()) : QString();
    if (name.isEmpty())
        name = skinNameOf(1);
    if (ZelTheme *theme = GetResourceManager()->theme()) {
        const std::u16string wide = name.toStdU16String();
        theme->setSkinName(wide.c_str());
    }
}

// A burst of changes leads to one fitToScreen. The first change starts the timer and later ones do
// not restart it, so the delay counts from the first. The reported depth and size are ignored
// because fitToScreen reads the screen itself.
void mainframe::display_change(uint, uint)
{
    if (m_displayChangeTimer == 0)
        m_displayChangeTimer = startTimer(AppClock::interval(kDisplayChangeMs), Qt::CoarseTimer);
}

// Shrinks the window on a small screen and grows a narrow one on a large screen. With a 1024 x 768
// window, a 1280 x 720 area gives 960 x 700, because 720 is below 768. A 960-wide window on 1920 x
// 1080 becomes 1024 x 768. An area such as 1366 x 768 meets neither case and changes nothing, as
// does an empty one.
void mainframe::fitToScreen()
{
    // The screen the window stands on, wherever the mouse is.
    const QRect area = ScreenLookup::areaOf(this);
    if (area.isEmpty())
        return;
    if (area.width() <= 1024 || area.height() < 768) {
        // The minimum comes down before the resize: loadHallInfo may have set it to 1024 x 768,
        // and Qt does not resize a widget below its minimum.
        setMinimumSize(960, 700);
        if (area.width() < width() || area.height() < height()) {
            resize(960, 700);
            update();
        }
    } else if (area.height() > 768 && width() < 1024) {
        resize(1024, 768);
        update();
    }
}

void mainframe::resizeEvent(QResizeEvent *event)
{
    const int w = event->size().width();
    m_headToolBar.move(w - 193, 12);
    // Centred by halves: for a 1024-wide window and the 400-wide bar, 512 - 200 puts it at x =
    // 312, ending at 712, clear of the tool bar at 831. Its 34 pixels from y = 8 end at 42, inside
    // the layout's top margin of 46.
    m_roomHead->move(w / 2 - m_roomHead->width() / 2, 8);
    SelfWnd::resizeEvent(event);
}

void mainframe::enter_zone(uint zid, qulonglong gid)
{
    m_hallView.enter_zone(zid, gid, false);
}

void mainframe::change_audio_volume(int type, int value)
{
    m_roomView.getRoomLogic()->change_audio_volume(type, value);
}

void mainframe::entergroup(uint64_t zid, uint64_t gid)
{
    // Without this test the cast would keep only the low 32 bits, and 4294967297 would enter zone
    // 1.
    if (zid > std::numeric_limits<uint32_t>::max())
        return;
    m_hallView.enter_zone(uint32_t(zid), gid, false);
}

// Every notice goes to the hall view, then the room view, then here. The zone-entered notice (2005) is
// split between the three, each step done once: the hall page puts the zone at the head of its recent list
// (hallWidget::onmsg_zone_entered, on success only); the room view builds its group tree, names the zone in
// its head bar, starts the user-count timer, shows the save buttons, tells the mic queue the user's id and
// closes both chat pages (roomWidget::onZoneEntered); the main window relabels its return-to-room button.
void mainframe::onServerMsg(uint code, DataHead *data)
{
    m_hallView.onServerMsg(code, data);
    m_roomView.onServerMsg(code, data);
    if (code == C_RELOGIN_NOTIFY || code == C_GATE_RELOGIN_NOTIFY) {
        // Asked once per run: the engine may end the login on both roads, or more than once.
        if (m_reloginAsked)
            return;
        // Set before the question is put, so a second notice that arrives while the box is open
        // returns above instead of asking again.
        m_reloginAsked = true;
        on_logoutRoom();
        if (askMain("IDS_QUERY_RELOGIN", nullptr, 0, 1) == 1) {
            if (AudioApplication *app = AudioApplication::instance())
                app->bRelogin = true;
        }
        // The loop ends whatever the answer; answer 1 only sets bRelogin beforehand.
        quitEventLoop();
    } else if (code == C_ZONE_ENTERED_NOTIFY) {
        // Comes after the room view has had the notice, since the label names the zone that view
        // is in.
        setReturnRoomId();
    }
}

// Returns -1 when there is no application object. Callers here compare the answer with 1, so a
// question that cannot be shown counts as a refusal.
int mainframe::askMain(const char *textKey, const char *captionKey, int tipsType, int btnType)
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return -1;
    return app->getWndManager()->showMainMessageBox(GetString(QLatin1String(textKey)),
        captionKey ? GetString(QLatin1String(captionKey)) : QString(), tipsType, btnType, false, 318, 143, QString(),
        QString());
}

void mainframe::quitEventLoop()
{
    // The live-video host program ends with the client.
    m_roomView.getProxy()->closeProxyWnd();
    emit quitting();
    // exit only asks the loop to stop and then returns, so callers go on running after
    // quitEventLoop and must return by themselves.
    QCoreApplication::exit(0);
}

// Only quitting while neither on the microphone nor queued passes without a question. Entering
// another room asks in both states and differs only in the text.
bool mainframe::quitroomquery(int from)
{
    int answer = 1;
    if (from == 1) {
        if (!isOnMicOrQueued())
            return true;
        answer = askMain("IDS_QUIT_PLATFORM_QUERY", "IDS_TIPS", 0, 1);
    } else {
        answer = askMain(isOnMicOrQueued() ? "IDS_IN_ROOM_MIC_QUERY" : "IDS_ENTER_ANOTHER_ROOM", "IDS_TIPS", 0, 1);
    }
    return answer == 1;
}

// Hides QWidget::close, so a call on a mainframe runs this decision rather than Qt's closing. A
// remembered quit still passes through quitroomquery and can be refused there; a remembered
// minimise skips the dialog and goes straight to the tray branch. Cancelling the dialog leaves the
// window as it is.
bool mainframe::close()
{
    ZelAudioClientApp *client = clientApp();
    uint32_t option = exittipWidget::kQuit;
    bool ask = true;
    if (client && client->getExitRemembered()) {
        option = client->getExitOption();
        // A remembered choice this client does not know is asked again rather than ignored.
        ask = option != exittipWidget::kQuit && option != exittipWidget::kMinimiseToTray;
        if (option == exittipWidget::kQuit) {
            if (!quitroomquery(1))
                return false;
            quitEventLoop();
            return true;
        }
    }
    if (ask) {
        exittipWidget tip;
        tip.setModal(true);
        tip.exec();
        if (tip.cancelled())
            return false;
        option = tip.option();
    }
    if (option == exittipWidget::kMinimiseToTray) {
        minimiseToTray();
        return false;
    }
    if (option == exittipWidget::kQuit) {
        quitEventLoop();
        return true;
    }
    return true;
}

void mainframe::closeEvent(QCloseEvent *event)
{
    // Qt must not hide the window itself, so the event is refused and the choice left to close().
    // That is this class's own method; QWidget::close would send another close event and come back
    // here.
    event->ignore();
    close();
}

void mainframe::keyPressEvent(QKeyEvent *event)
{
    if (!WindowKeys::takeDialogKeys(event))
        SelfWnd::keyPressEvent(event);
}

// Measures the screen under the cursor, unlike fitToScreen, which takes the window's own. A width
// of exactly 1024 counts as small, so 1024 x 768 gives 960 x 700, while 1366 x 768 gives 1024 x
// 768. An unknown screen gets the larger size.
QSize mainframe::defaultSize()
{
    const QRect area = ScreenLookup::areaAt(QCursor::pos());
    if (area.isEmpty())
        return QSize(1024, 768);
    if (area.width() <= 1024 || area.height() < 768)
        return QSize(960, 700);
    return QSize(1024, 768);
}

// Signs the user in to a second gate with a record built from the user's own data, the client's
// gate session and the platform version. The record has to be set before gateLogin is called. A
// non-zero result is only logged, and loadHallInfo carries on.
void mainframe::secondGateLogin()
{
    ZelAudioApp *second = audioApp();
    ZelAudioClientApp *client = clientApp();
    if (!second || !client)
        return;
    const UserRecord user = OwnUser::read(client);
    const GateLoginRecord record
        = GateLoginRecordBuilder::build(user, client->getGateSession(), CPlatformConfig::instance().GetPlatformVer());
    // The engine logs through the C form of the property log.
    const EngineLogCallback log = static_cast<bool (*)(unsigned, const char16_t *, ...)>(&CLogManager::Log_Prop_Append);
    second->setGateLoginInfo(&record, log);
    const uint32_t result = second->gateLogin();
    if (result != 0)
        CLogManager::Log_Main_Append(0, u"gate2 login call rtn=%u.", result);
}

void mainframe::loadHallInfo()
{
    CLogManager::Log_Main_Append(0, u"loadHallInfo.");
    ZelAudioClientApp *client = clientApp();
    if (client) {
        bool filled = false;
        const UserRecord own = OwnUser::read(client, &filled);
        // The id sits in a raw byte record, least significant byte first: 39 30 hex followed by
        // six zero bytes is 12345. qFromLittleEndian needs no alignment and gives the same value
        // on any host. An unfilled record loads nothing.
        if (filled)
            client->loadUserData(qFromLittleEndian<quint64>(own.bytes + UserRecord::kUserIdOffset));
    }
    m_hallView.on_load_data();
    m_roomView.initAfterLogin();
    setMinimumSize(defaultSize());

    secondGateLogin();

    if (client) {
        int32_t major = 0;
        int32_t minor = 0;
        if (!CPlatformConfig::instance().GetFlashVersion(major, minor))
            major = minor = 0;
        client->reportEvent(kReportFlashVersion, major, minor, 0);
    }

    // Centring follows setMinimumSize because raising the minimum can enlarge the window, which
    // would put it off centre.
    AudioApplication::centerOnCursorScreen(this);
    if (m_loginRemovalTimer == 0)
        m_loginRemovalTimer = startTimer(AppClock::interval(kLoginRemovalMs), Qt::CoarseTimer);
    // Has to precede execWebProtocal, whose declaration says it runs the waiting link only once
    // the hall is loaded.
    m_hallLoaded = true;
    m_roomView.getRoomLogic()->refreshVolumeState();
    execWebProtocal();

    uint32_t zoneId = 0;
    int64_t groupId = 0;
    int32_t needPassword = 0;
    QString name;
    if (CPlatformConfig::instance().GetAutoEnterZone(zoneId, groupId, needPassword, name) && zoneId != 0)
        m_hallView.enter_zone(zoneId, uint64_t(groupId), false);
}

void mainframe::timerEvent(QTimerEvent *event)
{
    if (m_loginRemovalTimer != 0 && event->timerId() == m_loginRemovalTimer) {
        CLogManager::Log_Main_Append(0, u"del login wnd(%d).", 916);
        if (AudioApplication *app = AudioApplication::instance())
            app->getWndManager()->removeWnd(QStringLiteral("loginWidget"), true);
        killTimer(m_loginRemovalTimer);
        m_loginRemovalTimer = 0;
    } else if (m_displayChangeTimer != 0 && event->timerId() == m_displayChangeTimer) {
        killTimer(m_displayChangeTimer);
        // Cleared before fitToScreen so that a display change arriving from here on can start a
        // new wait; display_change does nothing while the id is non-zero.
        m_displayChangeTimer = 0;
        fitToScreen();
    } else if (m_trayFlashTimer != 0 && event->timerId() == m_trayFlashTimer) {
        onTrayFlashTick();
    }
    SelfWnd::timerEvent(event);
}

void mainframe::updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname)
{
    if (m_roomView.isVisible())
        m_roomView.updatekeymode(keytype, keycode, keyname);
}

QRect mainframe::floatUserlistView(QString name)
{
    return m_roomView.floatUserlistView(name);
}

void mainframe::setplayer_qwidget(qulonglong widget)
{
    ZelAudioClientApp *client = clientApp();
    if (widget == 0 || !client)
        return;
    // The video plug-in names its window by handle: only a live widget of this process is taken (the
    // parentless full-screen window counts); an address or a stale handle names nothing.
    const uint64_t id = ObjectHandleMap::nativeWindowOf(widget);
    if (id == 0)
        return;
    client->setVideoWindow(0, 0, id);
    client->setPreviewWindow(id);
}

void mainframe::onImageData(uint unused1, uint unused2, const uchar *bytes, uint size, uint width, uint height)
{
    m_roomView.onImageData(int(unused1), int(unused2), bytes, int(size), int(width), int(height));
}

bool mainframe::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange) {
        // Qt sends WinIdChange when the native window is replaced, so the proxy's peer needs the
        // new id. internalWinId reads the id without making Qt create a native window, as winId
        // would.
        m_roomView.getProxy()->send_ipcmsg(
            IPS_CLIENTWIND_CHANGED, HostMessage::encodeWindowId(qint64(internalWinId())));
    }
    const bool handled = SelfWnd::event(event);
    // Runs after the base class has handled the change. ActivationChange also comes when the
    // window loses activation, hence the isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && m_keysToGiveBack && isActiveWindow())
        giveTheKeysBack();
    return handled;
}

#include "shell/mainwindow/mainframe.h"

#include "shell/mainwindow/headWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/EngineLogCallback.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/PageDialog.h"
#include "live/HostMessageTypes.h"
#include "live/gameplayProxy.h"
#include "platform/DesktopShell.h"
#include "shell/ShellClock.h"
#include "shell/mainwindow/ActionUrl.h"
#include "shell/mainwindow/ImageButton.h"
#include "shell/small/exittipWidget.h"
#include "zelui/UIButton.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"
#include "zelui/edBase.h"
#include "zelui/treeNotifyData.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Offsets of the own user record and of the second gate login's record.
constexpr int kUserCookieVersion = 456; // uint64
constexpr int kUserGateHost1 = 980; // 8-bit text, 16 bytes
constexpr int kUserGateHost2 = 996; // 8-bit text, 16 bytes
constexpr int kUserGatePort1 = 1012; // uint16
constexpr int kUserGatePort2 = 1014; // uint16
constexpr int kHostField = 16;

constexpr int kGateHost1 = 0; // 32 bytes
constexpr int kGateHost2 = 32; // 32 bytes
constexpr int kGatePort1 = 64; // uint16
constexpr int kGatePort2 = 66; // uint16
constexpr int kGateUserId = 68; // uint64
constexpr int kGateSession = 80; // uint64
constexpr int kGatePlatformVersion = 88; // uint32
constexpr int kGateCookieVersion = 92; // uint64
constexpr int kGateCookieLength = 100; // uint32
constexpr int kGateCookie = 104; // 512 bytes

constexpr int kLoginRemovalMs = 2000;
constexpr int kDisplayChangeMs = 1000;

constexpr uint kReloginNotify = 2000; // C_RELOGIN_NOTIFY
constexpr uint kGateReloginNotify = 6001; // C_GATE_RELOGIN_NOTIFY

QString text(const char *key)
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->GetString(QLatin1String(key)) : QString();
}

QString trayIconPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/capital/logo16.png");
}

ZelAudioClientApp *clientApp()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getClientApp() : nullptr;
}

ZelAudioApp *audioApp()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getAppLogic()->getAudioApp() : nullptr;
}

// The host text ends at its zero or at the end of its 16-byte field: a host that fills the field must not
// pull in the bytes of the next one.
void copyHost(const uint8_t *user, int from, uint8_t *gate, int to)
{
    const uint8_t *source = user + from;
    const auto *end = static_cast<const uint8_t *>(std::memchr(source, 0, kHostField));
    const size_t length = end ? size_t(end - source) : size_t(kHostField);
    std::memcpy(gate + to, source, length);
}

void clearActionUrl()
{
    StartParam *param = CPlatformConfig::instance().GetStartParam();
    param->webProtocalPending = 0;
    std::fill(std::begin(param->webProtocal), std::end(param->webProtocal), char16_t(0));
}

} // namespace

int mainframe::s_trayFlashCount = 0;
bool (*mainframe::s_trayAvailable)() = &QSystemTrayIcon::isSystemTrayAvailable;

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
    m_trayMenu = new UIMenu(QApplication::desktop());

    // Read by the title bar: where the caption sits (corner coordinates) and its fixed size.
    setProperty("capital.margin", QRect(QPoint(-1, 12), QPoint(2, 46)));
    setProperty("capital.fixsize", QSize(80, 0));

    setupUi();
    setWindowFlags(Qt::WindowFlags(PageDialog::kMainWindow));
    build();
    initTitleBar();
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/halllogo.png")));

    m_roomHead = new headWidget(this);
    m_roomHead->setFixedSize(400, 34);
    m_roomHead->hide();
    m_roomHead->installEventFilter(this);
    m_roomHead->setRoomLogic(m_roomView.getRoomLogic());
    m_roomView.setHeadBar(m_roomHead);

    connect(&m_roomView, &roomWidget::switch2room, this, &mainframe::showroom);
    connect(&m_roomView, &roomWidget::switch2room, &m_hallView, &hallWidget::stop_mumplay);
    connect(&m_roomView, &roomWidget::sysinfo_arrived, this,
        [](const QString &text) { AudioApplication::instance()->getWndManager()->showSysinfoWnd(text); });

    unreadmsgmgr::instance()->setmainwnd(this);
    connect(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow, this, &mainframe::flashmsg);

    initSkin();
    CLogManager::Log_Main_Append(0, u"mainframe finish.");
}

mainframe::~mainframe()
{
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

void mainframe::initMenu()
{
    const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/controls/");
    auto add = [&](QMenu *menu, const QString &label, const char *icon) {
        QAction *action = menu->addAction(label);
        if (icon)
            action->setIcon(QIcon(icons + QLatin1String(icon)));
        return action;
    };
    // Profile, settings and the network test open windows that come with the account dialogs and the live
    // stage; until then their entries are shown disabled.
    add(&m_mainMenu, text("MITEM_PERSONAL_INFO"), "data.png")->setEnabled(false);
    add(&m_mainMenu, text("MITEM_SYS_SETTING"), "set.png")->setEnabled(false);
    connect(add(&m_mainMenu, text("MITEM_ONLINE_UPDATE"), "promotion.png"), &QAction::triggered, this,
        &mainframe::open_update);
    add(&m_mainMenu, text("LIVE_VIDEO_NETSPEED_TEST"), nullptr)->setEnabled(false);
    auto *help = new UIMenu(&m_mainMenu);
    help->setTitle(text("MITEM_HELP"));
    help->setIcon(QIcon(icons + QStringLiteral("help.png")));
    m_mainMenu.addMenu(help);
    connect(add(help, text("MITEM_OFFICAL_WEB"), nullptr), &QAction::triggered, this, &mainframe::open_officialweb);
    connect(add(help, text("MITEM_CUST_SERVICE"), nullptr), &QAction::triggered, this, &mainframe::open_staff);
    connect(add(help, text("MITEM_ABOUT_AUDIO"), nullptr), &QAction::triggered, this, &mainframe::open_about);
    if (CPlatformConfig::instance().GetStartParam()->internal) {
        connect(add(help, QStringLiteral("open log path"), "openlog.png"), &QAction::triggered, this,
            &mainframe::openlogpath);
    }
    connect(add(&m_mainMenu, text("MITEM_CHANGE_USER"), "cancel.png"), &QAction::triggered, this,
        &mainframe::open_changeusr);
    connect(add(&m_mainMenu, text("MITEM_EXIT"), "exit.png"), &QAction::triggered, this, &mainframe::close);

    connect(add(m_trayMenu, text("IDS_OPEN_AUDIO"), nullptr), &QAction::triggered, this, &mainframe::open_mainwnd);
    connect(add(m_trayMenu, text("IDS_EXIT_AUDIO"), nullptr), &QAction::triggered, this, &mainframe::open_exit);
}

void mainframe::initTitleBar()
{
    if (QWidget *title = getTitleWidget())
        title->installEventFilter(this);

    m_return2hall = new QPushButton(this);
    m_return2hall->setObjectName(QStringLiteral("return2hall"));
    m_return2hall->setMinimumSize(15, 21);
    m_return2hall->setMaximumSize(15, 21);
    m_return2hall->setGeometry(16, 15, 15, 21);
    m_return2hall->setProperty("ontoolbar", true);
    m_return2hall->hide();
    AudioApplication *app = AudioApplication::instance();
    if (app)
        m_return2hall->setToolTip(app->GetString(QStringLiteral("BACK_TO_HALL")));
    m_return2hall->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/client/room_return_normal.png) 0 0 no-repeat;}"
                       "QPushButton:hover{border-image:url(:/client/room_return_hover.png) 0 0 no-repeat;}"
                       "QPushButton:pressed{border-image:url(:/client/room_return_down.png) 0 0 no-repeat;}"));

    auto *return2room = new UIButton(this);
    return2room->SetImageList(m_roomView.getImageList(QStringLiteral("room")));
    return2room->setObjectName(QStringLiteral("return2room"));
    return2room->setMinimumSize(120, 20);
    return2room->setMaximumSize(120, 20);
    return2room->setGeometry(15, 15, 120, 20);
    return2room->setProperty("ontoolbar", true);
    return2room->hide();
    initReturnRoomItem(return2room);
    m_return2room = return2room;

    connect(m_headToolBar.feedbackButton(), &QPushButton::clicked, this, &mainframe::onclick_feedback);
    connect(
        m_headToolBar.settingButton(), &QPushButton::clicked, this, &mainframe::onclick_dropdown, Qt::QueuedConnection);
    connect(m_headToolBar.logoutButton(), &QPushButton::clicked, this, &mainframe::on_logoutRoom);
    // The skin dialog comes with the account dialogs; until then its button waits, disabled.
    m_headToolBar.clothesButton()->setEnabled(false);
    connect(m_return2hall, &QPushButton::clicked, this, &mainframe::onclick_2hall);
    connect(return2room, &UIButton::clicked, this, &mainframe::onclick_2room);
    connect(return2room, &UIButton::triggerNotify, this, &mainframe::on_backroom_notify);

    // The hall reaches the room view and this window through its signals; a signal's answer is the slot's.
    connect(&m_hallView, &hallWidget::current_zone, &m_roomView, &roomWidget::in_zoneid, Qt::DirectConnection);
    connect(&m_hallView, &hallWidget::current_group, &m_roomView, &roomWidget::in_groupid, Qt::DirectConnection);
    connect(&m_hallView, &hallWidget::show_room, this, &mainframe::showroom);
    connect(&m_hallView, &hallWidget::room_release, &m_roomView, &roomWidget::on_exit2hall);
    connect(&m_hallView, &hallWidget::changeRoleHeadPic, &m_roomView, &roomWidget::changeRoleHeadPic);
    connect(&m_hallView, &hallWidget::roleId, &m_roomView, &roomWidget::roleId, Qt::DirectConnection);
    connect(&m_hallView, &hallWidget::quitroomquery, this, &mainframe::quitroomquery, Qt::DirectConnection);
}

void mainframe::initReturnRoomItem(UIButton *button)
{
    edBase elements[3];
    edBase &item = elements[0];
    item.setName("item");
    item.setType(edBase::TypeItem);
    item.setName(QStringLiteral("g%1").arg(100).toStdString());

    edBase &back = elements[1];
    back.setName("back.btn");
    back.setType(edBase::TypeButton);
    const int backGeometry[] = { 34, 20, 21, 1, 0, -1000, -1000 };
    for (int i = 0; i < 7; ++i)
        back.setI32(edBase::AtLayout + 4 * i, backGeometry[i]);
    back.setU8(72, 1);
    // Normal, hover, pressed and disabled pictures of the "room" image list, twice.
    const uint16_t images[] = { 91, 92, 93, 91 };
    for (int i = 0; i < 4; ++i) {
        back.setU16(74 + 2 * i, images[i]);
        back.setU16(84 + 2 * i, images[i]);
    }

    edBase &label = elements[2];
    label.setName("default.label");
    label.setType(edBase::TypeStateText);
    const int labelGeometry[] = { 4192, 200, 16, 21, 4, 4, -1000 };
    for (int i = 0; i < 7; ++i)
        label.setI32(edBase::AtLayout + 4 * i, labelGeometry[i]);
    label.setU8(76, 1);
    label.setTextAt(77, 32, "back.normal");
    label.setTextAt(109, 32, "white");
    label.setTextAt(141, 32, "back.down");
    label.setTextAt(173, 32, "white");
    label.setWideText(u"10080");

    button->SubItem_InsertItem(button->SubItem_Count(), elements, 3);
    button->Layout();
}

void mainframe::onclick_2hall()
{
    showhall();
}

void mainframe::onclick_2room()
{
    showroom();
}

void mainframe::on_backroom_notify(treeNotifyData *notify)
{
    if (!notify || notify->kind != treeNotifyData::KindElementClick || !notify->element)
        return;
    const edBase &element = *notify->element;
    if ((element.nameIs("back.btn") || element.nameIs("default.label")) && element.mark() == 1)
        showroom();
}

void mainframe::showroom()
{
    setWindowIconPt(QPoint(15, -50));
    m_return2room->hide();
    m_hallView.hide();
    m_roomView.show();
    m_headToolBar.logoutButton()->show();
    m_return2hall->show();
    m_roomHead->show();
    emit showExitRB(true);
    update();
    m_roomView.showUserInfoList();
}

void mainframe::on_logoutRoom()
{
    if (isOnMicOrQueued() && askMain("IDS_ONMIC_EXIT", "IDS_TIPS", 0, 1) != 1)
        return;
    CLogManager::Log_Main_Append(0, u"mainframe::on_logoutRoom");
    m_roomHead->hide();
    emit showExitRB(false);
    // The room view leaves and then asks for the hall state.
    m_roomView.on_exit2hall();
}

void mainframe::showhall()
{
    m_roomView.hide();
    m_hallView.show();
    m_return2hall->hide();
    m_headToolBar.logoutButton()->hide();
    if (m_roomView.isInRoom()) {
        m_return2room->show();
        m_roomHead->hide();
    } else {
        m_return2room->hide();
        setWindowIconPt(QPoint(15, 8));
    }
    emit showExitRB(false);
    m_hallView.refreshOnShow();
    update();
}

void mainframe::initSkin()
{
    QString name = QStringLiteral("green");
    if (ZelAudioClientApp *client = clientApp()) {
        switch (client->getSkin()) {
        case 2:
            name = QStringLiteral("blue");
            break;
        case 3:
            name = QStringLiteral("black");
            break;
        case 4:
            name = QStringLiteral("brown");
            break;
        default:
            break;
        }
    }
    if (ZelTheme *theme = GetResourceManager()->theme()) {
        const std::u16string wide = name.toStdU16String();
        theme->setSkinName(wide.c_str());
    }
}

void mainframe::display_change(uint, uint)
{
    if (m_displayChangeTimer == 0)
        m_displayChangeTimer = startTimer(ShellClock::interval(kDisplayChangeMs), Qt::CoarseTimer);
}

void mainframe::fitToScreen()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.width() <= 1024 || area.height() < 768) {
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
    m_roomHead->move(w / 2 - m_roomHead->width() / 2, 8);
    SelfWnd::resizeEvent(event);
}

void mainframe::enter_zone(uint zid, qulonglong gid)
{
    m_hallView.enter_zone(zid, gid, false);
}

void mainframe::entergroup(uint64_t zid, uint64_t gid)
{
    if (zid > std::numeric_limits<uint32_t>::max())
        return;
    m_hallView.enter_zone(uint32_t(zid), gid, false);
}

void mainframe::onServerMsg(uint code, DataHead *data)
{
    m_hallView.onServerMsg(code, data);
    m_roomView.onServerMsg(code, data);
    if (code == kReloginNotify || code == kGateReloginNotify) {
        // Asked once per run: the engine may end the login on both roads, or more than once.
        if (m_reloginAsked)
            return;
        m_reloginAsked = true;
        on_logoutRoom();
        if (askMain("IDS_QUERY_RELOGIN", nullptr, 0, 1) == 1) {
            if (AudioApplication *app = AudioApplication::instance())
                app->bRelogin = true;
        }
        quitEventLoop();
    } else if (code == C_ZONE_ENTERED_NOTIFY) {
        setReturnRoomId();
    }
}

int mainframe::askMain(const char *textKey, const char *captionKey, int tipsType, int btnType)
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return -1;
    return app->getWndManager()->showMainMessageBox(text(textKey), captionKey ? text(captionKey) : QString(), tipsType,
        btnType, false, 318, 143, QString(), QString());
}

void mainframe::quitEventLoop()
{
    // The live-video host program ends with the client.
    m_roomView.getProxy()->closeProxyWnd();
    emit quitting();
    QCoreApplication::exit(0);
}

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

void mainframe::minimiseToTray()
{
    // Without a tray the window would vanish with no way back: it goes to the task bar instead.
    if (!s_trayAvailable()) {
        showMinimized();
        return;
    }
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(QIcon(trayIconPath()), this);
        m_trayIcon->setToolTip(text("IDS_HALL"));
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, &mainframe::tray_active);
        m_trayIcon->setContextMenu(m_trayMenu);
    }
    hide();
    m_trayIcon->show();
}

void mainframe::closeEvent(QCloseEvent *event)
{
    event->ignore();
    close();
}

void mainframe::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        SelfWnd::keyPressEvent(event);
    }
}

void mainframe::open_exit()
{
    ZelAudioClientApp *client = clientApp();
    if (client && client->getExitRemembered() && !quitroomquery(1))
        return;
    quitEventLoop();
}

void mainframe::open_changeusr()
{
    if (askMain("IDS_QUERY_EXIT_RELOGIN", "IDS_TIPS", 0, 1) != 1)
        return;
    if (ZelAudioClientApp *client = clientApp())
        client->reportEvent(4, 1, 0, 0);
    if (AudioApplication *app = AudioApplication::instance())
        app->bRelogin = true;
    quitEventLoop();
}

void mainframe::tray_active(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_trayFlashTimer == 0) {
        showNormal();
        raise();
        if (m_trayIcon)
            m_trayIcon->hide();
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
    m_trayFlashTimer = startTimer(ShellClock::interval(500), Qt::CoarseTimer);
}

void mainframe::onclick_feedback()
{
    if (ZelAudioClientApp *client = clientApp())
        client->reqWebAutoLogin(0, text("IDS_USER_FANKUI").toStdU16String());
}

void mainframe::onclick_dropdown()
{
    auto *button = findChild<QWidget *>(QStringLiteral("syssetting"));
    if (!button)
        return;
    m_mainMenu.exec(button->mapToGlobal(QPoint(0, button->height())));
}

void mainframe::open_update()
{
    checkUpdate(0);
}

void mainframe::checkUpdate(int origin)
{
    ZelAudioClientApp *client = clientApp();
    if (!client)
        return;
    if (m_updating) {
        askMain("IDS_SYSTEM_BUSY_TIP", nullptr, 2, 0);
        return;
    }
    const QString version
        = CLogManager::GetPlatformVersion(QString::fromUtf16(CPlatformConfig::instance().GetStartParam()->platver));
    const std::u16string wide = version.toStdU16String();
    const int32_t internal = CPlatformConfig::instance().GetStartParam()->inaddress ? 1 : 0;
    if (client->startUpdate(wide.c_str(), internal, origin))
        m_updating = true;
    else
        askMain("IDS_UPDATE_ERROR", nullptr, 2, 0);
}

void mainframe::open_officialweb()
{
    DesktopShell::openUrl(QUrl(text("IDS_OFFICAL_ADDRESS")));
}

void mainframe::open_staff()
{
    DesktopShell::openUrl(QUrl(text("IDS_CUSTOM_SERVICE")));
}

void mainframe::open_about()
{
    if (AudioApplication *app = AudioApplication::instance())
        app->getWndManager()->showAboutWnd();
}

void mainframe::openlogpath()
{
    const QString folder = CLogManager::GetLogPath(true);
    if (!folder.isEmpty())
        DesktopShell::startDetached(QStringLiteral("xdg-open"), { folder });
}

GateLoginRecord mainframe::makeGateLoginRecord(const UserRecord &user, uint64_t gateSession, uint32_t platformVersion)
{
    GateLoginRecord record;
    std::memset(&record, 0, sizeof record);
    const uint8_t *in = user.bytes;
    uint8_t *out = record.bytes;
    copyHost(in, kUserGateHost1, out, kGateHost1);
    copyHost(in, kUserGateHost2, out, kGateHost2);
    qToLittleEndian<quint16>(qFromLittleEndian<quint16>(in + kUserGatePort1), out + kGatePort1);
    qToLittleEndian<quint16>(qFromLittleEndian<quint16>(in + kUserGatePort2), out + kGatePort2);
    qToLittleEndian<quint64>(qFromLittleEndian<quint64>(in + UserRecord::kUserIdOffset), out + kGateUserId);
    qToLittleEndian<quint64>(gateSession, out + kGateSession);
    qToLittleEndian<quint32>(platformVersion, out + kGatePlatformVersion);
    qToLittleEndian<quint64>(qFromLittleEndian<quint64>(in + kUserCookieVersion), out + kGateCookieVersion);
    // A length past the 512 cookie bytes would make the engine read beyond the record; clamp it.
    const uint32_t cookieLength = std::min<uint32_t>(
        qFromLittleEndian<quint32>(in + UserRecord::kCookieLengthOffset), uint32_t(UserRecord::kCookieMax));
    qToLittleEndian<quint32>(cookieLength, out + kGateCookieLength);
    std::memcpy(out + kGateCookie, in + UserRecord::kCookieOffset, UserRecord::kCookieMax);
    return record;
}

QSize mainframe::defaultSize()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(1024, 768);
    const QRect area = screen->availableGeometry();
    if (area.width() <= 1024 || area.height() < 768)
        return QSize(960, 700);
    return QSize(1024, 768);
}

void mainframe::secondGateLogin()
{
    ZelAudioApp *second = audioApp();
    ZelAudioClientApp *client = clientApp();
    if (!second || !client)
        return;
    UserRecord user;
    std::memset(&user, 0, sizeof user);
    client->getMyInfo(&user);
    const GateLoginRecord record
        = makeGateLoginRecord(user, client->getGateSession(), CPlatformConfig::instance().GetPlatformVer());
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
        UserRecord own;
        std::memset(&own, 0, sizeof own);
        if (client->getMyInfo(&own))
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
        client->reportEvent(8, major, minor, 0);
    }

    AudioApplication::centerOnCursorScreen(this);
    if (m_loginRemovalTimer == 0)
        m_loginRemovalTimer = startTimer(ShellClock::interval(kLoginRemovalMs), Qt::CoarseTimer);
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
        m_displayChangeTimer = 0;
        fitToScreen();
    } else if (m_trayFlashTimer != 0 && event->timerId() == m_trayFlashTimer && m_trayIcon) {
        ++s_trayFlashCount;
        m_trayIcon->setIcon(s_trayFlashCount % 2 ? QIcon(trayIconPath()) : QIcon());
    }
    SelfWnd::timerEvent(event);
}

int mainframe::execWebProtocal()
{
    if (!m_hallLoaded)
        return 0;
    const StartParam *param = CPlatformConfig::instance().GetStartParam();
    const QString text = QString::fromUtf16(param->webProtocal);
    if (text.isEmpty())
        return 0;
    CLogManager::Log_Main_Append(0, u"webProtocal=%.1000s.\n", text.left(1000));
    // Run once: a repeated EVENT_PROCESS_PARAM without a new link must not enter the room or follow again.
    clearActionUrl();

    const ActionUrl url = ActionUrl::parse(text);
    switch (url.action()) {
    case ActionUrl::Action::None:
        break;
    case ActionUrl::Action::EnterZone: {
        uint64_t zoneId = 0;
        uint64_t groupId = 0;
        if (!url.number(QStringLiteral("zoneid"), std::numeric_limits<uint32_t>::max(), &zoneId) || zoneId == 0
            || !url.number(QStringLiteral("groupid"), std::numeric_limits<uint64_t>::max(), &groupId)) {
            CLogManager::Log_Main_Append(0, u"webProtocal refused: bad zone or group.");
            break;
        }
        m_hallView.enter_zone(uint32_t(zoneId), groupId, false);
        activateWnd(this);
        break;
    }
    case ActionUrl::Action::Subscribe:
    case ActionUrl::Action::Unsubscribe: {
        uint64_t userId = 0;
        if (!url.number(QStringLiteral("userid"), std::numeric_limits<uint64_t>::max(), &userId) || userId == 0) {
            CLogManager::Log_Main_Append(0, u"webProtocal refused: bad user.");
            break;
        }
        m_roomView.subscribe(userId, url.action() == ActionUrl::Action::Subscribe);
        break;
    }
    }
    return 0;
}

bool mainframe::open_mainwnd()
{
    if (!m_hallView.isDataReady())
        return false;
    showNormal();
    raise();
    if (m_trayIcon)
        m_trayIcon->hide();
    return true;
}

void mainframe::updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname)
{
    if (m_roomView.isVisible())
        m_roomView.updatekeymode(keytype, keycode, keyname);
}

void mainframe::setplayer_qwidget(qulonglong widget)
{
    ZelAudioClientApp *client = clientApp();
    if (widget == 0 || !client)
        return;
    // The page hands back an opaque handle: only a widget of this window is taken.
    QWidget *target = nullptr;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (quintptr(child) == quintptr(widget)) {
            target = child;
            break;
        }
    }
    if (!target)
        return;
    const uint64_t id = uint64_t(target->winId());
    client->setVideoWindow(0, 0, id);
    client->setPreviewWindow(id);
}

void mainframe::onImageData(uint unused1, uint unused2, const uchar *bytes, uint size, uint width, uint height)
{
    m_roomView.onImageData(int(unused1), int(unused2), bytes, int(size), int(width), int(height));
}

void mainframe::setReturnRoomId()
{
    auto *button = qobject_cast<UIButton *>(m_return2room);
    if (!button)
        return;
    // The bundle's text carries one number placeholder; it is filled without handing the text to a printf.
    QString label = text("IDS_RETURN_ROOMID");
    const QString zone = QString::number(m_roomView.in_zoneid());
    for (const char *placeholder : { "%u", "%d" })
        label.replace(QLatin1String(placeholder), zone);
    edBase element;
    element.setName("default.label");
    element.setWideText(label.toStdU16String());
    button->SubItem_SetSubItem(QStringLiteral("g%1").arg(100).toLatin1().constData(), &element, edBase::UpdateWideText);
}

bool mainframe::event(QEvent *event)
{
    if (event->type() == QEvent::WinIdChange) {
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(kHostMessageStreamVersion);
        out << qint64(internalWinId());
        m_roomView.getProxy()->send_ipcmsg(IPS_CLIENTWIND_CHANGED, payload);
    }
    return SelfWnd::event(event);
}

/*
 * Builds the middle part of the title bar and carries out its actions: zone dialogs, collecting
 * the zone, sign-in and copying a room link. The slots read the current room from m_room, which
 * setRoomLogic supplies, and do their work through the client application and the window registry.
 * Two picture tips, one for the link and one for sign-in, are each hidden by a timer of their own.
 * Mouse events on the bare bar move or maximise the top-level window, while eventFilter keeps such
 * events on the buttons and the strip from doing the same.
 */
#include "shell/mainwindow/headWidget.h"

#include "framework/AppAccess.h"
#include "room/roomLogic.h"

#include "app/AudioApplication.h"
#include "app/CPlatformConfig.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/RoomTicket.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "shell/mainwindow/SPushButton.h"
#include "shell/mainwindow/diffTipWidget.h"
#include "shell/small/singinWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <QUrl>
#include <QVariant>

#include <cstring>
#include <mutex>

namespace {

// The texts of the bar stand on the teal title bar: white reads there, the grey of other skins does not.
const QString kTextColour = QStringLiteral("#FFFFFF");

QFont yaHei(int points)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(points);
    return font;
}

QString buttonSheet(const QString &name)
{
    const QString base = QStringLiteral(":/client/") + name;
    // One arg() call fills all three places: "air" gives :/client/air_normal.png,
    // :/client/air_hover.png and :/client/air_down.png.
    return QStringLiteral("QPushButton{border-image:url(%1_normal.png) 0 0 no-repeat;}"
                          "QPushButton:hover{border-image:url(%1_hover.png) 0 0 no-repeat;}"
                          "QPushButton:pressed{border-image:url(%1_down.png) 0 0 no-repeat;}")
        .arg(base);
}

} // namespace

headWidget::headWidget(QWidget *parent)
    : QWidget(parent)
{
    // The pictures must be registered before the labels and buttons below load them.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(headbar); });
    setObjectName(QStringLiteral("Head"));
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent; border: 0px solid #32435E;}"));
    setFixedHeight(39);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);

    m_strip = new SPushButton(this);
    m_zoneName = new QLabel(m_strip);
    m_zoneName->setObjectName(QStringLiteral("head_zonename"));
    m_zoneName->setFont(yaHei(12));
    m_zoneName->setStyleSheet(QStringLiteral("color:%1;").arg(kTextColour));
    m_zoneName->setMinimumWidth(50);
    m_zoneName->setMaximumWidth(195);
    m_zoneName->setProperty("ontoolbar", true);
    // The strip appends in call order, so these calls fix the sequence: zone name, split line,
    // room id.
    m_strip->addLabel(m_zoneName);
    m_strip->addSplitLine(this);
    m_roomId = new QLabel(m_strip);
    m_roomId->setObjectName(QStringLiteral("roomidlabel"));
    m_roomId->setFont(yaHei(12));
    m_roomId->setStyleSheet(QStringLiteral("text-align : right; color:%1;").arg(kTextColour));
    m_roomId->setProperty("ontoolbar", true);
    m_strip->addLabel(m_roomId);
    // The strip and the split line are filtered as well as the buttons, so that dragging on them
    // does not move the window.
    m_strip->installEventFilter(this);

    auto *memberBox = new QHBoxLayout;
    memberBox->setContentsMargins(0, 0, 0, 0);
    memberBox->setSpacing(2);
    m_memberIcon = new QLabel(this);
    m_memberIcon->setPixmap(QPixmap(QStringLiteral(":/client/members.png")));
    m_members = new QLabel(this);
    m_members->setObjectName(QStringLiteral("members"));
    m_members->setTextFormat(Qt::PlainText);
    m_members->setFont(yaHei(10));
    m_members->setStyleSheet(QStringLiteral("text-align : right; color:%1;").arg(kTextColour));
    memberBox->addWidget(m_memberIcon);
    memberBox->addWidget(m_members);

    auto button = [this](const char *name, const QString &pictures, int width, int height, const QString &tip) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(width, height);
        b->installEventFilter(this);
        b->setStyleSheet(buttonSheet(pictures));
        b->setToolTip(tip);
        b->setProperty("ontoolbar", true);
        // A click on the bar leaves the keyboard with the box the user types in; Return there never clicks it.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    m_airlink = button("airlink", QStringLiteral("air"), 16, 16, GetString(QStringLiteral("IDS_COPY_ROOM_LINK")));
    m_collect = button("savezone", QStringLiteral("zonesave"), 16, 14, GetString(QStringLiteral("IDS_COLLECT")));
    m_uncollect = button("savedzone", QStringLiteral("zonesaved"), 16, 14, GetString(QStringLiteral("IDS_UN_COLLECT")));
    // The two collect buttons form a pair that starts with "collect" showing. save_zone and
    // unsave_zone only pass the request on and do not swap them.
    m_uncollect->hide();
    m_signin = button("signin", QStringLiteral("signin"), 20, 16, QStringLiteral("签到"));

    m_layout->addStretch();
    m_layout->addWidget(m_strip);
    m_layout->addLayout(memberBox);
    m_layout->addSpacing(2);
    m_layout->addWidget(m_airlink);
    m_layout->addWidget(m_collect);
    m_layout->addWidget(m_uncollect);
    m_layout->addWidget(m_signin);
    m_layout->addStretch();

    // The tip pictures are files next to the program, not compiled in. If one is missing its
    // pixmap is null, and diffTipWidget then stays hidden even when shown.
    const QString images = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images");
    m_airlinkTip = new diffTipWidget(this, images + QStringLiteral("/settings/flytips.png"));
    m_airlinkTip->setObjectName(QStringLiteral("airlinktip"));
    m_airlinkTip->hide();
    // Lets eventFilter hide this tip when it is clicked.
    m_airlinkTip->installEventFilter(this);
    m_signinTip = new diffTipWidget(this, images + QStringLiteral("/settings/signin.png"));
    m_signinTip->setObjectName(QStringLiteral("signintip"));
    m_signinTip->hide();

    connect(m_strip, &SPushButton::clicked, this, &headWidget::on_click_zonename);
    connect(m_collect, &QPushButton::clicked, this, &headWidget::save_zone);
    connect(m_uncollect, &QPushButton::clicked, this, &headWidget::unsave_zone);
    connect(m_signin, &QPushButton::clicked, this, &headWidget::on_signin);
    connect(m_airlink, &QPushButton::clicked, this, &headWidget::on_airlink);
}

QString headWidget::signinUrl(uint32_t zoneId)
{
    const QString base = webBase(siteAddress());
    // The sign-in address travels inside the login address, so it is percent-encoded as a whole.
    // For zone 5 it ends in "signin%3Fzoneid%3D5", which keeps zoneid a part of the inner address
    // instead of a second parameter of the login page.
    const QString target = QStringLiteral("%1/plat/user/signin?zoneid=%2").arg(base).arg(zoneId);
    return base + QStringLiteral("/plat/login?ReturnUrl=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
}

void headWidget::setRoomLogic(roomLogic *room)
{
    // Null is allowed: the slots and showEvent test m_room before they use it.
    m_room = room;
}

void headWidget::on_click_zonename()
{
    wndManager *windows = registry();
    if (!m_room || !windows)
        return;
    // The zone id stands in as the group id: the dialogs open on the main group.
    const uint32_t zoneId = m_room->getZoneId();
    // A manager of the room gets the dialog that can change the zone; anyone else gets the one
    // that shows it.
    if (m_room->isManager(m_room->getMyUserId()))
        windows->showZoneinfosetWnd(zoneId, zoneId);
    else
        windows->showZoneinfoWnd(zoneId, zoneId);
}

uint headWidget::save_zone()
{
    if (ZelAudioClientApp *app = clientApp(); app && m_room)
        app->saveZone(m_room->getMyUserId(), m_room->getZoneId());
    // The same 0 comes back whether or not a request was made, so it says nothing about success.
    return 0;
}

uint headWidget::unsave_zone()
{
    if (ZelAudioClientApp *app = clientApp(); app && m_room)
        app->unsaveZone(m_room->getMyUserId(), m_room->getZoneId());
    return 0;
}

void headWidget::on_signin()
{
    if (!clientApp())
        return;
    // The address carries the user's id and login cookie, so it is never written to the log.
    openSigninWnd(AudioApplication::instance()->appendUserParams(signinUrl(m_room ? m_room->getZoneId() : 0)));
}

void headWidget::openSigninWnd(const QString &url)
{
    wndManager *registry = AudioApplication::instance()->getWndManager();
    if (!registry)
        return;
    auto *window = qobject_cast<singinWidget *>(registry->getWnd(QStringLiteral("singinWidget")));
    // A sign-in window already on screen is given the new address and brought forward; otherwise a
    // new one is asked for below.
    if (window && window->windowHandle() && window->isVisible()) {
        window->setUrl(url);
        activateWnd(window);
        return;
    }
    window = registry->createSinginWnd();
    if (!window)
        return;
    // The address is set before the window shows, so it does not come up without one.
    window->setUrl(url);
    window->show();
}

void headWidget::on_airlink()
{
    ZelAudioClientApp *app = clientApp();
    if (!app || !m_room || !m_airlink)
        return;
    // The link names the user, the zone and the group the user is in now, so it has to be built at
    // each click.
    const QString text = roomTicketText(OwnUser::id(app), m_room->getZoneId(), m_room->getGroupId());
    AudioApplication::setClipboardText(text, mainWindow());
    // The tip is a window of its own and needs screen coordinates. For the 16-pixel button at
    // (500, 100) the corner is (500, 115), which puts the tip at (300, 106).
    m_airlinkTip->move(m_airlink->mapToGlobal(m_airlink->rect().bottomLeft()) + QPoint(-200, -9));
    m_airlinkTip->show();
    // A second click while the tip is up must stop the old timer, or that one would hide the
    // renewed tip too early.
    if (m_airlinkTimer)
        killTimer(m_airlinkTimer);
    m_airlinkTimer = startTimer(AppClock::interval(5000));
}

void headWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The number is written at each showing; a room set while the bar is visible does not change
    // it here.
    if (m_room)
        m_roomId->setText(GetString(QStringLiteral("ROOM_ID")) + QString::number(m_room->getZoneId()));
    ZelAudioClientApp *app = clientApp();
    // The flag lives in the client application, not in this widget. It is set on the first
    // showing, so showing the bar again does not bring the tip back.
    if (app && !app->getTipShownFlag()) {
        m_signinTip->move(m_signin->mapToGlobal(m_signin->rect().bottomRight()) + QPoint(27, -9));
        m_signinTip->show();
        if (m_signinTimer)
            killTimer(m_signinTimer);
        m_signinTimer = startTimer(AppClock::interval(5000));
        app->setTipShownFlag(true);
    }
}

void headWidget::timerEvent(QTimerEvent *event)
{
    // Id 0 means that no timer runs. Qt timers repeat, so each branch kills its timer to make it
    // fire once. The tip may already be hidden by a click, and hiding it again changes nothing.
    if (event->timerId() != 0 && event->timerId() == m_airlinkTimer) {
        killTimer(m_airlinkTimer);
        m_airlinkTimer = 0;
        m_airlinkTip->hide();
    } else if (event->timerId() != 0 && event->timerId() == m_signinTimer) {
        killTimer(m_signinTimer);
        m_signinTimer = 0;
        m_signinTip->hide();
    } else {
        QWidget::timerEvent(event);
    }
}

QWidget *headWidget::mainWindow() const
{
    // The top-level window the bar sits in, whatever its class; dragging and double-clicking act
    // on it.
    return window();
}

void headWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_pressX = event->globalPos().x();
        m_pressY = event->globalPos().y();
    }
}

void headWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QWidget *main = mainWindow();
    // The distance counts from the last recorded point. With a drag distance of 10, a press at
    // (100, 100) and a move to (104, 103) gives 7 and does nothing; at (108, 105) it is 13 and the
    // window moves by (8, 5).
    const QPoint delta = event->globalPos() - QPoint(m_pressX, m_pressY);
    if (delta.manhattanLength() < QApplication::startDragDistance() || main->isMaximized())
        return;
    main->move(main->pos() + delta);
    // The recorded point follows the pointer; otherwise the next move would add the distance
    // already covered once more.
    m_pressX = event->globalPos().x();
    m_pressY = event->globalPos().y();
    event->accept();
}

void headWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *main = mainWindow();
    // The main window's own road keeps a window its screen cannot show maximised as it is.
    if (auto *wnd = qobject_cast<QWnd *>(main))
        wnd->toggleMaximised();
    else if (main->isMaximized())
        main->showNormal();
    else
        main->showMaximized();
    event->accept();
}

bool headWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Presses of other buttons are swallowed, so a watched widget reacts to the left one
        // alone.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return true;
        if (watched == m_airlinkTip)
            m_airlinkTip->hide();
        // The press goes on to the widget, which needs it for its own click.
        return false;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // Stopped here, because a widget that ignores these events would pass them up to the bar,
        // which would then drag or maximise the window. A double click on a push button therefore
        // clicks it once.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

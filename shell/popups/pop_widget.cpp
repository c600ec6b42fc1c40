#include "shell/popups/pop_widget.h"

#include "app/CLogManager.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "platform/DesktopShell.h"
#include "shell/popups/pop_Mgr.h"
#include "zelui/ScreenLookup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimerEvent>
#include <QWebSettings>

namespace {

constexpr int kTickMs = 1000;
// How long the slide off the screen takes.
constexpr int kSlideMs = 300;

} // namespace

pop_widget::pop_widget(std::shared_ptr<SysPopInfo> info, QWidget *parent)
    : QWnd(parent)
    , m_info(info ? std::move(info) : std::make_shared<SysPopInfo>())
{
    CLogManager::Log_Main_Append(0, u"pop_widget::pop_widget(0x%08x)", static_cast<const void *>(this));
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("pop_widget"));
    setAttribute(Qt::WA_DeleteOnClose);

    const QString content = QString::fromUtf8(m_info->content);
    QUrl address;
    if (m_info->text_format != 0) {
        address = QUrl(content.trimmed());
        // The content comes from the engine: only a web address is loaded; anything else is shown as text.
        m_loadsAddress = DesktopShell::isWebUrl(address);
        if (!m_loadsAddress)
            CLogManager::Log_Main_Append(0, u"pop_widget refused the address of record %d.", m_info->serial);
    }

    PageDialogSettings settings;
    settings.size = QSize(m_info->width, m_info->height);
    // The message comes from the engine while the user may be typing: it does not take his keys. Showing it
    // without activation is only a hint that window managers pass over for a tool window of the program that has
    // the focus; a window that accepts no focus is never given it.
    Qt::WindowFlags flags
        = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowDoesNotAcceptFocus;
    if (m_info->position != 1)
        flags |= Qt::WindowStaysOnTopHint;
    settings.flags = flags;
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A page from the web gets neither this window nor plug-ins; the local message page gets both.
    settings.plugins = !m_loadsAddress;
    settings.webPrepared = [this] { on_webcompleted(); };
    m_view = PageDialog::setup(this, nullptr, settings);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/msgtitle.png")));
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));

    if (m_loadsAddress) {
        // A web page never gets webPrepared, so its title is taken as it arrives.
        connect(m_view, &QWebView::titleChanged, this, [this](const QString &) { on_webcompleted(); });
        m_view->loadUrl(address);
    } else {
        m_view->addJsObject(QStringLiteral("poplogic"), this);
        m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("message")));
    }
}

pop_widget::~pop_widget()
{
    stopCountdown();
    if (m_animation)
        delete m_animation;
}

void pop_widget::show()
{
    // A message speaks for the program: it opens on the main window's screen (where the window stood before it
    // went into the tray), and stays with that screen while it shows, unless the main window goes to another.
    m_screen = ScreenLookup::screenOf(mainWidget());
    stopCountdown();
    place();
    m_state = Shown;
    startCountdown();
    QWnd::show();
}

void pop_widget::standOn(QScreen *screen)
{
    if (!screen || screen == m_screen)
        return;
    m_screen = screen;
    place();
}

void pop_widget::place()
{
    if (m_info->position == 1)
        move(ScreenLookup::centred(size(), screenArea()));
    else
        moveToStack();
}

QScreen *pop_widget::ownScreen()
{
    // The screen it opened on went away: the main window's screen now.
    if (!m_screen)
        m_screen = ScreenLookup::screenOf(mainWidget());
    return m_screen;
}

QRect pop_widget::screenArea()
{
    const QScreen *screen = ownScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void pop_widget::moveToStack()
{
    const QRect area = screenArea();
    move(area.right() - width(), area.bottom() - height() - m_info->stackOffset);
}

bool pop_widget::cursorInside() const
{
    return geometry().contains(QCursor::pos());
}

void pop_widget::startCountdown()
{
    if (cursorInside())
        m_hover = true;
    if (m_hover || m_info->show_time <= 0)
        return;
    stopCountdown();
    m_countdownId = startTimer(AppClock::interval(kTickMs), Qt::CoarseTimer);
    CLogManager::Log_Main_Append(0, u"sys popwidget start timer (%d),remainTimerID =%d,remainTimer=%d", m_info->serial,
        m_countdownId, m_info->show_time);
}

void pop_widget::stopCountdown()
{
    if (m_countdownId != 0)
        killTimer(m_countdownId);
    m_countdownId = 0;
}

void pop_widget::timerEvent(QTimerEvent *e)
{
    if (m_countdownId == 0 || e->timerId() != m_countdownId) {
        QWnd::timerEvent(e);
        return;
    }
    // The window closes on the tick after its time reached 0: show_time + 1 seconds after the countdown began.
    const int before = m_info->show_time--;
    if (before != 0)
        return;
    stopCountdown();
    close();
}

void pop_widget::enterEvent(QEvent *e)
{
    if (m_state == Shown && !m_hover && m_countdownId != 0 && m_info->show_time > 0) {
        m_hover = true;
        CLogManager::Log_Main_Append(
            0, u"mouse enter--->> sys pop_widget(%d) ,remainTimer=%d", m_info->serial, m_info->show_time);
        stopCountdown();
    }
    QWnd::enterEvent(e);
}

void pop_widget::leaveEvent(QEvent *e)
{
    if (m_state == Shown && m_info->show_time > 0 && !cursorInside()) {
        m_hover = false;
        // A countdown that still runs is replaced, so no second timer is ever left behind.
        stopCountdown();
        m_countdownId = startTimer(AppClock::interval(kTickMs), Qt::CoarseTimer);
        CLogManager::Log_Main_Append(0, u"mouse enter--->> sys pop_widget(%d) remaintimeID =  %d,remainTimer=%d",
            m_info->serial, m_countdownId, m_info->show_time);
    }
    QWnd::leaveEvent(e);
}

void pop_widget::mousePressEvent(QMouseEvent *e)
{
    // Skips the title bar's drag of the widget library's window.
    QDialog::mousePressEvent(e);
}

void pop_widget::closeEvent(QCloseEvent *e)
{
    CLogManager::Log_Main_Append(0, u"pop_widget::closeEvent (0x%08x)", static_cast<const void *>(this));
    stopCountdown();
    // A second close of a window already on its way out must not make the manager re-stack again.
    if (!m_closeReported) {
        m_closeReported = true;
        pop_Mgr::instance()->ClosePopWidget(this);
    }
    if (e)
        e->accept();
}

void pop_widget::on_webcompleted()
{
    if (m_info->text_format != 0 && m_loadsAddress)
        setCapital(m_view->title());
}

void pop_widget::closeAnimation()
{
    m_state = Closing;
    stopCountdown();
    if (!m_animation)
        m_animation = new QPropertyAnimation(this, "pos", this);
    else
        m_animation->stop();
    disconnect(m_animation, nullptr, this, nullptr);
    const QScreen *screen = ownScreen();
    const int bottom = screen ? screen->geometry().bottom() : y() + height();
    m_animation->setDuration(AppClock::interval(kSlideMs));
    m_animation->setStartValue(pos());
    m_animation->setEndValue(QPoint(x(), bottom));
    connect(m_animation, &QPropertyAnimation::finished, this, &pop_widget::clearAll);
    m_animation->start();
}

void pop_widget::clearAll()
{
    if (m_animation) {
        disconnect(m_animation, nullptr, this, nullptr);
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    close();
}

void pop_widget::setCaption(QString strcaption)
{
    setCapital(QString(7, QLatin1Char(' ')) + strcaption);
}

QVariant pop_widget::getInfo()
{
    return QString::fromUtf8(m_info->content);
}

void pop_widget::granduallypopfinish()
{
    m_state = Shown;
    if (m_animation)
        disconnect(m_animation, &QPropertyAnimation::finished, this, &pop_widget::granduallypopfinish);
    startCountdown();
}

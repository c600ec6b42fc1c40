#include "shell/popups/broadcastinfo_widget.h"

#include "app/AudioApplication.h"
#include "chat/ChatSanitizer.h"
#include "framework/AppClock.h"
#include "framework/IMainWnd.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"
#include "zelui/TextEscapes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimerEvent>
#include <QUrl>

broadcastinfo_widget::broadcastinfo_widget(const BroadcastInfo &info, QWidget *parent)
    : QWnd(parent)
    , m_info(info)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("broadcastinfo_widget"));
    setAttribute(Qt::WA_DeleteOnClose);

    PageDialogSettings settings;
    settings.size = QSize(kWidth, kHeight);
    settings.flags = Qt::WindowFlags(PageDialog::kDialog);
    settings.plugins = true;
    settings.webPrepared = [this] { on_webcompleted(); };
    m_view = PageDialog::setup(this, nullptr, settings);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/msgtitle.png")));
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    m_view->addJsObject(QStringLiteral("broadcastinfo"), this);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("bordercastMessage")));
}

broadcastinfo_widget::~broadcastinfo_widget()
{
    stopEnterTimer();
}

void broadcastinfo_widget::setCaption(QString caption)
{
    setCapital(QString(7, QLatin1Char(' ')) + caption);
}

void broadcastinfo_widget::on_webcompleted()
{ }

QVariant broadcastinfo_widget::getsender()
{
    return m_info.senderName;
}

QVariant broadcastinfo_widget::getcontent()
{
    return m_info.content;
}

QVariant broadcastinfo_widget::getidentity()
{
    return int(m_info.identity);
}

QVariant broadcastinfo_widget::getzoomid()
{
    return qulonglong(m_info.zoneId);
}

QVariant broadcastinfo_widget::getidentityimg()
{
    return m_info.identityImage();
}

QVariant broadcastinfo_widget::get_time()
{
    return uint(m_info.time);
}

void broadcastinfo_widget::enter_another_group(QString zid, QString groupid, uint type)
{
    // Invalid text reads 0, as the page may pass an empty field.
    const qulonglong zone = zid.toULongLong();
    // The main window keeps only the low 32 bits of a zone id: a wider one would enter another zone.
    if (zone > 0xFFFFFFFFull)
        return;
    m_info.targetZone = zone;
    m_info.targetGroup = groupid.toULongLong();
    m_info.targetType = type;
    stopEnterTimer();
    m_enterTimerId = startTimer(AppClock::interval(kEnterDelayMs), Qt::CoarseTimer);
}

void broadcastinfo_widget::timerEvent(QTimerEvent *e)
{
    if (m_enterTimerId == 0 || e->timerId() != m_enterTimerId) {
        QWnd::timerEvent(e);
        return;
    }
    stopEnterTimer();
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    if (m_info.targetType == 1)
        app->enterGroupType = 2;
    if (IMainWnd *main = app->getWndManager()->mainWndInterface())
        main->entergroup(m_info.targetZone, m_info.targetGroup);
}

void broadcastinfo_widget::stopEnterTimer()
{
    if (m_enterTimerId != 0)
        killTimer(m_enterTimerId);
    m_enterTimerId = 0;
}

QString broadcastinfo_widget::linkText(const QString &text)
{
    return ChatSanitizer::sanitizeForApp(text, ChatSanitizer::Boundary::Broadcast);
}

QVariant broadcastinfo_widget::auto_detect_url(QString urls)
{
    return linkText(urls);
}

void broadcastinfo_widget::reject()
{
    close();
}

void broadcastinfo_widget::closeEvent(QCloseEvent *e)
{
    stopEnterTimer();
    e->accept();
}

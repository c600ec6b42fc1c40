/*
 * Shows one broadcast in a web page and answers that page's calls. The constructor hands the
 * window itself to the page as a script object; the page can then read the sender, text, identity,
 * zone and time through the getters, which use the window's own copy of the record. When the page
 * asks for a room, the request goes to m_entry, whose carriedOut signal closes the window, and
 * closing cancels a request that is still waiting.
 */
#include "shell/popups/broadcastinfo_widget.h"

#include "chat/ChatSanitizer.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "platform/DesktopShell.h"
#include "zelui/TextEscapes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QUrl>

broadcastinfo_widget::broadcastinfo_widget(const BroadcastInfo &info, QWidget *parent)
    : QWnd(parent)
    , m_info(info)
    , m_entry(new GroupEntryRequest(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("broadcastinfo_widget"));
    // broadcastmgr opens this window without a parent, so closing is what frees it; m_entry is a
    // child and goes with it.
    setAttribute(Qt::WA_DeleteOnClose);

    PageDialogSettings settings;
    settings.size = QSize(kWidth, kHeight);
    settings.flags = Qt::WindowFlags(PageDialog::kDialog);
    settings.plugins = true;
    settings.webPrepared = [this] { on_webcompleted(); };
    m_view = PageDialog::setup(this, nullptr, settings);
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/msgtitle.png")));
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    // Added before the load starts, so that the object is already in place for the page's scripts.
    m_view->addJsObject(QStringLiteral("broadcastinfo"), this);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("bordercastMessage")));
    // The broadcast has done its job once its room is asked for, the current room included, where nothing else
    // would change.
    connect(m_entry, &GroupEntryRequest::carriedOut, this, &QWidget::close);
}

broadcastinfo_widget::~broadcastinfo_widget() = default;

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
    // A refused request leaves the target in m_info as it was; an accepted one stores the values
    // m_entry holds, not the page's texts.
    if (!m_entry->request(zid, groupid, type))
        return;
    m_info.targetZone = m_entry->zone();
    m_info.targetGroup = m_entry->group();
    m_info.targetType = m_entry->type();
}

QString broadcastinfo_widget::linkText(const QString &text)
{
    return ChatSanitizer::sanitizeForApp(text, ChatSanitizer::Boundary::Broadcast);
}

QVariant broadcastinfo_widget::auto_detect_url(QString urls)
{
    return linkText(urls);
}

void broadcastinfo_widget::closeEvent(QCloseEvent *e)
{
    m_entry->cancel();
    e->accept();
}

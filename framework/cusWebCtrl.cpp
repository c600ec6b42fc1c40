#include "framework/cusWebCtrl.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/PageCallArgs.h"
#include "framework/ZelVoWebPage.h"
#include "zelui/TextEscapes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWebFrame>
#include <QWebSettings>

namespace {

bool isInternal()
{
    return CPlatformConfig::instance().GetStartParam()->internal != 0;
}

// The page's name of the call arguments object.
const QString kCallArgsName = QStringLiteral("pageCallArgs");

} // namespace

cusWebCtrl::cusWebCtrl(QWidget *parent)
    : QWebView(parent)
{
    m_page = new ZelVoWebPage(this);
    m_callArgs = new PageCallArgs(this);
    setPage(m_page);
    if (!isInternal()) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setAcceptDrops(false);
    }
    m_page->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    m_page->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // The pages are local files that change with the program: nothing is cached or stored between loads.
    QWebSettings::setMaximumPagesInCache(0);
    QWebSettings::setObjectCacheCapacities(0, 0, 0);
    QWebSettings::setOfflineStorageDefaultQuota(0);
    QWebSettings::setOfflineWebApplicationCacheQuota(0);
    connect(m_page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &cusWebCtrl::webLoadCompleteed);
    connect(m_page->mainFrame(), &QWebFrame::urlChanged, this, &cusWebCtrl::documentCommitted);
}

cusWebCtrl::~cusWebCtrl()
{
    stop();
    // The base class tears the page down, and the page hides its plug-in widgets as it goes: a hidden widget that
    // holds the keyboard focus hands it on, and the events of that reach this view half destroyed. So the focus
    // leaves the view and everything in it, and the plug-ins are hidden with the view, while the view is whole.
    // The focus is cleared rather than moved: the rest of the window may be going too.
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
    hide();
}

QString cusWebCtrl::webresFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/webres");
}

bool cusWebCtrl::isLocalPage(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString root = QFileInfo(webresFolder()).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

void cusWebCtrl::addJsObject(const QString &name, QObject *object)
{
    m_objects.insert(name, object);
}

void cusWebCtrl::documentCommitted(const QUrl &url)
{
    // Every new document passes here before its markup is parsed, scripts or not, so a page that is not ours
    // never reaches the plug-in factory.
    QWebSettings *pageSettings = settings();
    if (!isLocalPage(url)) {
        if (!m_pluginsHeld) {
            m_pluginsWanted = pageSettings->testAttribute(QWebSettings::PluginsEnabled);
            m_pluginsHeld = true;
        }
        pageSettings->setAttribute(QWebSettings::PluginsEnabled, false);
    } else if (m_pluginsHeld) {
        pageSettings->setAttribute(QWebSettings::PluginsEnabled, m_pluginsWanted);
        m_pluginsHeld = false;
    }
}

void cusWebCtrl::webLoadCompleteed()
{
    QWebFrame *frame = page()->mainFrame();
    // A page that is not ours gets no object and no call from its window.
    if (!isLocalPage(frame->url()))
        return;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        if (it.value())
            frame->addToJavaScriptWindowObject(it.key(), it.value());
    }
    frame->addToJavaScriptWindowObject(kCallArgsName, m_callArgs);
    emit webPrepared();
}

void cusWebCtrl::loadUrl(const QUrl &url, bool force)
{
    if (!url.isValid() || (url == m_currentUrl && !force))
        return;
    stop();
    setUrl(url);
    m_currentUrl = url;
}

QVariant cusWebCtrl::EnvalueJs(const QString &script)
{
    return evaluate(script, script);
}

QVariant cusWebCtrl::callPageFunction(const QString &function, const QStringList &args)
{
    if (!m_page)
        return QVariant();
    QString script = function + QLatin1Char('(');
    for (int i = 0; i < args.size(); ++i)
        script += (i > 0 ? QStringLiteral(", ") : QString()) + kCallArgsName + QStringLiteral(".at(%1)").arg(i);
    script += QLatin1Char(')');
    QString shown;
    if (isInternal()) {
        QStringList quoted;
        for (const QString &arg : args)
            quoted.append(QLatin1Char('"') + jsString(arg) + QLatin1Char('"'));
        shown = function + QLatin1Char('(') + quoted.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    m_callArgs->set(args);
    const QVariant result = evaluate(script, shown);
    m_callArgs->set(QStringList());
    return result;
}

QVariant cusWebCtrl::evaluate(const QString &script, const QString &shown)
{
    if (!m_page)
        return QVariant();
    const bool internal = isInternal();
    if (internal)
        CLogManager::Log_Main_Append(0, u"cusWebCtrl::EnvalueJs=%.2000s.", shown);
    const QVariant result = m_page->mainFrame()->evaluateJavaScript(script);
    if (internal)
        CLogManager::Log_Main_Append(0, u"cusWebCtrl::EnvalueJs end.");
    return result;
}

void cusWebCtrl::keyPressEvent(QKeyEvent *event)
{
    if (isInternal() && event->key() == Qt::Key_Escape) {
        EnvalueJs(QStringLiteral("on_show_loading(\"%1\")").arg(0));
        event->accept();
    }
    QWebView::keyPressEvent(event);
}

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

// A page that never finishes loading must not hold every chat line of a long evening: past this many waiting
// calls the oldest go.
constexpr int kMostWaitingCalls = 2000;

// The function name a script starts with ("on_show_loading" of "on_show_loading(\"1\")").
QString leadingName(const QString &script)
{
    const QString text = script.trimmed();
    int end = 0;
    while (end < text.size() && end < 80
        && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_') || text.at(end) == QLatin1Char('.')
            || text.at(end) == QLatin1Char('$')))
        ++end;
    return text.left(end);
}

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
    connect(this, &QWebView::loadStarted, this, &cusWebCtrl::pageLoadStarted);
    connect(this, &QWebView::loadFinished, this, &cusWebCtrl::pageLoadFinished);
}

cusWebCtrl::~cusWebCtrl()
{
    // A view goes with its window, after the window's own members, and a subclass's members are gone by now too:
    // the load stopped here, and the page torn down after this body, must call no slot of either. Nothing the view
    // emits from here on reaches anyone, and the page's frame no longer calls this view's own slots.
    blockSignals(true);
    if (m_page)
        disconnect(m_page->mainFrame(), nullptr, this, nullptr);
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

void cusWebCtrl::pageLoadStarted()
{
    m_pageLoaded = false;
}

void cusWebCtrl::pageLoadFinished(bool ok)
{
    // A load that failed or was stopped leaves no page to call; the calls wait for the next load.
    if (!ok)
        return;
    m_pageLoaded = true;
    m_waitingOverflowed = false;
    // A call may itself start another load: the rest then wait for it, as calls made during a load do. An answer
    // may close the window that owns this view.
    const QPointer<cusWebCtrl> self(this);
    while (self && m_pageLoaded && !m_waitingCalls.isEmpty())
        make(m_waitingCalls.takeFirst());
}

void cusWebCtrl::dropWaitingCalls(const char16_t *why)
{
    if (m_waitingCalls.isEmpty())
        return;
    const PageCall &first = m_waitingCalls.first();
    // Script text may carry what a user typed: the log names only the function it starts with.
    const QString name = first.isFunction ? first.function : leadingName(first.script);
    CLogManager::Log_Main_Append(
        0, u"cusWebCtrl: %d page calls dropped (%s), the first %s.", m_waitingCalls.size(), why, name);
    m_waitingCalls.clear();
    m_waitingOverflowed = false;
}

void cusWebCtrl::loadUrl(const QUrl &url, bool force)
{
    if (!url.isValid() || (url == m_currentUrl && !force))
        return;
    // Calls made before any page was asked for are the window's calls for the page it is about to load, made
    // while it was being built: they wait for this load. Calls still waiting once a page was asked for were made
    // for that page, which never finished and now gives way: another page has other functions, so they go.
    if (!m_currentUrl.isEmpty() && url != m_currentUrl)
        dropWaitingCalls(u"another page is loaded in their page's place");
    stop();
    // Calls from here on are for the page asked for, whether or not the old one is still in the view.
    m_pageLoaded = false;
    setUrl(url);
    m_currentUrl = url;
}

QVariant cusWebCtrl::EnvalueJs(const QString &script)
{
    PageCall call;
    call.script = script;
    return place(std::move(call));
}

void cusWebCtrl::EnvalueJs(const QString &script, QObject *receiver, PageAnswer answer)
{
    PageCall call;
    call.script = script;
    call.answer = std::move(answer);
    call.guarded = receiver != nullptr;
    call.receiver = receiver;
    place(std::move(call));
}

QVariant cusWebCtrl::callPageFunction(const QString &function, const QStringList &args)
{
    PageCall call;
    call.isFunction = true;
    call.function = function;
    call.args = args;
    return place(std::move(call));
}

void cusWebCtrl::callPageFunction(
    const QString &function, const QStringList &args, QObject *receiver, PageAnswer answer)
{
    PageCall call;
    call.isFunction = true;
    call.function = function;
    call.args = args;
    call.answer = std::move(answer);
    call.guarded = receiver != nullptr;
    call.receiver = receiver;
    place(std::move(call));
}

bool cusWebCtrl::pageReady() const
{
    return m_page && m_pageLoaded && m_waitingCalls.isEmpty();
}

QVariant cusWebCtrl::place(PageCall call)
{
    if (!m_page)
        return QVariant();
    // A call made while the waiting ones are being made (by a page object one of them reached) goes behind them.
    if (pageReady())
        return make(call);
    if (m_waitingCalls.size() >= kMostWaitingCalls) {
        if (!m_waitingOverflowed)
            CLogManager::Log_Main_Append(
                0, u"cusWebCtrl: the page has not loaded; its oldest waiting calls are dropped.");
        m_waitingOverflowed = true;
        m_waitingCalls.removeFirst();
    }
    m_waitingCalls.append(std::move(call));
    return QVariant();
}

QVariant cusWebCtrl::make(const PageCall &call)
{
    const QVariant result = call.isFunction ? callNow(call.function, call.args) : evaluate(call.script, call.script);
    // A receiver gone since takes no answer; the call itself was still the page's to have.
    if (call.answer && (!call.guarded || call.receiver))
        call.answer(result);
    return result;
}

QVariant cusWebCtrl::callNow(const QString &function, const QStringList &args)
{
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
    // A text field of the page takes Escape as handled; the window the view is in decides what Escape does (a
    // dialog closes, the main window keeps it), wherever the focus is in the page.
    if (!isInternal() && event->key() == Qt::Key_Escape)
        event->ignore();
}

/*
 * Drives a web view from a test: loads pages, runs scripts in the main frame, looks up elements
 * and sends mouse and key input. The view is either the harness's own or a borrowed one, and
 * watch() counts its signals so that waits can tell a new load from an earlier one. Scripts go
 * through eval(), and input goes through centreOf(), which turns a selector into a point in the
 * view. Without a view the methods fail quietly, with false or an empty value.
 */
#include "PageHarness.h"

#include "MachinePace.h"

#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>

namespace halvi::test {

PageHarness::PageHarness()
    : m_ownView(std::make_unique<cusWebCtrl>())
    , m_view(m_ownView.get())
{
    m_view->resize(800, 600);
    watch();
}

PageHarness::PageHarness(cusWebCtrl *view)
    : m_view(view)
{
    watch();
}

PageHarness::~PageHarness() = default;

void PageHarness::watch()
{
    if (!m_view)
        return;
    // With this as the context the connections end with the harness, so a borrowed view that
    // outlives it never calls into it.
    connect(m_view, &cusWebCtrl::webPrepared, this, [this] { ++m_prepared; });
    connect(m_view, &cusWebCtrl::loadFinished, this, [this](bool ok) {
        ++m_finished;
        m_lastLoadOk = ok;
    });
}

QUrl PageHarness::pageUrl(const QString &page)
{
    const QString file = page.endsWith(QLatin1String(".html")) ? page : page + QStringLiteral(".html");
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/") + file);
}

bool PageHarness::load(const QString &page, int timeoutMs)
{
    return loadUrl(pageUrl(page), false, timeoutMs);
}

bool PageHarness::loadUrl(const QUrl &url, bool force, int timeoutMs)
{
    if (!m_view)
        return false;
    // Taken before the load starts, so that a finish signalled inside loadUrl() itself still
    // counts as a change.
    const int finishedBefore = m_finished;
    m_view->loadUrl(url, force);
    return QTest::qWaitFor(
               [this, finishedBefore] { return m_finished != finishedBefore; }, MachinePace::paced(timeoutMs))
        && m_lastLoadOk;
}

bool PageHarness::waitLoaded(int timeoutMs)
{
    if (!m_view)
        return false;
    const bool loaded = QTest::qWaitFor(
        [this] {
            // Until the new document is in, the frame may still hold the previous one, which is
            // complete as well; comparing the addresses rules it out.
            const QUrl shown = m_view->page()->mainFrame()->url();
            // The view takes calls at once only after its own end of the load, which may come a turn after the
            // document says it is complete.
            return shown.isValid() && shown == m_view->currentUrl()
                && eval(QStringLiteral("document.readyState")).toString() == QLatin1String("complete")
                && m_view->pageReady();
        },
        MachinePace::paced(timeoutMs));
    // The load's own signals, queued behind it, are handled before the caller goes on.
    if (loaded)
        QCoreApplication::processEvents();
    return loaded;
}

bool PageHarness::waitFor(const QString &condition, int timeoutMs)
{
    // The !! turns an object or a text into a plain boolean, which toBool() could not do reliably.
    // A condition that throws counts as not yet true, so the wait goes on.
    return QTest::qWaitFor(
        [&] { return eval(QStringLiteral("!!(%1)").arg(condition)).toBool(); }, MachinePace::paced(timeoutMs));
}

QVariant PageHarness::eval(const QString &script)
{
    if (!m_view)
        return QVariant();
    return m_view->page()->mainFrame()->evaluateJavaScript(script);
}

QString PageHarness::text(const QString &selector)
{
    if (!m_view)
        return QString();
    const QWebElement element = m_view->page()->mainFrame()->findFirstElement(selector);
    return element.isNull() ? QString() : element.toPlainText();
}

bool PageHarness::isShown(const QString &selector)
{
    if (!m_view)
        return false;
    const QWebElement element = m_view->page()->mainFrame()->findFirstElement(selector);
    // An element with display none has an empty geometry. One with visibility hidden keeps its
    // place, so the computed style, which includes what it inherits, is asked as well.
    return !element.isNull() && !element.geometry().isEmpty()
        && element.styleProperty(QStringLiteral("visibility"), QWebElement::ComputedStyle) != QLatin1String("hidden");
}

std::optional<QPoint> PageHarness::centreOf(const QString &selector)
{
    if (!m_view)
        return std::nullopt;
    // Style sheets and pictures may still be arriving: give the layout a moment to place the element.
    QWebElement element;
    (void)QTest::qWaitFor(
        [&] {
            // Looked up anew at each try, since the page's scripts may replace the element
            // meanwhile.
            element = m_view->page()->mainFrame()->findFirstElement(selector);
            return !element.isNull() && !element.geometry().isEmpty();
        },
        2000);
    if (element.isNull() || element.geometry().isEmpty())
        return std::nullopt;
    // Geometry counts from the top of the document, mouse positions from the top of the view: a
    // centre at y 450 in a page scrolled down by 300 is clicked at 150. The page is not scrolled,
    // so the point may lie outside the view.
    return element.geometry().center() - m_view->page()->mainFrame()->scrollPosition();
}

bool PageHarness::handClick(const QString &selector)
{
    const std::optional<QPoint> centre = centreOf(selector);
    if (!centre)
        return false;
    // Qt Test marks these events as spontaneous, as if they came from the window system; those
    // click() sends are not.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, *centre);
    return true;
}

bool PageHarness::click(const QString &selector)
{
    const std::optional<QPoint> found = centreOf(selector);
    if (!found)
        return false;
    const QPoint centre = *found;
    QMouseEvent press(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &press);
    // The buttons still held after the release are none, unlike in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &release);
    return true;
}

bool PageHarness::type(const QString &selector, const QString &text)
{
    if (!click(selector))
        return false;
    // The click has given the field the focus; selecting its content makes the typed text replace
    // it. An empty text types nothing, so the selection has to be deleted instead.
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(m_view, Qt::Key_Delete);
    else
        QTest::keyClicks(m_view, text);
    return true;
}

// Puts a wrapper in place of a global function of the page. It notes each call, then calls the
// original with the same this and arguments and returns its result, so the page behaves as before;
// a name without a function gets a stand-alone recorder. Wrapper and record live in the page's
// window object, so loading another document loses them and record() must be called again.
bool PageHarness::record(const QString &function)
{
    // The recorder keeps plain copies of the arguments. A function already recorded only starts a new record:
    // a second wrapper would count every call twice.
    const QString script
        = QStringLiteral("(function () {"
                         "  var original = window['%1'];"
                         "  window.__harnessCalls = window.__harnessCalls || {};"
                         "  window.__harnessCalls['%1'] = [];"
                         "  if (typeof original === 'function' && original.__harnessRecorder)"
                         "    return true;"
                         "  var recorder = function () {"
                         "    window.__harnessCalls['%1'].push(Array.prototype.slice.call(arguments));"
                         "    return typeof original === 'function' ? original.apply(this, arguments) : undefined;"
                         "  };"
                         "  recorder.__harnessRecorder = true;"
                         "  window['%1'] = recorder;"
                         "  return true;"
                         "})()")
              .arg(jsString(function));
    return eval(script).toBool();
}

QVariantList PageHarness::calls(const QString &function)
{
    // Each call is a list of its arguments: f(1, 'a') and then f() give [[1, 'a'], []]. A function
    // that was never recorded gives an empty list, just as one never called does.
    return eval(QStringLiteral("(window.__harnessCalls && window.__harnessCalls['%1']) || []").arg(jsString(function)))
        .toList();
}

} // namespace halvi::test

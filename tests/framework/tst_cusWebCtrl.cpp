#include "support/HeldLoad.h"
#include "support/InternalMode.h"
#include "support/MainLog.h"
#include "support/PageHarness.h"
#include "support/TestMain.h"
#include "support/WebresFixture.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/cusWebCtrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebSettings>

#include <memory>

using halvi::test::HeldLoad;
using halvi::test::InternalMode;
using halvi::test::PageHarness;
using halvi::test::WebresFixture;

namespace {

// A page that tells what it found of the client's page object "probe".
const QString kProbePage = QStringLiteral("<html><head><script>"
                                          "var found = (typeof probe === 'object' && probe) ? probe.objectName : null;"
                                          "function on_show_loading(state) { window.loading = state; }"
                                          "</script></head><body>%1</body></html>");

// A page that keeps every call of its function "received" from its first script on, as "name|arg|arg".
const QString kRecorderPage
    = QStringLiteral("<html><head><script>"
                     "var page = '%1'; var got = [];"
                     "function received() {"
                     "  got.push([page].concat(Array.prototype.slice.call(arguments)).join('|'));"
                     "}"
                     "</script></head><body>%1</body></html>");

// What the slots of a page view's owner saw once the owner had begun to go: which of the view's signals reached
// them then. It outlives the owner, as the memory the owner freed does not.
struct LateSignals
{
    bool ownerGoing = false;
    QStringList received;
};

// Connects the view's signals to slots of the context, as owners do with lambdas that touch their members; each
// notes a signal that came after the owner began to go.
void watchView(cusWebCtrl *view, QObject *context, LateSignals &late)
{
    const auto note = [&late](const char *name) {
        if (late.ownerGoing)
            late.received << QLatin1String(name);
    };
    QObject::connect(view, &QWebView::loadStarted, context, [note] { note("loadStarted"); });
    QObject::connect(view, &QWebView::loadProgress, context, [note] { note("loadProgress"); });
    QObject::connect(view, &QWebView::loadFinished, context, [note] { note("loadFinished"); });
    QObject::connect(view, &QWebView::urlChanged, context, [note] { note("urlChanged"); });
    QObject::connect(view, &QWebView::titleChanged, context, [note] { note("titleChanged"); });
    QObject::connect(view, &cusWebCtrl::webPrepared, context, [note] { note("webPrepared"); });
}

// A window with its page view as a child, as every page window has: the view goes in the window's base
// destructor, after the window's own members.
class PageWindow : public QWidget
{
public:
    explicit PageWindow(LateSignals &late)
        : m_late(late)
        , m_view(new cusWebCtrl(this))
    {
        watchView(m_view, this, late);
    }
    ~PageWindow() override { m_late.ownerGoing = true; }
    cusWebCtrl *view() const { return m_view; }

private:
    LateSignals &m_late;
    cusWebCtrl *m_view;
};

// A page view that watches its own signals: its members go before the view's destructor runs.
class WatchingView : public cusWebCtrl
{
public:
    explicit WatchingView(LateSignals &late)
        : m_late(late)
    {
        watchView(this, this, late);
    }
    ~WatchingView() override { m_late.ownerGoing = true; }
    cusWebCtrl *view() { return this; }

private:
    LateSignals &m_late;
};

enum class Going { FirstLoad, PageNavigates };

// A page whose function "received" is defined by a script file of its own and which shows a picture: holding
// either file keeps the load from finishing, before or after the function exists. Each call is kept as
// "arg|arg" and answered with how many calls the page has had.
const QString kSlowPage = QStringLiteral("<html><head><script>var got = [];</script>"
                                         "<script src=\"held.js\"></script></head>"
                                         "<body><img src=\"held.png\">slow</body></html>");
const QString kSlowScript = QStringLiteral("function received() {"
                                           "  got.push(Array.prototype.slice.call(arguments).join('|'));"
                                           "  return got.length;"
                                           "}");

} // namespace

Q_DECLARE_METATYPE(Going)

class tst_cusWebCtrl : public QObject
{
    Q_OBJECT

private:
    WebresFixture m_pages;
    QUrl m_first;
    QUrl m_second;
    QUrl m_recorder;
    QUrl m_otherRecorder;
    QUrl m_slow;

private slots:
    void initTestCase()
    {
        QVERIFY(m_pages.isValid());
        m_first = m_pages.writePage(QStringLiteral("first.html"), kProbePage.arg(QStringLiteral("first")));
        m_second = m_pages.writePage(QStringLiteral("second.html"), kProbePage.arg(QStringLiteral("second")));
        QVERIFY(m_first.isValid() && m_second.isValid());
        m_recorder = m_pages.writePage(QStringLiteral("recorder.html"), kRecorderPage.arg(QStringLiteral("one")));
        m_otherRecorder
            = m_pages.writePage(QStringLiteral("other-recorder.html"), kRecorderPage.arg(QStringLiteral("two")));
        QVERIFY(m_recorder.isValid() && m_otherRecorder.isValid());
        m_slow = m_pages.writePage(QStringLiteral("slow.html"), kSlowPage);
        QVERIFY(m_pages.writePage(QStringLiteral("held.js"), kSlowScript).isValid());
        QVERIFY(m_pages.writePage(QStringLiteral("held.png"), QStringLiteral("not a picture")).isValid());
    }

    void objects_areAddedAgainOnEveryNewDocument()
    {
        PageHarness page;
        QObject probe;
        probe.setObjectName(QStringLiteral("probe-object"));
        page.view()->addJsObject(QStringLiteral("probe"), &probe);

        QVERIFY(page.loadUrl(m_first));
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("probe-object"));
        QCOMPARE(page.preparedCount(), 1);

        // Navigation by the page itself.
        const int finished = page.finishedCount();
        page.eval(QStringLiteral("location.href = 'second.html'"));
        QTRY_VERIFY(page.finishedCount() > finished);
        QCOMPARE(page.eval(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("second"));
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("probe-object"));
        QCOMPARE(page.preparedCount(), 2);

        // A reload by the page.
        const int finishedAgain = page.finishedCount();
        page.eval(QStringLiteral("location.reload()"));
        QTRY_VERIFY(page.finishedCount() > finishedAgain);
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("probe-object"));
        QCOMPARE(page.preparedCount(), 3);
    }

    void addJsObject_sameNameKeepsTheLastObject()
    {
        PageHarness page;
        QObject one;
        one.setObjectName(QStringLiteral("one"));
        QObject two;
        two.setObjectName(QStringLiteral("two"));
        page.view()->addJsObject(QStringLiteral("probe"), &one);
        page.view()->addJsObject(QStringLiteral("probe"), &two);
        QVERIFY(page.loadUrl(m_first));
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("two"));
    }

    void addJsObject_reachesThePageOnTheNextLoad()
    {
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        QObject probe;
        probe.setObjectName(QStringLiteral("late"));
        page.view()->addJsObject(QStringLiteral("probe"), &probe);
        QCOMPARE(page.eval(QStringLiteral("typeof probe")).toString(), QStringLiteral("undefined"));
        QVERIFY(page.loadUrl(m_first, true));
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("late"));
    }

    void addJsObject_destroyedObjectIsLeftOut()
    {
        PageHarness page;
        auto *probe = new QObject;
        page.view()->addJsObject(QStringLiteral("probe"), probe);
        delete probe;
        QVERIFY(page.loadUrl(m_first));
        QCOMPARE(page.eval(QStringLiteral("typeof probe")).toString(), QStringLiteral("undefined"));
        QCOMPARE(page.preparedCount(), 1);
    }

    void loadUrl_sameUrlIsNotLoadedAgainUnlessForced()
    {
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        page.eval(QStringLiteral("window.marker = 42"));
        QSignalSpy started(page.view(), &cusWebCtrl::loadStarted);

        page.view()->loadUrl(m_first);
        QCOMPARE(started.count(), 0);
        QCOMPARE(page.eval(QStringLiteral("window.marker")).toInt(), 42);

        QVERIFY(page.loadUrl(m_first, true));
        QCOMPARE(started.count(), 1);
        QCOMPARE(page.eval(QStringLiteral("typeof window.marker")).toString(), QStringLiteral("undefined"));
    }

    void loadUrl_anotherUrlLoads()
    {
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        QVERIFY(page.loadUrl(m_second));
        QCOMPARE(page.view()->currentUrl(), m_second);
        QCOMPARE(page.eval(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("second"));
    }

    void loadUrl_invalidUrlIsNeverLoaded()
    {
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        page.eval(QStringLiteral("window.marker = 7"));
        QSignalSpy started(page.view(), &cusWebCtrl::loadStarted);
        const QUrl invalid(QStringLiteral("http://exa mple.com/"), QUrl::StrictMode);
        QVERIFY(!invalid.isValid());

        page.view()->loadUrl(invalid);
        page.view()->loadUrl(invalid, true);
        page.view()->loadUrl(QUrl());
        QCOMPARE(started.count(), 0);
        QCOMPARE(page.view()->currentUrl(), m_first);
        QCOMPARE(page.eval(QStringLiteral("window.marker")).toInt(), 7);
        // A load that does start comes after anything the refused ones could have started: it is the only one.
        QVERIFY(page.loadUrl(m_second));
        QCOMPARE(started.count(), 1);
    }

    void EnvalueJs_answersTheScriptsValue_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number") << "6 * 7" << QVariant(42.0);
        QTest::newRow("text") << "'on_' + 'load'" << QVariant(QStringLiteral("on_load"));
        QTest::newRow("bool") << "1 < 2" << QVariant(true);
        QTest::newRow("page function") << "on_show_loading('1'); window.loading" << QVariant(QStringLiteral("1"));
        QTest::newRow("undefined") << "undefined" << QVariant();
        QTest::newRow("syntax error") << "on_show_loading(\"" << QVariant();
        QTest::newRow("thrown") << "throw new Error('x')" << QVariant();
    }

    void EnvalueJs_answersTheScriptsValue()
    {
        QFETCH(QString, script);
        QFETCH(QVariant, expected);
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        const QVariant result = page.view()->EnvalueJs(script);
        QCOMPARE(result.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(result, expected);
    }

    void EnvalueJs_readsAMap()
    {
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        const QVariantMap map = page.view()->EnvalueJs(QStringLiteral("({ id: 5, name: 'hall' })")).toMap();
        QCOMPARE(map.value(QStringLiteral("id")).toInt(), 5);
        QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("hall"));
    }

    void callPageFunction_passesTheTextsAsTheyAre_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("none") << QStringList();
        QTest::newRow("plain") << QStringList { QStringLiteral("0"), QStringLiteral("hello") };
        QTest::newRow("quotes and backslashes")
            << QStringList { QStringLiteral("\""), QStringLiteral("'\\\"); window.hit = 1; (\"\\") };
        QTest::newRow("line separators") << QStringList {
            QString(QChar(0x2028)) + QStringLiteral("\"); window.hit = 1; (\"") + QChar(0x2029), QStringLiteral("\r\n")
        };
        QTest::newRow("closing script") << QStringList { QStringLiteral("</script><script>window.hit = 1</script>") };
        QTest::newRow("empty texts") << QStringList { QString(), QStringLiteral("") };
    }

    void callPageFunction_passesTheTextsAsTheyAre()
    {
        QFETCH(QStringList, args);
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        page.eval(QStringLiteral(
            "window.received = function () {"
            "  window.got = Array.prototype.slice.call(arguments);"
            "  return window.got.every(function (a) { return typeof a === 'string'; }) ? 'texts' : 'other';"
            "}"));
        QCOMPARE(page.view()->callPageFunction(QStringLiteral("received"), args).toString(), QStringLiteral("texts"));
        QCOMPARE(page.eval(QStringLiteral("window.got")).toStringList(), args);
        QCOMPARE(page.eval(QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));
    }

    // Calls made while the page loads (a fresh view, or a page loaded again in place of itself) reach the page
    // once it has loaded, in the order they were made, and never the document that was in the view before.
    void callPageFunction_waitsForThePageToLoad_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::newRow("fresh view") << false;
        QTest::newRow("page loaded again") << true;
    }

    void callPageFunction_waitsForThePageToLoad()
    {
        QFETCH(bool, loadedBefore);
        PageHarness page;
        if (loadedBefore)
            QVERIFY(page.loadUrl(m_recorder));
        const int finished = page.finishedCount();
        page.view()->loadUrl(m_recorder, true);
        QVERIFY(!page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("a") }).isValid());
        page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("b"), QStringLiteral("c") });
        page.view()->callPageFunction(QStringLiteral("received"), {});
        QCOMPARE(page.view()->waitingCalls(), 3);
        QTRY_VERIFY(page.finishedCount() > finished);
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(),
            (QStringList { QStringLiteral("one|a"), QStringLiteral("one|b|c"), QStringLiteral("one") }));
        QCOMPARE(page.view()->waitingCalls(), 0);
        // Once loaded, a call is made at once and answers the page's value.
        page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("d") });
        QCOMPARE(page.eval(QStringLiteral("got.length")).toInt(), 4);
    }

    // A window calls its page while it is being built, before it loads the page: those calls wait for the first
    // load and arrive once each, in the order made and ahead of calls made after it; an answer asked for comes
    // then. A load of the same page again repeats none of them.
    void pageCalls_beforeTheFirstLoadArriveOnceInOrder()
    {
        PageHarness page;
        cusWebCtrl *view = page.view();
        QStringList answers;
        QVERIFY(!view->EnvalueJs(QStringLiteral("received('script')")).isValid());
        view->callPageFunction(QStringLiteral("received"), { QStringLiteral("function") });
        view->EnvalueJs(QStringLiteral("received('asked'), got.length"), this,
            [&answers](const QVariant &value) { answers << value.toString(); });
        // A URL that is never loaded asks for no page.
        view->loadUrl(QUrl());
        QCOMPARE(view->waitingCalls(), 3);

        view->loadUrl(m_recorder);
        view->callPageFunction(QStringLiteral("received"), { QStringLiteral("after") });
        QCOMPARE(view->waitingCalls(), 4);
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(),
            (QStringList { QStringLiteral("one|script"), QStringLiteral("one|function"), QStringLiteral("one|asked"),
                QStringLiteral("one|after") }));
        QCOMPARE(answers, QStringList { QStringLiteral("3") });

        QVERIFY(page.loadUrl(m_recorder, true));
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(), QStringList());
        QCOMPARE(answers.size(), 1);
    }

    // Every kind of call made while a slow page loads (before its document is there, and while one of its files
    // is still coming) reaches the page once it has loaded, once each and in the order made; a caller that asked
    // for an answer gets the page's value then, not an empty one when it asked.
    void pageCalls_duringASlowLoadArriveOnceInOrder_data()
    {
        QTest::addColumn<QString>("heldFile");
        QTest::newRow("its script is slow") << QStringLiteral("held.js");
        QTest::newRow("its picture is slow") << QStringLiteral("held.png");
    }

    void pageCalls_duringASlowLoadArriveOnceInOrder()
    {
        QFETCH(QString, heldFile);
        PageHarness page;
        HeldLoad held(page.view()->page(), heldFile);
        cusWebCtrl *view = page.view();
        QStringList answers;
        QObject asker;
        auto answer = [&answers](const QString &label) {
            return [&answers, label](const QVariant &value) {
                answers.append(label + QLatin1Char('=') + QString::number(value.toInt()));
            };
        };
        auto callEveryKind = [&](const QString &when) {
            QVERIFY(!view->EnvalueJs(QStringLiteral("received('script', '%1')").arg(when)).isValid());
            QVERIFY(
                !view->callPageFunction(QStringLiteral("received"), { QStringLiteral("function"), when }).isValid());
            view->EnvalueJs(QStringLiteral("received('asked script', '%1')").arg(when), &asker,
                answer(QStringLiteral("asked script ") + when));
            view->callPageFunction(QStringLiteral("received"), { QStringLiteral("asked function"), when }, &asker,
                answer(QStringLiteral("asked function ") + when));
        };

        view->loadUrl(m_slow);
        callEveryKind(QStringLiteral("at once"));
        QTRY_VERIFY(held.holding());
        QVERIFY(page.finishedCount() == 0);
        callEveryKind(QStringLiteral("mid-load"));
        QCOMPARE(view->waitingCalls(), 8);
        QVERIFY(answers.isEmpty());

        held.release();
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(),
            (QStringList { QStringLiteral("script|at once"), QStringLiteral("function|at once"),
                QStringLiteral("asked script|at once"), QStringLiteral("asked function|at once"),
                QStringLiteral("script|mid-load"), QStringLiteral("function|mid-load"),
                QStringLiteral("asked script|mid-load"), QStringLiteral("asked function|mid-load") }));
        QCOMPARE(answers,
            (QStringList { QStringLiteral("asked script at once=3"), QStringLiteral("asked function at once=4"),
                QStringLiteral("asked script mid-load=7"), QStringLiteral("asked function mid-load=8") }));
        QCOMPARE(view->waitingCalls(), 0);

        // Once loaded, every kind is made at once, and an answer comes before the call returns.
        QCOMPARE(view->EnvalueJs(QStringLiteral("received('script', 'loaded')")).toInt(), 9);
        QCOMPARE(view->callPageFunction(QStringLiteral("received"), { QStringLiteral("loaded") }).toInt(), 10);
        view->EnvalueJs(QStringLiteral("received('asked', 'loaded')"), &asker, answer(QStringLiteral("loaded")));
        QCOMPARE(answers.last(), QStringLiteral("loaded=11"));
    }

    // A call whose receiver has gone is still made, in its place, but hands no answer to a dead object.
    void askedCall_receiverGoneTakesNoAnswer()
    {
        PageHarness page;
        HeldLoad held(page.view()->page(), QStringLiteral("held.png"));
        cusWebCtrl *view = page.view();
        view->loadUrl(m_slow);
        int answered = 0;
        auto *asker = new QObject;
        view->EnvalueJs(QStringLiteral("received('gone')"), asker, [&answered](const QVariant &) { ++answered; });
        view->callPageFunction(QStringLiteral("received"), { QStringLiteral("gone too") }, asker,
            [&answered](const QVariant &) { ++answered; });
        QObject stays;
        view->EnvalueJs(QStringLiteral("received('stays')"), &stays, [&answered](const QVariant &) { ++answered; });
        delete asker;
        QTRY_VERIFY(held.holding());
        held.release();
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(),
            (QStringList { QStringLiteral("gone"), QStringLiteral("gone too"), QStringLiteral("stays") }));
        QCOMPARE(answered, 1);
    }

    // Script calls wait and go as function calls do. The log line names the first call's function, never the
    // text it carried, which may be what a user typed.
    void waitingScriptsGoWithAnotherPage()
    {
        QVERIFY(CLogManager::Init(QString()));
        const int from = halvi::test::mainLog().size();
        PageHarness page;
        cusWebCtrl *view = page.view();
        view->loadUrl(m_recorder);
        int answered = 0;
        view->EnvalueJs(QStringLiteral("received(\"my secret words\")"));
        view->EnvalueJs(QStringLiteral("received('asked')"), this, [&answered](const QVariant &) { ++answered; });
        view->callPageFunction(QStringLiteral("received"), { QStringLiteral("function") });
        view->loadUrl(m_otherRecorder);
        QCOMPARE(view->waitingCalls(), 0);
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(), QStringList());
        QCOMPARE(answered, 0);
        QTRY_VERIFY(halvi::test::mainLog().mid(from).contains(QStringLiteral("3 page calls dropped")));
        const QString log = halvi::test::mainLog().mid(from);
        QVERIFY(log.contains(QStringLiteral("the first received.")));
        QVERIFY(!log.contains(QStringLiteral("my secret words")));
    }

    // A page that never loads does not hold every call of a long evening: the newest 2000 wait, of every kind,
    // and are made in order once it loads.
    void waitingCalls_theNewestWait()
    {
        PageHarness page;
        HeldLoad held(page.view()->page(), QStringLiteral("held.png"));
        cusWebCtrl *view = page.view();
        view->loadUrl(m_slow);
        constexpr int kMade = 2010;
        for (int i = 0; i < kMade; ++i) {
            if (i % 2 == 0)
                view->EnvalueJs(QStringLiteral("received('%1')").arg(i));
            else
                view->callPageFunction(QStringLiteral("received"), { QString::number(i) });
        }
        QCOMPARE(view->waitingCalls(), 2000);
        QTRY_VERIFY(held.holding());
        held.release();
        QVERIFY(page.waitLoaded());
        const QStringList got = page.eval(QStringLiteral("got")).toStringList();
        QCOMPARE(got.size(), 2000);
        QCOMPARE(got.first(), QString::number(kMade - 2000));
        QCOMPARE(got.last(), QString::number(kMade - 1));
    }

    // Calls still waiting when another page is asked for were meant for the page that never showed: the other
    // page does not get them, and the main log says how many went. Calls made after the new request wait for
    // the new page.
    void callPageFunction_waitingCallsGoWithAnotherPage()
    {
        QVERIFY(CLogManager::Init(QString()));
        const int from = halvi::test::mainLog().size();
        PageHarness page;
        page.view()->loadUrl(m_recorder);
        page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("meant for one") });
        page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("also for one") });
        page.view()->loadUrl(m_otherRecorder);
        QCOMPARE(page.view()->waitingCalls(), 0);
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("got")).toStringList(), QStringList());
        QTRY_VERIFY(halvi::test::mainLog().mid(from).contains(QStringLiteral("2 page calls dropped")));

        page.view()->loadUrl(m_recorder);
        page.view()->callPageFunction(QStringLiteral("received"), { QStringLiteral("for one") });
        QVERIFY(page.waitLoaded());
        QTRY_COMPARE(page.eval(QStringLiteral("got")).toStringList(), QStringList { QStringLiteral("one|for one") });
    }

    void callPageFunction_isLoggedInDebugModeAsWritten()
    {
        QVERIFY(CLogManager::Init(QString()));
        InternalMode internal(true);
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        const int from = halvi::test::mainLog().size();
        page.view()->callPageFunction(QStringLiteral("on_show_loading"), { QStringLiteral("say \"hi\"") });
        // The log shows the call with its texts, as a script written out would read.
        QTRY_COMPARE(
            halvi::test::evaluatedScripts(from), QStringList { QStringLiteral("on_show_loading(\"say \\\"hi\\\"\")") });
        QCOMPARE(page.eval(QStringLiteral("window.loading")).toString(), QStringLiteral("say \"hi\""));
    }

    void callPageFunction_aPageThatIsNotOursIsNotCalled()
    {
        PageHarness page;
        QSignalSpy finished(page.view(), &cusWebCtrl::loadFinished);
        page.view()->setHtml(kProbePage.arg(QStringLiteral("remote")), QUrl(QStringLiteral("http://remote.example/")));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!page.view()->callPageFunction(QStringLiteral("on_show_loading"), { QStringLiteral("1") }).isValid());
        QCOMPARE(page.eval(QStringLiteral("typeof window.loading")).toString(), QStringLiteral("undefined"));
    }

    void remotePage_getsNoObjectsAndNoPrepared()
    {
        PageHarness page;
        QObject probe;
        probe.setObjectName(QStringLiteral("probe-object"));
        page.view()->addJsObject(QStringLiteral("probe"), &probe);
        page.view()->settings()->setAttribute(QWebSettings::PluginsEnabled, true);

        QSignalSpy finished(page.view(), &cusWebCtrl::loadFinished);
        page.view()->setHtml(kProbePage.arg(QStringLiteral("remote")), QUrl(QStringLiteral("http://remote.example/")));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(page.eval(QStringLiteral("found === null")).toBool(), true);
        QCOMPARE(page.eval(QStringLiteral("typeof probe")).toString(), QStringLiteral("undefined"));
        QCOMPARE(page.preparedCount(), 0);
        QVERIFY(!page.view()->settings()->testAttribute(QWebSettings::PluginsEnabled));

        // Back on one of the client's pages, objects and plug-ins are there again.
        QVERIFY(page.loadUrl(m_first));
        QCOMPARE(page.eval(QStringLiteral("found")).toString(), QStringLiteral("probe-object"));
        QCOMPARE(page.preparedCount(), 1);
        QVERIFY(page.view()->settings()->testAttribute(QWebSettings::PluginsEnabled));
    }

    void localFileOutsideWebres_getsNoObjects()
    {
        QTemporaryDir elsewhere;
        QFile file(elsewhere.filePath(QStringLiteral("page.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kProbePage.arg(QStringLiteral("elsewhere")).toUtf8());
        file.close();

        PageHarness page;
        QObject probe;
        page.view()->addJsObject(QStringLiteral("probe"), &probe);
        QVERIFY(page.loadUrl(QUrl::fromLocalFile(file.fileName())));
        QCOMPARE(page.eval(QStringLiteral("typeof probe")).toString(), QStringLiteral("undefined"));
        QCOMPARE(page.preparedCount(), 0);
    }

    void isLocalPage_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("local");
        const QString app = QCoreApplication::applicationDirPath();
        QTest::newRow("shipped page") << QUrl::fromLocalFile(app + "/webres/roomAlert.html") << true;
        QTest::newRow("escapes with ..") << QUrl::fromLocalFile(app + "/webres/../data/StringBundle.xml") << false;
        QTest::newRow("folder itself") << QUrl::fromLocalFile(app + "/webres") << false;
        QTest::newRow("missing page") << QUrl::fromLocalFile(app + "/webres/no-such-page.html") << false;
        QTest::newRow("web address") << QUrl(QStringLiteral("https://www.halvi.example/webres/x.html")) << false;
        QTest::newRow("empty") << QUrl() << false;
    }

    void isLocalPage()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, local);
        QCOMPARE(cusWebCtrl::isLocalPage(url), local);
    }

    void isLocalPage_siblingFolderWithTheSamePrefixIsNotLocal()
    {
        QTemporaryDir sibling(QCoreApplication::applicationDirPath() + QStringLiteral("/webresXXXXXX"));
        QVERIFY(sibling.isValid());
        QFile file(sibling.filePath(QStringLiteral("page.html")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!cusWebCtrl::isLocalPage(QUrl::fromLocalFile(file.fileName())));
    }

    void isLocalPage_linkInsideWebresToAFileOutside()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("outside.html"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString link = QDir(m_pages.path()).filePath(QStringLiteral("link.html"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(!cusWebCtrl::isLocalPage(QUrl::fromLocalFile(link)));
        QVERIFY(cusWebCtrl::isLocalPage(m_first));
    }

    void escape_inDebugModeShowsTheLoadingState()
    {
        InternalMode internal(true);
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        QVERIFY(page.record(QStringLiteral("on_show_loading")));
        QTest::keyClick(page.view(), Qt::Key_Escape);
        const QVariantList calls = page.calls(QStringLiteral("on_show_loading"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().toList(), QVariantList { QStringLiteral("0") });
    }

    void escape_otherwiseDoesNothingSpecial()
    {
        InternalMode internal(false);
        PageHarness page;
        QVERIFY(page.loadUrl(m_first));
        QVERIFY(page.record(QStringLiteral("on_show_loading")));
        QTest::keyClick(page.view(), Qt::Key_Escape);
        QCOMPARE(page.calls(QStringLiteral("on_show_loading")).size(), 0);
    }

    // A window that goes while its page still loads: the load stopped as its view goes reaches no slot of the
    // window, whose members are gone by then, nor a slot of a view class built on this one.
    void destroyedMidLoad_reachesNoSlotOfItsOwner_data()
    {
        QTest::addColumn<bool>("subclass");
        QTest::addColumn<Going>("going");
        QTest::newRow("window, first load") << false << Going::FirstLoad;
        QTest::newRow("window, the page navigates") << false << Going::PageNavigates;
        QTest::newRow("view subclass, first load") << true << Going::FirstLoad;
        QTest::newRow("view subclass, the page navigates") << true << Going::PageNavigates;
    }

    void destroyedMidLoad_reachesNoSlotOfItsOwner()
    {
        QFETCH(bool, subclass);
        QFETCH(Going, going);
        LateSignals late;
        std::unique_ptr<QWidget> owner;
        cusWebCtrl *view = nullptr;
        if (subclass) {
            auto *own = new WatchingView(late);
            owner.reset(own);
            view = own->view();
        } else {
            auto *window = new PageWindow(late);
            owner.reset(window);
            view = window->view();
        }
        PageHarness page(view);
        if (going != Going::FirstLoad)
            QVERIFY(page.loadUrl(m_recorder));
        QSignalSpy started(view, &QWebView::loadStarted);
        QSignalSpy finished(view, &QWebView::loadFinished);
        if (going == Going::PageNavigates)
            page.eval(QStringLiteral("location.href = 'other-recorder.html'"));
        else
            view->loadUrl(m_recorder);
        // The page's own navigation starts a moment later; the wait ends as it starts, long before it ends.
        QVERIFY(started.count() == 1 || started.wait());
        QCOMPARE(finished.count(), 0);
        QSignalSpy gone(view, &QObject::destroyed);

        owner.reset();
        QVERIFY2(late.received.isEmpty(),
            qPrintable(QStringLiteral("came after: ") + late.received.join(QStringLiteral(", "))));
        // Whoever watches the view's life still hears of its end.
        QCOMPARE(gone.count(), 1);
    }

    void contextMenuAndDrops_data()
    {
        QTest::addColumn<bool>("internal");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("drops");
        QTest::newRow("user mode") << false << int(Qt::NoContextMenu) << false;
        QTest::newRow("debug mode") << true << int(Qt::DefaultContextMenu) << true;
    }

    void contextMenuAndDrops()
    {
        QFETCH(bool, internal);
        QFETCH(int, policy);
        QFETCH(bool, drops);
        InternalMode mode(internal);
        cusWebCtrl view;
        QCOMPARE(int(view.contextMenuPolicy()), policy);
        QCOMPARE(view.acceptDrops(), drops);
        QCOMPARE(view.page()->mainFrame()->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.page()->mainFrame()->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);
    }
};

HALVI_TEST_MAIN(tst_cusWebCtrl)
#include "tst_cusWebCtrl.moc"

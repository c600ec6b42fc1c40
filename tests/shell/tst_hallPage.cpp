// The hall page driven the way the user and the client drive it, against a stand-in for its page object: what
// the lists show, what each click asks of the client, and what every push from the client changes.
#include "support/PageHarness.h"
#include "support/TestMain.h"

#include "FakeHallPage.h"

#include "app/AudioApplication.h"
#include "framework/cusWebCtrl.h"
#include "shell/hall/hallLogic.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>

#include <memory>

using halvi::test::FakeHallPage;
using halvi::test::PageHarness;

namespace {

// Sets window.hacked if the text is ever parsed as HTML. The number tells which text got through:
// 1 is a room name, 2 a nick, and 3 the room description pushed in markupInUserTexts_staysText().
const QString kMarkupName = QStringLiteral("<b>Bold</b><img src=x onerror=\"window.hacked=1\">");
const QString kMarkupNick = QStringLiteral("<img src=x onerror=\"window.hacked=2\">Star");

// The id is what the page puts in data-zid and what card() searches for, so ids must differ within
// one list. The same id in two lists stands for the same room.
FakeHallPage::Zone zone(uint id, const QString &name, uint members, const QString &desc)
{
    FakeHallPage::Zone z;
    z.id = id;
    z.name = name;
    z.members = members;
    z.desc = desc;
    return z;
}

// Two public rooms, one of them named with markup; an own room; that room saved; two recent rooms; two anchors.
void fill(FakeHallPage &hall)
{
    // The lists share rooms on purpose. Room 3 is on the public and recent lists, so one member
    // push can be checked in two places. Room 5 is public and saved, so its public card starts
    // with a filled star while that of room 3 does not.
    const auto morning = zone(3, QStringLiteral("Morning Chat"), 12, QStringLiteral("Coffee and music every morning."));
    const auto markup = zone(5, kMarkupName, 4, QStringLiteral("Quiet <i>room</i> & friends"));
    hall.publicZones = { morning, markup };
    hall.myZones = { zone(7, QStringLiteral("My Studio"), 2, QStringLiteral("Practice room")) };
    hall.savedZones = { markup };
    hall.recentZones = { morning, zone(9, QStringLiteral("Late Night"), 0, QString()) };
    // Stored with the smaller number first (10, then 30), so the busiest-first order seen on the
    // page has to come from its own sorting. The fields are texts: the first entry is room 3 with
    // group 88, the second room 5 with group 0.
    hall.anchors = {
        { "501", "10", "3", "88", "1", "Main stage", "Nova" },
        { "502", "30", "5", "0", "2", "<b>Group</b>", kMarkupNick },
    };
}

// The selector holds double quotes, so it has to go through jsString() before it is put into a
// script's string literal. A Qt call such as findFirstElement() takes it as it is.
QString card(const QString &list, uint zid)
{
    return QStringLiteral("#panel-%1 .card[data-zid=\"%2\"]").arg(list).arg(zid);
}

// The long lists: a public list of thousands of rooms and a recent list of a few hundred, both numbered.
const int kLongPublic = 3000;
// Ids run on without a gap from here to 1001 + 3000 - 1 = 4000, while the recent list has 20001 to
// 20700. The ranges do not overlap, so an id alone tells which list a card came from.
const uint kFirstPublic = 1001;
const uint kLastPublic = kFirstPublic + kLongPublic - 1;
const int kLongRecent = 700;
const uint kFirstRecent = 20001;

// The public slots an object's class declares itself (inherited ones left out), as "returnType name(types)".
QStringList ownPublicSlots(const QMetaObject &meta)
{
    // The return type and the parameter types are part of each entry, so a slot that keeps its
    // name but changes a type counts as a different one.
    QStringList slotList;
    // Starting at methodOffset() skips what the base classes declare. Starting at 0 would bring in
    // QObject's own slots, such as deleteLater().
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            slotList << QString::fromLatin1(method.typeName() + QByteArray(" ") + method.methodSignature());
    }
    slotList.sort();
    return slotList;
}

} // namespace

// Each test fills the fake, opens the page on it, then acts through client calls (eval) or real
// mouse and key events. The result is read from two sides: what the document shows, and what the
// fake noted in its calls list. A change to the fake's lists after loading shows only once a push
// makes the page read them again.
class tst_hallPage : public QObject
{
    Q_OBJECT

private:
    // Declared before m_page, so it is destroyed after it: the page holds a bare pointer to this
    // object under the name "hall".
    std::unique_ptr<FakeHallPage> m_hall;
    // Null until a test calls open(). fakePageCarriesTheSlotsOfTheRealOne() never opens a page, so
    // cleanup() has to allow for that.
    std::unique_ptr<PageHarness> m_page;

    // Loads the hall page, with the stand-in object under "hall" or without any. Every uncaught script error of the
    // page is kept from its first line on; cleanup() expects none.
    bool open(bool withHall = true)
    {
        // A new harness for each call, so scroll positions, the error list and script state start
        // from nothing.
        m_page = std::make_unique<PageHarness>();
        // The hall view's largest size inside the main window.
        m_page->view()->resize(1022, 721);
        // The window has to be really on screen: the tests rely on element sizes, on
        // elementFromPoint() and on mouse events at widget positions, and all of these need a
        // finished layout.
        m_page->view()->show();
        if (!QTest::qWaitForWindowExposed(m_page->view()))
            return false;
        if (withHall)
            m_page->view()->addJsObject(QStringLiteral("hall"), m_hall.get());
        // The signal comes when the new document's window object is ready but before its scripts
        // run, so the error handler is in place for the first script line. Installed after load()
        // it would miss errors made while loading. The harness is the connection's context, so the
        // connection ends with it.
        QWebFrame *frame = m_page->view()->page()->mainFrame();
        connect(frame, &QWebFrame::javaScriptWindowObjectCleared, m_page.get(), [frame] {
            frame->evaluateJavaScript(QStringLiteral(
                "window.__errors = []; window.onerror = function (m) { window.__errors.push(String(m)); };"));
        });
        // A finished load is not enough: the page sets the "ready" class from its own script, and
        // only then can its functions be called.
        return m_page->load(QStringLiteral("index"))
            && m_page->waitFor(QStringLiteral("document.body.classList.contains('ready')"));
    }

    // The answer has to be exactly 1, the page's word that it found the own user and drew its
    // lists. A test that expects the page to have no data uses open() instead.
    bool openLoaded() { return open() && m_page->eval(QStringLiteral("on_load_data()")).toInt() == 1; }

    QVariant eval(const QString &script) { return m_page->eval(script); }

    // Whether the element is shown, once the page has laid out what its script just changed.
    bool shown(const QString &selector)
    {
        // Reading offsetHeight makes the browser carry out pending layout at once. The value is
        // not used; without the read, isShown() could judge the sizes from before the last script.
        eval(QStringLiteral("document.body.offsetHeight"));
        return m_page->isShown(selector);
    }

    QStringList texts(const QString &selector)
    {
        // A NodeList has no map() of its own, so the array method is borrowed. The result keeps
        // document order, which lets callers compare sort order too. textContent gives markup
        // characters back literally, so a name that was inserted as text comes back unchanged.
        return eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll(\"%1\"),"
                                   " function (e) { return e.textContent; })")
                        .arg(jsString(selector)))
            .toStringList();
    }

    int count(const QString &selector)
    {
        // Counts elements in the document, hidden ones included. For a long list that is the
        // number of drawn cards, not the number of rooms.
        return eval(QStringLiteral("document.querySelectorAll(\"%1\").length").arg(jsString(selector))).toInt();
    }

    bool hasClass(const QString &selector, const QString &name)
    {
        // The element has to exist: querySelector() gives null when nothing matches, and null has
        // no classList.
        return eval(QStringLiteral("document.querySelector(\"%1\").classList.contains(\"%2\")")
                        .arg(jsString(selector), jsString(name)))
            .toBool();
    }

    bool selectTab(const QString &tab)
    {
        // A click that went through is not enough; the panel has to be visible afterwards.
        // Selecting the tab that is already current succeeds as well.
        return m_page->click(QStringLiteral(".tab[data-tab=\"%1\"]").arg(tab))
            && shown(QStringLiteral("#panel-") + tab);
    }

    // A real double click at the centre of the first element that matches.
    bool doubleClick(const QString &selector)
    {
        const QWebElement element = m_page->view()->page()->mainFrame()->findFirstElement(selector);
        // An element that is hidden has an empty geometry, and its centre would be a point
        // belonging to something else, so this counts as a failure rather than a click in the
        // wrong place.
        if (element.isNull() || element.geometry().isEmpty())
            return false;
        const QPoint centre = element.geometry().center();
        QWidget *view = m_page->view();
        // The order in which Qt reports a double click: the second press arrives as
        // MouseButtonDblClick instead of another MouseButtonPress, and each of the two presses has
        // its release.
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                 QEvent::MouseButtonRelease }) {
            // The buttons argument is the state after the event, so a release has none held while
            // a press has the left one.
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, centre, Qt::LeftButton, buttons, Qt::NoModifier);
            // sendEvent() delivers at once, so the page's handlers have run by the time this
            // function returns and the fake's calls can be compared without waiting.
            QCoreApplication::sendEvent(view, &event);
        }
        return true;
    }

    void call(const QString &script) { eval(script); }

    // The hall with the long lists in place of the short public and recent ones.
    bool openLong()
    {
        // Both lists are replaced before the page opens, so the first drawing already works with
        // the long ones. The own room, the saved room and the anchors stay as fill() set them.
        m_hall->publicZones = FakeHallPage::numberedZones(kLongPublic, kFirstPublic);
        m_hall->recentZones = FakeHallPage::numberedZones(kLongRecent, kFirstRecent);
        return openLoaded();
    }

    // Gives a script expression for the panel element, not a selector. It is meant to be pasted
    // into a larger script, as in panel("public") + ".scrollHeight".
    QString panel(const QString &tab) { return QStringLiteral("document.getElementById('panel-%1')").arg(tab); }

    // Scrolls the panel to that part of its scroll range (0 the top, 1 the end); the position it got.
    int scrollPanel(const QString &tab, double part)
    {
        // scrollTop can run from 0 to scrollHeight - clientHeight. With 162000 pixels of content
        // in a panel 600 high, a part of 0.5 asks for 80700. The position is read back because the
        // browser keeps it within the range, so a panel that cannot scroll returns 0.
        return eval(QStringLiteral("(function (p) { p.scrollTop = Math.round(%2 * (p.scrollHeight - p.clientHeight));"
                                   " return p.scrollTop; })(%1)")
                        .arg(panel(tab))
                        .arg(part))
            .toInt();
    }

    // The row in the middle of the panel by its scroll position, and the room of the card the user sees at the
    // start of that row: [row, zid], zid 0 when no card is there. The rows follow each other from the grid's top,
    // 108 pixels apart as hall.css lays them out (a card of 98 pixels with a margin of 5).
    QString seenCardScript(const QString &tab)
    {
        // An example: panel top at 100, panel height 600, grid top scrolled to -1000. The middle
        // is at 400, so the row is floor(1400 / 108) = 12. The probe is at -1000 + 12 * 108 + 54 =
        // 350, the vertical centre of that row, and 40 pixels from the left, in the first column.
        // elementFromPoint() gives the innermost element, so the loop climbs to the card. It ends
        // with null above the document, which gives zid 0.
        return QStringLiteral(
            "(function (p) {"
            "  var grid = p.querySelector('.grid');"
            "  if (!grid) return [-1, 0];"
            "  var box = p.getBoundingClientRect(), top = grid.getBoundingClientRect().top;"
            "  var row = Math.floor((box.top + p.clientHeight / 2 - top) / 108);"
            "  var node = document.elementFromPoint(box.left + 40, top + row * 108 + 5 + 49);"
            "  while (node && !(node.classList && node.classList.contains('card'))) node = node.parentNode;"
            "  return [row, node ? Number(node.getAttribute('data-zid')) : 0];"
            "})(%1)")
            .arg(panel(tab));
    }

    // Whether the card the user sees in the middle of the panel is the room that belongs at that place, waiting
    // for the page to draw the rows after a scroll.
    bool showsTheRightCard(const QString &tab, uint firstId)
    {
        // Two cards share a row and the ids are consecutive, so row r starts with firstId + 2 * r.
        // In the public list, row 12 has to start with 1001 + 24 = 1025. A row of -1 means the
        // panel has no grid. The whole test is one script, so row and card are read from the same
        // moment.
        const QString matches
            = QStringLiteral("(function (seen) { return seen[0] >= 0 && seen[1] === %1 + 2 * seen[0]; })(%2)")
                  .arg(firstId)
                  .arg(seenCardScript(tab));
        if (m_page->waitFor(matches))
            return true;
        // Prints the last [row, zid] pair, so a failed run tells an empty place (zid 0) from a
        // wrong room.
        qWarning() << "row and room seen in" << tab << eval(seenCardScript(tab));
        return false;
    }

    // Whether the whole card lies inside the panel's visible part.
    bool cardInView(const QString &selector, const QString &tab)
    {
        // A card that is not drawn gives false through the null test, a card in a hidden panel
        // through its height of 0. The lower edge is the top plus clientHeight, which leaves out a
        // horizontal scroll bar that the panel's own rectangle would include.
        return eval(QStringLiteral("(function (c, p) { if (!c) return false;"
                                   " var a = c.getBoundingClientRect(), b = p.getBoundingClientRect();"
                                   " return a.height > 0 && a.top >= b.top && a.bottom <= b.top + p.clientHeight; })"
                                   "(document.querySelector(\"%1\"), %2)")
                        .arg(jsString(selector), panel(tab)))
            .toBool();
    }

private slots:
    // The fake stands in for the real page object only while it offers the page the same slots: a slot
    // renamed, added or given other types on either side shows here.
    void fakePageCarriesTheSlotsOfTheRealOne()
    {
        // Both lists come from the static meta objects, so neither a page nor an engine is needed.
        const QStringList fake = ownPublicSlots(FakeHallPage::staticMetaObject);
        const QStringList real = ownPublicSlots(hallLogic::staticMetaObject);
        QStringList missing, extra;
        // The two directions are gathered separately before anything is checked. A slot whose
        // parameter type changed on one side appears in both lists, once with each signature.
        for (const QString &slot : real) {
            if (!fake.contains(slot))
                missing << slot;
        }
        for (const QString &slot : fake) {
            if (!real.contains(slot))
                extra << slot;
        }
        // The missing slots are reported first; when there are some, the test ends here and the
        // extra ones are not printed.
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the fake lacks ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("the fake adds ") + extra.join(QStringLiteral(", "))));
    }

    // Runs before each test function and again for each of its data rows, so noted calls and
    // changed lists never carry over from one row to the next.
    void init()
    {
        m_hall = std::make_unique<FakeHallPage>();
        fill(*m_hall);
    }

    void cleanup()
    {
        // The fallback text is not empty either, so a page in which the error handler was never
        // installed fails here instead of passing for one without errors. This also covers errors
        // thrown in event handlers, which no return value would show.
        if (m_page)
            QCOMPARE(eval(QStringLiteral("window.__errors || ['no error list']")).toStringList(), QStringList());
        // The page goes first, since it still refers to the fake until it is destroyed.
        m_page.reset();
        m_hall.reset();
    }

    // ---- Loading ----

    void onLoadData_answersOneWhenTheDataAreThere_data()
    {
        // In the last row the own user exists in the fake, but the fake is never handed to the
        // page, so the answer has to be 0 all the same.
        QTest::addColumn<bool>("withHall");
        QTest::addColumn<bool>("haveMe");
        QTest::addColumn<int>("answer");
        QTest::newRow("own user there") << true << true << 1;
        QTest::newRow("own user missing") << true << false << 0;
        QTest::newRow("no page object") << false << true << 0;
    }

    void onLoadData_answersOneWhenTheDataAreThere()
    {
        QFETCH(bool, withHall);
        QFETCH(bool, haveMe);
        QFETCH(int, answer);
        // Set before the page opens, so the page never sees the other state.
        m_hall->haveMe = haveMe;
        QVERIFY(open(withHall));
        // This number decides whether the hall view asks again: as long as the page answers 0, the
        // view repeats on_load_data() until its retries are spent.
        QCOMPARE(eval(QStringLiteral("on_load_data()")).toInt(), answer);
        QCOMPARE(eval(QStringLiteral("on_zoneinfo_complete()")).toBool(), answer == 1);
    }

    void publicList_showsTheRoomsOfThePageObject()
    {
        // No tab is clicked here: the public list has to be the one on view after loading.
        QVERIFY(openLoaded());
        QVERIFY(shown(QStringLiteral("#panel-public")));
        // The cards keep the order of the page object's list. The markup name comes back with its
        // tags readable, which it would not if they had been parsed.
        QCOMPARE(texts(QStringLiteral("#panel-public .card .name")), (QStringList { "Morning Chat", kMarkupName }));
        QCOMPARE(texts(QStringLiteral("#panel-public .card .zid")), (QStringList { "ID 3", "ID 5" }));
        QCOMPARE(texts(QStringLiteral("#panel-public .card .num")), (QStringList { "12", "4" }));
        QCOMPARE(texts(QStringLiteral("#panel-public .card .desc")),
            (QStringList { "Coffee and music every morning.", "Quiet <i>room</i> & friends" }));
        // Each tab tells how many rooms its list holds.
        QCOMPARE(texts(QStringLiteral(".tab .count")), (QStringList { "2", "1", "1", "2" }));
    }

    void eachTab_showsItsOwnList_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("descriptions");
        QTest::newRow("public") << "public" << QStringList { "Morning Chat", kMarkupName }
                                << QStringList { "Coffee and music every morning.", "Quiet <i>room</i> & friends" };
        QTest::newRow("mine") << "mine" << QStringList { "My Studio" } << QStringList { "Practice room" };
        QTest::newRow("saved") << "saved" << QStringList { kMarkupName }
                               << QStringList { "Quiet <i>room</i> & friends" };
        // A room without a description still has its .desc element with empty text, so the second
        // entry is "" and the list does not come out one shorter.
        QTest::newRow("recent") << "recent" << QStringList { "Morning Chat", "Late Night" }
                                << QStringList { "Coffee and music every morning.", "" };
    }

    void eachTab_showsItsOwnList()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, names);
        QFETCH(QStringList, descriptions);
        QVERIFY(openLoaded());
        QVERIFY(selectTab(tab));
        // Exactly one panel may be visible. Checking the other three catches a switch that shows
        // the new panel but leaves the old one open.
        for (const char *other : { "public", "mine", "saved", "recent" }) {
            if (other != tab)
                QVERIFY2(!shown(QStringLiteral("#panel-") + other), other);
        }
        QVERIFY(hasClass(QStringLiteral(".tab[data-tab=\"%1\"]").arg(tab), QStringLiteral("current")));
        // The selector is limited to this tab's panel, because the other panels' cards stay in the
        // document while hidden.
        QCOMPARE(texts(QStringLiteral("#panel-%1 .card .name").arg(tab)), names);
        QCOMPARE(texts(QStringLiteral("#panel-%1 .card .desc").arg(tab)), descriptions);
    }

    void emptyLists_showTheirEmptyState()
    {
        m_hall->myZones.clear();
        m_hall->anchors.clear();
        QVERIFY(openLoaded());
        QVERIFY(selectTab(QStringLiteral("mine")));
        QVERIFY(shown(QStringLiteral("#panel-mine .empty")));
        QCOMPARE(count(QStringLiteral("#panel-mine .card")), 0);
        // A list without rooms has an empty count on its tab, not "0".
        QCOMPARE(texts(QStringLiteral(".tab[data-tab=\"mine\"] .count")), QStringList { "" });
        QVERIFY(shown(QStringLiteral("#anchorList .empty")));
        QVERIFY(!shown(QStringLiteral("#panel-public .empty")));
    }

    // ---- Texts from other users ----

    void markupInUserTexts_staysText()
    {
        QVERIFY(openLoaded());
        QCOMPARE(m_page->text(card(QStringLiteral("public"), 5) + QStringLiteral(" .name")), kMarkupName);
        // The star matches any element inside the name or description. Text inserted as text has
        // no child elements, so one single parsed tag makes the count differ from 0.
        QCOMPARE(count(QStringLiteral(".card .name *, .card .desc *")), 0);
        QVERIFY(texts(QStringLiteral("#anchorList .nick")).contains(kMarkupNick));
        // The second line of an anchor is the group name, a middle dot and the room number; the
        // <b> in the group name has to stay readable.
        QVERIFY(texts(QStringLiteral("#anchorList .group")).contains(QStringLiteral("<b>Group</b> \u00b7 Room 5")));
        QCOMPARE(count(QStringLiteral("#anchorList .nick *, #anchorList .group *")), 0);

        // A room of the user's own pushed by the client, name in Base64.
        call(QStringLiteral("on_update_myroom_list(\"11\", \"%1\", \"%2\", \"1\", \"\")")
                 .arg(jsString(AudioApplication::base64Encode(QStringLiteral("<u>New</u>"))),
                     jsString(QStringLiteral("<script>window.hacked=3</script>"))));
        // The name has to be decoded from Base64 first, so this path could bring markup back after
        // the transport had hidden it. The description comes as plain text with a script element
        // in it.
        QCOMPARE(
            m_page->text(card(QStringLiteral("mine"), 11) + QStringLiteral(" .name")), QStringLiteral("<u>New</u>"));
        QCOMPARE(count(QStringLiteral(".card .name *, .card .desc *")), 0);
        // A broken image reports its error later, not while it is being inserted. Handling the
        // waiting events first gives an onerror handler the chance to run before the check below.
        QCoreApplication::processEvents();
        QCOMPARE(eval(QStringLiteral("typeof window.hacked")).toString(), QStringLiteral("undefined"));
    }

    // ---- Pushes from the client ----

    void memberNumbers_followTheRefresh_data()
    {
        // The text is a list of id:number pairs joined by "|". The starting numbers are 12 for
        // room 3 and 4 for room 5, so a row that expects these says that the push changed nothing
        // for that room.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zone3");
        QTest::addColumn<QString>("zone5");
        QTest::newRow("two zones") << "3:7|5:9"
                                   << "7"
                                   << "9";
        QTest::newRow("other order") << "5:9|3:7"
                                     << "7"
                                     << "9";
        QTest::newRow("empty text") << ""
                                    << "12"
                                    << "4";
        QTest::newRow("zone not listed") << "42:1"
                                         << "12"
                                         << "4";
        // Only 3:7 is a whole pair. "junk" has no colon, "5:x" no number, ":4" no room and "5:"
        // nothing after the colon, so room 5 keeps its 4. A broken item must not stop the ones
        // beside it from being read.
        QTest::newRow("broken items skipped") << "3:7|junk|5:x|:4|5:"
                                              << "7"
                                              << "4";
        // Zero is a real number of members and has to be shown; it must not be taken for a missing
        // value.
        QTest::newRow("zero users") << "3:0"
                                    << "0"
                                    << "4";
    }

    void memberNumbers_followTheRefresh()
    {
        QFETCH(QString, text);
        QFETCH(QString, zone3);
        QFETCH(QString, zone5);
        QVERIFY(openLoaded());
        call(QStringLiteral("on_time_refeash_zonenum(\"%1\")").arg(jsString(text)));
        QCOMPARE(m_page->text(card(QStringLiteral("public"), 3) + QStringLiteral(" .num")), zone3);
        QCOMPARE(m_page->text(card(QStringLiteral("public"), 5) + QStringLiteral(" .num")), zone5);
        // The same room on another list shows the same number, also once its list is drawn again.
        QCOMPARE(m_page->text(card(QStringLiteral("recent"), 3) + QStringLiteral(" .num")), zone3);
        // Room 42 is on no list; the call serves to have the lists drawn again. The fake still
        // says 12 for room 3, so the pushed number survives only if the page keeps it apart from
        // what the page object returns.
        call(QStringLiteral("on_zone_unsaved(42)"));
        QCOMPARE(m_page->text(card(QStringLiteral("public"), 3) + QStringLiteral(" .num")), zone3);
    }

    // ---- Long lists ----

    void longList_keepsTheFullScrollHeight()
    {
        QVERIFY(openLong());
        // The count on the tab comes from the length of the list, not from the number of cards
        // drawn.
        QCOMPARE(texts(QStringLiteral(".tab[data-tab=\"public\"] .count")), QStringList { "3000" });
        // Only the rows near the view are in the document, yet the panel scrolls over every row.
        const int drawn = count(QStringLiteral("#panel-public .card"));
        // Fewer than 300 of the 3000 cards may exist at a time. None at all would also be below
        // that limit, hence the first half of the condition.
        QVERIFY2(drawn > 0 && drawn < kLongPublic / 10, qPrintable(QString::number(drawn)));
        // Two cards to a row make 1500 rows of 108 pixels, 162000 in all. The height has to be
        // there although most of the rows are not drawn, or the scroll bar could not reach them.
        QVERIFY(eval(panel("public") + QStringLiteral(".scrollHeight")).toInt() >= kLongPublic / 2 * 108);
        QCOMPARE(texts(QStringLiteral("#panel-public .card .name")).value(0), QStringLiteral("Room 1001"));
        QVERIFY(showsTheRightCard(QStringLiteral("public"), kFirstPublic));
    }

    void longList_scrollingShowsTheRoomsOfThatPlace_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<uint>("firstId");
        QTest::addColumn<double>("part");
        // The number of equal moves from the top to the place given by "part". -1 means to go to
        // the end first and then jump back up to that place.
        QTest::addColumn<int>("steps");
        QTest::newRow("public, a jump to the middle") << "public" << kFirstPublic << 0.5 << 1;
        QTest::newRow("public, a jump near the end") << "public" << kFirstPublic << 0.93 << 1;
        // 4 % of a range of about 162000 pixels in 12 moves is some 540 pixels each, about five
        // rows. Such short moves reuse part of the rows already drawn, while a jump replaces them
        // all.
        QTest::newRow("public, step by step") << "public" << kFirstPublic << 0.04 << 12;
        QTest::newRow("public, down and back up") << "public" << kFirstPublic << 0.3 << -1;
        // The recent list was drawn while its panel was hidden.
        QTest::newRow("recent, a jump to the middle") << "recent" << kFirstRecent << 0.5 << 1;
    }

    void longList_scrollingShowsTheRoomsOfThatPlace()
    {
        QFETCH(QString, tab);
        QFETCH(uint, firstId);
        QFETCH(double, part);
        QFETCH(int, steps);
        QVERIFY(openLong());
        QVERIFY(selectTab(tab));
        // Starting from the end makes the next move an upward one. The card is checked there too,
        // so the rows of the end have really been drawn before they have to be replaced.
        if (steps < 0) {
            scrollPanel(tab, 1);
            QVERIFY(showsTheRightCard(tab, firstId));
            steps = 1;
        }
        for (int step = 1; step <= steps; ++step) {
            // The multiplication comes first and is done in double; step / steps alone would be an
            // integer division and give 0 for all but the last step. A result of 0 would mean that
            // the panel did not move and the first rows were checked again.
            QVERIFY(scrollPanel(tab, part * step / steps) > 0);
            QVERIFY2(showsTheRightCard(tab, firstId), qPrintable(QStringLiteral("step %1").arg(step)));
        }
    }

    void longList_theEndShowsTheLastRoom()
    {
        QVERIFY(openLong());
        scrollPanel(QStringLiteral("public"), 1);
        const QString last = card(QStringLiteral("public"), kLastPublic);
        // The rows are drawn some time after the scroll, so the card is waited for before its
        // texts are read.
        QVERIFY(m_page->waitFor(QStringLiteral("!!document.querySelector(\"%1\")").arg(jsString(last))));
        QCOMPARE(m_page->text(last + QStringLiteral(" .name")), QStringLiteral("Room 4000"));
        // The numbered rooms have their place in the list as member number: 1 for room 1001, 3000
        // for room 4000.
        QCOMPARE(m_page->text(last + QStringLiteral(" .num")), QStringLiteral("3000"));
        QVERIFY(cardInView(last, QStringLiteral("public")));
        // Rooms 3999 and 4000 share the last row, so both have to be wholly visible at the end.
        QVERIFY(cardInView(card(QStringLiteral("public"), kLastPublic - 1), QStringLiteral("public")));
        QVERIFY(showsTheRightCard(QStringLiteral("public"), kFirstPublic));
        // The last card is where the list ends: nothing but the panel's own padding below it.
        QVERIFY(eval(QStringLiteral("(function (p, c) { return p.getBoundingClientRect().top + p.clientHeight"
                                    " - c.getBoundingClientRect().bottom; })(%1, document.querySelector(\"%2\"))")
                         .arg(panel("public"), jsString(last)))
                    .toInt()
            < 20);
    }

    void longList_aListOfTenThousandRoomsEndsWithItsLastRoom()
    {
        // A busy platform lists more public rooms than the page once read: none past them may go missing.
        const int rooms = 10000;
        // 1001 + 10000 - 1 = 11000. With two cards to a row that makes 5000 rows, or 540000 pixels
        // to scroll over.
        const uint lastId = kFirstPublic + rooms - 1;
        // Only the public list is replaced; the recent list keeps the two rooms from fill().
        m_hall->publicZones = FakeHallPage::numberedZones(rooms, kFirstPublic);
        QVERIFY(openLoaded());
        QCOMPARE(texts(QStringLiteral(".tab[data-tab=\"public\"] .count")), QStringList { "10000" });
        scrollPanel(QStringLiteral("public"), 1);
        const QString last = card(QStringLiteral("public"), lastId);
        QVERIFY(m_page->waitFor(QStringLiteral("!!document.querySelector(\"%1\")").arg(jsString(last))));
        QCOMPARE(m_page->text(last + QStringLiteral(" .name")), QStringLiteral("Room %1").arg(lastId));
        QVERIFY(cardInView(last, QStringLiteral("public")));
        QVERIFY(showsTheRightCard(QStringLiteral("public"), kFirstPublic));
    }

    void longList_memberRefreshReachesEveryRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Room 1001 is on view when the push arrives, room 4000 is not drawn yet. The two columns
        // give the number that each has to show afterwards.
        QTest::newRow("a room drawn now and one drawn later") << "1001:5|4000:77"
                                                              << "5"
                                                              << "77";
        // Pairs are taken from left to right: room 1001 gets 3 and then 8, room 4000 gets 1 and
        // then 2.
        QTest::newRow("a later pair for the same room wins") << "4000:1|1001:3|4000:2|1001:8"
                                                             << "8"
                                                             << "2";
        QTest::newRow("a later zero wins") << "1001:9|4000:4|1001:0|4000:0"
                                           << "0"
                                           << "0";
        // Of all these items only 1001:7 and 4000:66 count. The others lack a part, have a third
        // one, name room 0, or give a number that is not digits alone: "-1", "12abc" and "1e3" are
        // refused whole and not read as far as they make sense. The empty items at "||" and at the
        // end are skipped.
        QTest::newRow("broken pairs skipped")
            << "junk|1001:x|:4|4000:|4000:-1|0:5|4000:12abc|1001:2:3||1001:7|4000:1e3|4000:66|"
            << "7"
            << "66";
        // Room 42 is not listed and room 3999 is the neighbour of 4000 in the last row, so a
        // number put on the wrong card of that row would show. Both rooms under test keep their
        // first numbers, 1 and 3000.
        QTest::newRow("only other rooms") << "42:1|3999:1"
                                          << "1"
                                          << "3000";
    }

    void longList_memberRefreshReachesEveryRoom()
    {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QVERIFY(openLong());
        const QString firstCard = card(QStringLiteral("public"), kFirstPublic);
        const QString lastCard = card(QStringLiteral("public"), kLastPublic);
        // Makes sure that the last card is really not in the document when the push comes. Its new
        // number therefore has to be kept with the list's data; there is no element yet that could
        // hold it.
        QCOMPARE(count(lastCard), 0);
        call(QStringLiteral("on_time_refeash_zonenum(\"%1\")").arg(jsString(text)));
        // The card already drawn has to change at once, without a scroll to cause a new drawing.
        QCOMPARE(m_page->text(firstCard + QStringLiteral(" .num")), first);

        scrollPanel(QStringLiteral("public"), 1);
        QVERIFY(m_page->waitFor(QStringLiteral("!!document.querySelector(\"%1\")").arg(jsString(lastCard))));
        QCOMPARE(m_page->text(lastCard + QStringLiteral(" .num")), last);
        // Back at the top the first room is drawn again, still with its new number.
        scrollPanel(QStringLiteral("public"), 0);
        // The first row may have been taken out of the document while the panel was at its end, so
        // it is waited for again.
        QVERIFY(m_page->waitFor(QStringLiteral("!!document.querySelector(\"%1\")").arg(jsString(firstCard))));
        QCOMPARE(m_page->text(firstCard + QStringLiteral(" .num")), first);
    }

    void longList_switchingTabsKeepsTheRightCards_data()
    {
        // What the client sends while the own rooms are on view, that is, while both long lists
        // are hidden and have no layout to measure.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << "";
        QTest::newRow("every list redrawn") << "on_zone_unsaved(42)";
        // One room from each long list: 2500 lies within 1001 to 4000, and 20650 within 20001 to
        // 20700.
        QTest::newRow("a member refresh") << "on_time_refeash_zonenum(\"2500:9|20650:4\")";
    }

    void longList_switchingTabsKeepsTheRightCards()
    {
        QFETCH(QString, meanwhile);
        QVERIFY(openLong());
        scrollPanel(QStringLiteral("public"), 0.6);
        QVERIFY(showsTheRightCard(QStringLiteral("public"), kFirstPublic));

        QVERIFY(selectTab(QStringLiteral("recent")));
        // The first look at the recent list, still at its top. The place the public list was
        // scrolled to must not be applied to it.
        QVERIFY(showsTheRightCard(QStringLiteral("recent"), kFirstRecent));
        scrollPanel(QStringLiteral("recent"), 1);
        QVERIFY(showsTheRightCard(QStringLiteral("recent"), kFirstRecent));
        const QString lastRecent = card(QStringLiteral("recent"), kFirstRecent + kLongRecent - 1);
        QVERIFY(cardInView(lastRecent, QStringLiteral("recent")));

        QVERIFY(selectTab(QStringLiteral("mine")));
        // The first row has nothing to send, so the tab switch is tested alone.
        if (!meanwhile.isEmpty())
            call(meanwhile);
        QCOMPARE(texts(QStringLiteral("#panel-mine .card .name")), QStringList { "My Studio" });

        QVERIFY(selectTab(QStringLiteral("public")));
        // Compares the card with wherever the panel stands now: the rows drawn have to fit the
        // position, whatever became of it while hidden.
        QVERIFY(showsTheRightCard(QStringLiteral("public"), kFirstPublic));
        QVERIFY(selectTab(QStringLiteral("recent")));
        QVERIFY(showsTheRightCard(QStringLiteral("recent"), kFirstRecent));
        // This one is stricter: the last room, 20001 + 700 - 1 = 20700, is visible only if the
        // recent panel is still at its end after two switches and the push in between.
        QVERIFY(cardInView(lastRecent, QStringLiteral("recent")));
        QCOMPARE(m_page->text(lastRecent + QStringLiteral(" .name")), QStringLiteral("Room 20700"));
    }

    void ownRooms_pushesAddChangeAndDelete()
    {
        QVERIFY(openLoaded());
        // Letters outside Latin-1 show whether the page turns the decoded Base64 back into whole
        // characters. Taking each byte for a letter would garble this name but leave an ASCII one
        // intact.
        const QString created = QString::fromUtf8("Новая комната");
        const QString add = QStringLiteral("on_update_myroom_list(\"11\", \"%1\", \"Fresh\", \"4\", \"\")")
                                .arg(jsString(AudioApplication::base64Encode(created)));
        call(add);
        QCOMPARE(texts(QStringLiteral("#panel-mine .card .name")), (QStringList { "My Studio", created }));
        // The same push a second time has to find room 11 in the list and update it instead of
        // adding a second card.
        call(add);
        QCOMPARE(count(QStringLiteral("#panel-mine .card")), 2);

        // Name, description and number arrive in one push and all three are checked, so a mix-up
        // of the arguments shows. The last argument, the picture path, is empty here.
        call(QStringLiteral("on_update_myroom_info(\"7\", \"%1\", \"New text\", \"6\", \"\")")
                 .arg(jsString(AudioApplication::base64Encode(QStringLiteral("Studio Two")))));
        QCOMPARE(
            m_page->text(card(QStringLiteral("mine"), 7) + QStringLiteral(" .name")), QStringLiteral("Studio Two"));
        QCOMPARE(m_page->text(card(QStringLiteral("mine"), 7) + QStringLiteral(" .desc")), QStringLiteral("New text"));
        QCOMPARE(m_page->text(card(QStringLiteral("mine"), 7) + QStringLiteral(" .num")), QStringLiteral("6"));

        // A change of a room that is not the user's own adds nothing to the own list.
        call(QStringLiteral("on_update_myroom_info(\"99\", \"%1\", \"\", \"1\", \"\")")
                 .arg(jsString(AudioApplication::base64Encode(QStringLiteral("Elsewhere")))));
        QCOMPARE(count(QStringLiteral("#panel-mine .card")), 2);

        // The id comes as text, as in the pushes above, and has to match the room whose card was
        // made from a numeric id.
        call(QStringLiteral("on_delete_myroom(\"7\")"));
        QCOMPARE(texts(QStringLiteral("#panel-mine .card .name")), QStringList { created });
        QCOMPARE(texts(QStringLiteral(".tab[data-tab=\"mine\"] .count")), QStringList { "1" });
    }

    void savedNotices_redrawTheSavedList()
    {
        QVERIFY(openLoaded());
        // The star is checked on the public list, not on the saved one: a saved notice has to
        // reach each card of that room.
        const QString star3 = card(QStringLiteral("public"), 3) + QStringLiteral(" button.save");
        const QString star5 = card(QStringLiteral("public"), 5) + QStringLiteral(" button.save");
        QVERIFY(!hasClass(star3, QStringLiteral("saved")));
        QVERIFY(hasClass(star5, QStringLiteral("saved")));

        // The fake's list is changed before the notice, because the notice carries only the id;
        // name and description of the new card come from reading the page object again.
        m_hall->savedZones.append(m_hall->publicZones.at(0));
        call(QStringLiteral("on_zone_saved(3)"));
        QCOMPARE(texts(QStringLiteral("#panel-saved .card .name")), (QStringList { kMarkupName, "Morning Chat" }));
        QVERIFY(hasClass(star3, QStringLiteral("saved")));

        // Removes room 5, the markup room that fill() saved. Room 3 stays, so the test also sees
        // that only the named room's star goes out.
        m_hall->savedZones.removeFirst();
        call(QStringLiteral("on_zone_unsaved(5)"));
        QCOMPARE(texts(QStringLiteral("#panel-saved .card .name")), QStringList { "Morning Chat" });
        QVERIFY(!hasClass(star5, QStringLiteral("saved")));
        QCOMPARE(texts(QStringLiteral(".tab[data-tab=\"saved\"] .count")), QStringList { "1" });
    }

    void recentList_reloadsOnEnterAndDropsRemovedRooms()
    {
        QVERIFY(openLoaded());
        // The push has no arguments, so the page has to read the whole recent list again. The room
        // is put in front, and the order on the page has to follow.
        m_hall->recentZones.prepend(m_hall->myZones.at(0));
        call(QStringLiteral("on_insert_recently_list()"));
        QVERIFY(selectTab(QStringLiteral("recent")));
        QCOMPARE(texts(QStringLiteral("#panel-recent .card .name")),
            (QStringList { "My Studio", "Morning Chat", "Late Night" }));

        // Room 9 is "Late Night". The click has to do both: tell the client and take the card
        // away, with no push sent in between.
        QVERIFY(m_page->click(card(QStringLiteral("recent"), 9) + QStringLiteral(" button.remove")));
        QCOMPARE(m_hall->calls, QStringList { "delete_zone_from_recent(9)" });
        QCOMPARE(texts(QStringLiteral("#panel-recent .card .name")), (QStringList { "My Studio", "Morning Chat" }));
        // Only the recent list offers removal.
        QCOMPARE(count(QStringLiteral("#panel-public button.remove, #panel-mine button.remove")), 0);
    }

    void anchors_busiestFirstAndReloadedOnPush()
    {
        QVERIFY(openLoaded());
        // The fake holds Nova first; the nick with 30 members has to come before her 10.
        QCOMPARE(texts(QStringLiteral("#anchorList .nick")), (QStringList { kMarkupNick, "Nova" }));
        QCOMPARE(texts(QStringLiteral("#anchorList .num")), (QStringList { "30", "10" }));
        QCOMPARE(texts(QStringLiteral("#anchorList .group")).value(1), QString::fromUtf8("Main stage · Room 3"));
        QCOMPARE(m_page->text(QStringLiteral("#anchorsCount")), QStringLiteral("2"));

        // 50 against 30 turns the order round, so the sorting has to be done again with each push
        // and not just at loading.
        m_hall->anchors[0].number = QStringLiteral("50");
        call(QStringLiteral("on_update_proom()"));
        QCOMPARE(texts(QStringLiteral("#anchorList .nick")), (QStringList { "Nova", kMarkupNick }));

        m_hall->anchors.clear();
        call(QStringLiteral("on_update_proom()"));
        QCOMPARE(count(QStringLiteral("#anchorList .anchor")), 0);
        QVERIFY(shown(QStringLiteral("#anchorList .empty")));
    }

    void anchors_brokenTextShowsNoRooms_data()
    {
        QTest::addColumn<QString>("text");
        // decodeURIComponent() throws on "%zz". The page has to catch that, because an uncaught
        // error would end up in the list that cleanup() compares.
        QTest::newRow("bad percent escape") << "%5B%7B%zz";
        QTest::newRow("not JSON") << "hello";
        // Decodes to {"zid":"3"}: valid JSON, but a single object where a list is expected.
        QTest::newRow("not an array") << "%7B%22zid%22%3A%223%22%7D";
        // Decodes to [{"nick":"x"},null,5]: a list whose items lack a room number or are no
        // objects at all. Each of them has to be passed over without reading a field of null.
        QTest::newRow("items without a room") << "%5B%7B%22nick%22%3A%22x%22%7D%2Cnull%2C5%5D";
    }

    void anchors_brokenTextShowsNoRooms()
    {
        QFETCH(QString, text);
        // Set before the page opens, since the anchor list is first read while loading.
        m_hall->anchorText = text;
        QVERIFY(openLoaded());
        QCOMPARE(count(QStringLiteral("#anchorList .anchor")), 0);
        QVERIFY(shown(QStringLiteral("#anchorList .empty")));
    }

    void unreadFlag_marksTheMessageButton_data()
    {
        // Three states: 2 shows the dot and blinks, 1 keeps the dot but stops blinking, 0 clears
        // both.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("blinking");
        QTest::newRow("new message") << "2" << true << true;
        QTest::newRow("list shown") << "1" << true << false;
        QTest::newRow("nothing left") << "0" << false << false;
    }

    void unreadFlag_marksTheMessageButton()
    {
        QFETCH(QString, flag);
        QFETCH(bool, dot);
        QFETCH(bool, blinking);
        QVERIFY(openLoaded());
        QVERIFY(!shown(QStringLiteral("#msgDot")));
        // Each row starts from the blinking state. Without this the rows for "1" and "0" could
        // pass on a button that had never blinked.
        call(QStringLiteral("msgflash(\"2\")"));
        call(QStringLiteral("msgflash(\"%1\")").arg(flag));
        QCOMPARE(shown(QStringLiteral("#msgDot")), dot);
        QCOMPARE(hasClass(QStringLiteral("#msgBtn"), QStringLiteral("flash")), blinking);
    }

    void roomInfoResult_showsInTheStatusBar_data()
    {
        // The result decides first: "0" is success. For any other result the text of the answer is
        // shown, or a general sentence if that text is empty.
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("error");
        QTest::newRow("saved") << "0"
                               << ""
                               << "Room information saved." << false;
        QTest::newRow("refused with text") << "5"
                                           << "The name <is> taken"
                                           << "The name <is> taken" << true;
        QTest::newRow("refused without text") << "5"
                                              << ""
                                              << "The room information could not be saved." << true;
    }

    void roomInfoResult_showsInTheStatusBar()
    {
        QFETCH(QString, result);
        QFETCH(QString, text);
        // This local hides the shown() helper inside the function, so the check below uses
        // m_page->text().
        QFETCH(QString, shown);
        QFETCH(bool, error);
        QVERIFY(openLoaded());
        call(QStringLiteral("on_save_roominfo(\"%1\", \"%2\")").arg(jsString(result), jsString(text)));
        QCOMPARE(m_page->text(QStringLiteral("#status")), shown);
        // The colour class is checked in both directions: success must not be marked as an error.
        QCOMPARE(hasClass(QStringLiteral("#status"), QStringLiteral("error")), error);
    }

    void ownUser_headerAndItsUpdates()
    {
        // The header values come from the fake's defaults; fill() sets nothing about the own user.
        QVERIFY(openLoaded());
        QCOMPARE(m_page->text(QStringLiteral("#meName")), QStringLiteral("Tester"));
        QCOMPARE(m_page->text(QStringLiteral("#meId")), QStringLiteral("ID 10001"));
        QCOMPARE(m_page->text(QStringLiteral("#meExp")), QStringLiteral("Exp 250"));
        // Only the experience changes with this push; the name and the id are not part of it.
        call(QStringLiteral("update_score_grade(\"300\")"));
        QCOMPARE(m_page->text(QStringLiteral("#meExp")), QStringLiteral("Exp 300"));
        QVERIFY(m_page->click(QStringLiteral("#me")));
        QCOMPARE(m_hall->calls, QStringList { "ShowUserInfoSet(0)" });
    }

    void ownUser_missingPictureFallsBackBySex_data()
    {
        // 1 is male and 0 female, the same values as the page object's "bUserSex".
        QTest::addColumn<uint>("sex");
        QTest::addColumn<QString>("picture");
        QTest::newRow("male") << 1u << "images/hall/pic.png";
        QTest::newRow("female") << 0u << "images/hall/female.png";
    }

    void ownUser_missingPictureFallsBackBySex()
    {
        QFETCH(uint, sex);
        QFETCH(QString, picture);
        m_hall->mySex = sex;
        // A path that leads nowhere, so the image reports an error and the page has to choose the
        // replacement by sex.
        m_hall->myImage = QStringLiteral("/nonexistent/img/user/10001.png");
        QVERIFY(openLoaded());
        // The image error comes after loading is finished, so the new address is waited for.
        QVERIFY(
            m_page->waitFor(QStringLiteral("document.getElementById('meAvatar').src.indexOf('%1') > 0").arg(picture)));
        // The replacement has to be a picture that really loads: a wrong path in the page would
        // have the right name but a width of 0.
        QVERIFY(m_page->waitFor(QStringLiteral("document.getElementById('meAvatar').naturalWidth > 0")));
    }

    void pictures_filePathsBecomeWorkingUrls()
    {
        // Names with characters that mean something in a URL, and the doubled separators the client writes.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source
            = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/zoneiconbig.png");
        // In a URL, "#" would start the fragment, "?" the query, and "%20" would be read as a
        // space. The file is found only if each of these is escaped, the percent sign itself
        // included.
        const QString picture = dir.path() + QStringLiteral("/room #1 %20?.png");
        QVERIFY(QFile::copy(source, picture));
        QVERIFY(QFile::copy(source, dir.path() + QStringLiteral("/head.png")));
        QVERIFY(openLoaded());
        const QString path = jsString(picture);

        call(QStringLiteral("on_roomimage_complete(7, \"%1\")").arg(path));
        const QString mine = card(QStringLiteral("mine"), 7) + QStringLiteral(" .pic");
        // naturalWidth is above 0 only once the file has been found and decoded, which proves the
        // address works and not just that it looks right.
        QVERIFY(m_page->waitFor(QStringLiteral("document.querySelector(\"%1\").naturalWidth > 0").arg(jsString(mine))));
        // Decoding once has to give the file's real name. Its literal "%20" is "%2520" in a
        // properly escaped address; had the percent sign been left alone, it would come back as a
        // space here.
        QVERIFY(eval(QStringLiteral("decodeURIComponent(document.querySelector(\"%1\").src)").arg(jsString(mine)))
                    .toString()
                    .endsWith(QStringLiteral("/room #1 %20?.png")));

        // A cover is the public list's picture; a room picture is the other lists'.
        call(QStringLiteral("on_room_coverimage_complete(3, \"%1\")").arg(path));
        // "room%20%231" is the start of the file name with its space and "#" escaped.
        QVERIFY(eval(QStringLiteral("document.querySelector(\"%1 .pic\").src").arg(jsString(card("public", 3))))
                    .toString()
                    .contains(QStringLiteral("room%20%231")));
        // Room 3 is on the recent list too, and its card there must not take over the cover.
        QVERIFY(!eval(QStringLiteral("document.querySelector(\"%1 .pic\").src").arg(jsString(card("recent", 3))))
                     .toString()
                     .contains(QStringLiteral("room%20%231")));

        // A file that is not there gives the default room picture.
        call(QStringLiteral("on_roomimage_complete(7, \"/nonexistent/img/room/7.png\")"));
        QVERIFY(m_page->waitFor(
            QStringLiteral("document.querySelector(\"%1\").src.indexOf('images/hall/zoneiconbig.png') > 0")
                .arg(jsString(mine))));
        // Waited for separately, since the address changes before the default picture has been
        // loaded.
        QVERIFY(m_page->waitFor(QStringLiteral("document.querySelector(\"%1\").naturalWidth > 0").arg(jsString(mine))));

        call(
            QStringLiteral("on_myheadimage_complete(\"%1\")").arg(jsString(dir.path() + QStringLiteral("//head.png"))));
        QVERIFY(m_page->waitFor(QStringLiteral("document.getElementById('meAvatar').naturalWidth > 0")));
        // The path was sent with "//" before the file name; the address still has to end in the
        // plain name.
        QVERIFY(eval(QStringLiteral("document.getElementById('meAvatar').src"))
                    .toString()
                    .endsWith(QStringLiteral("/head.png")));
    }

    // ---- What the user asks for ----

    void enter_byButtonOrDoubleClick_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<uint>("zid");
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("button, public") << "public" << 5u << false;
        QTest::newRow("button, recent") << "recent" << 9u << false;
        QTest::newRow("double click, mine") << "mine" << 7u << true;
        QTest::newRow("double click, saved") << "saved" << 5u << true;
    }

    void enter_byButtonOrDoubleClick()
    {
        QFETCH(QString, tab);
        QFETCH(uint, zid);
        QFETCH(bool, byDoubleClick);
        QVERIFY(openLoaded());
        QVERIFY(selectTab(tab));
        // The double click goes to the description, away from the buttons, so that it is the card
        // that reacts and not a button on it.
        if (byDoubleClick)
            QVERIFY(doubleClick(card(tab, zid) + QStringLiteral(" .desc")));
        else
            QVERIFY(m_page->click(card(tab, zid) + QStringLiteral(" button.enter")));
        // The whole list is compared, so a double click whose two clicks each entered the room
        // would fail. A room from a list has no group, hence the 0.
        QCOMPARE(m_hall->calls, QStringList { QStringLiteral("enter_zone_complex(%1, 0, false)").arg(zid) });
    }

    void enter_anchorRoomWithItsGroup()
    {
        // The page sorts by number, so the second entry is Nova's with room 3 and group 88,
        // although the fake holds it first.
        QVERIFY(openLoaded());
        QVERIFY(m_page->click(QStringLiteral("#anchorList .anchor:nth-child(2) button.enter")));
        QCOMPARE(m_hall->calls, QStringList { "enter_zone_complex(3, 88, false)" });
        QVERIFY(doubleClick(QStringLiteral("#anchorList .anchor:nth-child(1) .nick")));
        // The fake adds to its list and nothing clears it in between, so the earlier call is
        // expected in front of the new one.
        QCOMPARE(
            m_hall->calls, (QStringList { "enter_zone_complex(3, 88, false)", "enter_zone_complex(5, 0, false)" }));
    }

    void cardTools_askForTheirRoom_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        // The same button does both: room 3 is not saved, so it asks to save; room 5 is, so it
        // asks to remove. The state on the card decides, not the tab.
        QTest::newRow("save") << "public" << card("public", 3) + " button.save"
                              << "save_zone(3)";
        QTest::newRow("unsave") << "public" << card("public", 5) + " button.save"
                                << "unsave_zone(5)";
        QTest::newRow("unsave from the saved list") << "saved" << card("saved", 5) + " button.save"
                                                    << "unsave_zone(5)";
        QTest::newRow("information") << "mine" << card("mine", 7) + " button.info"
                                     << "view_zoneinfo(7)";
        QTest::newRow("create room") << "mine"
                                     << "#createBtn"
                                     << "query_create_zone()";
    }

    void cardTools_askForTheirRoom()
    {
        QFETCH(QString, tab);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        QVERIFY(openLoaded());
        QVERIFY(selectTab(tab));
        QVERIFY(m_page->click(button));
        // Exactly one call is expected. A click on a tool that also reached the card below it and
        // entered the room would add a second.
        QCOMPARE(m_hall->calls, QStringList { expected });
    }

    void createRoom_fromTheEmptyOwnList()
    {
        m_hall->myZones.clear();
        QVERIFY(openLoaded());
        // The create button belongs to the own rooms and is hidden as long as the public tab is
        // current.
        QVERIFY(!shown(QStringLiteral("#createBtn")));
        QVERIFY(selectTab(QStringLiteral("mine")));
        // With no own room, the empty state offers a button of its own, which has to ask for the
        // same thing.
        QVERIFY(m_page->click(QStringLiteral("#panel-mine .empty button.create")));
        QCOMPARE(m_hall->calls, QStringList { "query_create_zone()" });
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("room number") << "123" << QStringList { "find_zone(123)" };
        QTest::newRow("spaces around") << " 42 " << QStringList { "find_zone(42)" };
        // 4294967295 is 2^32 - 1, the highest id that fits a 32-bit unsigned number. One more
        // would wrap round to 0 in such a number, so the next row expects the page to refuse it.
        QTest::newRow("largest number") << "4294967295" << QStringList { "find_zone(4294967295)" };
        QTest::newRow("too large") << "4294967296" << QStringList();
        QTest::newRow("zero") << "0" << QStringList();
        QTest::newRow("letters") << "12a" << QStringList();
        QTest::newRow("negative") << "-5" << QStringList();
        QTest::newRow("nothing") << "" << QStringList();
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        QVERIFY(openLoaded());
        call(QStringLiteral("document.getElementById('searchInput').value = \"%1\"").arg(jsString(typed)));
        QVERIFY(m_page->click(QStringLiteral("#searchBtn")));
        QCOMPARE(m_hall->calls, calls);
        // Hint and call exclude each other: each input leads either to a question to the client or
        // to the hint.
        QCOMPARE(shown(QStringLiteral("#searchHint")), calls.isEmpty());
    }

    // The hint about a bad number does not stay over the hall once the user turns to something else; what
    // was typed stays.
    void searchHint_goesWithTheFocus()
    {
        QVERIFY(openLoaded());
        call(QStringLiteral("document.getElementById('searchInput').value = 'abc'"));
        QVERIFY(m_page->click(QStringLiteral("#searchBtn")));
        QVERIFY(shown(QStringLiteral("#searchHint")));
        // Taking the focus away by script stands for the user clicking elsewhere. Here it must not
        // start a search or clear the field.
        call(QStringLiteral("document.getElementById('searchInput').blur()"));
        QVERIFY(!shown(QStringLiteral("#searchHint")));
        QCOMPARE(
            eval(QStringLiteral("document.getElementById('searchInput').value")).toString(), QStringLiteral("abc"));
    }

    void search_byReturnKey()
    {
        QVERIFY(openLoaded());
        // The click gives the field the focus; the keys sent to the view below go to whatever
        // element has it.
        QVERIFY(m_page->click(QStringLiteral("#searchInput")));
        QTest::keyClicks(m_page->view(), QStringLiteral("77"));
        QTest::keyClick(m_page->view(), Qt::Key_Return);
        QCOMPARE(m_hall->calls, QStringList { "find_zone(77)" });
    }

    void loadingState_followsOnShowLoading()
    {
        QVERIFY(openLoaded());
        QVERIFY(!shown(QStringLiteral("#loading")));
        // The flag is the text "1" or "0". In a script the text "0" counts as true, so the page
        // has to compare it and cannot simply test it.
        call(QStringLiteral("on_show_loading(\"1\")"));
        QVERIFY(shown(QStringLiteral("#loading")));
        // While a room is being entered, a second room cannot be asked for.
        QVERIFY(m_page->click(card(QStringLiteral("public"), 3) + QStringLiteral(" button.enter")));
        // The click itself succeeded, so it is the page that holds the request back.
        QCOMPARE(m_hall->calls, QStringList());
        call(QStringLiteral("on_show_loading(\"0\")"));
        QVERIFY(!shown(QStringLiteral("#loading")));
        // The same button again: the block ends with the loading state, and the click made during
        // it is not carried out later.
        QVERIFY(m_page->click(card(QStringLiteral("public"), 3) + QStringLiteral(" button.enter")));
        QCOMPARE(m_hall->calls, QStringList { "enter_zone_complex(3, 0, false)" });
    }

    void unreadButton_opensTheListAboveTheStatusBar()
    {
        QVERIFY(openLoaded());
        QVERIFY(m_page->click(QStringLiteral("#msgBtn")));
        // Read from the page rather than written down here, since the height follows from the
        // style sheet and the font.
        const int height = eval(QStringLiteral("document.getElementById('footer').offsetHeight")).toInt();
        // Without this, a status bar without layout would have the test expect showunreadmsg(0).
        QVERIFY(height > 0);
        QCOMPARE(m_hall->calls, QStringList { QStringLiteral("showunreadmsg(%1)").arg(height) });
    }

    // ---- Opened outside the client ----

    void withoutPageObject_showsAnEmptyHallWithoutErrors()
    {
        // Not openLoaded(): without the object on_load_data() answers 0, and that helper would
        // report a failure.
        QVERIFY(open(false));
        for (const QString tab : { "public", "mine", "saved", "recent" }) {
            QVERIFY(selectTab(tab));
            QVERIFY2(shown(QStringLiteral("#panel-%1 .empty").arg(tab)), qPrintable(tab));
        }
        QVERIFY(!shown(QStringLiteral("#createBtn")));
        // The empty lists must not offer to create a room here, as there is no client that could
        // be asked.
        QCOMPARE(count(QStringLiteral(".empty button.create")), 0);
        QVERIFY(shown(QStringLiteral("#anchorList .empty")));

        // Every function the client calls, and the user's clicks, run without the object.
        const QString calls = QStringLiteral(
            "on_load_data(); on_show_loading(\"1\"); on_show_loading(\"0\");"
            "on_update_myroom_list(\"1\", \"QQ==\", \"d\", \"2\", \"/x.png\");"
            "on_update_myroom_info(\"1\", \"QQ==\", \"d\", \"2\", \"/x.png\"); on_delete_myroom(\"1\");"
            "on_time_refeash_zonenum(\"1:2\"); on_zone_saved(1); on_zone_unsaved(1); on_insert_recently_list();"
            "on_update_proom(); on_roomimage_complete(1, \"/x.png\"); on_room_coverimage_complete(1, \"/x.png\");"
            "on_myheadimage_complete(\"/x.png\"); update_score_grade(\"5\"); on_save_roominfo(\"0\", \"\");"
            "msgflash(\"2\"); on_zoneinfo_complete();");
        // A function that is missing or throws ends the chain, and its message is returned in
        // place of 'ok', so the failed comparison names the cause. "QQ==" is the letter A in
        // Base64.
        QCOMPARE(eval(QStringLiteral("(function () { try { %1 return 'ok'; } catch (e) { return String(e); } })()")
                          .arg(calls))
                     .toString(),
            QStringLiteral("ok"));
        // A valid number, so the search gets as far as calling the page object, and the page has
        // to notice that there is none. An invalid one would stop at the hint.
        call(QStringLiteral("document.getElementById('searchInput').value = '12'"));
        QVERIFY(m_page->click(QStringLiteral("#searchBtn")));
        QVERIFY(m_page->click(QStringLiteral("#msgBtn")));
        QVERIFY(m_page->click(QStringLiteral("#me")));
        // The clicks above are judged here and in cleanup(), which finds any error that a click
        // handler threw.
        QCOMPARE(m_page->text(QStringLiteral("#meName")), QStringLiteral("Not signed in"));
    }
};

HALVI_TEST_MAIN(tst_hallPage)
#include "moc_FakeHallPage.cpp"
#include "tst_hallPage.moc"

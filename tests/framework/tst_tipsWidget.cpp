/*
 * Drives the message box through the window registry and through the web page inside it. A box
 * with button type 0 returns -1 at once and stays open, so its test opens it first and then waits
 * for it. A question with button type 1 blocks in its own event loop until answered, so its test
 * must queue the action with whenBoxIsUp() before opening it. PageHarness clicks and reads the
 * page's elements, while the box's fate is followed through a QPointer or the returned number.
 * Boxes left open are deleted after each test, since the next one waits for a single open box.
 */
#include "support/AppTestMain.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"

#include "app/AudioApplication.h"
#include "framework/GetString.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using halvi::test::PageHarness;

namespace {

// Stands in for the main window as far as the message box needs one: a registered window to open over.
class StubMainWindow : public SelfWnd
{
public:
    StubMainWindow()
        : SelfWnd(nullptr)
    { }
    void onServerMsg(uint, DataHead *) override { }
};

using halvi::test::openBoxes;

// Waits for the one open box and for its page to have read what to show.
tipsWidget *waitForBox(PageHarness **harness = nullptr)
{
    tipsWidget *box = halvi::test::waitForBox();
    if (!box)
        return nullptr;
    auto *page = new PageHarness(box->webView());
    // The harness becomes a child of the box and is deleted with it, so callers never free it and
    // must not use it once the box is gone.
    page->setParent(box);
    // tipsInfo stays null until the page has fetched its data; reading elements earlier would find
    // them unfilled. On a timeout the caller's harness pointer is left as it was.
    if (!page->waitFor(QStringLiteral("tipsInfo !== null")))
        return nullptr;
    if (harness)
        *harness = page;
    return box;
}

// While a blocking box runs its own event loop, acts on it through its page once the page is ready.
void whenBoxIsUp(std::function<void(tipsWidget *, PageHarness *)> action)
{
    // The zero timer can't fire before control is back in an event loop, which for a blocking box
    // is the box's own. The action is captured by value because this function has returned by
    // then.
    QTimer::singleShot(0, [action] {
        PageHarness *page = nullptr;
        tipsWidget *box = waitForBox(&page);
        if (!box) {
            // Nothing to drive: end the box's loop so the test fails instead of hanging.
            for (tipsWidget *open : openBoxes())
                open->close();
            return;
        }
        action(box, page);
    });
}

// The arguments after the caption are the icon type (1), the button type, the never-show flag, the
// page's width and height, the labels of the OK and cancel buttons, and the countdown in seconds,
// where 0 means none.
int showBox(int btnType, const QString &text = QStringLiteral("Leave this room?"), bool neverShow = false)
{
    return registry()->showMessageBox(
        nullptr, text, QStringLiteral("Question"), 1, btnType, neverShow, 318, 143, QString(), QString(), 0);
}

} // namespace

class tst_tipsWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The main window goes first and takes any box parented to it along. The list of top-level
        // widgets is fetched only afterwards, so it holds no pointer to a box already deleted.
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<tipsWidget *>(widget))
                delete widget;
        }
    }

    void notice_returnsAtOnceAndStaysOpen()
    {
        const int result = showBox(0);
        QCOMPARE(result, -1);
        PageHarness *page = nullptr;
        tipsWidget *box = waitForBox(&page);
        QVERIFY(box);
        QCOMPARE(page->text(QStringLiteral("#text")), QStringLiteral("Leave this room?"));
        // A notice has no cancel button and, unless asked for, no never-show box; its OK closes it and it goes
        // away.
        QVERIFY(!page->isShown(QStringLiteral("#btnCancel")));
        QVERIFY(!page->isShown(QStringLiteral("#nevershowBox")));
        // The box deletes itself after closing, so the test watches a guarded pointer instead of
        // the raw one.
        QPointer<tipsWidget> watched = box;
        page->eval(QStringLiteral("document.getElementById('btnOk').click()"));
        QTRY_VERIFY(watched.isNull());
    }

    // The answer is 1 for OK and 2 for cancel, with bit 31 added when never-show is ticked: OK
    // with the tick is 0x80000001, a negative number as an int. Callers therefore can't compare
    // with 1 or 2 before masking that bit. Button type 2 gives -1 even when OK is clicked.
    void question_answers_data()
    {
        QTest::addColumn<int>("btnType");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("expected");

        QTest::newRow("OK") << 1 << "document.getElementById('btnOk').click()" << 1;
        QTest::newRow("cancel") << 1 << "document.getElementById('btnCancel').click()" << 2;
        QTest::newRow("never-show ticked, OK")
            << 1 << "document.getElementById('nevershow').click(); document.getElementById('btnOk').click()"
            << int(0x80000001u);
        QTest::newRow("never-show ticked, cancel")
            << 1 << "document.getElementById('nevershow').click(); document.getElementById('btnCancel').click()"
            << int(0x80000002u);
        QTest::newRow("OK with button type 2") << 2 << "document.getElementById('btnOk').click()" << -1;
    }

    void question_answers()
    {
        QFETCH(int, btnType);
        QFETCH(QString, script);
        QFETCH(int, expected);

        // The action has to be queued before showBox(), which doesn't return from a question until
        // something answers it.
        whenBoxIsUp([script](tipsWidget *, PageHarness *page) { page->eval(script); });
        QCOMPARE(showBox(btnType, QStringLiteral("Leave this room?"), true), expected);
    }

    void question_closedByTheWindowSystem_answersMinusOne()
    {
        // Closing without a button counts as no answer, which differs from cancel (2).
        whenBoxIsUp([](tipsWidget *box, PageHarness *) { box->close(); });
        QCOMPARE(showBox(1), -1);
    }

    void question_showsBothButtonsAndTheNeverShowBox()
    {
        bool cancelShown = false;
        bool neverShowShown = false;
        // Capturing by reference works because showBox() returns only after the click made here,
        // while the locals still live. The visibility is read inside the action, as the page is
        // gone once the question is answered.
        whenBoxIsUp([&](tipsWidget *, PageHarness *page) {
            cancelShown = page->isShown(QStringLiteral("#btnCancel"));
            neverShowShown = page->isShown(QStringLiteral("#nevershowBox"));
            page->eval(QStringLiteral("document.getElementById('btnCancel').click()"));
        });
        QCOMPARE(showBox(1, QStringLiteral("Leave?"), true), 2);
        QVERIFY(cancelShown);
        QVERIFY(neverShowShown);
    }

    void neverShowBoxHidden_isNeverReportedTicked()
    {
        // The page hides the box unless asked for it; ticking it anyway must not set bit 31.
        whenBoxIsUp([](tipsWidget *, PageHarness *page) {
            // The checkbox state is set directly, since the user has no visible box to click. The
            // answer must be 1 and not 0x80000001.
            page->eval(QStringLiteral(
                "document.getElementById('nevershow').checked = true; document.getElementById('btnOk').click()"));
        });
        QCOMPARE(showBox(1, QStringLiteral("Leave?"), false), 1);
    }

    // A box stands over the middle of the window it speaks for (a child's window too), and stays on the screen
    // where that window stands at its edge.
    void box_standsOverItsWindow_data()
    {
        QTest::addColumn<QPoint>("at"); // the window's place from the screen's top-left corner
        QTest::addColumn<bool>("whole"); // whether the window is all on the screen
        // The window is 600x400 and the box 320x174. In this row the window's middle is 360,250
        // from the screen's corner, so the box starts at 200,163 and fits if the screen is large
        // enough.
        QTest::newRow("on the screen") << QPoint(60, 50) << true;
        // The window's middle lies at x = -500 + 300 = -200, so a centred box would start at -360;
        // it has to be moved right to the screen's left edge. In the next row the same sum gives a
        // top of -350 + 200 - 87 = -237.
        QTest::newRow("past the left edge") << QPoint(-500, 50) << false;
        QTest::newRow("past the top edge") << QPoint(60, -350) << false;
    }
    void box_standsOverItsWindow()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, whole);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        // Without a frame the window's frameGeometry() equals the geometry set below, so no title
        // bar shifts the centre that is compared later.
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(QRect(screen.topLeft() + at, QSize(600, 400)));
        auto *inside = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The child widget is passed as the parent, yet the box must be placed by the child's
        // whole window.
        registry()->showMessageBox(
            inside, QStringLiteral("Not saved."), QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
        tipsWidget *box = waitForBox();
        QVERIFY(box);
        const QRect place = box->frameGeometry();
        QVERIFY2(screen.contains(place),
            qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                           .arg(place.x())
                           .arg(place.y())
                           .arg(place.width())
                           .arg(place.height())));
        // A box that had to be moved can't be centred any more; it is enough that it touches the
        // left or the top edge, whichever the row pushes it against.
        if (whole)
            QCOMPARE(place.center(), window.frameGeometry().center());
        else
            QVERIFY(place.left() == screen.left() || place.top() == screen.top());
    }

    void parentDestroyedWhileOpen_answersMinusOne()
    {
        // The parent is on the heap because the action deletes it while showMessageBox() is still
        // running. The call must then end its loop and return without reading an answer from a box
        // that died with its parent.
        auto *parent = new QWidget;
        whenBoxIsUp([parent](tipsWidget *, PageHarness *) { delete parent; });
        const int result = registry()->showMessageBox(
            parent, QStringLiteral("Gone?"), QString(), 1, 1, false, 318, 143, QString(), QString(), 0);
        QCOMPARE(result, -1);
    }

    void caption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty gives the program's name") << QString() << GetString(QStringLiteral("IDS_HALL"));
        QTest::newRow("given") << QStringLiteral("Tips") << QStringLiteral("Tips");
    }

    void caption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        // If the bundle lacked this string, the first row would compare two empty captions and
        // prove nothing.
        QVERIFY(!GetString(QStringLiteral("IDS_HALL")).isEmpty());

        registry()->showMessageBox(
            nullptr, QStringLiteral("x"), caption, 0, 0, false, 318, 143, QString(), QString(), 0);
        tipsWidget *box = waitForBox();
        QVERIFY(box);
        QCOMPARE(box->capital(), expected);
    }

    void text_isTrimmedAndShownAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Only the ends are trimmed; the last row shows that a line break inside the text
        // survives.
        QTest::newRow("white space around")
            << QStringLiteral(" \t\n  Room is full.\r\n ") << QStringLiteral("Room is full.");
        QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=x onerror=alert(1)>")
                                << QStringLiteral("<b>bold</b><img src=x onerror=alert(1)>");
        QTest::newRow("line inside") << QStringLiteral("first\nsecond") << QStringLiteral("first\nsecond");
    }

    void text_isTrimmedAndShownAsText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);

        registry()->showMessageBox(nullptr, text, QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
        PageHarness *page = nullptr;
        QVERIFY(waitForBox(&page));
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('text').textContent")).toString(), shown);
        // Text set as HTML would have created a <b> and an <img> element. No child elements means
        // the tags stayed characters.
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('text').children.length")).toInt(), 0);
        // The trimming is already done in the data handed to the page, not just in what the page
        // draws.
        QCOMPARE(page->eval(QStringLiteral("tipsInfo.tipsStr")).toString(), shown);
    }

    void size_isFixedAroundThePage()
    {
        registry()->showMessageBox(
            nullptr, QStringLiteral("x"), QString(), 1, 0, false, 318, 143, QString(), QString(), 0);
        tipsWidget *box = waitForBox();
        QVERIFY(box);
        // The box adds 2 to the width and 31 to the height of its page: 318 + 2 = 320 and 143 + 31
        // = 174. A change to the surroundings of the page has to be repeated here and in the sums
        // of the placement test.
        QCOMPARE(box->size(), QSize(320, 174));
        QCOMPARE(box->minimumSize(), QSize(320, 174));
        QCOMPARE(box->maximumSize(), QSize(320, 174));
        QCOMPARE(box->webView()->size(), QSize(318, 143));
        // The mask strips the hint bits, leaving the window type alone to be compared.
        QCOMPARE(box->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    }

    void page_readsWhatTheBoxHolds()
    {
        // Width, height and the two labels all differ, so arguments passed on in the wrong order
        // would show up below.
        registry()->showMessageBox(nullptr, QStringLiteral("Enter the room?"), QString(), 2, 0, true, 400, 200,
            QStringLiteral("Enter"), QStringLiteral("Stay"), 0);
        PageHarness *page = nullptr;
        QVERIFY(waitForBox(&page));
        const QVariantMap info = page->eval(QStringLiteral("tipsInfo")).toMap();
        QCOMPARE(info.value(QStringLiteral("tipsType")).toInt(), 2);
        QCOMPARE(info.value(QStringLiteral("btnType")).toInt(), 0);
        QCOMPARE(info.value(QStringLiteral("width")).toInt(), 400);
        QCOMPARE(info.value(QStringLiteral("height")).toInt(), 200);
        QCOMPARE(info.value(QStringLiteral("nevershowType")).toBool(), true);
        QCOMPARE(info.value(QStringLiteral("second")).toInt(), 0);
        QCOMPARE(page->text(QStringLiteral("#btnOk")), QStringLiteral("Enter"));
        // The cancel label is filled in even though button type 0 keeps that button hidden.
        QCOMPARE(page->text(QStringLiteral("#btnCancel")), QStringLiteral("Stay"));
        QVERIFY(page->eval(QStringLiteral("document.body.className")).toString().contains(QLatin1String("type-2")));
        QVERIFY(page->isShown(QStringLiteral("#icon")));
    }

    void countdown_closesTheBox()
    {
        registry()->showMessageBox(
            nullptr, QStringLiteral("Closing soon"), QString(), 1, 0, false, 318, 143, QString(), QString(), 1);
        PageHarness *page = nullptr;
        tipsWidget *box = waitForBox(&page);
        QVERIFY(box);
        // The remaining seconds are part of the OK label. With a countdown of 1 this has to be
        // read straight away, before the box closes itself.
        QVERIFY(page->text(QStringLiteral("#btnOk")).contains(QLatin1String("(1)")));
        QPointer<tipsWidget> watched = box;
        // The pointer turns null on deletion, so a box that was merely hidden would fail here.
        // Five seconds leave a slow machine room for a countdown of one.
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 5000);
    }

    void mainMessageBox_withoutMainWindow_hasNoParent()
    {
        // Holds because cleanup() unregisters the main window after each test.
        QVERIFY(!registry()->getWnd(QStringLiteral("MainWidget")));
        QCOMPARE(
            registry()->showMainMessageBox(QStringLiteral("x"), QString(), 1, 0, false, 318, 143, QString(), QString()),
            -1);
        tipsWidget *box = waitForBox();
        QVERIFY(box);
        QVERIFY(!box->parentWidget());
    }

    void mainMessageBox_opensOverTheMainWindow()
    {
        auto *main = new StubMainWindow;
        // From here the registry can find the window by name, and cleanup() has it deleted through
        // the same name.
        registry()->registerWnd(QStringLiteral("MainWidget"), main);
        registry()->showMainMessageBox(QStringLiteral("x"), QString(), 1, 0, false, 318, 143, QString(), QString());
        tipsWidget *box = waitForBox();
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), main);
    }

    // A box without a body names itself in the log, so that a run of the program can be failed for it.
    void emptyText_isLogged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("logged");
        QTest::newRow("empty") << QString() << true;
        // Emptiness is judged after trimming, so blanks alone count as no text.
        QTest::newRow("blanks only") << QStringLiteral(" \t\n") << true;
        QTest::newRow("a text") << QStringLiteral("Room is full.") << false;
    }

    void emptyText_isLogged()
    {
        QFETCH(QString, text);
        QFETCH(bool, logged);
        // Each row logs into a new folder, so a line written for an earlier row can't be mistaken
        // for this one's. Declared before the box, the folder also outlives it.
        QTemporaryDir logs;
        QVERIFY(CLogManager::Init(logs.path()));
        // The box is built directly, without the registry. The constructor's order differs from
        // showMessageBox(): the size comes before the parent, and the never-show flag after it.
        // The log is read without showing the box, so the line must be written during
        // construction.
        tipsWidget box(text, QStringLiteral("Caption"), 0, 0, 318, 143, nullptr, false, QString(), QString(), 0);
        QCOMPARE(halvi::test::mainLog().contains(QStringLiteral("tip window without text, caption=Caption.")), logged);
    }

    void isNeverShowChecked_withoutThePageFunction_isFalse()
    {
        // Never-show is switched on here, so the false below can't be explained by the option
        // being absent.
        tipsWidget box(QStringLiteral("x"), QString(), 0, 0, 318, 143, nullptr, true, QString(), QString(), 0);
        // Before the page has loaded there is no get_nevershow_checked to ask.
        QCOMPARE(box.isNeverShowChecked(), false);
        // -1 is also the result a box starts with, which is why every way of ending without an
        // answer reports it.
        QCOMPARE(box.result(), -1);
    }
};

HALVI_APP_TEST_MAIN(tst_tipsWidget)
#include "tst_tipsWidget.moc"

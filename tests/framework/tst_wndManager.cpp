#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/IInputpassWnd.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "platform/NativeWindows.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include "support/FakeMainWnd.h"
#include "support/MainLog.h"
#include "support/TestApp.h"
#include "support/TestUserFolders.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStringList>
#include <QWindow>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Every test window writes what reached it into one journal, so the order across windows shows.
QStringList &journal()
{
    static QStringList lines;
    return lines;
}

// A registered window with two values, as the dialogs that re-activate compare them.
class TestWindow : public SelfWnd
{
    Q_OBJECT

public:
    TestWindow(const QString &label, int zoneId, int groupId, QWidget *parent)
        : SelfWnd(parent)
        , m_label(label)
        , m_zoneId(zoneId)
        , m_groupId(groupId)
    { }

    void onServerMsg(uint code, DataHead *) override
    {
        journal().append(QStringLiteral("%1:%2").arg(m_label).arg(code));
        if (onNotice)
            onNotice();
    }
    void onImageData(uint a, uint b, const uchar *data, uint size, uint width, uint height) override
    {
        journal().append(QStringLiteral("%1:frame %2 %3 %4 %5 %6 %7")
                             .arg(m_label)
                             .arg(a)
                             .arg(b)
                             .arg(size)
                             .arg(width)
                             .arg(height)
                             .arg(data ? int(data[0]) : -1));
    }

    int zoneId() const { return m_zoneId; }
    int groupId() const { return m_groupId; }
    std::function<void()> onNotice;

private:
    QString m_label;
    int m_zoneId;
    int m_groupId;
};

// A main window with an action-URL handler.
class TestMainWindow : public halvi::test::FakeMainWnd
{
    Q_OBJECT

public:
    explicit TestMainWindow(QWidget *parent)
        : FakeMainWnd(parent)
    { }
    void onServerMsg(uint code, DataHead *) override { journal().append(QStringLiteral("main:%1").arg(code)); }

    int runs = 0;

    int execWebProtocal() override
    {
        ++runs;
        return 42;
    }
};

// A room-password dialog as the registry reaches it: records each answer.
class TestPasswordDialog : public SelfWnd, public IInputpassWnd
{
    Q_OBJECT

public:
    explicit TestPasswordDialog(QWidget *parent)
        : SelfWnd(parent)
    { }
    void onServerMsg(uint, DataHead *) override { }
    void on_pass_result(int a, int b) override { journal().append(QStringLiteral("pass:%1,%2").arg(a).arg(b)); }
};

DataHead *noBlock()
{
    static DataHead head {};
    return &head;
}

} // namespace

class TestWndManager : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        journal().clear();
        registry()->removeAllWnd();
    }
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }
    void cleanupTestCase() { registry()->removeAllWnd(); }

    // A library not in this client registers no factory: its request opens nothing and says so in the log.
    void aRequestWithoutAFactoryLogsAndOpensNothing()
    {
        QVERIFY(!registry()->showAboutWnd.hasFactory());
        QVERIFY(!registry()->showAboutWnd());
        QVERIFY(!registry()->getWnd(QStringLiteral("aboutWidget")));
        QVERIFY(halvi::test::mainLog().contains(QStringLiteral("wndManager: no window is built for aboutWidget")));
    }

    // The factory gets the request's arguments; each request replaces the window, so exactly one stays.
    void aRequestIsAnsweredByItsFactory()
    {
        WndFactoryTable table;
        const WndRequest<TestWindow, const QString &, int, int> open { table, "zoneinfoWidget" };
        registry()->setReplacingFactory(open, wndManager::Showing::Shown);

        QPointer<TestWindow> first(open(QStringLiteral("first"), 5, 7));
        QVERIFY(first);
        QCOMPARE(registry()->getWnd(QStringLiteral("zoneinfoWidget")), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(first->zoneId(), 5);
        QCOMPARE(first->groupId(), 7);

        TestWindow *second = open(QStringLiteral("second"), 6, 8);
        QTRY_VERIFY(first.isNull());
        QCOMPARE(registry()->getWnd(QStringLiteral("zoneinfoWidget")), second);
        registry()->broadcastServerMsg(4, noBlock());
        QCOMPARE(journal(), QStringList { QStringLiteral("second:4") });

        // Taken back: the request opens nothing again and leaves the open window alone.
        open.setFactory(nullptr);
        QVERIFY(!open(QStringLiteral("third"), 0, 0));
        QCOMPARE(registry()->getWnd(QStringLiteral("zoneinfoWidget")), second);
    }

    // Two requests for one window name with different arguments keep their own factories.
    void requestsOfOneNameAreKeptApartBySignature()
    {
        WndFactoryTable table;
        const WndRequest<TestWindow, int, int> byIds { table, "inputpassWidget" };
        const WndRequest<TestWindow, const QString &> byName { table, "inputpassWidget" };
        byIds.setFactory(
            [](int zone, int group) { return new TestWindow(QStringLiteral("ids"), zone, group, nullptr); });
        QVERIFY(!byName.hasFactory());
        QVERIFY(!byName(QStringLiteral("team")));
        std::unique_ptr<TestWindow> window(byIds(3, 4));
        QVERIFY(window);
        QCOMPARE(window->zoneId(), 3);
    }

    // The room-password request: an open dialog only gets the answer; otherwise a pair other than (0, 0) asks
    // for a new dialog, which does nothing without the dialog's library.
    void passwordDialogRequests_data()
    {
        QTest::addColumn<QString>("dialog"); // none, hidden or visible
        QTest::addColumn<uint>("zoneId");
        QTest::addColumn<qulonglong>("groupId");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("no dialog, a zone") << "none" << 503u << 0ull << QStringList { "new:503,0" };
        QTest::newRow("no dialog, a group") << "none" << 0u << 9ull << QStringList { "new:0,9" };
        QTest::newRow("no dialog, nothing asked") << "none" << 0u << 0ull << none;
        QTest::newRow("hidden dialog, a zone") << "hidden" << 503u << 503ull << QStringList { "new:503,503" };
        QTest::newRow("visible dialog, an answer") << "visible" << 0u << 0ull << QStringList { "pass:1,0" };
        QTest::newRow("visible dialog, another room") << "visible" << 7u << 0ull << QStringList { "pass:1,0" };
    }
    void passwordDialogRequests()
    {
        QFETCH(QString, dialog);
        QFETCH(uint, zoneId);
        QFETCH(qulonglong, groupId);
        QFETCH(QStringList, expected);
        if (dialog != QLatin1String("none")) {
            registry()->replaceWnd<TestPasswordDialog>(QStringLiteral("inputpassWidget"),
                dialog == QLatin1String("visible") ? wndManager::Showing::Shown : wndManager::Showing::Hidden);
        }

        registry()->showInputpassWnd(zoneId, groupId, 1);
        QVERIFY(!registry()->createInputpassWnd.hasFactory());

        registry()->createInputpassWnd.setFactory([](uint32_t zone, uint64_t group) -> inputpassWidget * {
            journal().append(QStringLiteral("new:%1,%2").arg(zone).arg(group));
            return nullptr;
        });
        journal().clear();
        registry()->showInputpassWnd(zoneId, groupId, 1);
        registry()->createInputpassWnd.setFactory(nullptr);
        QCOMPARE(journal(), expected);
    }

    void lookupNeverAddsAnEntry()
    {
        QVERIFY(!registry()->getWnd(QStringLiteral("MainWidget")));
        registry()->broadcastServerMsg(1, noBlock());
        QVERIFY(journal().isEmpty());
        QVERIFY(!registry()->getWnd(QStringLiteral("mainwidget")));
    }

    void replacementDeletesTheOldWindow()
    {
        auto *first = registry()->replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("first"), 1, 0);
        QPointer<TestWindow> old(first);
        auto *second = registry()->replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("second"), 2, 0);
        QVERIFY(!old.isNull() && !old->isVisible());
        QTRY_VERIFY(old.isNull());
        QCOMPARE(registry()->getWnd(QStringLiteral("zoneinfoWidget")), second);
        registry()->broadcastServerMsg(7, noBlock());
        QCOMPARE(journal(), QStringList { QStringLiteral("second:7") });
    }

    void replacementFromInsideTheOldWindowDoesNotDeleteItUnderItsFeet()
    {
        QPointer<TestWindow> first(registry()->replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Shown, QStringLiteral("first"), 1, 0));
        TestWindow *second = nullptr;
        // As a page slot of the first window would: replace the window while its own code still runs.
        const auto slotOfFirst = [&] {
            second = registry()->replaceWnd<TestWindow>(
                QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("second"), 2, 0);
            QVERIFY(!first.isNull());
            first->setWindowTitle(QStringLiteral("still alive"));
        };
        slotOfFirst();
        QTRY_VERIFY(first.isNull());
        QCOMPARE(registry()->getWnd(QStringLiteral("zoneinfoWidget")), second);
    }

    void closingWindowRemovesOnlyItsOwnEntry()
    {
        QPointer<TestWindow> old(registry()->replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("old"), 1, 0));
        auto *current = registry()->replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("new"), 2, 0);
        registry()->removeWnd(QStringLiteral("card_widget"), false, old.data());
        QCOMPARE(registry()->getWnd(QStringLiteral("card_widget")), current);
        registry()->removeWnd(QStringLiteral("card_widget"), false, current);
        QVERIFY(!registry()->getWnd(QStringLiteral("card_widget")));
        delete current;
    }

    void namesCompareCaseSensitively()
    {
        auto *upper = registry()->replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("upper"), 0, 0);
        auto *lower = registry()->replaceWnd<TestWindow>(
            QStringLiteral("mainWidget"), wndManager::Showing::Hidden, QStringLiteral("lower"), 0, 0);
        QCOMPARE(registry()->getWnd(QStringLiteral("MainWidget")), upper);
        QCOMPARE(registry()->getWnd(QStringLiteral("mainWidget")), lower);
    }

    void removal()
    {
        auto *kept = registry()->replaceWnd<TestWindow>(
            QStringLiteral("inputpassWidget"), wndManager::Showing::Hidden, QStringLiteral("kept"), 0, 0);
        QPointer<TestWindow> keptGuard(kept);
        registry()->removeWnd(QStringLiteral("inputpassWidget"), false);
        QVERIFY(!registry()->getWnd(QStringLiteral("inputpassWidget")));
        QVERIFY(!keptGuard.isNull());
        delete kept;

        QPointer<TestWindow> gone(registry()->replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("gone"), 0, 0));
        registry()->removeWnd(QStringLiteral("noSuchWidget"), true);
        QVERIFY(!gone.isNull());
        registry()->removeWnd(QStringLiteral("aboutWidget"), true);
        QVERIFY(gone.isNull());

        QPointer<TestWindow> a(registry()->replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("a"), 0, 0));
        QPointer<TestWindow> b(registry()->replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("b"), 0, 0));
        registry()->removeAllWnd();
        QVERIFY(a.isNull() && b.isNull());
        registry()->removeAllWnd();
        QVERIFY(!registry()->getWnd(QStringLiteral("MainWidget")));
    }

    void aWindowDeletedElsewhereIsNotDeletedAgain()
    {
        auto *window = registry()->replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("card"), 0, 0);
        delete window;
        QVERIFY(!registry()->getWnd(QStringLiteral("card_widget")));
        registry()->broadcastServerMsg(3, noBlock());
        registry()->removeWnd(QStringLiteral("card_widget"), true);
        QVERIFY(journal().isEmpty());
    }

    void noticesReachWindowsInKeyOrder()
    {
        const QStringList names { QStringLiteral("zoneinfoWidget"), QStringLiteral("loginWidget"),
            QStringLiteral("card_widget"), QStringLiteral("aboutWidget"), QStringLiteral("MainWidget"),
            QStringLiteral("changeimgWidget") };
        for (const QString &name : names)
            registry()->replaceWnd<TestWindow>(name, wndManager::Showing::Hidden, name, 0, 0);
        QCOMPARE(registry()->broadcastServerMsg(1002, noBlock()), 0);
        QCOMPARE(journal(),
            (QStringList { QStringLiteral("MainWidget:1002"), QStringLiteral("aboutWidget:1002"),
                QStringLiteral("card_widget:1002"), QStringLiteral("changeimgWidget:1002"),
                QStringLiteral("loginWidget:1002"), QStringLiteral("zoneinfoWidget:1002") }));
    }

    void handlersMayChangeTheRegistryDuringABroadcast()
    {
        auto *main = registry()->replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("main"), 0, 0);
        registry()->replaceWnd<TestWindow>(
            QStringLiteral("loginWidget"), wndManager::Showing::Hidden, QStringLiteral("login"), 0, 0);
        registry()->replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("old zone"), 0, 0);
        main->onNotice = [] {
            registry()->removeWnd(QStringLiteral("loginWidget"), true);
            registry()->replaceWnd<TestWindow>(
                QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("new zone"), 0, 0);
            registry()->replaceWnd<TestWindow>(
                QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("about"), 0, 0);
        };
        registry()->broadcastServerMsg(5, noBlock());
        // The removed and the replaced windows are skipped; windows that came during the walk wait for the next.
        QCOMPARE(journal(), QStringList { QStringLiteral("main:5") });
        main->onNotice = nullptr;
        registry()->broadcastServerMsg(6, noBlock());
        QCOMPARE(journal(),
            (QStringList { QStringLiteral("main:5"), QStringLiteral("main:6"), QStringLiteral("about:6"),
                QStringLiteral("new zone:6") }));
    }

    void framesAndActionUrlsGoToTheMainWindowOnly()
    {
        registry()->replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("about"), 0, 0);
        const uchar pixel[4] = { 9, 0, 0, 0 };
        registry()->forwardImageData(0, 0, pixel, 4, 1, 1);
        QCOMPARE(registry()->handleProcessParam(), 0);
        QVERIFY(journal().isEmpty());

        // A main window without a handler.
        registry()->replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("plain"), 0, 0);
        QCOMPARE(registry()->handleProcessParam(), 0);
        registry()->forwardImageData(1, 2, pixel, 4, 1, 1);
        QCOMPARE(journal(), QStringList { QStringLiteral("plain:frame 1 2 4 1 1 9") });

        auto *main = registry()->replaceWnd<TestMainWindow>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QCOMPARE(registry()->handleProcessParam(), 42);
        QCOMPARE(main->runs, 1);
    }

    void showingRules_data()
    {
        QTest::addColumn<int>("showing");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("titled");
        QTest::newRow("hidden") << int(wndManager::Showing::Hidden) << false << false << false;
        QTest::newRow("shown") << int(wndManager::Showing::Shown) << true << false << true;
        QTest::newRow("modal") << int(wndManager::Showing::Modal) << true << true << true;
        QTest::newRow("as constructed") << int(wndManager::Showing::AsConstructed) << false << false << false;
    }
    void showingRules()
    {
        QFETCH(int, showing);
        QFETCH(bool, visible);
        QFETCH(bool, modal);
        QFETCH(bool, titled);
        auto *window = registry()->replaceWnd<TestWindow>(
            QStringLiteral("trymicoWidget"), static_cast<wndManager::Showing>(showing), QStringLiteral("w"), 0, 0);
        QCOMPARE(window->isVisible(), visible);
        QCOMPARE(window->isModal(), modal);
        // The title the task bar shows is the program's name from the string bundle.
        QCOMPARE(window->windowTitle() == QLatin1String("Halvi"), titled);
        QVERIFY(!window->parentWidget());
    }

    // A dialog belongs to the window on the screen, the main window or before it the login window: the window
    // manager keeps it above that one (a dialog, transient for it). It is no child of it, and outlives it.
    void aDialogBelongsToTheWindowOnTheScreen_data()
    {
        QTest::addColumn<bool>("mainShown");
        QTest::addColumn<bool>("loginShown");
        QTest::addColumn<QString>("owner");
        QTest::newRow("main window shown") << true << false << "MainWidget";
        // At the hand-over both are shown for a moment; the login window goes soon after.
        QTest::newRow("main and login window shown") << true << true << "MainWidget";
        QTest::newRow("login window shown") << false << true << "loginWidget";
        QTest::newRow("neither shown") << false << false << QString();
    }
    void aDialogBelongsToTheWindowOnTheScreen()
    {
        QFETCH(bool, mainShown);
        QFETCH(bool, loginShown);
        QFETCH(QString, owner);
        using Showing = wndManager::Showing;
        auto *main = registry()->replaceWnd<TestMainWindow>(
            QStringLiteral("MainWidget"), mainShown ? Showing::Shown : Showing::Hidden);
        auto *login = registry()->replaceWnd<TestWindow>(
            QStringLiteral("loginWidget"), loginShown ? Showing::Shown : Showing::Hidden, QStringLiteral("l"), 0, 0);
        auto *dialog = registry()->replaceWnd<TestWindow>(
            QStringLiteral("userinfoWidget"), Showing::Shown, QStringLiteral("d"), 0, 0);

        QVERIFY(dialog->windowHandle());
        QWidget *expected = registry()->getWnd(owner);
        QCOMPARE(dialog->windowHandle()->transientParent(), expected ? expected->windowHandle() : nullptr);
        if (expected)
            QCOMPARE(dialog->windowHandle()->type(), Qt::Dialog);
        QVERIFY(!dialog->parentWidget());
        // The main and the login window belong to none.
        for (QWidget *own : { static_cast<QWidget *>(main), static_cast<QWidget *>(login) }) {
            if (own->windowHandle())
                QCOMPARE(own->windowHandle()->transientParent(), static_cast<QWindow *>(nullptr));
        }

        const QPointer<TestWindow> guard(dialog);
        if (expected) {
            registry()->removeWnd(owner, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard && guard->isVisible());
        }
    }

    void reactivationOfAnOpenWindow()
    {
        const QString name = QStringLiteral("groupinfoWidget");
        auto same = [](int zone, int group) {
            return [zone, group](const TestWindow &w) { return w.zoneId() == zone && w.groupId() == group; };
        };
        auto open = [&](int zone, int group) -> TestWindow * {
            if (auto *open = registry()->reactivateWnd<TestWindow>(name, same(zone, group)))
                return open;
            return registry()->replaceWnd<TestWindow>(
                name, wndManager::Showing::Shown, QStringLiteral("g"), zone, group);
        };

        TestWindow *first = open(5, 7);
        QPointer<TestWindow> firstGuard(first);
        QCOMPARE(open(5, 7), first);
        QVERIFY(first->isVisible());

        TestWindow *other = open(5, 8);
        QTRY_VERIFY(firstGuard.isNull());
        QCOMPARE(other->groupId(), 8);

        QPointer<TestWindow> otherGuard(other);
        other->close();
        TestWindow *reopened = open(5, 8);
        QTRY_VERIFY(otherGuard.isNull());
        QVERIFY(reopened->isVisible());
    }

    void activation()
    {
        QVERIFY(!activateWnd(nullptr));
        TestWindow window(QStringLiteral("w"), 0, 0, nullptr);
        QVERIFY(!activateWnd(&window));
        QVERIFY(!window.isVisible());

        window.show();
        window.showMinimized();
        QVERIFY(window.isMinimized());
        QVERIFY(activateWnd(&window));
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        TestWindow hidden(QStringLiteral("h"), 0, 0, nullptr);
        QVERIFY(forceForegroundWnd(&hidden));
        QVERIFY(hidden.isVisible());
        QVERIFY(forceForegroundWnd(nullptr));
    }

    // Where no window manager runs, the window under one that goes takes the keyboard: the one it belongs to, else
    // the window the user was in before it, else the main window. A window hidden while another one has the
    // keyboard leaves it there.
    void theKeyboardGoesToTheWindowUnderOneThatCloses_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::newRow("a dialog, to its owner rather than the window before it") << "dialog";
        QTest::newRow("a window of no owner, to the window before it") << "no owner";
        QTest::newRow("the window before it gone, to the main window") << "before gone";
        QTest::newRow("a box answered, to the dialog it stands over") << "box";
        QTest::newRow("a dialog that had not the keyboard, left where it is") << "not the keyboard's";
    }
    void theKeyboardGoesToTheWindowUnderOneThatCloses()
    {
        QFETCH(QString, closing);
        if (NativeWindows::isRecording() || NativeWindows::managerRuns())
            QSKIP("needs an X server without a window manager");
        using Showing = wndManager::Showing;
        TestMainWindow *main = mainWindowWithTheKeyboard();
        QVERIFY(main);
        // Windows of no owner, as a private chat is.
        TestWindow before(QStringLiteral("before"), 0, 0, nullptr);
        before.setGeometry(420, 0, 200, 150);
        QVERIFY(takeTheKeyboard(&before));

        if (closing == QLatin1String("no owner") || closing == QLatin1String("before gone")) {
            TestWindow chat(QStringLiteral("chat"), 0, 0, nullptr);
            chat.setGeometry(0, 320, 200, 150);
            QVERIFY(takeTheKeyboard(&chat));
            if (closing == QLatin1String("before gone"))
                before.close();
            chat.close();
            QWidget *expected = closing == QLatin1String("no owner") ? static_cast<QWidget *>(&before) : main;
            QTRY_VERIFY(expected->isActiveWindow());
            return;
        }

        // A dialog of the main window, which the user was in last.
        auto *dialog = registry()->replaceWnd<TestWindow>(
            QStringLiteral("userinfoWidget"), Showing::Shown, QStringLiteral("d"), 0, 0);
        QVERIFY(takeTheKeyboard(dialog));
        if (closing == QLatin1String("dialog")) {
            dialog->close();
            QTRY_VERIFY(main->isActiveWindow());
        } else if (closing == QLatin1String("box")) {
            TestWindow box(QStringLiteral("box"), 0, 0, dialog);
            box.open();
            QVERIFY(takeTheKeyboard(&box));
            box.accept();
            QTRY_VERIFY(dialog->isActiveWindow());
        } else {
            QVERIFY(takeTheKeyboard(&before));
            dialog->close();
            // Whatever the server says of the keyboard by now has come in.
            QGuiApplication::sync();
            QVERIFY(before.isActiveWindow());
        }
    }

    // A modal box over the main window stays in front of the windows it blocks: one that comes up over it while the
    // user is in the client, and one that came up while he was in another program, once the keyboard comes back to
    // the client. A window it does not block, and one that comes up while the user is in another program, may
    // stand over it.
    void aModalBoxStaysInFrontOfTheWindowsItBlocks_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("inAnotherProgram");
        QTest::addColumn<bool>("keyboardBack");
        QTest::addColumn<bool>("boxInFront");
        QTest::newRow("a dialog of the main window brought up") << true << false << false << true;
        QTest::newRow("a window it does not block brought up") << false << false << false << false;
        QTest::newRow("a dialog brought up while the user is elsewhere") << true << true << false << false;
        QTest::newRow("the same, then the keyboard back to the client") << true << true << true << true;
    }
    void aModalBoxStaysInFrontOfTheWindowsItBlocks()
    {
        QFETCH(bool, blocked);
        QFETCH(bool, inAnotherProgram);
        QFETCH(bool, keyboardBack);
        QFETCH(bool, boxInFront);
        // Without a window manager the windows stack as the program asks: what is raised is raised.
        if (NativeWindows::isRecording() || NativeWindows::managerRuns())
            QSKIP("needs an X server without a window manager");
        using Showing = wndManager::Showing;
        TestMainWindow *main = mainWindowWithTheKeyboard();
        QVERIFY(main);
        // A dialog of the main window, or a window of no owner, as a private chat is.
        QWidget *other = registry()->replaceWnd<TestWindow>(
            QStringLiteral("userinfoWidget"), Showing::Shown, QStringLiteral("d"), 0, 0);
        std::unique_ptr<TestWindow> chat;
        if (!blocked) {
            chat = std::make_unique<TestWindow>(QStringLiteral("chat"), 0, 0, nullptr);
            other = chat.get();
        }
        other->setGeometry(50, 50, 200, 150);
        QVERIFY(takeTheKeyboard(other));
        // A notice over the main window, modal to it. It asks for the keyboard once it is on the screen; whatever
        // the X server answered has come in after the round trip.
        TestWindow box(QStringLiteral("box"), 0, 0, main);
        box.setGeometry(100, 100, 200, 150);
        box.open();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QGuiApplication::sync();
        QTRY_VERIFY(isAbove(&box, other));

        if (inAnotherProgram) {
            QVERIFY(giveTheKeyboardAway());
            QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        }
        other->raise();
        if (keyboardBack) {
            QTRY_VERIFY(isAbove(other, &box));
            askForTheKeyboard(&box);
        }
        if (boxInFront) {
            QTRY_VERIFY(isAbove(&box, other));
        } else {
            QTRY_VERIFY(isAbove(other, &box));
            // Whatever the client would do about it has been done by now.
            QGuiApplication::sync();
            QVERIFY(isAbove(other, &box));
        }
    }

    void skin()
    {
        QCOMPARE(registry()->skinName(), QStringLiteral("green"));
        ZelTheme *theme = GetResourceManager()->theme();
        const int before = theme->skinValue();
        registry()->applySkin(0);
        QCOMPARE(theme->skinValue(), before);
        registry()->applySkin(3);
        QCOMPARE(theme->skinName(), QStringLiteral("green"));
        QCOMPARE(theme->skinValue(), 3);
    }

private:
    // Whether the first window stands above the second on the X server, both children of the root window.
    static bool isAbove(const QWidget *upper, const QWidget *lower)
    {
        xcb_connection_t *xcb = QX11Info::connection();
        xcb_query_tree_reply_t *tree
            = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, xcb_window_t(QX11Info::appRootWindow())), nullptr);
        if (!tree)
            return false;
        // Bottom first.
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const QVector<xcb_window_t> stack(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        const int upperAt = stack.indexOf(xcb_window_t(upper->winId()));
        const int lowerAt = stack.indexOf(xcb_window_t(lower->winId()));
        return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
    }

    // The keyboard goes to another program: none of the client's windows has it.
    static bool giveTheKeyboardAway()
    {
        xcb_connection_t *xcb = QX11Info::connection();
        xcb_generic_error_t *error = xcb_request_check(
            xcb, xcb_set_input_focus_checked(xcb, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME));
        const bool given = !error;
        std::free(error);
        return given;
    }

    // Asks for the keyboard for the window as a click would, at the time of the click: the X server refuses to move
    // the keyboard at a time before it last moved, and the client knows no later time than its last event's.
    static void askForTheKeyboard(QWidget *window)
    {
        QX11Info::setAppTime(QX11Info::getTimestamp());
        window->activateWindow();
    }

    // The registered main window, shown, with the keyboard; null when it did not get it.
    static TestMainWindow *mainWindowWithTheKeyboard()
    {
        auto *main = registry()->replaceWnd<TestMainWindow>(QStringLiteral("MainWidget"), wndManager::Showing::Shown);
        main->setGeometry(0, 0, 400, 300);
        return takeTheKeyboard(main) ? main : nullptr;
    }

    // Shows the window and gives it the keyboard; false when it did not get it.
    static bool takeTheKeyboard(QWidget *window)
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        askForTheKeyboard(window);
        return QTest::qWaitFor([window] { return window->isActiveWindow(); });
    }
};

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    CLogManager::SetApplicationDir(userFolders.logAppFolder());
    AudioApplication app(argc, argv);
    TestWndManager tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_wndManager.moc"

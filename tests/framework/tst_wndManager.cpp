#include "app/AudioApplication.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include "support/TestUserFolders.h"

#include <QPointer>
#include <QStringList>
#include <QtTest>

#include <functional>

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

// A main window with an action-URL handler, reached by the registry through its meta-object.
class TestMainWindow : public SelfWnd
{
    Q_OBJECT

public:
    explicit TestMainWindow(QWidget *parent)
        : SelfWnd(parent)
    { }
    void onServerMsg(uint code, DataHead *) override { journal().append(QStringLiteral("main:%1").arg(code)); }

    int runs = 0;

public slots:
    int execWebProtocal()
    {
        ++runs;
        return 42;
    }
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
        registry().removeAllWnd();
    }
    void cleanupTestCase() { registry().removeAllWnd(); }

    void lookupNeverAddsAnEntry()
    {
        QVERIFY(!registry().getWnd(QStringLiteral("MainWidget")));
        registry().broadcastServerMsg(1, noBlock());
        QVERIFY(journal().isEmpty());
        QVERIFY(!registry().getWnd(QStringLiteral("mainwidget")));
    }

    void replacementDeletesTheOldWindow()
    {
        auto *first = registry().replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("first"), 1, 0);
        QPointer<TestWindow> old(first);
        auto *second = registry().replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("second"), 2, 0);
        QVERIFY(!old.isNull() && !old->isVisible());
        QTRY_VERIFY(old.isNull());
        QCOMPARE(registry().getWnd(QStringLiteral("zoneinfoWidget")), second);
        registry().broadcastServerMsg(7, noBlock());
        QCOMPARE(journal(), QStringList { QStringLiteral("second:7") });
    }

    void replacementFromInsideTheOldWindowDoesNotDeleteItUnderItsFeet()
    {
        QPointer<TestWindow> first(registry().replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Shown, QStringLiteral("first"), 1, 0));
        TestWindow *second = nullptr;
        // As a page slot of the first window would: replace the window while its own code still runs.
        QMetaObject::invokeMethod(first.data(), [&] {
            second = registry().replaceWnd<TestWindow>(
                QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("second"), 2, 0);
            QVERIFY(!first.isNull());
            first->setWindowTitle(QStringLiteral("still alive"));
        });
        QTRY_VERIFY(first.isNull());
        QCOMPARE(registry().getWnd(QStringLiteral("zoneinfoWidget")), second);
    }

    void closingWindowRemovesOnlyItsOwnEntry()
    {
        QPointer<TestWindow> old(registry().replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("old"), 1, 0));
        auto *current = registry().replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("new"), 2, 0);
        registry().removeWnd(QStringLiteral("card_widget"), false, old.data());
        QCOMPARE(registry().getWnd(QStringLiteral("card_widget")), current);
        registry().removeWnd(QStringLiteral("card_widget"), false, current);
        QVERIFY(!registry().getWnd(QStringLiteral("card_widget")));
        delete current;
    }

    void namesCompareCaseSensitively()
    {
        auto *upper = registry().replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("upper"), 0, 0);
        auto *lower = registry().replaceWnd<TestWindow>(
            QStringLiteral("mainWidget"), wndManager::Showing::Hidden, QStringLiteral("lower"), 0, 0);
        QCOMPARE(registry().getWnd(QStringLiteral("MainWidget")), upper);
        QCOMPARE(registry().getWnd(QStringLiteral("mainWidget")), lower);
    }

    void removal()
    {
        auto *kept = registry().replaceWnd<TestWindow>(
            QStringLiteral("inputpassWidget"), wndManager::Showing::Hidden, QStringLiteral("kept"), 0, 0);
        QPointer<TestWindow> keptGuard(kept);
        registry().removeWnd(QStringLiteral("inputpassWidget"), false);
        QVERIFY(!registry().getWnd(QStringLiteral("inputpassWidget")));
        QVERIFY(!keptGuard.isNull());
        delete kept;

        QPointer<TestWindow> gone(registry().replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("gone"), 0, 0));
        registry().removeWnd(QStringLiteral("noSuchWidget"), true);
        QVERIFY(!gone.isNull());
        registry().removeWnd(QStringLiteral("aboutWidget"), true);
        QVERIFY(gone.isNull());

        QPointer<TestWindow> a(registry().replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("a"), 0, 0));
        QPointer<TestWindow> b(registry().replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("b"), 0, 0));
        registry().removeAllWnd();
        QVERIFY(a.isNull() && b.isNull());
        registry().removeAllWnd();
        QVERIFY(!registry().getWnd(QStringLiteral("MainWidget")));
    }

    void aWindowDeletedElsewhereIsNotDeletedAgain()
    {
        auto *window = registry().replaceWnd<TestWindow>(
            QStringLiteral("card_widget"), wndManager::Showing::Hidden, QStringLiteral("card"), 0, 0);
        delete window;
        QVERIFY(!registry().getWnd(QStringLiteral("card_widget")));
        registry().broadcastServerMsg(3, noBlock());
        registry().removeWnd(QStringLiteral("card_widget"), true);
        QVERIFY(journal().isEmpty());
    }

    void noticesReachWindowsInKeyOrder()
    {
        const QStringList names { QStringLiteral("zoneinfoWidget"), QStringLiteral("loginWidget"),
            QStringLiteral("card_widget"), QStringLiteral("aboutWidget"), QStringLiteral("MainWidget"),
            QStringLiteral("changeimgWidget") };
        for (const QString &name : names)
            registry().replaceWnd<TestWindow>(name, wndManager::Showing::Hidden, name, 0, 0);
        QCOMPARE(registry().broadcastServerMsg(1002, noBlock()), 0);
        QCOMPARE(journal(),
            (QStringList { QStringLiteral("MainWidget:1002"), QStringLiteral("aboutWidget:1002"),
                QStringLiteral("card_widget:1002"), QStringLiteral("changeimgWidget:1002"),
                QStringLiteral("loginWidget:1002"), QStringLiteral("zoneinfoWidget:1002") }));
    }

    void handlersMayChangeTheRegistryDuringABroadcast()
    {
        auto *main = registry().replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("main"), 0, 0);
        registry().replaceWnd<TestWindow>(
            QStringLiteral("loginWidget"), wndManager::Showing::Hidden, QStringLiteral("login"), 0, 0);
        registry().replaceWnd<TestWindow>(
            QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("old zone"), 0, 0);
        main->onNotice = [] {
            registry().removeWnd(QStringLiteral("loginWidget"), true);
            registry().replaceWnd<TestWindow>(
                QStringLiteral("zoneinfoWidget"), wndManager::Showing::Hidden, QStringLiteral("new zone"), 0, 0);
            registry().replaceWnd<TestWindow>(
                QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("about"), 0, 0);
        };
        registry().broadcastServerMsg(5, noBlock());
        // The removed and the replaced windows are skipped; windows that came during the walk wait for the next.
        QCOMPARE(journal(), QStringList { QStringLiteral("main:5") });
        main->onNotice = nullptr;
        registry().broadcastServerMsg(6, noBlock());
        QCOMPARE(journal(),
            (QStringList { QStringLiteral("main:5"), QStringLiteral("main:6"), QStringLiteral("about:6"),
                QStringLiteral("new zone:6") }));
    }

    void framesAndActionUrlsGoToTheMainWindowOnly()
    {
        registry().replaceWnd<TestWindow>(
            QStringLiteral("aboutWidget"), wndManager::Showing::Hidden, QStringLiteral("about"), 0, 0);
        const uchar pixel[4] = { 9, 0, 0, 0 };
        registry().forwardImageData(0, 0, pixel, 4, 1, 1);
        QCOMPARE(registry().handleProcessParam(), 0);
        QVERIFY(journal().isEmpty());

        // A main window without a handler.
        registry().replaceWnd<TestWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden, QStringLiteral("plain"), 0, 0);
        QCOMPARE(registry().handleProcessParam(), 0);
        registry().forwardImageData(1, 2, pixel, 4, 1, 1);
        QCOMPARE(journal(), QStringList { QStringLiteral("plain:frame 1 2 4 1 1 9") });

        auto *main = registry().replaceWnd<TestMainWindow>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        QCOMPARE(registry().handleProcessParam(), 42);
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
        auto *window = registry().replaceWnd<TestWindow>(
            QStringLiteral("trymicoWidget"), static_cast<wndManager::Showing>(showing), QStringLiteral("w"), 0, 0);
        QCOMPARE(window->isVisible(), visible);
        QCOMPARE(window->isModal(), modal);
        // The title the task bar shows is the program's name from the string bundle.
        QCOMPARE(window->windowTitle() == QLatin1String("Halvi"), titled);
        QVERIFY(!window->parentWidget());
    }

    void reactivationOfAnOpenWindow()
    {
        const QString name = QStringLiteral("groupinfoWidget");
        auto same = [](int zone, int group) {
            return [zone, group](const TestWindow &w) { return w.zoneId() == zone && w.groupId() == group; };
        };
        auto open = [&](int zone, int group) -> TestWindow * {
            if (auto *open = registry().reactivateWnd<TestWindow>(name, same(zone, group)))
                return open;
            return registry().replaceWnd<TestWindow>(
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

    void skin()
    {
        QCOMPARE(registry().skinName(), QStringLiteral("green"));
        ZelTheme *theme = GetResourceManager()->theme();
        const int before = theme->skinValue();
        registry().applySkin(0);
        QCOMPARE(theme->skinValue(), before);
        registry().applySkin(3);
        QCOMPARE(theme->skinName(), QStringLiteral("green"));
        QCOMPARE(theme->skinValue(), 3);
    }

private:
    static wndManager &registry() { return *AudioApplication::instance()->getWndManager(); }
};

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    TestWndManager tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_wndManager.moc"

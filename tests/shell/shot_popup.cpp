// Shows a system pop-up and a broadcast window on a real X server and saves what the screen shows of them.
#include "ShellTestMain.h"
#include "support/PageHarness.h"
#include "support/WindowShot.h"

#include "shell/popups/broadcastinfo_widget.h"
#include "shell/popups/pop_Mgr.h"
#include "shell/popups/pop_widget.h"

#include <QGuiApplication>
#include <QPointer>
#include <QtTest>

using halvi::test::PageHarness;
using halvi::test::shootWindow;

// The two windows end differently: the pop-up belongs to pop_Mgr and is removed through it, while
// the broadcast window is made here and goes away when closed.
class shot_popup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void popup()
    {
        pop_Mgr::instance()->AddSysPopInfo(R"({"show_time":60})",
            "Scheduled maintenance tonight from 02:00 to 02:30. Rooms stay open, but you may be signed out briefly.",
            501, 1);
        // An empty list gives null here instead of an invalid access. The QPointer also turns null
        // once the window is destroyed, which the end of the test relies on.
        QPointer<pop_widget> window = pop_Mgr::instance()->windows().value(0);
        QVERIFY(window);
        {
            // The inner block destroys the harness before the window whose web view it watches.
            PageHarness page(window->webView());
            QVERIFY(page.waitFor(QStringLiteral("popText !== null")));
            shootWindow(window, QStringLiteral("popup.png"), QSize(322, 178));
        }
        // The check that follows does not wait, so the window must be destroyed before
        // RemoveAllWnd returns.
        pop_Mgr::instance()->RemoveAllWnd();
        QVERIFY(window.isNull());
    }

    void broadcast()
    {
        BroadcastInfo info;
        info.zoneId = 1001;
        info.senderId = 20001;
        // Identity 128 with gender 0 is the pair for which identityImage gives 1_02.png.
        info.identity = 128;
        info.gender = 0;
        info.senderName = QStringLiteral("Mira");
        info.content
            = QStringLiteral("Jazz night in the Lobby at 21:00 — songs and sessions, see www.halvi.example/jazz");
        info.time = 1700000000u;
        auto *window = new broadcastinfo_widget(info);
        QPointer<broadcastinfo_widget> watched = window;
        window->show();
        {
            PageHarness page(window->webView());
            QVERIFY(page.waitFor(QStringLiteral("broadcast !== null")));
            shootWindow(window, QStringLiteral("broadcast.png"), QSize(325, 200));
        }
        window->close();
        // Nothing here deletes the window; closing must do so. The check runs the event loop while
        // it waits, so a deferred deletion passes too.
        QTRY_VERIFY(watched.isNull());
    }
};

HALVI_SHELL_TEST_MAIN(shot_popup)
#include "shot_popup.moc"

#include "platform/NativeWindows.h"

#include "support/TestMain.h"

#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

// Without an X server (the offscreen platform) native window calls are recorded; the X11 road is run by the
// live-video host's end-to-end suite, and the wait for a window manager here on an X server of its own.
class tst_NativeWindows : public QObject
{
    Q_OBJECT

private slots:
    void init() { NativeWindows::clearRecordedCalls(); }

    void recordsUnderOffscreen()
    {
        if (!NativeWindows::isRecording())
            QSKIP("records only without an X server");
        QVERIFY(NativeWindows::isRecording());
        QWindow window;
        window.create();
        const quint64 id = window.winId();
        QVERIFY(NativeWindows::setParent(&window, 0x400007));
        QCOMPARE(NativeWindows::parentOf(id), quint64(0x400007));
        QVERIFY(NativeWindows::hide(0x400001));
        QVERIFY(NativeWindows::show(0x400001));
        QVERIFY(NativeWindows::focus(0x400001));
        QVERIFY(NativeWindows::setParent(&window, 0));
        QCOMPARE(NativeWindows::parentOf(id), quint64(0));
        const QList<NativeWindows::Call> calls = NativeWindows::recordedCalls();
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls.at(0).what, QStringLiteral("parent"));
        QCOMPARE(calls.at(0).window, id);
        QCOMPARE(calls.at(0).other, quint64(0x400007));
        QCOMPARE(calls.at(1).what, QStringLiteral("hide"));
        QCOMPARE(calls.at(3).what, QStringLiteral("focus"));
        QCOMPARE(calls.at(4).other, quint64(0));
        QVERIFY(NativeWindows::geometry(id).isNull());
    }

    // A window exists while its id is not 0 and it has not been marked gone; a parent that is gone is refused.
    void existence()
    {
        QVERIFY(!NativeWindows::exists(0));
        QVERIFY(NativeWindows::exists(0x500001));
        NativeWindows::setWindowGone(0x500001, true);
        QVERIFY(!NativeWindows::exists(0x500001));
        QVERIFY(!NativeWindows::show(0x500001));
        QWindow window;
        window.create();
        QVERIFY(!NativeWindows::setParent(&window, 0x500001));
        QVERIFY(!NativeWindows::setParent(nullptr, 0x500002));
        NativeWindows::setWindowGone(0x500001, false);
        QVERIFY(NativeWindows::exists(0x500001));
    }

    // A fitting is recorded with its rectangle; an empty size or a window that is gone is refused and not recorded.
    void geometryIsRecorded()
    {
        NativeWindows::clearRecordedCalls();
        QVERIFY(NativeWindows::setGeometry(0x700001, QRect(0, 0, 321, 241)));
        QVERIFY(!NativeWindows::setGeometry(0x700001, QRect(0, 0, 0, 241)));
        NativeWindows::setWindowGone(0x700002, true);
        QVERIFY(!NativeWindows::setGeometry(0x700002, QRect(0, 0, 10, 10)));
        NativeWindows::setWindowGone(0x700002, false);
        const QList<NativeWindows::Call> calls = NativeWindows::recordedCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).what, QStringLiteral("geometry"));
        QCOMPARE(calls.at(0).window, quint64(0x700001));
        QCOMPARE(calls.at(0).rect, QRect(0, 0, 321, 241));
    }

    void stylesAreKeptPerWindow()
    {
        QCOMPARE(NativeWindows::style(0x600001), 0u);
        NativeWindows::setStyle(0x600001, 0x56000000);
        NativeWindows::setStyle(0x600002, 0x96000000);
        QCOMPARE(NativeWindows::style(0x600001), 0x56000000u);
        QCOMPARE(NativeWindows::style(0x600002), 0x96000000u);
    }

    // On a real X server, with or without a window manager: a top-level window that was shown and is hidden again
    // is let go of, a child of the root once more.
    void aShownWindowIsReleasedOnceHidden()
    {
        if (NativeWindows::isRecording())
            QSKIP("needs an X server");
        QWindow window;
        window.setGeometry(100, 100, 200, 150);
        window.create();
        const quint64 id = window.winId();
        const quint64 root = NativeWindows::parentOf(id);
        QVERIFY(root != 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A window manager that frames windows has taken this one into its frame by now.
        window.hide();
        QVERIFY(NativeWindows::waitReleased(id, 5000));
        QCOMPARE(NativeWindows::parentOf(id), root);
    }

    // A window inside another one is never taken as let go of: the wait runs out.
    void aWindowInAnotherIsNeverReleased()
    {
        if (NativeWindows::isRecording())
            QSKIP("needs an X server");
        QWindow outer;
        outer.setGeometry(100, 100, 200, 150);
        outer.create();
        QWindow inner;
        inner.setGeometry(0, 0, 50, 50);
        inner.create();
        QVERIFY(NativeWindows::setParent(&inner, outer.winId()));
        // Qt hands its requests to the X server when its event loop turns.
        QTRY_COMPARE(NativeWindows::parentOf(inner.winId()), quint64(outer.winId()));
        QVERIFY(!NativeWindows::waitReleased(inner.winId(), 50));
        QVERIFY(!NativeWindows::waitReleased(0x1FFFFFFF, 50));
    }

    // A window manager is the one client the X server lets redirect the root window's children; one that names
    // itself nowhere is seen all the same. Where none runs, this suite takes that part itself for a while.
    void aManagerIsSeenByItsRedirect()
    {
        if (NativeWindows::isRecording()) {
            QVERIFY(NativeWindows::managerRuns());
            return;
        }
        xcb_connection_t *xcb = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(xcb));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
        const auto redirect = [&](uint32_t mask) {
            xcb_generic_error_t *error
                = xcb_request_check(xcb, xcb_change_window_attributes_checked(xcb, root, XCB_CW_EVENT_MASK, &mask));
            const bool done = error == nullptr;
            std::free(error);
            return done;
        };
        // Refused while a window manager holds the redirect.
        const bool taken = redirect(XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
        const bool seen = NativeWindows::managerRuns();
        const bool seenAfter = taken && redirect(0) ? NativeWindows::managerRuns() : true;
        xcb_disconnect(xcb);
        QVERIFY(seen);
        if (taken)
            QVERIFY(!seenAfter);
    }
};

HALVI_TEST_MAIN(tst_NativeWindows)

#include "tst_NativeWindows.moc"

#include "platform/NativeWindows.h"

#include "support/TestMain.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

// A window of ours that counts the keys it gets.
class KeyCountingWindow : public QWindow
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        QWindow::keyPressEvent(event);
    }
};

// The key codes of the X server's keyboard for the letters "a", "b" and Return, in the order typed.
QList<xcb_keycode_t> typedCodes(xcb_connection_t *xcb)
{
    const xcb_setup_t *setup = xcb_get_setup(xcb);
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(xcb,
        xcb_get_keyboard_mapping(xcb, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    QList<xcb_keycode_t> codes;
    if (!mapping)
        return codes;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perCode = mapping->keysyms_per_keycode;
    const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
    for (const xcb_keysym_t wanted : { xcb_keysym_t(0x61), xcb_keysym_t(0x62), xcb_keysym_t(0xff0d) }) {
        for (int i = 0; i < count; i += perCode) {
            if (symbols[i] == wanted) {
                codes.append(xcb_keycode_t(setup->min_keycode + i / perCode));
                break;
            }
        }
    }
    std::free(mapping);
    return codes;
}

} // namespace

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

    // Recorded: whether a window takes its keys, 1 or 0 as the call's other.
    void takingKeysIsRecorded()
    {
        if (!NativeWindows::isRecording())
            QSKIP("records only without an X server");
        QWindow window;
        window.create();
        QVERIFY(NativeWindows::setTakesKeys(&window, false));
        QVERIFY(NativeWindows::setTakesKeys(&window, true));
        QVERIFY(!NativeWindows::setTakesKeys(nullptr, false));
        const QList<NativeWindows::Call> calls = NativeWindows::recordedCalls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).what, QStringLiteral("keys"));
        QCOMPARE(calls.at(0).window, quint64(window.winId()));
        QCOMPARE(calls.at(0).other, quint64(0));
        QCOMPARE(calls.at(1).other, quint64(1));
    }

    // On a real X server: our window inside another program's window that has the keyboard, the pointer on ours.
    // Leaving its keys, the keys typed go to the other program's window, in the order typed; taking them, they are
    // ours and the other program gets none.
    void keysLeftToTheWindowAround_data()
    {
        QTest::addColumn<bool>("takes");
        QTest::newRow("left to the window around") << false;
        QTest::newRow("taken") << true;
    }

    void keysLeftToTheWindowAround()
    {
        QFETCH(bool, takes);
        if (NativeWindows::isRecording())
            QSKIP("needs an X server");
        // The other program: a connection of its own, and a window of it that takes keys, out of any window
        // manager's hands.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const auto closeOther = qScopeGuard([&] { xcb_disconnect(other); });
        QVERIFY(xcb_get_extension_data(other, &xcb_test_id)->present);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t outer = xcb_generate_id(other);
        const uint32_t values[] = { 1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE };
        xcb_create_window(other, XCB_COPY_FROM_PARENT, outer, screen->root, 0, 0, 200, 150, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(other, outer);
        xcb_flush(other);

        KeyCountingWindow inner;
        inner.setGeometry(0, 0, 200, 150);
        inner.create();
        QVERIFY(NativeWindows::setParent(&inner, outer));
        inner.show();
        const xcb_window_t innerId = xcb_window_t(inner.winId());
        QTRY_VERIFY([&] {
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(other, xcb_get_window_attributes(other, innerId), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable && NativeWindows::parentOf(innerId) == outer;
        }());
        QVERIFY(NativeWindows::setTakesKeys(&inner, takes));

        // The other program has the keyboard; the pointer rests on our window inside it.
        xcb_set_input_focus(other, XCB_INPUT_FOCUS_PARENT, outer, XCB_CURRENT_TIME);
        xcb_warp_pointer(other, XCB_NONE, screen->root, 0, 0, 0, 0, 100, 75);
        const QList<xcb_keycode_t> codes = typedCodes(other);
        QCOMPARE(codes.size(), 3);
        for (const xcb_keycode_t code : codes) {
            xcb_test_fake_input(other, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(other, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(other);

        if (takes) {
            QTRY_COMPARE(inner.keys, codes.size());
            // Whatever the server gave the other program went out with ours: a round trip brings it in.
            std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        }
        QList<xcb_keycode_t> pressed;
        QTRY_VERIFY([&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(other)) {
                if ((event->response_type & ~0x80) == XCB_KEY_PRESS) {
                    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
                    if (key->event == outer && key->child == innerId)
                        pressed.append(key->detail);
                }
                std::free(event);
            }
            return takes || pressed.size() >= codes.size();
        }());
        QCOMPARE(pressed, takes ? QList<xcb_keycode_t>() : codes);
        if (!takes)
            QCOMPARE(inner.keys, 0);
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

    // The keyboard is lost while it is on no window or left on the root window, as when the window that had it is
    // hidden; not while it follows the pointer or is on a window.
    void theKeyboardLostOnNoWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("lost");
        QTest::newRow("no window") << "none" << true;
        QTest::newRow("the root window") << "root" << true;
        QTest::newRow("a window hidden, the keyboard fell back") << "hidden" << true;
        QTest::newRow("following the pointer") << "pointer" << false;
        QTest::newRow("a window") << "window" << false;
    }
    void theKeyboardLostOnNoWindow()
    {
        QFETCH(QString, focus);
        QFETCH(bool, lost);
        if (NativeWindows::isRecording()) {
            QVERIFY(!NativeWindows::keyboardLost());
            return;
        }
        // Another program moves the keyboard, as the user or his window manager would.
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const auto closeOther = qScopeGuard([&] {
            xcb_set_input_focus(other, XCB_INPUT_FOCUS_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
            xcb_disconnect(other);
        });
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
        const xcb_window_t window = xcb_generate_id(other);
        const uint32_t outside = 1;
        xcb_create_window(other, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &outside);
        xcb_map_window(other, window);
        if (focus == QLatin1String("none"))
            xcb_set_input_focus(other, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
        else if (focus == QLatin1String("root"))
            xcb_set_input_focus(other, XCB_INPUT_FOCUS_NONE, screen->root, XCB_CURRENT_TIME);
        else if (focus == QLatin1String("pointer"))
            xcb_set_input_focus(other, XCB_INPUT_FOCUS_NONE, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        else
            xcb_set_input_focus(other, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        if (focus == QLatin1String("hidden"))
            xcb_unmap_window(other, window);
        // Done once the server answered the other program.
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        QCOMPARE(NativeWindows::keyboardLost(), lost);
    }
};

HALVI_TEST_MAIN(tst_NativeWindows)

#include "tst_NativeWindows.moc"

// Push-to-talk with the real Halvi program: the demo user, whose stored talk mode is hold-key with F2, signs in
// and enters zone 1001 by an action link. F2 is typed with the XTest extension, as a keyboard types it: in the
// client's window it talks once per press; while a plain window of another X client (this test) has the focus
// it talks too, and that window still gets the key; a held F2 ends its talk once when the room is left
// (before the room is left). One client runs through the cases in order.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QJsonObject>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::Journeys;
using halvi::test::XTool;

namespace {

const int kCallTimeoutMs = 10000;

const QString kDown = QStringLiteral("ZelAudioClientApp::pushToTalkDown()");
const QString kUp = QStringLiteral("ZelAudioClientApp::pushToTalkUp()");
const QString kExitZone = QStringLiteral("ZelAudioClientApp::exitZone(1001)");
const QString kLocalOnly = QStringLiteral("roomWidget::enableTalkKeyHook the display offers no XInput 2");

const xcb_keysym_t kF2 = 0xFFBF;

// Another program on the display: a plain window of its own connection that can take the keyboard focus and
// counts the F2 presses and releases it gets. It also types keys through XTest, which go, like a keyboard's,
// to whichever window has the focus.
class OtherProgram
{
public:
    ~OtherProgram()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Connects, finds F2's key code and shows the window; false when any of it failed.
    bool open()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_keyCode = keyCodeOf(kF2);
        if (m_keyCode == 0 || !xcb_get_extension_data(m_connection, &xcb_test_id)->present)
            return false;
        // A key held across a case must not repeat: each press is one talk, and a repeat after the room was left
        // would talk again.
        const uint32_t repeatOff[] = { XCB_AUTO_REPEAT_MODE_OFF };
        xcb_change_keyboard_control(m_connection, XCB_KB_AUTO_REPEAT_MODE, repeatOff);
        xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = { screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE };
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 900, 700, 200, 120, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        // The display has no window manager: the window is viewable as soon as the server mapped it.
        const QDeadlineTimer deadline(kCallTimeoutMs);
        while (!deadline.hasExpired()) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable)
                return true;
        }
        return false;
    }

    bool takeFocus()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        return hasFocus();
    }

    bool hasFocus()
    {
        xcb_get_input_focus_reply_t *focus
            = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool ours = focus && focus->focus == m_window;
        std::free(focus);
        return ours;
    }

    // Presses or releases F2 through XTest; false when the server refused.
    bool typeF2(bool down)
    {
        xcb_generic_error_t *error = xcb_request_check(m_connection,
            xcb_test_fake_input_checked(
                m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, m_keyCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
        std::free(error);
        return !error;
    }

    // The F2 presses and releases the window got so far.
    int presses()
    {
        readEvents();
        return m_presses;
    }
    int releases()
    {
        readEvents();
        return m_releases;
    }

private:
    xcb_keycode_t keyCodeOf(xcb_keysym_t keySym)
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t *keySyms = xcb_get_keyboard_mapping_keysyms(map);
            const int length = xcb_get_keyboard_mapping_keysyms_length(map);
            for (int i = 0; i < length && map->keysyms_per_keycode > 0 && found == 0; ++i) {
                if (keySyms[i] == keySym)
                    found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
            }
            std::free(map);
        }
        return found;
    }

    void readEvents()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
                if (key->detail == m_keyCode && key->event == m_window)
                    ++(type == XCB_KEY_PRESS ? m_presses : m_releases);
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_keycode_t m_keyCode = 0;
    int m_presses = 0;
    int m_releases = 0;
};

} // namespace

class e2e_room_ptt : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    OtherProgram m_other;

    QString pid() const { return XTool::pidOf(*m_client); }
    QStringList calls() const { return m_session->logs().callLogLines(); }
    int count(const QString &call) const { return calls().count(call); }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // The stored talk mode: hold-key talking with F2.
        QVERIFY(m_session->storeEngineOptions({ { QStringLiteral("hotkeyMode"), 1 },
            { QStringLiteral("hotkeyCode"), 0x71 }, { QStringLiteral("hotkeyName"), QStringLiteral("F2") } }));
        // Nobody else queues or speaks, so no level bar or mic time keeps the room's pictures changing.
        QVERIFY(m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 } }));
        // Zone 1001 of the demo world, its group "Music corner".
        m_client = m_session->enterRoom(1001, 1001001, QStringLiteral("ptt"));
        QVERIFY(m_client);
        // The stored choice was armed at login.
        QVERIFY(calls().contains(QStringLiteral("ZelAudioClientApp::applyHotkey(1, 113)")));
        QVERIFY(m_other.open());
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_ptt.png")));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client.reset();
        m_session.reset();
    }

    // The client's own window has the focus: one press talks once, one release ends it once.
    void keyInTheClientTalks()
    {
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), pid() }), 0);
        QVERIFY(m_other.typeF2(true));
        QVERIFY(m_other.typeF2(false));
        E2E_WAIT_COMPARE(count(kUp), 1, kCallTimeoutMs);
        QCOMPARE(count(kDown), 1);
        QVERIFY(calls().indexOf(kDown) < calls().indexOf(kUp));
        // The display offers XInput 2: the client hears the whole display, and says nothing of a fallback.
        QVERIFY(!m_session->logs().logHasPrefix(QStringLiteral("ptt"), kLocalOnly));
    }

    // Another program has the focus: the key talks all the same, and that program still gets it.
    void keyInAnotherProgramTalks()
    {
        QVERIFY(m_other.takeFocus());
        const int downs = count(kDown);
        const int ups = count(kUp);
        QVERIFY(m_other.typeF2(true));
        QVERIFY(m_other.typeF2(false));
        E2E_WAIT_COMPARE(count(kUp), ups + 1, kCallTimeoutMs);
        QCOMPARE(count(kDown), downs + 1);
        const QStringList lines = calls();
        QVERIFY(lines.lastIndexOf(kDown) < lines.lastIndexOf(kUp));
        E2E_WAIT_COMPARE(m_other.releases(), 1, kCallTimeoutMs);
        QCOMPARE(m_other.presses(), 1);
        // Nothing took the focus in between, so both keys were typed into the other program.
        QVERIFY(m_other.hasFocus());
    }

    // Held while the other program has the focus: leaving the room ends the talk before the engine leaves the zone.
    void leavingEndsTheTalkFirst()
    {
        QVERIFY(m_other.takeFocus());
        const int downs = count(kDown);
        QVERIFY(m_other.typeF2(true));
        E2E_WAIT(count(kDown) > downs, kCallTimeoutMs);
        QCOMPARE(Journeys::clickLeaveRoom(pid()), 0);
        E2E_WAIT(calls().contains(kExitZone), kCallTimeoutMs);
        const QStringList lines = calls();
        const int lastDown = lines.lastIndexOf(kDown);
        const int exit = lines.indexOf(kExitZone);
        QVERIFY(lastDown < exit);
        QCOMPARE(lines.mid(lastDown, exit - lastDown).count(kUp), 1);
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_ptt_left.png")));
        // The late release is told nothing: the talk already ended.
        const int ups = count(kUp);
        QVERIFY(m_other.typeF2(false));
        E2E_WAIT_COMPARE(m_other.releases(), 2, kCallTimeoutMs);
        QCOMPARE(count(kUp), ups);
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_ptt)
#include "e2e_room_ptt.moc"

// Which window a dialog or a box belongs to, in the real Halvi program under a window manager, as a desktop user
// sees it: the box that says the remembered accounts were not kept comes over the main window that replaced the
// login window, and stays there, answerable, once the login window is gone; the account dialog and the box it
// opened stay above the main window when the user clicks the main window; a box over the main window stays in
// front of another window of the client that it blocks when the user clicks that one.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;

// The account dialog (564 x 383): the birth date's field on its Profile tab, the Apply button in its footer.
const QString kAccountSize = QStringLiteral("@564x383");
const QRect kBirthDateField(300 - 80, 30 + 12 + 3 * 28 + 14 - 10, 160, 20);
constexpr QPoint kApply { 430, 383 - 1 - 22 };
// A message box of the usual size (318 x 143 inside, with its frame and title bar), and its OK button.
const QSize kBoxSize(320, 174);
constexpr QPoint kBoxOk { 272, 151 };
// The daily sign-in window and the x of its title bar.
const QSize kSigninSize(591, 511);
constexpr QPoint kSigninClose { 591 - 16, 12 };
// In a room's head bar: the daily sign-in's calendar, as far right of the middle as it is in any width, and the
// feedback button, as far from the right edge.
constexpr QPoint kCalendarFromTheMiddle { 107, 24 };
constexpr QPoint kFeedbackFromTheRight { 181, 22 };

// One top-level window of a process as the window manager stacks it.
struct Stacked
{
    xcb_window_t id = 0;
    QRect place;
};

// The connection this suite talks to the X server and its window manager through.
class Display
{
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_valid = xcb_get_extension_data(m_connection, &xcb_test_id)->present;
    }
    ~Display() { xcb_disconnect(m_connection); }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isValid() const { return m_valid; }

    // The process's managed windows, bottom first, as the window manager stacks them.
    QList<Stacked> stackOf(qint64 pid)
    {
        QList<Stacked> windows;
        const QVector<uint32_t> stacking = property(m_root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
        for (uint32_t window : stacking) {
            const QVector<uint32_t> owner = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            if (owner.isEmpty() || qint64(owner.first()) != pid)
                continue;
            xcb_get_geometry_reply_t *size
                = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
            xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
            if (size && place)
                windows.append({ window, QRect(place->dst_x, place->dst_y, size->width, size->height) });
            std::free(size);
            std::free(place);
        }
        return windows;
    }

    // A click of the left button at the point of the screen, as the user's hand gives it: the pointer moves
    // there and the button goes down and up through the server's test extension, so the window manager sees it.
    bool click(const QPoint &at)
    {
        bool sent = true;
        const auto fake = [&](uint8_t type, uint8_t detail, int16_t x, int16_t y) {
            xcb_generic_error_t *error = xcb_request_check(m_connection,
                xcb_test_fake_input_checked(m_connection, type, detail, XCB_CURRENT_TIME, m_root, x, y, 0));
            sent = sent && !error;
            std::free(error);
        };
        fake(XCB_MOTION_NOTIFY, 0, int16_t(at.x()), int16_t(at.y()));
        fake(XCB_BUTTON_PRESS, 1, 0, 0);
        fake(XCB_BUTTON_RELEASE, 1, 0, 0);
        return sent;
    }

    // Whether the window manager has handled everything the server gave it before this call: it answers a
    // request for a window's frame sizes in turn, after whatever came before.
    bool windowManagerCaughtUp()
    {
        const xcb_window_t probe = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, probe, m_root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        xcb_client_message_event_t request {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = probe;
        request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&request));
        xcb_flush(m_connection);
        bool answered = false;
        const bool inTime = E2eWait::waitUntil(
            [&] {
                while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                    if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                        const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                        answered = answered || (change->window == probe && change->atom == extents);
                    }
                    std::free(event);
                }
                return answered;
            },
            kWaitMs);
        xcb_destroy_window(m_connection, probe);
        xcb_flush(m_connection);
        return inTime;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QVector<uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        QVector<uint32_t> values;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            values = QVector<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_valid = false;
};

// Where in the stack the process's window of the size stands (its largest window, the main one, for an empty
// size); -1 when it has none.
int levelOf(const QList<Stacked> &stack, const QSize &size = QSize())
{
    int found = -1;
    for (int i = 0; i < stack.size(); ++i) {
        const QSize here = stack.at(i).place.size();
        if (size.isValid() ? here == size
                           : found < 0
                    || here.width() * here.height() > stack.at(found).place.width() * stack.at(found).place.height())
            found = i;
    }
    return found;
}

QString describe(const QList<Stacked> &stack)
{
    QStringList windows;
    for (const Stacked &window : stack)
        windows.append(QStringLiteral("%1x%2").arg(window.place.width()).arg(window.place.height()));
    return windows.join(QStringLiteral(" < "));
}

} // namespace

class e2e_dialog_owner : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<Display> m_display;

    void stopClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
            m_client.reset();
        }
    }

    // Types a birth date that is no date in place of the stored one in the account dialog; false when a step
    // failed.
    static bool typeBadDate(const QString &dialog)
    {
        if (XTool::xtool({ QStringLiteral("focus"), dialog }) != 0 || !XTool::click(dialog, kBirthDateField.center())
            || !XTool::press(dialog, QStringLiteral("End")))
            return false;
        for (int i = 0; i < 12; ++i) {
            if (!XTool::press(dialog, QStringLiteral("BackSpace")))
                return false;
        }
        return XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("abc") }) == 0;
    }

private slots:
    void initTestCase()
    {
        m_display = std::make_unique<Display>();
        QVERIFY(m_display->isValid());
    }

    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
    }

    // A failed case leaves the screen as it was for a look.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_dialog_owner_failed_%1.png").arg(QLatin1String(QTest::currentTestFunction())));
        stopClient();
    }

    // The list of remembered accounts cannot be written (a link to nowhere stands at its name): the sign-in goes
    // on, and the box that says so stands over the main window, still there and answerable after the login
    // window went.
    void theNotKeptBoxOutlivesTheLoginWindow()
    {
        const QString folder
            = m_session->sandbox().environment().value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Tarvo");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::link(m_session->sandbox().root() + QStringLiteral("/nowhere/rec_userlist.json"),
            folder + QStringLiteral("/rec_userlist.json")));

        m_client = m_session->enterHall(QStringLiteral("notkept"));
        QVERIFY(m_client);
        const QString pid = XTool::pidOf(*m_client);
        E2E_WAIT(m_session->logs().logHas(QStringLiteral("notkept"), QStringLiteral("del login wnd(916).")), kWaitMs);
        QVERIFY(m_session->logs().logHas(QStringLiteral("notkept"),
            QStringLiteral("settings: the engine did not keep the remembered account demo; the user is told.")));
        E2E_WAIT(XTool::boxShown(pid), kWaitMs);
        QVERIFY(m_display->windowManagerCaughtUp());

        const QList<Stacked> stack = m_display->stackOf(pid.toLongLong());
        QVERIFY2(levelOf(stack, kBoxSize) > levelOf(stack), qPrintable(describe(stack)));
        QVERIFY(XTool::viewableWindows(pid).contains(XTool::boxRect(pid)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_dialog_owner_not_kept.png")));

        QVERIFY(m_display->click(XTool::boxRect(pid).topLeft() + kBoxOk));
        E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
    }

    // The account dialog refuses a birth date in a box; the user clicks the main window beside them. The dialog
    // and its box stay above the main window.
    void aDialogAndItsBoxStayAboveTheMainWindow()
    {
        m_client = m_session->enterHall(QStringLiteral("owner"));
        QVERIFY(m_client);
        const QString pid = XTool::pidOf(*m_client);
        const QString dialog = pid + kAccountSize;
        QCOMPARE(Journeys::openAccountDialog(pid), dialog);
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(dialog, kBirthDateField)), kWaitMs);
        QVERIFY(typeBadDate(dialog));
        QVERIFY(XTool::click(dialog, kApply));
        E2E_WAIT(XTool::boxShown(pid), kWaitMs);

        // A point of the main window that neither the dialog nor the box covers, where nothing reacts to a click:
        // the hall's empty space below the rooms first.
        const QRect main = XTool::windowRect(pid);
        const QRect covered = XTool::windowRect(dialog).united(XTool::boxRect(pid)).adjusted(-8, -8, 8, 8);
        QVERIFY(main.isValid() && covered.isValid());
        QPoint beside;
        for (const QPoint &at : { main.bottomLeft() + QPoint(40, -40), main.bottomRight() + QPoint(-300, -40) }) {
            if (!covered.contains(at)) {
                beside = at;
                break;
            }
        }
        QVERIFY(!beside.isNull());
        QVERIFY(m_display->click(beside));
        QVERIFY(m_display->windowManagerCaughtUp());

        const QList<Stacked> stack = m_display->stackOf(pid.toLongLong());
        const int mainLevel = levelOf(stack);
        QVERIFY2(levelOf(stack, QSize(564, 383)) > mainLevel, qPrintable(describe(stack)));
        QVERIFY2(levelOf(stack, kBoxSize) > mainLevel, qPrintable(describe(stack)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_dialog_owner_clicked_main.png")));
        QVERIFY(m_display->click(XTool::boxRect(pid).topLeft() + kBoxOk));
        E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
    }

    // In a room the user opens the daily sign-in from the head bar, then clicks the main window's feedback button:
    // no web browser takes the page, and a modal box over the main window says so. He clicks the sign-in window
    // beside the box, then its x: the box stays in front of both windows, and the sign-in stays open until he has
    // answered the box; then its x closes it.
    void aBoxStaysInFrontOfTheWindowsItBlocks()
    {
        QVERIFY(m_session->storeEngineOptions({ { QStringLiteral("signInTipShown"), true } }));
        m_client = m_session->enterRoom(1001, 1001, QStringLiteral("blocks"));
        QVERIFY(m_client);
        const QString pid = XTool::pidOf(*m_client);
        QVERIFY(m_session->shots().stillWindow(pid));
        const int width = XTool::windowRect(pid).width();
        QVERIFY(XTool::handClick(pid, QPoint(width / 2, 0) + kCalendarFromTheMiddle));
        const QString signin = pid + QStringLiteral("@%1x%2").arg(kSigninSize.width()).arg(kSigninSize.height());
        E2E_WAIT(XTool::windowRect(signin).isValid(), kWaitMs);
        QVERIFY(XTool::handClick(pid, QPoint(width - kFeedbackFromTheRight.x(), kFeedbackFromTheRight.y())));
        E2E_WAIT(XTool::boxShown(pid), kWaitMs);
        QVERIFY(m_display->windowManagerCaughtUp());

        const auto boxInFront = [&] {
            const QList<Stacked> stack = m_display->stackOf(pid.toLongLong());
            const int box = levelOf(stack, kBoxSize);
            return box > levelOf(stack, kSigninSize) && box > levelOf(stack);
        };
        const auto stackNow = [&] { return describe(m_display->stackOf(pid.toLongLong())); };
        QVERIFY2(boxInFront(), qPrintable(stackNow()));

        // A point of the sign-in window that the box does not cover, on the page below its title bar.
        const QRect window = XTool::windowRect(signin);
        const QRect covered = XTool::boxRect(pid).adjusted(-8, -8, 8, 8);
        QPoint beside;
        for (const QPoint &at : { window.topLeft() + QPoint(20, 200), window.topRight() + QPoint(-20, 200),
                 window.bottomLeft() + QPoint(20, -20) }) {
            if (!covered.contains(at)) {
                beside = at;
                break;
            }
        }
        QVERIFY(!beside.isNull());
        for (const QPoint &at : { beside, window.topLeft() + kSigninClose }) {
            QVERIFY(m_display->click(at));
            // Once the window manager has handled the click, and raised the window clicked if it does, the box comes
            // back in front; and stays there.
            QVERIFY(m_display->windowManagerCaughtUp());
            E2E_WAIT(boxInFront(), kWaitMs);
            QVERIFY(m_display->windowManagerCaughtUp());
            QVERIFY2(boxInFront(), qPrintable(stackNow()));
            QVERIFY(XTool::viewableWindows(pid).contains(XTool::boxRect(pid)));
            QVERIFY(XTool::windowRect(signin).isValid());
        }
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_dialog_owner_box_in_front.png")));

        QVERIFY(m_display->click(XTool::boxRect(pid).topLeft() + kBoxOk));
        E2E_WAIT(!XTool::boxShown(pid), kWaitMs);
        QVERIFY(XTool::handClick(signin, kSigninClose));
        E2E_WAIT(!XTool::windowRect(signin).isValid(), kWaitMs);
    }
};

HALVI_TEST_MAIN(e2e_dialog_owner)
#include "e2e_dialog_owner.moc"

// The account dialog in the real Halvi program: the demo user opens the settings from the main menu, sees the
// world's devices and the camera's frames in the preview, opens the microphone's drop-down on its field, runs the
// microphone and speaker test until the second microphone passes and the speakers are confirmed, applies, and
// picks the blue skin. A birth date that is no date is refused by the dialog, which says so in a box over its
// middle, with the Profile tab up, and keeps what was typed; the profile stays as it was. OK with a bad date
// keeps the dialog open with the typed signature; with the date mended, OK stores it and closes, and the dialog
// opened again gives the new date's age.
// Every skin's title bar shows its caption in the caption colour; a skin that cannot be stored is not taken and
// the user is told. The close-button choice of the System tab
// holds for the main window's close button: minimise goes to the tray and quit quits, both without asking;
// ask asks; the main menu's exit quits without asking.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"
#include "support/WindowShot.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::LogReader;
using halvi::test::MachinePace;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;

// The head tool bar of the main window sits 193 pixels from the right edge of the 1024-pixel window, 12 from its
// top, 105 by 18; in the hall it shows three 18-pixel buttons, 10 apart, aligned right: the skin button, then
// the drop-down of the main menu.
constexpr int kBarLeft = 1024 - 193;
constexpr int kBarY = 12 + 9;
constexpr int kSkinButtonX = kBarLeft + 59 + 9;
constexpr int kMenuButtonX = kBarLeft + 87 + 9;
// The main menu's entries, 25 pixels each: the personal information first, the settings second.
constexpr int kMenuEntryX = 40;
constexpr int kPersonalInfoY = 12;
constexpr int kSettingsY = 25 + 12;
// Below them the update, the network test, the help sub-menu and changing the user; exit is the last.
constexpr int kExitY = 6 * 25 + 12;

// The account dialog (564 x 383): its page starts 30 pixels down, below the caption; the tabs run down its left
// side, 34 pixels each, the footer's buttons sit at its foot.
const QString kAccountSize = QStringLiteral("@564x383");
constexpr int kTabX = 57;
constexpr int kProfileTabY = 30 + 17;
constexpr int kDevicesTabY = 30 + 2 * 34 + 17;
constexpr int kSystemTabY = 30 + 3 * 34 + 17;
// The System tab's close-button choices, on their rows' text, 28 pixels a row: below the two check boxes and
// the note, two lines of 16 pixels, that automatic sign-in needs a saved password, which the demo's sign-on
// file does not hold.
constexpr int kChoiceX = 280;
constexpr int kAskY = 30 + 12 + 2 * 28 + (2 * 16 + 4) + 13;
constexpr int kTrayY = kAskY + 28;
constexpr int kQuitY = kAskY + 2 * 28;
constexpr int kBirthDateX = 300;
constexpr int kBirthDateY = 30 + 12 + 3 * 28 + 14;
constexpr int kSignY = 30 + 12 + 5 * 28 + 14;
// The nickname's row, which nothing types into; the age's value.
constexpr int kNicknameY = 30 + 12 + 28 + 14;
const QRect kAge(kBirthDateX - 80, 30 + 12 + 6 * 28 + 4, 80, 20);
// The microphone's drop-down, the first row of the devices.
constexpr int kMicListY = 30 + 12 + 13;
constexpr int kTestButtonX = 300;
constexpr int kTestButtonY = 30 + 12 + 4 * 26 + 13;
constexpr int kPreviewButtonX = 520;
constexpr int kPreviewButtonY = 30 + 12 + 5 * 26 + 13;
// The tabs down the dialog's left side.
const QRect kTabs(1, 30, 113, 5 * 34);
// The camera preview's box, in the dialog.
const QRect kPreview(1 + 113 + 16 + 86, 30 + 12 + 6 * 26 + 4, 160, 96);
constexpr int kApplyX = 430;
constexpr int kOkX = kApplyX - 64 - 8;
constexpr int kFooterY = 383 - 1 - 22;

// The microphone and speaker test (389 x 303): its footer's "I hear it", "It does not work" and "Close".
const QString kTestSize = QStringLiteral("@389x303");
constexpr int kHeardX = 150;
constexpr int kFailedX = 250;
constexpr int kCloseX = 345;
constexpr int kTestFooterY = 303 - 1 - 22;

// The skin dialog (463 x 373) and its blue tile.
const QString kSkinSize = QStringLiteral("@463x373");
constexpr int kSkinWidth = 463;
// The page's tiles are 180 x 120, two a row, spread over the width below a 22-pixel margin.
constexpr int kBlueX = 337;
constexpr int kBlueY = 30 + 22 + 60;
constexpr int kLeftTileX = 126;
constexpr int kSecondRowY = kBlueY + 122;
// A dialog's title bar, 30 pixels high; its close button is the last 30 pixels of it, 24 high.
constexpr int kTitleHeight = 30;
constexpr int kTitleButtonWidth = 30;
constexpr int kTitleButtonHeight = 24;

// The main window (1024 x 768) and the close button at the right end of its title bar, 2 pixels from the left
// edge and 3 from the right one.
const QString kMainSize = QStringLiteral("@1024x768");
constexpr int kMainCloseX = 1024 - 3 - 15;
constexpr int kMainCloseY = 12;
// The close question (356 x 217).
const QString kExitSize = QStringLiteral("@356x217");

} // namespace

// Fails the test, saying what is missing, unless the call log gets the lines after the mark.
#define AWAIT_LINES(mark, ...)                                                                                         \
    do {                                                                                                               \
        const QString missing = awaitLines(mark, __VA_ARGS__);                                                         \
        QVERIFY2(missing.isEmpty(), qPrintable(missing));                                                              \
    } while (false)

class e2e_account_settings : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    QString m_pid;

    static bool click(const QString &window, int x, int y) { return XTool::click(window, QPoint(x, y)); }
    static bool key(const QString &window, const char *name) { return XTool::press(window, QLatin1String(name)); }
    // Opens an entry of the main menu under the tool bar's drop-down; false when a step failed.
    bool mainMenu(int entryY) const
    {
        const QRect window = XTool::windowRect(m_pid);
        if (!window.isValid() || !click(m_pid, kMenuButtonX, kBarY))
            return false;
        QRect menu;
        if (!E2eWait::waitUntil([&] { return (menu = XTool::popupRect(m_pid)).isValid(); }, kWaitMs)) {
            qWarning("the main menu did not open");
            return false;
        }
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(kMenuEntryX, entryY);
        return click(m_pid, entry.x(), entry.y())
            && E2eWait::waitUntil([&] { return !XTool::popupRect(m_pid).isValid(); }, kWaitMs);
    }
    // Waits for the client's message box over the dialog of that size (the account dialog unless named), saves
    // the screen with it when a file is named, and answers it; false when a step failed.
    bool answerBox(const QString &shot = QString(), const QString &dialogSize = kAccountSize)
    {
        const QString box = QStringLiteral("-box");
        const auto boxShown = [&] { return XTool::xtool({ box, QStringLiteral("where"), m_pid }) == 0; };
        if (!E2eWait::waitUntil(boxShown, kWaitMs)) {
            qWarning("no message box came");
            return false;
        }
        // The box speaks over the dialog that has something to say.
        const QRect dialog = XTool::windowRect(m_pid + dialogSize);
        const QRect place = XTool::boxRect(m_pid);
        if (!dialog.isValid() || !overWindow(place, dialog)) {
            qWarning("the box at %d,%d %dx%d is not over the dialog at %d,%d %dx%d", place.x(), place.y(),
                place.width(), place.height(), dialog.x(), dialog.y(), dialog.width(), dialog.height());
            return false;
        }
        if (!shot.isEmpty()
            && !XTool::act({ box, QStringLiteral("still"), m_pid, QStringLiteral(HALVI_SCREENSHOT_DIR "/") + shot }))
            return false;
        // The box goes with the key's press; its release finds no box.
        if (!XTool::act({ box, QStringLiteral("key"), m_pid, QStringLiteral("Return"), QStringLiteral("down") }))
            return false;
        (void)XTool::xtool({ box, QStringLiteral("key"), m_pid, QStringLiteral("Return"), QStringLiteral("up") });
        return E2eWait::waitUntil([&] { return !boxShown(); }, kWaitMs);
    }
    // Whether the box stands on the window, its middle on the window's middle.
    static bool overWindow(const QRect &box, const QRect &window)
    {
        return window.contains(box) && (box.center() - window.center()).manhattanLength() <= 4;
    }
    // Clicks into a field of the dialog and types the text in place of what it held; false when a step failed.
    static bool retype(const QString &dialog, int x, int y, int length, const QString &text)
    {
        if (!click(dialog, x, y) || !key(dialog, "End"))
            return false;
        for (int i = 0; i < length; ++i) {
            if (!key(dialog, "BackSpace"))
                return false;
        }
        // The tool types letters and digits by their own names; a dash and a space are keys of other names.
        QString run;
        const auto typeRun = [&] {
            return run.isEmpty() || XTool::xtool({ QStringLiteral("type"), dialog, run }) == 0;
        };
        for (const QChar c : text) {
            if (c.isLetterOrNumber()) {
                run += c;
                continue;
            }
            if (!typeRun() || !key(dialog, c == QLatin1Char('-') ? "minus" : "space"))
                return false;
            run.clear();
        }
        return typeRun();
    }
    // Picks a close-button choice on the account dialog's System tab and applies it; false when a step failed.
    bool chooseOnClose(int choiceY, const QStringList &stored)
    {
        const QString dialog = m_pid + kAccountSize;
        if (!mainMenu(kSettingsY) || !E2eWait::waitUntil([&] { return XTool::windowRect(dialog).isValid(); }, kWaitMs)
            || !pageShown(dialog, kTabs) || !click(dialog, kTabX, kSystemTabY)
            || !pageShown(dialog, QRect(kChoiceX - 60, kAskY - 10, 160, kQuitY - kAskY + 20))
            || !click(dialog, kChoiceX, choiceY)
            || !m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_close_choice.png")))
            return false;
        const int mark = m_session->logs().callLogLines().size();
        if (!click(dialog, kApplyX, kFooterY))
            return false;
        const QString missing = awaitLines(mark, stored);
        if (!missing.isEmpty()) {
            qWarning("%s", qPrintable(missing));
            return false;
        }
        // The dialog goes by its own close button.
        return click(dialog, 564 - kTitleButtonWidth / 2, kTitleButtonHeight / 2)
            && E2eWait::waitUntil([&] { return !XTool::windowRect(dialog).isValid(); }, kWaitMs);
    }
    // A fresh client in the hall, for a case that ends the one before; false when it did not come up.
    bool restartClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
        m_client = m_session->enterHall(QStringLiteral("account"));
        if (!m_client)
            return false;
        m_pid = XTool::pidOf(*m_client);
        return true;
    }
    // Waits until the dialog's page drew the region (window coordinates) and the dialog stands still.
    bool pageShown(const QString &dialog, const QRect &region) const
    {
        return E2eWait::waitUntil(
                   [&] { return ScreenShots::drawn(m_session->shots().windowPart(dialog, region)); }, kWaitMs)
            && m_session->shots().stillWindow(dialog);
    }
    // The call-log lines written since the mark.
    QStringList since(int mark) const { return m_session->logs().callLogLines().mid(mark); }
    // Empty once lines starting with the prefixes follow the mark in their order; else, after a while, what is
    // missing.
    QString awaitLines(int mark, const QStringList &prefixes) const
    {
        QString missing;
        (void)QTest::qWaitFor(
            [&] {
                missing = LogReader::inOrder(since(mark), prefixes);
                return missing.isEmpty();
            },
            kWaitMs);
        return missing;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // Each camera frame is numbered, so two pictures of the preview differ only when frames arrive.
        QVERIFY(m_session->useWorld(
            QJsonObject { { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("videoFrameNumbers"), true } }));
        m_client = m_session->enterHall(QStringLiteral("account"));
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
    }

    // A failed case leaves the screen as it was for a look.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_account_failed_%1.png").arg(QLatin1String(QTest::currentTestFunction())));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
    }

    // Settings from the main menu: the world's devices, and the camera's frames in the preview once asked for.
    void settingsShowTheCamera()
    {
        const QString dialog = m_pid + kAccountSize;
        QVERIFY(mainMenu(kSettingsY));
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(pageShown(dialog, kTabs));

        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, kTabX, kDevicesTabY));
        // Shown, the preview's plug-in names its window, which the camera's frames are drawn into.
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setVideoHwnd(") });
        QVERIFY(click(dialog, kPreviewButtonX, kPreviewButtonY));
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::stopVideoCapture("),
                QStringLiteral("ZelAudioClientApp::startVideoCapture(0, 200, ") });
        const QStringList lines = since(mark);
        const QString start
            = lines.at(LogReader::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::startVideoCapture(")));
        QVERIFY2(!start.endsWith(QStringLiteral(", 0)")), qPrintable(start));
        // The simulated camera's picture changes from frame to frame: the box shows something, and not one still.
        QImage first;
        E2E_WAIT(ScreenShots::drawn(first = m_session->shots().windowPart(dialog, kPreview)), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(dialog, kPreview) != first, kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_account_settings.png")));
    }

    // The microphone's drop-down opens on its field in the dialog, and goes with Escape, the choice unchanged.
    void microphoneListOverTheDialog()
    {
        const QString dialog = m_pid + kAccountSize;
        const QRect shown = XTool::windowRect(dialog);
        QVERIFY(shown.isValid());
        QVERIFY(click(dialog, kBirthDateX, kMicListY));
        QRect list;
        E2E_WAIT((list = XTool::popupRect(m_pid)).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_account_mic_list.png")));
        // The list stands on or under its field, within the dialog's width.
        const QPoint field = shown.topLeft() + QPoint(kBirthDateX, kMicListY);
        QVERIFY2(list.left() >= shown.left() && list.right() <= shown.right() && list.left() <= field.x()
                && list.top() <= field.y() + 20 && list.bottom() >= field.y() - 20,
            qPrintable(QStringLiteral("list at %1,%2 %3x%4, field at %5,%6")
                           .arg(list.x())
                           .arg(list.y())
                           .arg(list.width())
                           .arg(list.height())
                           .arg(field.x())
                           .arg(field.y())));
        QVERIFY(key(dialog, "Escape"));
        E2E_WAIT(!XTool::popupRect(m_pid).isValid(), kWaitMs);
    }

    // The test: the first microphone stays silent, the second passes by its level, the first speakers are
    // confirmed; closing hands the pair to the account dialog, which stores it, and apply stores it again.
    void microphoneTestAndApply()
    {
        const QString account = m_pid + kAccountSize;
        const QString test = m_pid + kTestSize;
        int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(account, kTestButtonX, kTestButtonY));
        E2E_WAIT(XTool::windowRect(test).isValid(), kWaitMs);
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::startAudioTest("),
                QStringLiteral("ZelAudioClientApp::getTestMicLevel(") });
        QVERIFY(m_session->shots().stillWindow(test));

        mark = m_session->logs().callLogLines().size();
        QVERIFY(click(test, kFailedX, kTestFooterY));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::startAudioTest(0, ") });
        QVERIFY(click(test, kFailedX, kTestFooterY));
        // The headset's level passes the microphone at the next poll.
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::startAudioTest(1, "),
                QStringLiteral("ZelAudioClientApp::getTestMicLevel(") });
        QVERIFY(m_session->shots().stillWindow(test));
        mark = m_session->logs().callLogLines().size();
        QVERIFY(click(test, kFailedX, kTestFooterY));
        // The speakers' test starts: the microphone's polls end with it.
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::stopAudioTest(") });
        QVERIFY(click(test, kHeardX, kTestFooterY));
        QVERIFY(m_session->shots().saveStillScreen(test, QStringLiteral("e2e_mic_test.png")));

        mark = m_session->logs().callLogLines().size();
        QVERIFY(click(test, kCloseX, kTestFooterY));
        E2E_WAIT(!XTool::windowRect(test).isValid(), kWaitMs);
        const QStringList stored { QStringLiteral("ZelAudioClientApp::setAVSettings("),
            QStringLiteral("ZelAudioClientApp::setMicDevice(1, \"Headset microphone\")"),
            QStringLiteral("ZelAudioClientApp::setSpeakerDevice(0, \"Built-in speakers\")") };
        AWAIT_LINES(mark, stored);

        mark = m_session->logs().callLogLines().size();
        QVERIFY(click(account, kApplyX, kFooterY));
        AWAIT_LINES(mark, stored);
        const QStringList lines = since(mark);
        const QString settings = lines.at(LogReader::indexOfPrefix(lines, stored.first()));
        QVERIFY2(settings.contains(QStringLiteral("\"Headset microphone\", \"Built-in speakers\", \"Front camera\"")),
            qPrintable(settings));
        // Nothing of the profile changed: apply sends none of it.
        QCOMPARE(LogReader::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::setUserInfo(")), -1);
    }

    // A birth date that is no date: the dialog refuses it with a box, sends nothing and keeps what was typed;
    // applied from the System tab, the box comes with the Profile tab up. Opened again, the dialog shows the
    // profile as it was.
    void refusedBirthDate()
    {
        const QString dialog = m_pid + kAccountSize;
        QVERIFY(click(dialog, kTabX, kProfileTabY));
        const QRect field(kBirthDateX - 80, kBirthDateY - 10, 160, 20);
        QVERIFY(pageShown(dialog, field));
        const QImage stored = m_session->shots().windowPart(dialog, field);
        QVERIFY(ScreenShots::drawn(stored));
        const QRect nickname(kBirthDateX - 80, kNicknameY - 10, 160, 20);
        const QImage profile = m_session->shots().windowPart(dialog, nickname);
        QVERIFY(ScreenShots::drawn(profile));

        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(click(dialog, kBirthDateX, kBirthDateY));
        QVERIFY(key(dialog, "End"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(key(dialog, "BackSpace"));
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), dialog, QStringLiteral("abc") }), 0);
        QVERIFY(click(dialog, kTabX, kSystemTabY));
        E2E_WAIT(m_session->shots().windowPart(dialog, nickname) != profile, kWaitMs);
        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, kApplyX, kFooterY));
        QVERIFY(answerBox(QStringLiteral("e2e_account_refused.png")));
        E2E_WAIT(m_session->shots().windowPart(dialog, nickname) == profile, kWaitMs);

        // The dialog stays with the typed date: apply refuses it again.
        QVERIFY(XTool::windowRect(dialog).isValid());
        QVERIFY(click(dialog, kApplyX, kFooterY));
        QVERIFY(answerBox());
        QCOMPARE(LogReader::indexOfPrefix(since(mark), QStringLiteral("ZelAudioClientApp::setUserInfo(")), -1);

        // Opened afresh, the dialog shows the stored date, as before the edit.
        QVERIFY(mainMenu(kPersonalInfoY));
        E2E_WAIT(m_session->shots().windowPart(dialog, field) == stored, kWaitMs);
    }

    // OK with a new signature and a date that is no date: the box comes while the dialog is still open, and the
    // dialog keeps the signature and the date as typed, with nothing sent. With the date mended OK sends the
    // profile and closes; opened again, the dialog shows the new signature.
    void okWithBadDateKeepsTheDialog()
    {
        const QString dialog = m_pid + kAccountSize;
        QVERIFY(XTool::windowRect(dialog).isValid());
        QVERIFY(click(dialog, kTabX, kProfileTabY));
        const QRect sign(kBirthDateX - 80, kSignY - 10, 160, 20);
        QVERIFY(pageShown(dialog, sign));
        const QImage storedSign = m_session->shots().windowPart(dialog, sign);
        const QImage storedAge = m_session->shots().windowPart(dialog, kAge);
        QVERIFY(ScreenShots::drawn(storedAge));

        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(retype(dialog, kBirthDateX, kSignY, 24, QStringLiteral("out on sundays")));
        // The caret moves on to the date, so the signature's field is still from here on.
        QVERIFY(retype(dialog, kBirthDateX, kBirthDateY, 12, QStringLiteral("1990-13-45")));
        QImage typedSign;
        E2E_WAIT(ScreenShots::drawn(typedSign = m_session->shots().windowPart(dialog, sign)) && typedSign != storedSign
                && m_session->shots().windowPart(dialog, sign) == typedSign,
            kWaitMs);

        int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, kOkX, kFooterY));
        const auto boxShown = [&] {
            return XTool::xtool({ QStringLiteral("-box"), QStringLiteral("where"), m_pid }) == 0;
        };
        E2E_WAIT(boxShown(), kWaitMs);
        // The box speaks over the dialog, which stays.
        QVERIFY(XTool::windowRect(dialog).isValid());
        QVERIFY(answerBox(QStringLiteral("e2e_account_ok_refused.png")));
        QVERIFY(XTool::windowRect(dialog).isValid());
        E2E_WAIT(m_session->shots().windowPart(dialog, sign) == typedSign, kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_account_ok_kept.png")));
        for (const char *stored : { "setUserInfo(", "setAVSettings(", "setAutoRun(", "stopVideoCapture(" })
            QCOMPARE(LogReader::indexOfPrefix(since(mark), QStringLiteral("ZelAudioClientApp::") + stored), -1);

        mark = m_session->logs().callLogLines().size();
        // The keyboard comes back to the dialog from the box that had it.
        QCOMPARE(XTool::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(retype(dialog, kBirthDateX, kBirthDateY, 12, QStringLiteral("1990-04-12")));
        QVERIFY(click(dialog, kOkX, kFooterY));
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::setUserInfo(6, 0, 1, \"out on sundays\", \"1990-04-12\""),
                QStringLiteral("ZelAudioClientApp::setAVSettings("), QStringLiteral("ZelAudioClientApp::setAutoRun("),
                QStringLiteral("ZelAudioClientApp::stopVideoCapture(") });
        E2E_WAIT(!XTool::windowRect(dialog).isValid(), kWaitMs);

        QVERIFY(mainMenu(kPersonalInfoY));
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        E2E_WAIT(m_session->shots().windowPart(dialog, sign) == typedSign, kWaitMs);
        // The page fills the profile at once: the age beside the signature is the new date's.
        const QImage age = m_session->shots().windowPart(dialog, kAge);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_account_new_age.png")));
        QVERIFY(ScreenShots::drawn(age));
        QVERIFY2(age != storedAge, "the age is the one of the birth date before");
    }

    // The skin button's dialog: the blue tile stores skin 2.
    void blueSkin()
    {
        const QString dialog = m_pid + kSkinSize;
        QVERIFY(click(m_pid, kSkinButtonX, kBarY));
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(pageShown(dialog, QRect(kBlueX - 60, kBlueY - 40, 120, 80)));
        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, kBlueX, kBlueY));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setSkin(2)") });
        QVERIFY(m_session->shots().saveStillScreen(dialog, QStringLiteral("e2e_skin.png")));
    }

    // Each tile recolours the title bars, the skin dialog's own too: the caption and the close button's cross
    // are drawn in the skin's caption colour on its title colour (dark text on the black skin's bar was near
    // invisible).
    void titleTextInEverySkin_data()
    {
        QTest::addColumn<QPoint>("tile");
        QTest::addColumn<int>("skin");
        // The colours of the shipped theme.
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("caption");
        QTest::newRow("black") << QPoint(kLeftTileX, kSecondRowY) << 3 << QColor(0x2b2b2b) << QColor(0xf0f0f0);
        QTest::newRow("brown") << QPoint(kBlueX, kSecondRowY) << 4 << QColor(0x8a5a3c) << QColor(0xffffff);
        QTest::newRow("green") << QPoint(kLeftTileX, kBlueY) << 1 << QColor(0x2aa58f) << QColor(0xffffff);
        QTest::newRow("blue") << QPoint(kBlueX, kBlueY) << 2 << QColor(0x2d7fd3) << QColor(0xffffff);
    }

    void titleTextInEverySkin()
    {
        QFETCH(QPoint, tile);
        QFETCH(int, skin);
        QFETCH(QColor, title);
        QFETCH(QColor, caption);
        const QString dialog = m_pid + kSkinSize;
        QVERIFY(XTool::windowRect(dialog).isValid());
        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, tile.x(), tile.y()));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setSkin(%1)").arg(skin) });

        const QRect bar(0, 0, kSkinWidth, kTitleHeight);
        QImage picture;
        E2E_WAIT((picture = m_session->shots().windowPart(dialog, bar)).pixelColor(kSkinWidth / 2, kTitleHeight - 2)
                == title,
            kWaitMs);
        QVERIFY(m_session->shots().stillWindow(dialog));
        picture = m_session->shots().windowPart(dialog, bar);
        // Pixels nearer the caption colour than the title colour: the text and the cross (whose thin strokes are
        // mostly smoothed edges, so nearness counts, not an exact colour).
        const auto inCaptionColour
            = [&](const QRect &area) { return halvi::test::pixelsNearer(picture, area, caption, title); };
        const QRect captionArea(0, 0, kSkinWidth / 2, kTitleHeight);
        const QRect closeArea(kSkinWidth - kTitleButtonWidth, 0, kTitleButtonWidth, kTitleButtonHeight);
        if (skin == 3)
            QVERIFY(picture.save(QStringLiteral(HALVI_SCREENSHOT_DIR "/e2e_skin_black_title.png")));
        QVERIFY2(inCaptionColour(captionArea) >= 10, qPrintable(QString::number(inCaptionColour(captionArea))));
        QVERIFY2(inCaptionColour(closeArea) >= 3, qPrintable(QString::number(inCaptionColour(closeArea))));
    }

    // The engine's options file cannot be written (a folder stands where it should be): a skin tile tells the
    // user in a message box over the skin dialog, which stays; the skin stored before stays and the main log says
    // which change was not kept. Once the file can be written, the same tile stores the skin.
    void aSkinThatCannotBeStored()
    {
        const QString options = m_session->engineOptionsPath();
        const auto storedSkin = [&options] {
            QFile file(options);
            if (!file.open(QIODevice::ReadOnly))
                return 0;
            return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("skin")).toInt(1);
        };
        const int before = storedSkin();
        QVERIFY(before != 0);
        // A tile of a skin other than the stored one: blue, or green when blue is stored.
        const int skin = before == 2 ? 1 : 2;
        const QPoint tile = skin == 2 ? QPoint(kBlueX, kBlueY) : QPoint(kLeftTileX, kBlueY);
        const QString dialog = m_pid + kSkinSize;
        if (!XTool::windowRect(dialog).isValid())
            QVERIFY(click(m_pid, kSkinButtonX, kBarY));
        E2E_WAIT(XTool::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(pageShown(dialog, QRect(kBlueX - 60, kBlueY - 40, 120, 80)));

        const QString aside = options + QStringLiteral(".aside");
        QVERIFY(QFile::rename(options, aside));
        auto restore = qScopeGuard([&] { (void)(QDir(options).removeRecursively() && QFile::rename(aside, options)); });
        QVERIFY(QDir().mkpath(options + QStringLiteral("/inside")));
        const int mark = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, tile.x(), tile.y()));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setSkin(%1)").arg(skin) });
        QVERIFY(answerBox(QStringLiteral("e2e_skin_not_saved.png"), kSkinSize));
        QVERIFY(XTool::windowRect(dialog).isValid());
        const auto logged = [&] {
            const QStringList messages = m_session->logs().logMessages(QStringLiteral("account"));
            return std::any_of(messages.begin(), messages.end(),
                [](const QString &m) { return m.contains(QStringLiteral("the engine did not keep the skin")); });
        };
        E2E_WAIT(logged(), kWaitMs);

        restore.dismiss();
        QVERIFY(QDir(options).removeRecursively());
        QVERIFY(QFile::rename(aside, options));
        QCOMPARE(storedSkin(), before);
        const int again = m_session->logs().callLogLines().size();
        QVERIFY(click(dialog, tile.x(), tile.y()));
        AWAIT_LINES(again, { QStringLiteral("ZelAudioClientApp::setSkin(%1)").arg(skin) });
        E2E_WAIT(storedSkin() == skin, kWaitMs);
        QVERIFY(!XTool::boxShown(m_pid));
    }

    // Minimise: the main window's close button puts the window into the tray without asking; the program
    // keeps running.
    void closeButtonMinimises()
    {
        QProcess tray;
        tray.start(QStringLiteral(HALVI_E2E_XTOOL), { QStringLiteral("tray") });
        QVERIFY(tray.waitForStarted(MachinePace::paced(kWaitMs)));
        E2E_WAIT(tray.readAllStandardOutput().contains("ready") || tray.state() != QProcess::Running, kWaitMs);
        QCOMPARE(tray.state(), QProcess::Running);

        QVERIFY(chooseOnClose(kTrayY,
            { QStringLiteral("ZelAudioClientApp::setExitOption(1)"),
                QStringLiteral("ZelAudioClientApp::setExitRemembered(true)") }));
        const QString main = m_pid + kMainSize;
        QVERIFY(XTool::windowRect(main).isValid());
        QVERIFY(click(main, kMainCloseX, kMainCloseY));
        E2E_WAIT(!XTool::windowRect(main).isValid(), kWaitMs);
        QVERIFY(!XTool::windowRect(m_pid + kExitSize).isValid());
        QCOMPARE(m_client->state(), QProcess::Running);
        tray.kill();
        tray.waitForFinished();
    }

    // Quit: the close button ends the program without asking.
    void closeButtonQuits()
    {
        QVERIFY(restartClient());
        QVERIFY(chooseOnClose(kQuitY,
            { QStringLiteral("ZelAudioClientApp::setExitOption(0)"),
                QStringLiteral("ZelAudioClientApp::setExitRemembered(true)") }));
        QVERIFY(click(m_pid + kMainSize, kMainCloseX, kMainCloseY));
        QVERIFY(m_client->waitForFinished(MachinePace::paced(kWaitMs)));
        QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_client->exitCode(), 0);
    }

    // Ask: the close button asks, and nothing happens when the question is closed; the main menu's exit then
    // quits without asking.
    void closeButtonAsksAndExitQuits()
    {
        QVERIFY(restartClient());
        QVERIFY(chooseOnClose(kAskY, { QStringLiteral("ZelAudioClientApp::setExitRemembered(false)") }));
        const QString main = m_pid + kMainSize;
        QVERIFY(click(main, kMainCloseX, kMainCloseY));
        const QString question = m_pid + kExitSize;
        E2E_WAIT(XTool::windowRect(question).isValid(), kWaitMs);
        QVERIFY(pageShown(question, QRect(0, kTitleHeight, 356, 217 - kTitleHeight)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_close_question.png")));
        QVERIFY(click(question, 356 - kTitleButtonWidth / 2, kTitleButtonHeight / 2));
        E2E_WAIT(!XTool::windowRect(question).isValid(), kWaitMs);
        QVERIFY(XTool::windowRect(main).isValid());
        QCOMPARE(m_client->state(), QProcess::Running);

        QVERIFY(mainMenu(kExitY));
        QVERIFY(m_client->waitForFinished(MachinePace::paced(kWaitMs)));
        QCOMPARE(m_client->exitCode(), 0);
    }
};

HALVI_TEST_MAIN(e2e_account_settings)
#include "e2e_account_settings.moc"

// The account dialog in the real Halvi program: the demo user opens the settings from the main menu, sees the
// world's devices and the camera's frames in the preview, runs the microphone and speaker test until the second
// microphone passes and the speakers are confirmed, applies, and picks the blue skin. A birth date that is no
// date is refused by the engine: the dialog says so, keeps what was typed, and the profile stays as it was.
#include "E2eSession.h"
#include "support/TestMain.h"

#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;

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

// The account dialog (564 x 383): its page starts 30 pixels down, below the caption; the tabs run down its left
// side, 34 pixels each, the footer's buttons sit at its foot.
const QString kAccountSize = QStringLiteral("@564x383");
constexpr int kTabX = 57;
constexpr int kProfileTabY = 30 + 17;
constexpr int kDevicesTabY = 30 + 2 * 34 + 17;
constexpr int kBirthDateX = 300;
constexpr int kBirthDateY = 30 + 12 + 3 * 28 + 14;
constexpr int kTestButtonX = 300;
constexpr int kTestButtonY = 30 + 12 + 4 * 26 + 13;
constexpr int kPreviewButtonX = 520;
constexpr int kPreviewButtonY = 30 + 12 + 5 * 26 + 13;
// The tabs down the dialog's left side.
const QRect kTabs(1, 30, 113, 5 * 34);
// The camera preview's box, in the dialog.
const QRect kPreview(1 + 113 + 16 + 86, 30 + 12 + 6 * 26 + 4, 160, 96);
constexpr int kApplyX = 430;
constexpr int kFooterY = 383 - 1 - 22;

// The microphone and speaker test (389 x 303): its footer's "I hear it", "It does not work" and "Close".
const QString kTestSize = QStringLiteral("@389x303");
constexpr int kHeardX = 150;
constexpr int kFailedX = 250;
constexpr int kCloseX = 345;
constexpr int kTestFooterY = 303 - 1 - 22;

// The skin dialog (463 x 373) and its blue tile.
const QString kSkinSize = QStringLiteral("@463x373");
// The page's tiles are 180 x 120, two a row, spread over the width below a 22-pixel margin.
constexpr int kBlueX = 337;
constexpr int kBlueY = 30 + 22 + 60;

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

    static bool click(const QString &window, int x, int y) { return E2eSession::click(window, QPoint(x, y)); }
    static bool key(const QString &window, const char *name) { return E2eSession::press(window, QLatin1String(name)); }
    // Opens an entry of the main menu under the tool bar's drop-down; false when a step failed.
    bool mainMenu(int entryY) const
    {
        const QRect window = E2eSession::windowRect(m_pid);
        if (!window.isValid() || !click(m_pid, kMenuButtonX, kBarY))
            return false;
        QRect menu;
        if (!E2eSession::waitUntil([&] { return (menu = E2eSession::popupRect(m_pid)).isValid(); }, kWaitMs)) {
            qWarning("the main menu did not open");
            return false;
        }
        const QPoint entry = menu.topLeft() - window.topLeft() + QPoint(kMenuEntryX, entryY);
        return click(m_pid, entry.x(), entry.y())
            && E2eSession::waitUntil([&] { return !E2eSession::popupRect(m_pid).isValid(); }, kWaitMs);
    }
    // Waits for the client's message box, saves the screen with it when a file is named, and answers it; false
    // when a step failed.
    bool answerBox(const QString &shot = QString())
    {
        const QString box = QStringLiteral("-box");
        const auto boxShown = [&] { return E2eSession::xtool({ box, QStringLiteral("where"), m_pid }) == 0; };
        if (!E2eSession::waitUntil(boxShown, kWaitMs)) {
            qWarning("no message box came");
            return false;
        }
        if (!shot.isEmpty()
            && !E2eSession::act(
                { box, QStringLiteral("still"), m_pid, QStringLiteral(HALVI_SCREENSHOT_DIR "/") + shot }))
            return false;
        // The box goes with the key's press; its release finds no box.
        if (!E2eSession::act({ box, QStringLiteral("key"), m_pid, QStringLiteral("Return"), QStringLiteral("down") }))
            return false;
        (void)E2eSession::xtool({ box, QStringLiteral("key"), m_pid, QStringLiteral("Return"), QStringLiteral("up") });
        return E2eSession::waitUntil([&] { return !boxShown(); }, kWaitMs);
    }
    // Waits until the dialog's page drew the region (window coordinates) and the dialog stands still.
    bool pageShown(const QString &dialog, const QRect &region) const
    {
        return E2eSession::waitUntil([&] { return E2eSession::drawn(m_session->windowPart(dialog, region)); }, kWaitMs)
            && m_session->stillWindow(dialog);
    }
    // The call-log lines written since the mark.
    QStringList since(int mark) const { return m_session->callLogLines().mid(mark); }
    // Empty once lines starting with the prefixes follow the mark in their order; else, after a while, what is
    // missing.
    QString awaitLines(int mark, const QStringList &prefixes) const
    {
        QString missing;
        (void)QTest::qWaitFor(
            [&] {
                missing = E2eSession::inOrder(since(mark), prefixes);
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
        m_pid = E2eSession::pidOf(*m_client);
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
        E2E_WAIT(E2eSession::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(pageShown(dialog, kTabs));

        const int mark = m_session->callLogLines().size();
        QVERIFY(click(dialog, kTabX, kDevicesTabY));
        // Shown, the preview's plug-in names its window, which the camera's frames are drawn into.
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setVideoHwnd(") });
        QVERIFY(click(dialog, kPreviewButtonX, kPreviewButtonY));
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::stopVideoCapture("),
                QStringLiteral("ZelAudioClientApp::startVideoCapture(0, 200, ") });
        const QStringList lines = since(mark);
        const QString start
            = lines.at(E2eSession::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::startVideoCapture(")));
        QVERIFY2(!start.endsWith(QStringLiteral(", 0)")), qPrintable(start));
        // The simulated camera's picture changes from frame to frame: the box shows something, and not one still.
        QImage first;
        E2E_WAIT(E2eSession::drawn(first = m_session->windowPart(dialog, kPreview)), kWaitMs);
        E2E_WAIT(m_session->windowPart(dialog, kPreview) != first, kWaitMs);
        QVERIFY(m_session->saveScreen(QStringLiteral("e2e_account_settings.png")));
    }

    // The test: the first microphone stays silent, the second passes by its level, the first speakers are
    // confirmed; closing hands the pair to the account dialog, which stores it, and apply stores it again.
    void microphoneTestAndApply()
    {
        const QString account = m_pid + kAccountSize;
        const QString test = m_pid + kTestSize;
        int mark = m_session->callLogLines().size();
        QVERIFY(click(account, kTestButtonX, kTestButtonY));
        E2E_WAIT(E2eSession::windowRect(test).isValid(), kWaitMs);
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::startAudioTest("),
                QStringLiteral("ZelAudioClientApp::getTestMicLevel(") });
        QVERIFY(m_session->stillWindow(test));

        mark = m_session->callLogLines().size();
        QVERIFY(click(test, kFailedX, kTestFooterY));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::startAudioTest(0, ") });
        QVERIFY(click(test, kFailedX, kTestFooterY));
        // The headset's level passes the microphone at the next poll.
        AWAIT_LINES(mark,
            { QStringLiteral("ZelAudioClientApp::startAudioTest(1, "),
                QStringLiteral("ZelAudioClientApp::getTestMicLevel(") });
        QVERIFY(m_session->stillWindow(test));
        mark = m_session->callLogLines().size();
        QVERIFY(click(test, kFailedX, kTestFooterY));
        // The speakers' test starts: the microphone's polls end with it.
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::stopAudioTest(") });
        QVERIFY(click(test, kHeardX, kTestFooterY));
        QVERIFY(m_session->saveStillScreen(test, QStringLiteral("e2e_mic_test.png")));

        mark = m_session->callLogLines().size();
        QVERIFY(click(test, kCloseX, kTestFooterY));
        E2E_WAIT(!E2eSession::windowRect(test).isValid(), kWaitMs);
        const QStringList stored { QStringLiteral("ZelAudioClientApp::setAVSettings("),
            QStringLiteral("ZelAudioClientApp::setMicDevice(1, \"Headset microphone\")"),
            QStringLiteral("ZelAudioClientApp::setSpeakerDevice(0, \"Built-in speakers\")") };
        AWAIT_LINES(mark, stored);

        mark = m_session->callLogLines().size();
        QVERIFY(click(account, kApplyX, kFooterY));
        AWAIT_LINES(mark, stored);
        const QStringList lines = since(mark);
        const QString settings = lines.at(E2eSession::indexOfPrefix(lines, stored.first()));
        QVERIFY2(settings.contains(QStringLiteral("\"Headset microphone\", \"Built-in speakers\", \"Front camera\"")),
            qPrintable(settings));
        // Nothing of the profile changed: apply sends none of it.
        QCOMPARE(E2eSession::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::setUserInfo(")), -1);
    }

    // A birth date that is no date: the engine refuses it, the dialog says so and keeps what was typed; opened
    // again, the dialog shows the profile as it was.
    void refusedBirthDate()
    {
        const QString dialog = m_pid + kAccountSize;
        QVERIFY(click(dialog, kTabX, kProfileTabY));
        const QRect field(kBirthDateX - 80, kBirthDateY - 10, 160, 20);
        QVERIFY(pageShown(dialog, field));
        const QImage stored = m_session->windowPart(dialog, field);
        QVERIFY(E2eSession::drawn(stored));

        QCOMPARE(E2eSession::xtool({ QStringLiteral("focus"), dialog }), 0);
        QVERIFY(click(dialog, kBirthDateX, kBirthDateY));
        QVERIFY(key(dialog, "End"));
        for (int i = 0; i < 12; ++i)
            QVERIFY(key(dialog, "BackSpace"));
        QCOMPARE(E2eSession::xtool({ QStringLiteral("type"), dialog, QStringLiteral("abc") }), 0);
        int mark = m_session->callLogLines().size();
        QVERIFY(click(dialog, kApplyX, kFooterY));
        const QString sent = QStringLiteral(
            "ZelAudioClientApp::setUserInfo(4, 0, 1, \"Just looking around.\", \"abc\", \"Demo\", \"Lisbon\")");
        AWAIT_LINES(mark, { sent, QStringLiteral("notice 1016 result ") });
        QCOMPARE(E2eSession::indexOfPrefix(since(mark), QStringLiteral("notice 1016 result 0")), -1);
        QVERIFY(answerBox(QStringLiteral("e2e_account_refused.png")));

        // The dialog stays with the typed date: apply sends it again.
        QVERIFY(E2eSession::windowRect(dialog).isValid());
        mark = m_session->callLogLines().size();
        QVERIFY(click(dialog, kApplyX, kFooterY));
        AWAIT_LINES(mark, { sent, QStringLiteral("notice 1016 result ") });
        QVERIFY(answerBox());

        // Opened afresh, the dialog shows the stored date, as before the edit.
        QVERIFY(mainMenu(kPersonalInfoY));
        E2E_WAIT(m_session->windowPart(dialog, field) == stored, kWaitMs);
    }

    // The skin button's dialog: the blue tile stores skin 2.
    void blueSkin()
    {
        const QString dialog = m_pid + kSkinSize;
        QVERIFY(click(m_pid, kSkinButtonX, kBarY));
        E2E_WAIT(E2eSession::windowRect(dialog).isValid(), kWaitMs);
        QVERIFY(pageShown(dialog, QRect(kBlueX - 60, kBlueY - 40, 120, 80)));
        const int mark = m_session->callLogLines().size();
        QVERIFY(click(dialog, kBlueX, kBlueY));
        AWAIT_LINES(mark, { QStringLiteral("ZelAudioClientApp::setSkin(2)") });
        QVERIFY(m_session->saveStillScreen(dialog, QStringLiteral("e2e_skin.png")));
    }
};

HALVI_TEST_MAIN(e2e_account_settings)
#include "e2e_account_settings.moc"

// The live-video room's extras in the real Halvi program, with a Flash player registered and the host program in
// place: the live stage's title (the group's name, count and delay) and its anchor ticker; the main menu's
// network test, which shows the simulated line's result; and the owner of a live studio renaming it from the
// title. The clients start internally, so their main logs hold every script they ran in a page.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::LogReader;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kInternal = QStringLiteral("-innerstart");

QString script(const QString &text)
{
    return QStringLiteral("cusWebCtrl::EnvalueJs=") + text + QLatin1Char('.');
}

} // namespace

class e2e_room_livetitle : public QObject
{
    Q_OBJECT

private:
    // Places in the main window: the head bar's menu button, the ticker's follow button and the title's rename
    // link; in the menu, the network test entry; in the network test window, its start button.
    static constexpr QPoint kMenuButton { 899, 21 };
    static constexpr QPoint kFollowButton { 969, 110 };
    static constexpr QPoint kRenameLink { 138, 62 };
    // A point of the title's bar right of its texts.
    static constexpr QPoint kTitleProbe { 600, 62 };
    static constexpr QPoint kNetworkTestEntry { 40, 87 };
    // The buttons stay where they are whatever the state line says; the close button is in the window's caption.
    static constexpr QPoint kStartButton { 75, 300 };
    static constexpr QPoint kStopButton { 192, 300 };
    static constexpr QPoint kCloseButton { 532, 13 };

    std::unique_ptr<E2eSession> m_session;

    // Waits until the room shows the video title over the video (the hall may still be in front for a while).
    bool waitForTitle(const QString &pid) const
    {
        const QColor titleBackground(0x1b, 0x22, 0x30);
        return E2eWait::waitUntil(
            [&] {
                return m_session->shots().windowPart(pid, QRect(kTitleProbe, QSize(1, 1))).pixelColor(0, 0)
                    == titleBackground;
            },
            kWaitMs);
    }

    // Whether the log holds a script of the page function with an unquoted decimal argument.
    bool hasNumberScript(const QString &log, const QString &function) const
    {
        const QRegularExpression call(
            QStringLiteral("^cusWebCtrl::EnvalueJs=%1\\(\\d+\\)\\.$").arg(QRegularExpression::escape(function)));
        const QStringList messages = m_session->logs().logMessages(log);
        return std::any_of(
            messages.begin(), messages.end(), [&](const QString &m) { return call.match(m).hasMatch(); });
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useHostVideo(true));
        // No system messages: they would stand over the room's lower right corner.
        QVERIFY(m_session->useWorld({ { QStringLiteral("sysPops"), QJsonArray() } }));
    }

    // Over the live stage's video: the title with the group's name, its count and the delay; beside it the
    // anchor's ticker.
    void titleAndTicker()
    {
        const QString log = QStringLiteral("title");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003, log, { kInternal });
        QVERIFY(client);
        // "Live stage" in Base64.
        E2E_WAIT(
            m_session->logs().logHas(log, script(QStringLiteral("refresh_group_name(\"TGl2ZSBzdGFnZQ==\")"))), kWaitMs);
        E2E_WAIT(m_session->logs().logHasPrefix(log, QStringLiteral("cusWebCtrl::EnvalueJs=refresh_online_fens(\"")),
            kWaitMs);
        E2E_WAIT(hasNumberScript(log, QStringLiteral("refresh_network_delay")), kWaitMs);
        // The group's notice shows in the title too.
        E2E_WAIT(m_session->logs().logHasPrefix(
                     log, QStringLiteral("cusWebCtrl::EnvalueJs=on_set_notice_info(\"S2FpdG8gZ29lcyBsaXZl")),
            kWaitMs);
        E2E_WAIT(m_session->logs().logHas(log, script(QStringLiteral("roleHeaderChanged( \"20003\")"))), kWaitMs);
        E2E_WAIT(
            m_session->logs().logHasPrefix(log, QStringLiteral("cusWebCtrl::EnvalueJs=setanchorinfo( \"")), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_livetitle.png")));

        // The ticker's follow button follows the anchor; the engine's answer counts the own user in.
        const QString pid = XTool::pidOf(*client);
        QVERIFY(XTool::click(pid, kFollowButton));
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines(),
                     { QStringLiteral("ZelAudioApp::msgsrvSubscribe(20003)"), QStringLiteral("notice 6103 result 0") })
                     .isEmpty(),
            kWaitMs);
        E2E_WAIT(m_session->logs().logHas(log, script(QStringLiteral("setAnchorOrderNums( \"129\")"))), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_livetitle_followed.png")));
        client->kill();
        client->waitForFinished();
    }

    // The main menu's network test opens the test window; its start button runs the engine's rate test, whose
    // result the window shows.
    void networkTestFromTheMenu()
    {
        const QString log = QStringLiteral("nettest");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1003, 1003, log, { kInternal });
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        QVERIFY(waitForTitle(pid));
        const QRect window = XTool::windowRect(pid);
        QVERIFY(window.isValid());
        QVERIFY(XTool::click(pid, kMenuButton));
        QRect menu;
        E2E_WAIT((menu = XTool::popupRect(pid)).isValid(), kWaitMs);
        QVERIFY(XTool::click(pid, menu.topLeft() - window.topLeft() + kNetworkTestEntry));
        const QString tester = pid + QStringLiteral("@550x376");
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("where"), tester }), 0, kWaitMs);
        QVERIFY(XTool::click(tester, kStartButton));
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines(),
                     { QStringLiteral("ZelAudioClientApp::stopRateTest("),
                         QStringLiteral("ZelAudioClientApp::startRateTest("), QStringLiteral("notice 4024 result 0") })
                     .isEmpty(),
            kWaitMs);
        E2E_WAIT(m_session->logs().logHas(log, script(QStringLiteral("showTestResult()"))), kWaitMs);
        // The test window alone: the live video beside it never stands still.
        QVERIFY(m_session->shots().saveStillScreen(tester, QStringLiteral("e2e_room_livetitle_nettest.png")));

        // Its stop button stops the engine's test; its close button closes it.
        const int before = m_session->logs().callLogLines().size();
        QVERIFY(XTool::click(tester, kStopButton));
        E2E_WAIT(LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::stopRateTest("), before)
                >= 0,
            kWaitMs);
        QVERIFY(XTool::click(tester, kCloseButton));
        E2E_WAIT(XTool::xtool({ QStringLiteral("where"), tester }) != 0, kWaitMs);
        client->kill();
        client->waitForFinished();
    }

    // The studio's owner renames it in the title: the engine takes the name and the title shows it.
    void renameFromTheTitle()
    {
        const QString log = QStringLiteral("rename");
        std::unique_ptr<QProcess> client = m_session->enterRoom(1006, 1006001, log, { kInternal });
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        // "Live studio" in Base64.
        E2E_WAIT(
            m_session->logs().logHas(log, script(QStringLiteral("refresh_group_name(\"TGl2ZSBzdHVkaW8=\")"))), kWaitMs);
        QVERIFY(waitForTitle(pid));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_livetitle_studio.png")));
        QVERIFY(XTool::click(pid, kRenameLink));
        QVERIFY(XTool::press(pid, QStringLiteral("End")));
        for (int i = 0; i < 12; ++i)
            QVERIFY(XTool::press(pid, QStringLiteral("BackSpace")));
        QCOMPARE(XTool::xtool({ QStringLiteral("type"), pid, QStringLiteral("jamnight") }), 0);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_livetitle_renaming.png")));
        QVERIFY(XTool::press(pid, QStringLiteral("Return")));
        E2E_WAIT(LogReader::inOrder(m_session->logs().callLogLines(),
                     { QStringLiteral("ZelAudioClientApp::setGroupProperty(1006, 1006001, 10001, 12, "),
                         QStringLiteral("notice 117 result 0") })
                     .isEmpty(),
            kWaitMs);
        // "jamnight" in Base64, from the engine's notice.
        E2E_WAIT(
            m_session->logs().logHas(log, script(QStringLiteral("refresh_group_name(\"amFtbmlnaHQ=\")"))), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_livetitle_renamed.png")));
        client->kill();
        client->waitForFinished();
    }
};

HALVI_TEST_MAIN(e2e_room_livetitle)
#include "e2e_room_livetitle.moc"

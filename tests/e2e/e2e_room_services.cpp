// The room's services in the real Halvi program: entering a group asks for its notice and the notice page
// shows the world's text; the pointer resting on the bottom bar's speaker button brings up the volume panel.
#include "E2eSession.h"
#include "E2eWait.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("services");
constexpr int kWaitMs = 20000;

} // namespace

class e2e_room_services : public QObject
{
    Q_OBJECT

    // Nobody else queues or speaks, so no level bar or mic time keeps the room's pictures changing.
    bool stillRoom() const { return m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 } }); }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(stillRoom());
    }

    // The group's notice is asked for once the group is entered, and the answer reaches the page.
    void noticeAskedOnEntry()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(client);
        const QString request = QStringLiteral("ZelAudioClientApp::reqNoticeInfo(1001, 1001, 0)");
        E2E_WAIT(m_session->logs().callLogLines().contains(request), kWaitMs);
        E2E_WAIT(m_session->logs().logHasPrefix(kLog, QStringLiteral("notice_logic::noticeinfo_notify")), kWaitMs);
        // The notice pane shows the text at its top.
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(XTool::pidOf(*client), kNoticeText)), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(XTool::pidOf(*client), QStringLiteral("room_services_notice.png")));
        client->kill();
        client->waitForFinished();
    }

    void volumePanelUnderThePointer()
    {
        m_session->reset();
        QVERIFY(stillRoom());
        std::unique_ptr<QProcess> client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(client);
        QVERIFY(m_session->shots().saveStillScreen(XTool::pidOf(*client), QStringLiteral("room_services_room.png")));
        const int before = m_session->logs().callLogLines().size();
        const QString pid = XTool::pidOf(*client);
        QCOMPARE(
            XTool::xtool({ QStringLiteral("move"), pid, QString::number(kSpeakerX), QString::number(kSpeakerY) }), 0);
        // Showing the speaker's slider reads the engine's speaker volume.
        E2E_WAIT(
            m_session->logs().callLogLines().mid(before).contains(QStringLiteral("ZelAudioClientApp::getVolume(0)")),
            kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("room_services_volume.png")));
        client->kill();
        client->waitForFinished();
    }

private:
    // The speaker button's place in the main window, as the room lays out its bottom bar.
    static constexpr int kSpeakerX = 44;
    static constexpr int kSpeakerY = 747;
    // The first line of the notice pane's text, under its title.
    static constexpr QRect kNoticeText { 262, 84, 300, 22 };

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_services)
#include "e2e_room_services.moc"

// Accompaniment music with the real Halvi program and no music player installed: the demo user, whose stored
// choice is a player, takes the microphone in the lobby of zone 1001 and clicks the bottom bar's play button.
// The room chat names the players the client knows, and nothing starts.
#include "E2eSession.h"
#include "E2eWait.h"
#include "LogReader.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::LogReader;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("music");
constexpr int kWaitMs = 20000;

// Places in the main window: the mic band's grab-mic button under the head, the bottom bar's play button, and
// a point of the notice pane where the pointer rests so that no button shows its hover.
const QPoint kGrabButton(233, 67);
const QPoint kPlayButton(341, 747);
const QPoint kAside(600, 300);

} // namespace

class e2e_room_music : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    QString pid() const { return XTool::pidOf(*m_client); }
    int pointerTo(const char *what, const QPoint &point) const
    {
        return XTool::xtool({ QLatin1String(what), pid(), QString::number(point.x()), QString::number(point.y()) });
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        // The stored music source: the player of id 2, not all sound.
        QVERIFY(m_session->storeEngineOptions({ { QStringLiteral("musicPlayerId"), 2 } }));
        // Nobody else queues or speaks; the level bars of the user's microphone stand still.
        QVERIFY(m_session->useWorld({ { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("deviceLevel"), 30 } }));
        m_client = m_session->enterRoom(1001, 1001, kLog);
        QVERIFY(m_client);
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_music.png")));
    }

    void cleanupTestCase()
    {
        m_client.reset();
        m_session.reset();
    }

    void noPlayerInstalled()
    {
        QCOMPARE(pointerTo("click", kGrabButton), 0);
        E2E_WAIT(m_session->logs().callLogLines().contains(QStringLiteral("notice 2001 result 0")), kWaitMs);

        QCOMPARE(pointerTo("click", kPlayButton), 0);
        QCOMPARE(pointerTo("move", kAside), 0);
        const QString told = QStringLiteral("VoRstrctObj::filterText(\"No supported music player is installed.");
        E2E_WAIT(LogReader::indexOfPrefix(m_session->logs().callLogLines(), told) >= 0, kWaitMs);
        const QStringList lines = m_session->logs().callLogLines();
        const QString line = lines.at(LogReader::indexOfPrefix(lines, told));
        QVERIFY2(line.contains(QStringLiteral("Audacious\u3001Rhythmbox")), qPrintable(line));
        QCOMPARE(LogReader::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::setMusicSource")), -1);
        QCOMPARE(LogReader::indexOfPrefix(lines, QStringLiteral("ZelAudioClientApp::reportEvent(5,")), -1);
        QVERIFY(m_session->shots().saveStillScreen(pid(), QStringLiteral("e2e_room_music_noplayer.png")));
        QCOMPARE(m_client->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_room_music)
#include "e2e_room_music.moc"

// The mic card in the real Halvi program: entering the demo's own room, whose queue has a carded user at its
// head, brings her card to the front with her name and her two card pictures. One report of her picture is on
// its way at a time.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const QString kLog = QStringLiteral("card");
constexpr int kWaitMs = 20000;
constexpr uint32_t kZone = 1005;
constexpr uint64_t kGroup = 1005;
// The card's report button in the main window, below Sofia's pictures.
const QPoint kReportButton(332, 241);
// The report window and its Report button, the first of its footer's two.
const QString kReportSize = QStringLiteral("@553x409");
const QPoint kReportOk(420, 409 - 1 - 22);
// Long enough for the user to click the report button again before the service answers.
constexpr int kSlowAnswerMs = 8000;
// What the main log says when the report button finds a report still on its way.
const QString kOnItsWay = QStringLiteral("micard_logic::report: the report sent before has no answer yet.");

// The client's debug mode ("-innerstart") writes page console lines into the main log. A probe logs the line
// that the script text makes (it may read the page) whenever that line changes.
QByteArray probe(const char *line)
{
    return QByteArray(
               "<script>\n(function () {\n    var last = \"\";\n    setInterval(function () {\n        var line = ")
        + line
        + ";\n        if (line !== last) {\n            last = line;\n            console.log(line);\n        }\n"
        + "    }, 100);\n})();\n</script>\n";
}

// What the card page shows: whether a user's card is up, the name on it and how many of its pictures have loaded.
const char *const kCardLine = R"("card-probe shown=" + !document.getElementById("card-user").hidden
            + " nick=" + document.getElementById("nick").textContent + " pictures="
            + Array.prototype.filter.call(document.querySelectorAll("#images img"),
                  function (img) { return img.complete && img.naturalWidth > 0; }).length)";

// Which tab the room chat's pane bar marks.
const char *const kBarLine
    = R"("bar-probe tab=" + ((document.querySelector("#paneswitch button.on") || {}).id || "none"))";

// Puts the probe into the sandbox's copy of the page, before its end.
bool insertProbe(const QString &path, const QByteArray &probe)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadWrite))
        return false;
    QByteArray html = page.readAll();
    const int end = html.lastIndexOf("</body>");
    if (end < 0)
        return false;
    html.insert(end, probe);
    return page.seek(0) && page.write(html) == html.size();
}

// Gives the sandbox the card page and the room chat page with their probes: a copy of the shipped pages in place
// of the link to them (a page outside the application's own page folder gets no page objects).
bool probeCardPage(const QString &appDir)
{
    const QString webres = appDir + QStringLiteral("/webres");
    const QString shipped = QFileInfo(webres).symLinkTarget();
    if (shipped.isEmpty() || !QFile::remove(webres) || !QDir().mkpath(webres))
        return false;
    QDirIterator files(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = webres + from.mid(shipped.size());
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to))
            return false;
    }
    return insertProbe(webres + QStringLiteral("/card.html"), probe(kCardLine))
        && insertProbe(webres + QStringLiteral("/chat.html"), probe(kBarLine));
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 && qAbs(qBlue(a) - qBlue(b)) < 8;
}

// Whether the picture holds a square of side pixels all of the colour: a card picture on the screen, which
// no line of text of a similar colour makes.
bool hasSquareOf(const QImage &picture, QRgb colour, int side)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // For each column: how many rows in a row, down to this one, have a run of side matching pixels ending there.
    QVector<int> rows(image.width(), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = near(line[x], colour) ? run + 1 : 0;
            rows[x] = run >= side ? rows[x] + 1 : 0;
            if (rows[x] >= side)
                return true;
        }
    }
    return false;
}

// The colour that fills most of a shipped card picture: its corner's.
QRgb pictureColour(int number)
{
    const QImage picture(QStringLiteral(HALVI_BIN_DIR "/img/mic/20006_%1.png").arg(number));
    return picture.isNull() ? 0 : picture.pixel(1, 1);
}

} // namespace

class e2e_room_card : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(probeCardPage(m_session->sandbox().appDir()));
    }
    void cleanup() { m_session.reset(); }

    void cardShowsTheQueuedUser()
    {
        std::unique_ptr<QProcess> client = m_session->enterRoom(kZone, kGroup, kLog, { QStringLiteral("-innerstart") });
        QVERIFY(client);
        // The world's queue for the group arrives after its user list; its head is Sofia, whose card is read.
        E2E_WAIT(
            m_session->logs().callLogLines().contains(QStringLiteral("ZelAudioClientApp::getUserLevel(20006, ptr)")),
            kWaitMs);

        // The page shows her card with her name and both pictures loaded.
        const QString sofia = QStringLiteral("card-probe shown=true nick=Sofia pictures=2");
        E2E_WAIT(!m_session->logs().logMessages(kLog).filter(sofia).isEmpty(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_card.png")));

        // The card is in front and both pictures are on the screen.
        const QImage screen(QStringLiteral(HALVI_SCREENSHOT_DIR "/e2e_room_card.png"));
        QVERIFY(!screen.isNull());
        for (int number : { 1, 2 }) {
            const QRgb colour = pictureColour(number);
            QVERIFY(colour != 0);
            QVERIFY2(hasSquareOf(screen, colour, 8), qPrintable(QStringLiteral("picture %1").arg(number)));
        }
        QCOMPARE(client->state(), QProcess::Running);
    }

    // The room chat's bar reaches the room notice while the card shows, and the card again after the room was
    // left and entered again, where the card does not come up by itself a second time.
    void paneBarReachesNoticeAndCard()
    {
        // A still room: nobody comes, goes or takes the microphone from Sofia.
        QVERIFY(m_session->useWorld(
            QJsonObject { { QStringLiteral("livePaceMs"), 0 }, { QStringLiteral("chatScript"), QJsonArray() } }));
        const QString log = QStringLiteral("bar");
        std::unique_ptr<QProcess> client = m_session->enterRoom(kZone, kGroup, log, { QStringLiteral("-innerstart") });
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const auto said = [&](const QString &text) { return m_session->logs().logMessages(log).filter(text).size(); };
        const QString sofia = QStringLiteral("card-probe shown=true nick=Sofia pictures=2");
        E2E_WAIT(said(sofia) == 1, kWaitMs);
        E2E_WAIT(cardOnScreen(pid), kWaitMs);
        // The card came up by itself once: the bar marked it once, after the notice the entry showed first, and
        // the notice never took the pane back from it.
        E2E_WAIT(said(QStringLiteral("bar-probe tab=tab_card")) == 1, kWaitMs);

        // The probe may have seen the notice marked already while the room was entered, before the card came up:
        // what counts is the mark after each click.
        const QString noticeMarked = QStringLiteral("bar-probe tab=tab_notice");
        const QString cardMarked = QStringLiteral("bar-probe tab=tab_card");
        const int noticeBefore = said(noticeMarked);
        QVERIFY(XTool::click(pid, kNoticeTab));
        E2E_WAIT(said(noticeMarked) == noticeBefore + 1, kWaitMs);
        E2E_WAIT(!cardOnScreen(pid) && ScreenShots::drawn(m_session->shots().windowPart(pid, kPane)), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_card_notice.png")));
        const int cardBefore = said(cardMarked);
        QVERIFY(XTool::click(pid, kCardTab));
        E2E_WAIT(said(cardMarked) == cardBefore + 1, kWaitMs);
        E2E_WAIT(cardOnScreen(pid), kWaitMs);

        // Out to the hall and into the room again through its Enter button among the user's own rooms.
        const int sofiaBefore = said(sofia);
        QVERIFY(Journeys::leaveAndEnterDemosRoom(*m_session, pid, log));
        E2E_WAIT(m_session->logs().zoneEntries(kZone) == 2, kWaitMs);
        // Sofia is on the card again, behind the notice.
        E2E_WAIT(said(sofia) > sofiaBefore, kWaitMs);
        QVERIFY(m_session->shots().stillWindow(pid));
        QVERIFY(!cardOnScreen(pid));

        QVERIFY(XTool::click(pid, kCardTab));
        E2E_WAIT(cardOnScreen(pid), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_card_again.png")));
        QCOMPARE(client->state(), QProcess::Running);
    }

    // A report goes out, its window closes, and the service is slow to answer: the report button does not open
    // the window again but says the report is on its way; one answer comes, for the one report.
    void oneReportOnItsWay()
    {
        QVERIFY(m_session->useWorld({ { QStringLiteral("reportAnswerMs"), kSlowAnswerMs } }));
        std::unique_ptr<QProcess> client = m_session->enterRoom(kZone, kGroup, kLog, { QStringLiteral("-innerstart") });
        QVERIFY(client);
        const QString pid = XTool::pidOf(*client);
        const QString sofia = QStringLiteral("card-probe shown=true nick=Sofia pictures=2");
        E2E_WAIT(!m_session->logs().logMessages(kLog).filter(sofia).isEmpty(), kWaitMs);
        const QString report = pid + kReportSize;

        QVERIFY(XTool::click(pid, kReportButton));
        E2E_WAIT(XTool::windowRect(report).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveStillScreen(report, QStringLiteral("e2e_room_report.png")));
        QVERIFY(XTool::click(report, kReportOk));
        const QString sent = QStringLiteral("ZelAudioClientApp::sendReport(20006, ");
        E2E_WAIT(LogReader::indexOfPrefix(m_session->logs().callLogLines(), sent) >= 0, kWaitMs);
        E2E_WAIT(!XTool::windowRect(report).isValid(), kWaitMs);

        // Before the answer: the user is told the report is on its way, and no window opens.
        QVERIFY(XTool::click(pid, kReportButton));
        const auto said
            = [&](const QString &text) { return !m_session->logs().logMessages(kLog).filter(text).isEmpty(); };
        E2E_WAIT(said(kOnItsWay) || XTool::windowRect(report).isValid(), kWaitMs);
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_room_report_again.png")));
        QVERIFY2(!XTool::windowRect(report).isValid(), "a second report window opened");
        QVERIFY(said(kOnItsWay));

        // The one answer comes for the one report.
        E2E_WAIT(
            m_session->logs().callLogLines().contains(QStringLiteral("notice 1039 result 0")), kSlowAnswerMs + kWaitMs);
        const QStringList lines = m_session->logs().callLogLines();
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ZelAudioClientApp::sendReport\\("))).size(), 1);
        QCOMPARE(client->state(), QProcess::Running);
    }

private:
    // Whether the pane above the room chat shows both of Sofia's card pictures.
    bool cardOnScreen(const QString &pid) const
    {
        const QImage pane = m_session->shots().windowPart(pid, kPane);
        return !pane.isNull() && hasSquareOf(pane, pictureColour(1), 8) && hasSquareOf(pane, pictureColour(2), 8);
    }

    // In the main window: the pane above the room chat and the tabs of the chat's pane bar below it.
    static constexpr QRect kPane { 262, 46, 760, 246 };
    static constexpr QPoint kNoticeTab { 319, 307 };
    static constexpr QPoint kCardTab { 445, 307 };

    std::unique_ptr<E2eSession> m_session;
};

HALVI_TEST_MAIN(e2e_room_card)
#include "e2e_room_card.moc"

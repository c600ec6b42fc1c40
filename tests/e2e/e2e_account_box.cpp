// Message boxes over the account dialog in the real Halvi program, under a window manager that frames and places
// its windows as a desktop does: the account dialog is opened afresh from the main menu again and again; a birth
// date that is no date, applied, is refused in a box that stands over the middle of the dialog each time, wherever
// the manager put the dialog, and so does the box that says a close choice could not be saved (the engine's
// settings file cannot be written).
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
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::Journeys;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 20000;
// The place of a box went wrong in most openings but not all: enough openings that one goes wrong for sure.
constexpr int kOpenings = 8;

// The account dialog (564 x 383): the birth date's field on the Profile tab, the Apply button in the footer, the
// close button at the right end of the title bar.
const QString kAccountSize = QStringLiteral("@564x383");
constexpr int kBirthDateX = 300;
constexpr int kBirthDateY = 30 + 12 + 3 * 28 + 14;
constexpr int kApplyX = 430;
constexpr int kFooterY = 383 - 1 - 22;
constexpr int kCloseX = 564 - 15;
constexpr int kCloseY = 12;
const QRect kBirthDateField(kBirthDateX - 80, kBirthDateY - 10, 160, 20);
// The tabs down the dialog's left side, 34 pixels each: the System tab the fourth. Its close-button choices, 28
// pixels a row, below the two check boxes and a note of two lines; "Quit the program" the third.
constexpr QPoint kSystemTab { 57, 30 + 3 * 34 + 17 };
constexpr int kChoiceX = 280;
constexpr int kAskY = 30 + 12 + 2 * 28 + (2 * 16 + 4) + 13;
constexpr int kQuitY = kAskY + 2 * 28;
const QRect kChoices(kChoiceX - 60, kAskY - 10, 160, kQuitY - kAskY + 20);

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class e2e_account_box : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;
    QString m_pid;

    QString dialog() const { return m_pid + kAccountSize; }

    // Opens the account dialog afresh at its Profile tab from the main menu and waits until its page shows the
    // birth date; false when a step failed.
    bool openDialog()
    {
        return Journeys::openAccountDialog(m_pid) == dialog()
            && E2eWait::waitUntil(
                [&] { return ScreenShots::drawn(m_session->shots().windowPart(dialog(), kBirthDateField)); }, kWaitMs)
            && m_session->shots().stillWindow(dialog());
    }

    // Closes the account dialog by its title bar's button; false when it stayed.
    bool closeDialog()
    {
        return XTool::click(dialog(), QPoint(kCloseX, kCloseY))
            && E2eWait::waitUntil([&] { return !XTool::windowRect(dialog()).isValid(); }, kWaitMs);
    }

    // Waits for the box the click on Apply brings, notes where it stands against the dialog, saves the screen with
    // it when a file is named, and answers it; false when a step failed. A box off the dialog's middle is added to
    // the misplaced ones.
    bool applyAndCheckTheBox(QStringList &misplaced, const QString &shot)
    {
        if (!XTool::click(dialog(), QPoint(kApplyX, kFooterY)))
            return false;
        if (!E2eWait::waitUntil([&] { return XTool::boxShown(m_pid); }, kWaitMs)) {
            qWarning("no message box came");
            return false;
        }
        // The manager may place the box once it is mapped: the place that counts is the one it keeps.
        QRect box;
        (void)E2eWait::waitUntil(
            [&] {
                const QRect now = XTool::boxRect(m_pid);
                const bool still = now.isValid() && now == box;
                box = now;
                return still;
            },
            kWaitMs);
        const QRect shown = XTool::windowRect(dialog());
        if (!shown.isValid() || !box.isValid())
            return false;
        if ((box.center() - shown.center()).manhattanLength() > 4)
            misplaced.append(QStringLiteral("box at %1 over the dialog at %2").arg(describe(box), describe(shown)));
        if (!shot.isEmpty() && !m_session->shots().saveScreen(shot))
            return false;
        return XTool::boxKey(m_pid, "Return") && E2eWait::waitUntil([&] { return !XTool::boxShown(m_pid); }, kWaitMs);
    }

    // Types a birth date that is no date in place of the stored one; false when a step failed.
    bool typeBadDate()
    {
        if (XTool::xtool({ QStringLiteral("focus"), dialog() }) != 0
            || !XTool::click(dialog(), kBirthDateField.center()) || !XTool::press(dialog(), QStringLiteral("End")))
            return false;
        for (int i = 0; i < 12; ++i) {
            if (!XTool::press(dialog(), QStringLiteral("BackSpace")))
                return false;
        }
        return XTool::xtool({ QStringLiteral("type"), dialog(), QStringLiteral("abc") }) == 0;
    }

private slots:
    void initTestCase()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
        m_client = m_session->enterHall(QStringLiteral("accountbox"));
        QVERIFY(m_client);
        m_pid = XTool::pidOf(*m_client);
    }

    // A failed case leaves the screen as it was for a look.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(
                QStringLiteral("e2e_account_box_failed_%1.png").arg(QLatin1String(QTest::currentTestFunction())));
    }

    void cleanupTestCase()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
        }
    }

    // Each fresh dialog's refusal of the date stands over the dialog's middle.
    void badDateBoxOverTheDialog()
    {
        QStringList misplaced;
        for (int opening = 0; opening < kOpenings; ++opening) {
            QVERIFY(openDialog());
            QVERIFY(typeBadDate());
            QVERIFY(applyAndCheckTheBox(
                misplaced, opening == 0 ? QStringLiteral("e2e_account_box_refused.png") : QString()));
            QVERIFY(closeDialog());
        }
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
    }

    // With the engine's settings file out of reach (a folder where the file was), each fresh dialog's box that the
    // close choice was not saved stands over the dialog's middle.
    void notSavedBoxOverTheDialog()
    {
        const QString options = m_session->engineOptionsPath();
        const QString aside = options + QStringLiteral(".aside");
        const bool hadFile = QFile::exists(options);
        QVERIFY(!hadFile || QFile::rename(options, aside));
        auto restore = qScopeGuard(
            [&] { (void)(QDir(options).removeRecursively() && (!hadFile || QFile::rename(aside, options))); });
        QVERIFY(QDir().mkpath(options + QStringLiteral("/inside")));
        const auto notKept = [&] {
            return m_session->logs()
                .logMessages(QStringLiteral("accountbox"))
                .count(QStringLiteral("userinfo: the engine did not keep the system settings."));
        };
        QStringList misplaced;
        for (int opening = 0; opening < kOpenings; ++opening) {
            QVERIFY(openDialog());
            QVERIFY(XTool::click(dialog(), kSystemTab));
            E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(dialog(), kChoices)), kWaitMs);
            QVERIFY(m_session->shots().stillWindow(dialog()));
            QVERIFY(XTool::click(dialog(), QPoint(kChoiceX, kQuitY)));
            const int before = notKept();
            QVERIFY(applyAndCheckTheBox(
                misplaced, opening == 0 ? QStringLiteral("e2e_account_box_not_saved.png") : QString()));
            QCOMPARE(notKept(), before + 1);
            QVERIFY(closeDialog());
        }
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(QStringLiteral("; "))));
    }
};

HALVI_TEST_MAIN(e2e_account_box)
#include "e2e_account_box.moc"

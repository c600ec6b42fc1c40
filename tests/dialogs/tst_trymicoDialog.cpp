// The microphone and speaker test: the level threshold, the order the devices are tried in, the end of the
// speakers, the confirmed pair reaching the account dialog, and no engine call once the test is closed.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "dialogs/trymicoWidget.h"
#include "dialogs/userinfoWidget.h"
#include "framework/GetString.h"
#include "media/Lirra.h"

#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

// Works by text replacement in the shared world, so it needs the answerDelayMs entry spelled
// exactly like this; without a match the text comes back unchanged and no devices are added. Desk
// at 3 stays below the passing level and Headset at 40 is above it, so each index can be told
// apart by its level as well as by its name.
QString deviceWorld()
{
    return world().replace(QStringLiteral("\"answerDelayMs\": 0,"),
        QStringLiteral("\"answerDelayMs\": 0, \"devices\": {\"microphones\": [{\"name\": \"Desk\", \"testLevel\": 3}, "
                       "{\"name\": \"Headset\", \"testLevel\": 40}], \"speakers\": [\"Speakers\", \"Headphones\"]},"));
}

// Each entry holds the arguments of one engine call as text, such as "(1, 0)" for microphone 1 and
// speaker 0, in the order the calls were made.
QStringList calls(const char *operation)
{
    return EngineFixture::calls(QLatin1String(operation));
}

} // namespace

class tst_trymicoDialog : public QObject
{
    Q_OBJECT

    trymicoWidget *m_test = nullptr;
    // Built on the web view of m_test, so cleanup() drops it before the dialogs are closed.
    std::unique_ptr<PageHarness> m_page;

    void open(int mic = 0, int speaker = 0)
    {
        m_test = registry().showTrymicoWnd(mic, speaker);
        QVERIFY(m_test);
        // The names are the page functions whose calls the harness records. A test that counts or
        // compares the calls of another page function has to add its name here.
        m_page = loadedPage(m_test->webView(),
            { QStringLiteral("on_refresh_mico_device"), QStringLiteral("on_refresh_speak_device"),
                QStringLiteral("on_display_check_audio_failed"), QStringLiteral("on_refresh_mico_vol"),
                QStringLiteral("on_refresh_speak_vol"), QStringLiteral("on_display_mico_input_tips") });
        QVERIFY(m_page);
    }
    // Gives an empty list when the function was not called, so a comparison fails with a readable
    // difference instead of last() running on an empty list.
    QStringList lastCall(const char *function)
    {
        const QVariantList list = m_page->calls(QLatin1String(function));
        return list.isEmpty() ? QStringList() : list.last().toStringList();
    }
    // The number counts tries and is not a device index: the device in use is try 1, so the first
    // "failed" gives 2 even when it selects index 0.
    static QString label(const char *key, int n) { return GetString(QLatin1String(key)) + QString::number(n); }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        // A constant 0 replaces the measured level for the whole class, so no test depends on what
        // the machine is playing.
        Lirra::setLevelSource([] { return 0u; });
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(deviceWorld()));
        // The application object is shared by all tests in the process. The confirmed pair test
        // leaves micoIndex at 1, and without this reset a later test would compare its pair with
        // the wrong devices in use.
        AudioApplication *app = AudioApplication::instance();
        app->micoIndex = 0;
        app->speakIndex = 0;
    }

    void cleanup()
    {
        m_page.reset();
        // Takes off the level a test has forced, so that the devices' own levels count again. A
        // leftover 11 could pass the first microphone and send the next "failed" straight to the
        // speakers.
        loadSimControl()->setTestMicLevel(-1);
        QVERIFY(closeEverything());
    }

    // A level of 10 never passes the microphone; 11 does, once.
    void levelThreshold_data()
    {
        QTest::addColumn<int>("level");
        // Serves as two expected values: the number of tips shown on the page and the phase
        // reached, 0 while the microphone is tested and 1 once it has passed.
        QTest::addColumn<int>("passes");
        QTest::newRow("10") << 10 << 0;
        QTest::newRow("11") << 11 << 1;
    }
    void levelThreshold()
    {
        QFETCH(int, level);
        QFETCH(int, passes);
        TestClock clock;
        clock.setSpeedUp(10);
        // The first microphone's own level stays low until the page records what it is told.
        open();
        loadSimControl()->setTestMicLevel(level);
        // Waits until the forced level has reached the page; ticks before that may still carry the
        // microphone's own 3.
        QTRY_COMPARE(lastCall("on_refresh_mico_vol"), QStringList { QString::number(level) });
        // Two more ticks have to arrive before the counts are checked. They give 10 further
        // chances to pass wrongly, and 11 further chances to show its tip a second time.
        const int seen = m_page->calls(QStringLiteral("on_refresh_mico_vol")).size();
        QTRY_VERIFY(m_page->calls(QStringLiteral("on_refresh_mico_vol")).size() >= seen + 2);
        QCOMPARE(lastCall("on_refresh_mico_vol"), QStringList { QString::number(level) });
        QCOMPARE(m_page->calls(QStringLiteral("on_display_mico_input_tips")).size(), passes);
        QCOMPARE(m_test->logic()->phase(), passes);
        if (passes) {
            // The next "failed" starts the speakers with the first one, labelled 2.
            m_test->logic()->btn_voice_failed_click();
            // No second microphone is tried although Headset is there: a passed microphone ends
            // the walk, so "failed" now speaks about the speakers.
            QCOMPARE(lastCall("on_refresh_speak_device"),
                (QStringList { label("CHGED_SPK", 2), QStringLiteral("Speakers") }));
            QVERIFY(m_test->speakerTimerRunning());
            QVERIFY(!m_test->micTimerRunning());
        }
    }

    // The page names the devices in use from the start, as the first try.
    void devicesNamedAtStart()
    {
        // Index 1 in both lists, while the labels below still carry 1 as the number of the try.
        open(1, 1);
        QVERIFY(m_page->waitFor(
            QStringLiteral("document.getElementById('speakerDevice').textContent.indexOf('Headphones') >= 0")));
        QCOMPARE(m_page->text(QStringLiteral("#micDevice")), label("CHGED_MIC", 1) + QStringLiteral(": Headset"));
        QCOMPARE(
            m_page->text(QStringLiteral("#speakerDevice")), label("CHGED_SPK", 1) + QStringLiteral(": Headphones"));
    }

    // The account dialog tests the devices chosen on its page, applied or not.
    void accountTestsTheChosenDevices()
    {
        userinfoWidget *account = registry().createUserinfoWnd(3, kMe);
        QVERIFY(account);
        const auto page = loadedPage(account->webView());
        QVERIFY(page);
        // The selection has to wait for both microphones to be listed, because selecting an entry
        // that does not exist yet selects nothing.
        QVERIFY(page->waitFor(QStringLiteral("document.getElementById('mic').options.length === 2")));
        page->eval(QStringLiteral("document.getElementById('mic').selectedIndex = 1; "
                                  "document.getElementById('speaker').selectedIndex = 1; 0"));
        // From here the log holds only what the click causes.
        loadSimControl()->clearCallLog();
        account->logic()->btn_check_audio_click();
        QCOMPARE(calls("startAudioTest"), QStringList { QStringLiteral("(1, 1)") });
        // The chosen microphone is tested as index 1, yet the one in use stays 0, as nothing was
        // applied.
        QCOMPARE(AudioApplication::instance()->micoIndex, 0);
    }

    // Walks the whole order by five "failed" clicks: Desk, Headset, Speakers, Headphones, then the
    // failure message. The walk begins at index 0, so Desk, already tested on opening, comes up
    // again as try 2.
    void microphonesThenSpeakers()
    {
        open();
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(lastCall("on_refresh_mico_device"), (QStringList { label("CHGED_MIC", 2), QStringLiteral("Desk") }));
        QCOMPARE(calls("startAudioTest").last(), QStringLiteral("(0, 0)"));
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(
            lastCall("on_refresh_mico_device"), (QStringList { label("CHGED_MIC", 3), QStringLiteral("Headset") }));
        QCOMPARE(calls("startAudioTest").last(), QStringLiteral("(1, 0)"));
        // Headset's level of 40 may pass it on a tick before this click. The outcome is the same
        // either way, since the last microphone failing and a microphone passing both lead to the
        // first speakers.
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(
            lastCall("on_refresh_speak_device"), (QStringList { label("CHGED_SPK", 2), QStringLiteral("Speakers") }));
        QCOMPARE(m_test->logic()->speakerIndex(), 0);
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(
            lastCall("on_refresh_speak_device"), (QStringList { label("CHGED_SPK", 3), QStringLiteral("Headphones") }));
        // The last speakers are still being tried here; only a further "failed" finds none left.
        QVERIFY(m_page->calls(QStringLiteral("on_display_check_audio_failed")).isEmpty());
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(m_page->calls(QStringLiteral("on_display_check_audio_failed")).size(), 1);
    }

    // A confirmed pair that differs from the devices in use reaches the open account dialog, which stores it; an
    // unconfirmed one reaches nobody.
    void confirmedPairReachesTheAccountDialog_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("not confirmed") << false;
    }
    void confirmedPairReachesTheAccountDialog()
    {
        QFETCH(bool, confirmed);
        // Opened before the test on purpose: the pair goes to the account dialog that was there
        // when the test began.
        userinfoWidget *account = registry().createUserinfoWnd(3, kMe);
        auto accountPage = loadedPage(account->webView(), { QStringLiteral("update_audio_dev") });
        QVERIFY(accountPage);
        QVERIFY(accountPage->waitFor(QStringLiteral("document.getElementById('mic').options.length === 2")));
        open();
        // The page's own buttons.
        QVERIFY(m_page->click(QStringLiteral("#btnFailed")));
        QVERIFY(m_page->click(QStringLiteral("#btnFailed"))); // the headset
        // The first click selects Desk at index 0 again, the second Headset at index 1, which
        // differs from the 0 that init() put in use.
        QCOMPARE(m_test->logic()->micIndex(), 1);
        if (confirmed)
            QVERIFY(m_page->click(QStringLiteral("#btnSuccess")));
        // Cleared just before closing, so a setMicDevice call found below can only come from the
        // close.
        loadSimControl()->clearCallLog();
        QVERIFY(m_page->click(QStringLiteral("#btnClose")));
        QVERIFY(!m_test->isVisible());
        if (!confirmed) {
            QVERIFY(accountPage->calls(QStringLiteral("update_audio_dev")).isEmpty());
            QVERIFY(calls("setMicDevice").isEmpty());
            return;
        }
        QCOMPARE(accountPage->calls(QStringLiteral("update_audio_dev")).size(), 1);
        // Both the index and the name reach the engine, so the account dialog has looked up the
        // name belonging to the index.
        QCOMPARE(calls("setMicDevice"), QStringList { QStringLiteral("(1, \"Headset\")") });
        QCOMPARE(AudioApplication::instance()->micoIndex, 1);
    }

    // However the test is closed, in either phase, its level polls stop with it: no tick reaches the engine, the
    // player or the page afterwards.
    void closingStopsTheLevelPolls_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("speakers");
        // Three ways to close times two phases gives six rows.
        for (const char *how : { "close slot", "window close", "page button" }) {
            QTest::addRow("%s, microphone", how) << QString::fromLatin1(how) << false;
            QTest::addRow("%s, speakers", how) << QString::fromLatin1(how) << true;
        }
    }
    void closingStopsTheLevelPolls()
    {
        QFETCH(QString, how);
        QFETCH(bool, speakers);
        TestClock clock;
        clock.setSpeedUp(10);
        open();
        const QString tick = speakers ? QStringLiteral("on_refresh_speak_vol") : QStringLiteral("on_refresh_mico_vol");
        if (speakers) {
            // Every microphone failed: the speaker test runs on the first speakers.
            for (int i = 0; i < 3; ++i)
                m_test->logic()->btn_voice_failed_click();
            QVERIFY(m_test->speakerTimerRunning());
        }
        // The polls must be seen running first; otherwise the check that none follows the close
        // would hold even for a timer that never started.
        QTRY_VERIFY(m_page->calls(tick).size() >= 2);
        if (!speakers)
            QVERIFY(!calls("getTestMicLevel").isEmpty());

        // The test may have been stopped and started before, so the close is judged by the growth
        // of this count and not by its value.
        const int stops = calls("stopAudioTest").size();
        if (how == QLatin1String("close slot"))
            m_test->close();
        else if (how == QLatin1String("window close"))
            static_cast<QWidget *>(m_test)->close();
        else
            QVERIFY(m_page->click(QStringLiteral("#btnClose")));
        QTRY_VERIFY(!m_test->isVisible());
        QVERIFY(!m_test->micTimerRunning());
        QVERIFY(!m_test->speakerTimerRunning());
        QVERIFY(calls("stopAudioTest").size() > stops);

        loadSimControl()->clearCallLog();
        const int ticks = m_page->calls(tick).size();
        // Ten polls' worth of time at the clock's pace.
        QTest::qWait(trymicoWidget::kLevelMs);
        const QStringList log = loadSimControl()->callLog();
        // Only entries of the engine's client interface count; other lines in the log do not fail
        // the test, but the whole log is printed if it does fail.
        QVERIFY2(log.filter(QStringLiteral("ZelAudioClientApp::")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(m_page->calls(tick).size(), ticks);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_trymicoDialog)
#include "tst_trymicoDialog.moc"

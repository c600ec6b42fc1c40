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

QString deviceWorld()
{
    return world().replace(QStringLiteral("\"answerDelayMs\": 0,"),
        QStringLiteral("\"answerDelayMs\": 0, \"devices\": {\"microphones\": [{\"name\": \"Desk\", \"testLevel\": 3}, "
                       "{\"name\": \"Headset\", \"testLevel\": 40}], \"speakers\": [\"Speakers\", \"Headphones\"]},"));
}

QStringList calls(const char *operation)
{
    return EngineFixture::calls(QLatin1String(operation));
}

} // namespace

class tst_trymicoDialog : public QObject
{
    Q_OBJECT

    trymicoWidget *m_test = nullptr;
    std::unique_ptr<PageHarness> m_page;

    void open(int mic = 0, int speaker = 0)
    {
        m_test = registry().showTrymicoWnd(mic, speaker);
        QVERIFY(m_test);
        m_page = loadedPage(m_test->webView(),
            { QStringLiteral("on_refresh_mico_device"), QStringLiteral("on_refresh_speak_device"),
                QStringLiteral("on_display_check_audio_failed"), QStringLiteral("on_refresh_mico_vol"),
                QStringLiteral("on_display_mico_input_tips") });
        QVERIFY(m_page);
    }
    QStringList lastCall(const char *function)
    {
        const QVariantList list = m_page->calls(QLatin1String(function));
        return list.isEmpty() ? QStringList() : list.last().toStringList();
    }
    static QString label(const char *key, int n) { return GetString(QLatin1String(key)) + QString::number(n); }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        Lirra::setLevelSource([] { return 0u; });
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(deviceWorld()));
        AudioApplication *app = AudioApplication::instance();
        app->micoIndex = 0;
        app->speakIndex = 0;
    }

    void cleanup()
    {
        m_page.reset();
        loadSimControl()->setTestMicLevel(-1);
        QVERIFY(closeEverything());
    }

    // A level of 10 never passes the microphone; 11 does, once.
    void levelThreshold_data()
    {
        QTest::addColumn<int>("level");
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
        loadSimControl()->setTestMicLevel(level);
        open();
        QTRY_VERIFY(m_page->calls(QStringLiteral("on_refresh_mico_vol")).size() >= 3);
        QCOMPARE(lastCall("on_refresh_mico_vol"), QStringList { QString::number(level) });
        QCOMPARE(m_page->calls(QStringLiteral("on_display_mico_input_tips")).size(), passes);
        QCOMPARE(m_test->logic()->phase(), passes);
        if (passes) {
            // The next "failed" starts the speakers with the first one, labelled 2.
            m_test->logic()->btn_voice_failed_click();
            QCOMPARE(lastCall("on_refresh_speak_device"), (QStringList { label("CHGED_SPK", 2), QStringLiteral("Speakers") }));
            QVERIFY(m_test->speakerTimerRunning());
            QVERIFY(!m_test->micTimerRunning());
        }
    }

    void microphonesThenSpeakers()
    {
        open();
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(lastCall("on_refresh_mico_device"), (QStringList { label("CHGED_MIC", 2), QStringLiteral("Desk") }));
        QCOMPARE(calls("startAudioTest").last(), QStringLiteral("(0, 0)"));
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(lastCall("on_refresh_mico_device"), (QStringList { label("CHGED_MIC", 3), QStringLiteral("Headset") }));
        QCOMPARE(calls("startAudioTest").last(), QStringLiteral("(1, 0)"));
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(lastCall("on_refresh_speak_device"), (QStringList { label("CHGED_SPK", 2), QStringLiteral("Speakers") }));
        QCOMPARE(m_test->logic()->speakerIndex(), 0);
        m_test->logic()->btn_voice_failed_click();
        QCOMPARE(lastCall("on_refresh_speak_device"), (QStringList { label("CHGED_SPK", 3), QStringLiteral("Headphones") }));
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
        userinfoWidget *account = registry().createUserinfoWnd(3, kMe);
        auto accountPage = loadedPage(account->webView(), { QStringLiteral("update_audio_dev") });
        QVERIFY(accountPage);
        QVERIFY(accountPage->waitFor(QStringLiteral("document.getElementById('mic').options.length === 2")));
        open();
        m_test->logic()->btn_voice_failed_click();
        m_test->logic()->btn_voice_failed_click(); // the headset
        if (confirmed)
            m_test->logic()->btn_voice_success_click();
        loadSimControl()->clearCallLog();
        m_test->logic()->btn_close_click();
        QVERIFY(!m_test->isVisible());
        if (!confirmed) {
            QVERIFY(accountPage->calls(QStringLiteral("update_audio_dev")).isEmpty());
            QVERIFY(calls("setMicDevice").isEmpty());
            return;
        }
        QCOMPARE(accountPage->calls(QStringLiteral("update_audio_dev")).size(), 1);
        QCOMPARE(calls("setMicDevice"), QStringList { QStringLiteral("(1, \"Headset\")") });
        QCOMPARE(AudioApplication::instance()->micoIndex, 1);
    }

    void nothingAsksTheEngineAfterClosing()
    {
        TestClock clock;
        clock.setSpeedUp(10);
        open();
        QTRY_VERIFY(!calls("getTestMicLevel").isEmpty());
        m_test->close();
        QVERIFY(!m_test->micTimerRunning());
        loadSimControl()->clearCallLog();
        QTest::qWait(50);
        QVERIFY(calls("getTestMicLevel").isEmpty());
        QCOMPARE(calls("stopAudioTest").size(), 0);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_trymicoDialog)
#include "tst_trymicoDialog.moc"

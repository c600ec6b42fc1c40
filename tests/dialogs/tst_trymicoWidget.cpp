// The microphone and speaker test: levels set through the engine's control pass a microphone above 10 only,
// "failed" walks the microphones and then the speakers, a confirmed new pair reaches the account dialog open
// when the test began, and a closed test polls and calls nothing.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "app/CLogManager.h"
#include "dialogs/trymicoWidget.h"
#include "framework/GetString.h"
#include "framework/IAudioDevWnd.h"
#include "media/Lirra.h"

#include <QtTest>

using namespace dialogtest;

namespace {

// The layout matters as well as the content: withoutDevices() cuts out the devices block by a
// pattern that ends at a line of four spaces and a closing brace with a comma. Microphone 0 stays
// below the passing level with 3, microphone 1 is above it with 40.
const QString kWorld = QStringLiteral(R"({
    "answerDelayMs": 0, "livePaceMs": 0,
    "devices": {
        "microphones": [{"name": "Desk microphone", "testLevel": 3}, {"name": "Headset microphone", "testLevel": 40}],
        "speakers": ["Built-in speakers", "Headphones"]
    },
    "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
    "zones": []
})");

// Stands where the account dialog is registered: keeps the device pairs the test sends.
class AccountRecorder : public SelfWnd, public IAudioDevWnd
{
public:
    void onServerMsg(uint, DataHead *) override { }
    void update_audio_dev(const QString &in, const QString &out) override { names.append(in + QLatin1Char('/') + out); }
    // Microphone first, then speaker, both as indices: 1 and 0 are kept as "1/0". This is the form
    // the confirmedPair rows are written in.
    void update_audio_dev(qint32 in, qint32 out) override { pairs.append(QStringLiteral("%1/%2").arg(in).arg(out)); }

    QStringList names;
    QStringList pairs;
};

// The pieces of the page calls a test compares: each call's arguments joined by "|".
QStringList joined(const QVariantList &calls)
{
    // A call with the two arguments "X2" and "Desk microphone" becomes "X2|Desk microphone"; a
    // call with one argument, such as a level, stays as it is. The order of the calls is kept.
    QStringList out;
    for (const QVariant &call : calls)
        out.append(call.toStringList().join(QLatin1Char('|')));
    return out;
}

} // namespace

// Most steps call the dialog's logic directly, micLevelTick() in place of a timer tick and the
// btn_ methods in place of clicks, so the results do not depend on timing. The real timer and the
// page's own button have tests of their own.
class tst_trymicoWidget : public QObject
{
    Q_OBJECT

    trymicoWidget *open(int mic, int speaker)
    {
        registry().showTrymicoWnd(mic, speaker);
        // Fetches the dialog by its registered name, so a test works on the one the registry holds
        // after the opening.
        return registered<trymicoWidget>("trymicoWidget");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        // No sound in the tests: the player plays silently at this level.
        Lirra::injectLevel(37);
    }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(kWorld));
        // 0/0 is the pair in use that a confirmed pair is compared with; it lives in the shared
        // application object and would otherwise carry over between tests.
        AudioApplication::instance()->micoIndex = 0;
        AudioApplication::instance()->speakIndex = 0;
    }

    void cleanup()
    {
        // The dialogs go first, so no level timer is still polling when the forced level is taken
        // off.
        QVERIFY(closeEverything());
        EngineFixture::engine()->setTestMicLevel(-1);
    }

    void opening()
    {
        trymicoWidget *dialog = open(1, 0);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->size(), QSize(389, 303));
        // Comparing the whole list also proves that opening starts the test once only.
        QCOMPARE(EngineFixture::calls(QStringLiteral("startAudioTest")), QStringList { "(1, 0)" });
        QVERIFY(dialog->micTimerRunning());
        QVERIFY(!dialog->speakTimerRunning());
        // The running timer sends the world's level of microphone 1 to the page.
        const auto page = loadedPage(dialog->webView(), { "on_refresh_mico_vol" });
        QVERIFY(page);
        // Has to wait, as the value comes from the timer and not from a direct tick; 40 belongs to
        // microphone 1, so the index given to open() is the one being measured.
        QTRY_VERIFY(joined(page->calls(QStringLiteral("on_refresh_mico_vol"))).contains(QStringLiteral("40")));
        // Each open replaces the test.
        QVERIFY(open(0, 0) != dialog);
    }

    void micLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("tips");
        QTest::newRow("10 never passes") << 10 << 0 << 0;
        QTest::newRow("11 passes once") << 11 << 1 << 1;
        QTest::newRow("silence") << 0 << 0 << 0;
    }

    void micLevel()
    {
        QFETCH(int, level);
        QFETCH(int, phase);
        QFETCH(int, tips);
        // Set before the dialog opens, so the timer's own ticks read the same level as the direct
        // ones and cannot disturb the counts.
        EngineFixture::engine()->setTestMicLevel(level);
        trymicoWidget *dialog = open(0, 0);
        const auto page = loadedPage(dialog->webView(), { "on_refresh_mico_vol", "on_display_mico_input_tips" });
        QVERIFY(page);
        // Three ticks and not one: 11 passes on the first, and the two that follow must not add a
        // second tip or move the phase on.
        for (int i = 0; i < 3; ++i)
            dialog->logic()->micLevelTick();
        QCOMPARE(dialog->logic()->phase(), phase);
        QCOMPARE(page->calls(QStringLiteral("on_display_mico_input_tips")).size(), tips);
        // Compares the last recorded call as a whole entry, so the level still reaches the page
        // after the microphone has passed.
        QVERIFY(joined(page->calls(QStringLiteral("on_refresh_mico_vol"))).endsWith(QString::number(level)));
        // A passed microphone waits for the next click; the level timer goes on until the speakers start.
        QVERIFY(dialog->micTimerRunning());
    }

    void walkMicrophones()
    {
        trymicoWidget *dialog = open(0, 0);
        const auto page = loadedPage(
            dialog->webView(), { "on_refresh_mico_device", "on_display_speak_check", "on_refresh_speak_device" });
        QVERIFY(page);
        const QString mic = GetString(QStringLiteral("CHGED_MIC"));
        const QString speaker = GetString(QStringLiteral("CHGED_SPK"));
        dialog->logic()->btn_voice_failed_click();
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(joined(page->calls(QStringLiteral("on_refresh_mico_device"))),
            QStringList({ mic + "2|Desk microphone", mic + "3|Headset microphone" }));
        // The first entry comes from opening and the other two from the clicks. Microphone 0
        // appears twice because the walk starts at index 0 and not after the device already in
        // test.
        QCOMPARE(EngineFixture::calls(QStringLiteral("startAudioTest")), QStringList({ "(0, 0)", "(0, 0)", "(1, 0)" }));
        QVERIFY(page->calls(QStringLiteral("on_display_speak_check")).isEmpty());

        // The third click: every microphone was tried, the speakers start at 0.
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(page->calls(QStringLiteral("on_display_speak_check")).size(), 1);
        // The speakers count their tries separately, so their first change is labelled 2 although
        // the microphones have reached 3.
        QCOMPARE(joined(page->calls(QStringLiteral("on_refresh_speak_device"))),
            QStringList { speaker + "2|Built-in speakers" });
        QCOMPARE(dialog->logic()->selectedSpeaker(), 0);
        QVERIFY(dialog->logic()->player().isPlaying());
        // The two timers change over: the microphone level is no longer polled once the speakers
        // are tested.
        QVERIFY(!dialog->micTimerRunning());
        QVERIFY(dialog->speakTimerRunning());
        // The 37 is the level injected in initTestCase().
        QCOMPARE(dialog->logic()->player().GetVolume(), 37u);
    }

    void speakersAfterLevelPass()
    {
        EngineFixture::engine()->setTestMicLevel(11);
        trymicoWidget *dialog = open(0, 0);
        const auto page = loadedPage(dialog->webView(), { "on_refresh_speak_device", "on_refresh_mico_device" });
        QVERIFY(page);
        // At 11 this one tick passes microphone 0, so the click after it skips microphone 1 and
        // starts the speakers.
        dialog->logic()->micLevelTick();
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(joined(page->calls(QStringLiteral("on_refresh_speak_device"))),
            QStringList { GetString(QStringLiteral("CHGED_SPK")) + "2|Built-in speakers" });
        QVERIFY(page->calls(QStringLiteral("on_refresh_mico_device")).isEmpty());
        QCOMPARE(dialog->logic()->selectedSpeaker(), 0);
        // The passed microphone stays selected while the speakers are walked; it is the first half
        // of the pair that can be confirmed.
        QCOMPARE(dialog->logic()->selectedMic(), 0);
    }

    void allSpeakersFail()
    {
        EngineFixture::engine()->setTestMicLevel(50);
        trymicoWidget *dialog = open(0, 0);
        const auto page = loadedPage(dialog->webView(), { "on_display_check_audio_failed" });
        QVERIFY(page);
        dialog->logic()->micLevelTick();
        dialog->logic()->btn_voice_failed_click(); // speaker 0
        dialog->logic()->btn_voice_failed_click(); // speaker 1
        QVERIFY(page->calls(QStringLiteral("on_display_check_audio_failed")).isEmpty());
        // With two speakers, the third click in this phase finds none left: the page is told and
        // the player stops.
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(page->calls(QStringLiteral("on_display_check_audio_failed")).size(), 1);
        QVERIFY(!dialog->logic()->player().isPlaying());
        // The end is no closed state: a further "failed" tells the page again and the count goes
        // to 2.
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(page->calls(QStringLiteral("on_display_check_audio_failed")).size(), 2);
    }

    // Clicks: "f" failed, "s" heard it, "l" a level tick at 50. The pair in use is microphone 0, speaker 0.
    void confirmedPair_data()
    {
        QTest::addColumn<int>("openMic");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QStringList>("pairs");
        // Traced: two failures select microphone 0 and then 1, the third starts speaker 0, the
        // tick changes nothing in the speaker phase, the fourth failure selects speaker 1, and the
        // success confirms 1/1.
        QTest::newRow("second microphone, second speaker") << 0 << "ffflfs" << QStringList { "1/1" };
        QTest::newRow("first speaker confirmed") << 1 << "lfs" << QStringList { "1/0" };
        // The tick passes microphone 0, the failure starts speaker 0 and the success confirms 0/0,
        // which is already in use, so nothing is sent.
        QTest::newRow("the pair in use") << 0 << "lfs" << QStringList();
        QTest::newRow("devices switched, nothing confirmed") << 0 << "ffflf" << QStringList();
        // The success confirms 1/0, but the failure after it withdraws that, so closing sends
        // nothing.
        QTest::newRow("a failure after the success") << 1 << "lfsf" << QStringList();
    }

    void confirmedPair()
    {
        QFETCH(int, openMic);
        QFETCH(QString, clicks);
        QFETCH(QStringList, pairs);
        auto *account = new AccountRecorder;
        // Registered before the test opens, since the dialog looks for the account dialog at that
        // moment and not when it closes.
        registry().registerWnd(QStringLiteral("userinfoWidget"), account);
        trymicoWidget *dialog = open(openMic, 0);
        for (const QChar click : clicks) {
            if (click == QLatin1Char('f'))
                dialog->logic()->btn_voice_failed_click();
            else if (click == QLatin1Char('s'))
                dialog->logic()->btn_voice_success_click();
            else
                EngineFixture::engine()->setTestMicLevel(50), dialog->logic()->micLevelTick();
        }
        // Confirming alone sends nothing; the pair goes out with the close.
        QVERIFY(account->pairs.isEmpty());
        QVERIFY(dialog->close());
        QCOMPARE(account->pairs, pairs);
        QVERIFY(!dialog->isVisible());
    }

    void accountOpenedLater()
    {
        // The pair 1/1 differs from the 0/0 in use and is confirmed below, so the late
        // registration is the only reason left for nothing to arrive.
        trymicoWidget *dialog = open(1, 1);
        auto *account = new AccountRecorder;
        registry().registerWnd(QStringLiteral("userinfoWidget"), account);
        dialog->logic()->btn_voice_success_click();
        dialog->logic()->btn_close_click();
        QVERIFY(account->pairs.isEmpty());
    }

    // Closing stops the test and the player; after it the hidden dialog asks nothing of the engine.
    void closeEndsEverything()
    {
        trymicoWidget *dialog = open(0, 0);
        // Three failures pass both microphones and start the first speaker, so the close meets a
        // running player and speaker timer.
        dialog->logic()->btn_voice_failed_click();
        dialog->logic()->btn_voice_failed_click();
        dialog->logic()->btn_voice_failed_click();
        QVERIFY(dialog->speakTimerRunning());
        // Leaves out the calls made while walking, so exactly one stopAudioTest has to come from
        // the close itself.
        EngineFixture::engine()->clearCallLog();
        dialog->logic()->btn_close_click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(EngineFixture::calls(QStringLiteral("stopAudioTest")).size(), 1);
        QVERIFY(!dialog->logic()->player().isPlaying());
        QVERIFY(!dialog->micTimerRunning());
        QVERIFY(!dialog->speakTimerRunning());

        EngineFixture::engine()->clearCallLog();
        // The dialog object still exists while hidden, so late ticks and clicks can reach it. Each
        // of these calls must return without restarting a timer, the player or the engine's test.
        dialog->logic()->micLevelTick();
        dialog->logic()->btn_voice_failed_click();
        dialog->logic()->btn_voice_success_click();
        dialog->start_speak_timer();
        // Runs the event loop for a while, so that a timer started by one of the calls above would
        // get its chance to tick and show in the log.
        QTest::qWait(250);
        QVERIFY(EngineFixture::engine()->callLog().isEmpty());
        QVERIFY(!dialog->speakTimerRunning());
        QVERIFY(!dialog->logic()->player().isPlaying());
    }

    void closeButtonOfThePage()
    {
        trymicoWidget *dialog = open(0, 0);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        QVERIFY(page->click(QStringLiteral("#btnClose")));
        // The click goes through the page to the dialog, so the hiding is waited for and not
        // expected at once.
        QTRY_VERIFY(!dialog->isVisible());
        QVERIFY(dialog->logic()->isClosed());
        QVERIFY(!dialog->micTimerRunning());
    }

    // An engine without devices: the first "failed" goes to the speakers, the next ends the test.
    void withoutDevices()
    {
        // Works on a copy because replace() changes the string in place. The pattern is not greedy
        // and lets the dot match line breaks, so it takes the devices block up to its own closing
        // line and leaves the accounts alone.
        QVERIFY(EngineFixture::signedIn(QString(kWorld).replace(
            QRegularExpression(QStringLiteral(R"("devices": \{.*?\n    \},)"),
                QRegularExpression::DotMatchesEverythingOption),
            QStringLiteral(R"("devices": {"microphones": [], "speakers": []},)"))));
        trymicoWidget *dialog = open(-1, -1);
        const auto page = loadedPage(dialog->webView(), { "on_refresh_speak_device", "on_display_check_audio_failed" });
        QVERIFY(page);
        const QString fallback = GetString(QStringLiteral("MASTER_DIRVER_CAPTURE"));
        // With index -1 and empty lists there is no name to show, so a general text stands in for
        // it; the speakers below use the same one.
        QCOMPARE(dialog->logic()->micDeviceName(), fallback);
        // No microphone is left to try, so a single click reaches the speakers, where the fallback
        // name counts as try 2.
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(joined(page->calls(QStringLiteral("on_refresh_speak_device"))),
            QStringList { GetString(QStringLiteral("CHGED_SPK")) + "2|" + fallback });
        QVERIFY(page->calls(QStringLiteral("on_display_check_audio_failed")).isEmpty());
        dialog->logic()->btn_voice_failed_click();
        QCOMPARE(page->calls(QStringLiteral("on_display_check_audio_failed")).size(), 1);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_trymicoWidget)
#include "tst_trymicoWidget.moc"

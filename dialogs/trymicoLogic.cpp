/*
 * Takes the user through the microphones and then the speakers, one device per "failed" click, and
 * announces a confirmed pair when the test closes. m_phase is 0 while microphones are tried and 1
 * afterwards; m_attempts counts the tries of the phase and is one more than the index under test.
 * The phase changes through micPassed, when a level was heard, or through a "failed" click after
 * the last microphone.
 */
#include "dialogs/trymicoLogic.h"

#include "app/AudioApplication.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/userinfoWidget.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>

namespace {

// The number of devices in a list the engine hands out; the list goes back to it.
int32_t deviceCount(ZelAudioClientApp *engine, std::vector<std::string> *list)
{
    // The size is read before the list goes back to the engine.
    const int32_t count = list ? int32_t(list->size()) : 0;
    engine->releaseAudioDeviceList(list);
    return count;
}

// A missing list or an index outside it gives the default text: of two devices, index 2 has no
// name of its own. The name is copied before the list is released.
QString deviceName(ZelAudioClientApp *engine, std::vector<std::string> *list, int index)
{
    QString name = GetString(QStringLiteral("MASTER_DIRVER_CAPTURE"));
    if (list && index >= 0 && index < int(list->size()))
        name = QString::fromStdString(list->at(size_t(index)));
    if (engine)
        engine->releaseAudioDeviceList(list);
    return name;
}

} // namespace

trymicoLogic::trymicoLogic(QObject *parent)
    : basic_logic(parent)
{
    if (ZelAudioClientApp *engine = clientApp()) {
        m_micCount = deviceCount(engine, engine->getCaptureDeviceList());
        m_speakerCount = deviceCount(engine, engine->getPlaybackDeviceList());
    }
    // The account dialog open now hears of a confirmed pair; one opened later does not.
    wndManager *windows = registry();
    if (auto *account
        = qobject_cast<userinfoWidget *>(windows ? windows->getWnd(QStringLiteral("userinfoWidget")) : nullptr)) {
        connect(this, qOverload<QString, QString>(&trymicoLogic::update_audio_dev), account,
            qOverload<QString, QString>(&userinfoWidget::update_audio_dev));
        connect(this, qOverload<int, int>(&trymicoLogic::update_audio_dev), account,
            qOverload<int, int>(&userinfoWidget::update_audio_dev));
    }
}

trymicoLogic::~trymicoLogic() = default;

void trymicoLogic::select(int micIndex, int speakerIndex)
{
    m_micIndex = micIndex;
    m_speakerIndex = speakerIndex;
}

// The first speaker is not played yet: m_speakerPending leaves that, and the change of timers, to
// the next "failed" click.
void trymicoLogic::micPassed()
{
    m_phase = 1;
    m_attempts = 0;
    m_speakerPending = true;
    call(QStringLiteral("on_display_mico_input_tips()"));
}

void trymicoLogic::showDevices()
{
    call(QStringLiteral("on_refresh_mico_device(\"%1\", \"%2\")")
             .arg(jsString(GetString(QStringLiteral("CHGED_MIC")) + QLatin1Char('1')), jsString(micDeviceName())));
    call(QStringLiteral("on_refresh_speak_device(\"%1\", \"%2\")")
             .arg(jsString(GetString(QStringLiteral("CHGED_SPK")) + QLatin1Char('1')), jsString(speakerDeviceName())));
}

QString trymicoLogic::micDeviceName() const
{
    ZelAudioClientApp *engine = clientApp();
    return deviceName(engine, engine ? engine->getCaptureDeviceList() : nullptr, m_micIndex);
}

QString trymicoLogic::speakerDeviceName() const
{
    ZelAudioClientApp *engine = clientApp();
    return deviceName(engine, engine ? engine->getPlaybackDeviceList() : nullptr, m_speakerIndex);
}

// The device chosen at the start is try 1. With two microphones, the first two clicks test indexes
// 0 and 1 under the labels 2 and 3, and the third goes on to the speakers.
void trymicoLogic::btn_voice_failed_click()
{
    ZelAudioClientApp *engine = clientApp();
    m_success = false;
    const int n = ++m_attempts;
    if (m_phase == 0 && n <= m_micCount) {
        m_micIndex = n - 1;
        if (engine) {
            engine->stopAudioTest();
            engine->startAudioTest(m_micIndex, m_speakerIndex);
        }
        call(QStringLiteral("on_refresh_mico_device(\"%1\", \"%2\")")
                 .arg(jsString(GetString(QStringLiteral("CHGED_MIC")) + QString::number(n + 1)),
                     jsString(micDeviceName())));
        return;
    }
    if (m_phase == 0) {
        emit start_speak_timer();
        m_phase = 1;
        // Set to 1 because startSpeakerTest takes the index below it, so the first speaker played
        // is index 0.
        m_attempts = 1;
        call(QStringLiteral("on_display_speak_check()"));
        m_speakerPending = false;
        startSpeakerTest();
        return;
    }
    // With two speakers, indexes 0 and 1 have been played by now and the third try gives up.
    if (n > m_speakerCount) {
        m_player.Stop();
        call(QStringLiteral("on_display_check_audio_failed()"));
        return;
    }
    if (m_speakerPending) {
        emit start_speak_timer();
        call(QStringLiteral("on_display_speak_check()"));
        m_attempts = 1;
        m_speakerPending = false;
    }
    startSpeakerTest();
}

// Needs m_attempts to be at least 1. The engine's test and the earlier sound are both stopped
// first, so that only the speaker under test is heard.
void trymicoLogic::startSpeakerTest()
{
    m_speakerIndex = m_attempts - 1;
    if (ZelAudioClientApp *engine = clientApp())
        engine->stopAudioTest();
    m_player.Stop();
    m_player.Play((QCoreApplication::applicationDirPath() + QStringLiteral("/test.mp3")).toUtf8().constData(),
        m_speakerIndex, true);
    call(QStringLiteral("on_refresh_speak_device(\"%1\", \"%2\")")
             .arg(jsString(GetString(QStringLiteral("CHGED_SPK")) + QString::number(m_attempts + 1)),
                 jsString(speakerDeviceName())));
}

void trymicoLogic::btn_voice_success_click()
{
    m_player.Stop();
    // A later "failed" click takes this confirmation back.
    m_success = true;
    call(QStringLiteral("on_display_check_audio_success()"));
}

void trymicoLogic::btn_close_click()
{
    if (m_success) {
        // Cleared before the close below: the window's closeEvent calls this method as well, and
        // the pair must be announced once.
        m_success = false;
        AudioApplication *app = AudioApplication::instance();
        // A confirmed pair equal to the one in use changes nothing and is not announced.
        if (app && (m_micIndex != app->micoIndex || m_speakerIndex != app->speakIndex))
            emit update_audio_dev(m_micIndex, m_speakerIndex);
    }
    m_player.Stop();
    if (ZelAudioClientApp *engine = clientApp())
        engine->stopAudioTest();
    dialogs::closeRegisteredWnd(QStringLiteral("trymicoWidget"));
}

void trymicoLogic::call(const QString &script)
{
    dialogs::evalPage(*this, script);
}

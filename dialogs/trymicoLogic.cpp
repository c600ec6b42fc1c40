#include "dialogs/trymicoLogic.h"

#include "app/AudioApplication.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/IAudioDevWnd.h"
#include "framework/wndManager.h"

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

using DeviceList = std::vector<std::string> *(ZelAudioClientApp::*)();

// The length of one of the engine's device lists; 0 without an engine or a list.
int32_t deviceCount(DeviceList list)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return 0;
    std::vector<std::string> *devices = (engine->*list)();
    const int32_t count = devices ? int32_t(devices->size()) : 0;
    engine->releaseAudioDeviceList(devices);
    return count;
}

// The device's name from the engine's list, or the text that stands for the system's default device.
QString deviceName(DeviceList list, int32_t index)
{
    QString name = GetString(QStringLiteral("MASTER_DIRVER_CAPTURE"));
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return name;
    std::vector<std::string> *devices = (engine->*list)();
    if (devices && index >= 0 && size_t(index) < devices->size())
        name = QString::fromStdString(devices->at(size_t(index)));
    engine->releaseAudioDeviceList(devices);
    return name;
}

} // namespace

trymicoLogic::trymicoLogic(int micIndex, int speakIndex, QObject *parent)
    : basic_logic(parent)
    , m_mic(micIndex)
    , m_speaker(speakIndex)
{
    m_micCount = deviceCount(&ZelAudioClientApp::getCaptureDeviceList);
    m_speakerCount = deviceCount(&ZelAudioClientApp::getPlaybackDeviceList);

    // The account dialog open at this moment hears of the confirmed devices; one opened later does not.
    wndManager *windows = registry();
    QWidget *account = windows ? windows->getWnd(QStringLiteral("userinfoWidget")) : nullptr;
    if (auto *target = dynamic_cast<IAudioDevWnd *>(account)) {
        connect(this, qOverload<QString, QString>(&trymicoLogic::update_audio_dev), account,
            [target](const QString &in, const QString &out) { target->update_audio_dev(in, out); });
        connect(this, qOverload<qint32, qint32>(&trymicoLogic::update_audio_dev), account,
            [target](qint32 in, qint32 out) { target->update_audio_dev(in, out); });
    }
}

trymicoLogic::~trymicoLogic() = default;

QString trymicoLogic::micDeviceName() const
{
    return deviceName(&ZelAudioClientApp::getCaptureDeviceList, m_mic);
}

QString trymicoLogic::speakerDeviceName() const
{
    return deviceName(&ZelAudioClientApp::getPlaybackDeviceList, m_speaker);
}

void trymicoLogic::callPage(const QString &function, const QStringList &values) const
{
    dialogs::evalPage(*this, values.isEmpty() ? function + QStringLiteral("()") : dialogs::scriptCall(function, values));
}

void trymicoLogic::micLevelTick()
{
    ZelAudioClientApp *engine = clientApp();
    if (m_closed || !engine)
        return;
    const uint16_t level = engine->getTestMicLevel();
    if (level > kMicPassLevel && m_phase == 0) {
        m_phase = 1;
        m_attempts = 0;
        callPage(QStringLiteral("on_display_mico_input_tips"));
        m_speakerPending = true;
    }
    callPage(QStringLiteral("on_refresh_mico_vol"), { QString::number(level) });
}

void trymicoLogic::speakLevelTick()
{
    if (m_closed)
        return;
    callPage(QStringLiteral("on_refresh_speak_vol"), { QString::number(m_player.GetVolume()) });
}

void trymicoLogic::btn_voice_failed_click()
{
    ZelAudioClientApp *engine = clientApp();
    if (m_closed || !engine)
        return;
    m_success = false;
    const int n = ++m_attempts;
    if (m_phase == 0 && n <= m_micCount) {
        m_mic = n - 1;
        engine->stopAudioTest();
        engine->startAudioTest(m_mic, m_speaker);
        callPage(QStringLiteral("on_refresh_mico_device"),
            { GetString(QStringLiteral("CHGED_MIC")) + QString::number(n + 1), micDeviceName() });
    } else if (m_phase == 0) {
        // Every microphone was tried: on to the speakers.
        emit start_speak_timer();
        m_phase = 1;
        m_attempts = 1;
        callPage(QStringLiteral("on_display_speak_check"));
        m_speakerPending = false;
        startSpeakerTest();
    } else if (n > m_speakerCount) {
        m_player.Stop();
        callPage(QStringLiteral("on_display_check_audio_failed"));
    } else {
        if (m_speakerPending) {
            emit start_speak_timer();
            callPage(QStringLiteral("on_display_speak_check"));
            m_attempts = 1;
            m_speakerPending = false;
        }
        startSpeakerTest();
    }
}

void trymicoLogic::startSpeakerTest()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    m_speaker = m_attempts - 1;
    engine->stopAudioTest();
    m_player.Stop();
    const QByteArray file = (QCoreApplication::applicationDirPath() + QStringLiteral("/test.mp3")).toUtf8();
    m_player.Play(file.constData(), m_speaker, true);
    callPage(QStringLiteral("on_refresh_speak_device"),
        { GetString(QStringLiteral("CHGED_SPK")) + QString::number(m_attempts + 1), speakerDeviceName() });
}

void trymicoLogic::btn_voice_success_click()
{
    if (m_closed)
        return;
    m_player.Stop();
    m_success = true;
    callPage(QStringLiteral("on_display_check_audio_success"));
}

void trymicoLogic::btn_close_click()
{
    // The close event runs this too, while the dialog closes from here.
    if (m_closed)
        return;
    m_closed = true;
    if (m_success) {
        m_success = false;
        const AudioApplication *app = AudioApplication::instance();
        if (app && (m_mic != app->micoIndex || m_speaker != app->speakIndex))
            emit update_audio_dev(qint32(m_mic), qint32(m_speaker));
    }
    m_player.Stop();
    if (ZelAudioClientApp *engine = clientApp())
        engine->stopAudioTest();
    dialogs::closeRegisteredWnd(QStringLiteral("trymicoWidget"));
}

#include "media/Lirra.h"

#include <QAudioBuffer>
#include <QAudioDeviceInfo>
#include <QAudioOutputSelectorControl>
#include <QAudioProbe>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMediaService>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace {

int g_injectedLevel = -1;

} // namespace

Lirra::Lirra(QObject *parent)
    : QObject(parent)
{ }

Lirra::~Lirra() = default;

void Lirra::injectLevel(int level)
{
    g_injectedLevel = level < 0 ? -1 : std::min(level, 100);
}

int Lirra::Play(const char *path, int outputIndex, bool repeat)
{
    Stop();
    const QString file = QString::fromUtf8(path ? path : "");
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !info.isReadable())
        return -1;
    m_playing = true;
    m_repeat = repeat;
    const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // Without an output there is nothing to hear: the level is the injected one.
    if (g_injectedLevel >= 0 || outputs.isEmpty())
        return 0;

    m_player = std::make_unique<QMediaPlayer>();
    const QAudioDeviceInfo output =
        outputIndex >= 0 && outputIndex < outputs.size() ? outputs.at(outputIndex) : QAudioDeviceInfo::defaultOutputDevice();
    m_outputName = output.deviceName();
    if (QMediaService *service = m_player->service()) {
        if (auto *selector = service->requestControl<QAudioOutputSelectorControl *>()) {
            if (selector->availableOutputs().contains(m_outputName))
                selector->setActiveOutput(m_outputName);
            service->releaseControl(selector);
        }
    }
    auto *probe = new QAudioProbe(m_player.get());
    probe->setSource(m_player.get());
    connect(probe, &QAudioProbe::audioBufferProbed, this, &Lirra::measure);
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && m_repeat && m_player) {
            m_player->setPosition(0);
            m_player->play();
        }
    });
    m_player->setMedia(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_player->play();
    return 0;
}

int Lirra::Stop()
{
    if (m_player) {
        m_player->stop();
        // Deleted later: a probe may still be inside its signal.
        m_player.release()->deleteLater();
    }
    m_playing = false;
    m_level = 0;
    m_outputName.clear();
    return 0;
}

uint Lirra::GetVolume() const
{
    if (!m_playing)
        return 0;
    if (!m_player)
        return uint(std::max(g_injectedLevel, 0));
    return m_level;
}

void Lirra::measure(const QAudioBuffer &buffer)
{
    const QAudioFormat format = buffer.format();
    int peak = 0;
    // The decoder hands 16-bit samples on every platform this runs on; other formats keep the last level.
    if (format.sampleSize() != 16 || format.sampleType() != QAudioFormat::SignedInt)
        return;
    const auto *samples = buffer.constData<qint16>();
    for (int i = 0; i < buffer.sampleCount(); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    m_level = uint(peak * 100 / 32768);
}

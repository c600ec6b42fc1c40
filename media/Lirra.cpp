/*
 * Plays one file at a time through a QMediaPlayer and keeps the peak of the latest probed buffer
 * as the level. Play first stops the previous sound, then sets the state, picks the output and
 * starts; the probe calls measure for the buffers, and GetVolume reads the result. A level source,
 * shared by all players, takes the place of the measured value.
 */
#include "media/Lirra.h"

#include "platform/SoundPluginScan.h"

#include <QAudioBuffer>
#include <QAudioDeviceInfo>
#include <QAudioOutputSelectorControl>
#include <QAudioProbe>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMediaService>
#include <QUrl>

#include <cstdlib>

namespace {

std::function<uint()> &levelSource()
{
    // Built on first use, so it can be set before any player exists.
    static std::function<uint()> source;
    return source;
}

} // namespace

Lirra::Lirra(QObject *parent)
    : QObject(parent)
{ }

Lirra::~Lirra()
{
    Stop();
}

void Lirra::setLevelSource(std::function<uint()> source)
{
    levelSource() = std::move(source);
}

int Lirra::Play(const char *path, int outputDevice, bool loop)
{
    Stop();
    const QString file = path ? QString::fromUtf8(path) : QString();
    m_loop = loop;
    // Set before the checks, so after a -1 the object still counts as playing: GetVolume then
    // gives the level source's value, or the 0 left by Stop.
    m_playing = true;
    const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // No output, or no file: the test plays in silence.
    if (outputs.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile())
        return -1;
    // The player and its probe are made once, at the first playable file, and reused by later
    // calls.
    if (!m_player) {
        // The player's decoders are plug-ins that a first start may still be scanning.
        SoundPluginScan::waitUntilDone();
        m_player = new QMediaPlayer(this);
        m_probe = new QAudioProbe(this);
        m_probe->setSource(m_player);
        connect(m_probe, &QAudioProbe::audioBufferProbed, this, &Lirra::measure);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && m_loop && m_playing)
                m_player->play();
        });
    }
    if (QMediaService *service = m_player->service()) {
        auto *selector = qobject_cast<QAudioOutputSelectorControl *>(
            service->requestControl(QAudioOutputSelectorControl_iid));
        if (selector) {
            // With two outputs, 0 and 1 choose a name, while -1 or 2 fall back to the default.
            const QList<QString> names = selector->availableOutputs();
            selector->setActiveOutput(outputDevice >= 0 && outputDevice < names.size() ? names.at(outputDevice)
                                                                                      : selector->defaultOutput());
            // A control obtained from requestControl has to be handed back to its service.
            service->releaseControl(selector);
        }
    }
    m_player->setMedia(QUrl::fromLocalFile(file));
    m_player->play();
    return 0;
}

int Lirra::Stop()
{
    // Cleared before the player stops, so an end-of-media notice can't restart a looping file.
    m_playing = false;
    m_level = 0;
    if (m_player)
        m_player->stop();
    return 0;
}

uint Lirra::GetVolume() const
{
    if (!m_playing)
        return 0;
    if (levelSource())
        return qMin(100u, levelSource()());
    return m_level;
}

void Lirra::measure(const QAudioBuffer &buffer)
{
    // The peak of 16-bit samples as a share of full scale; other formats count as silence.
    if (buffer.format().sampleSize() != 16 || buffer.format().sampleType() != QAudioFormat::SignedInt) {
        m_level = 0;
        return;
    }
    const auto *samples = buffer.constData<qint16>();
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (int i = 0; i < buffer.sampleCount(); ++i)
        peak = qMax(peak, std::abs(int(samples[i])));
    // A peak of 16384 gives 50, 32767 gives 99 and 32768 gives 100.
    m_level = uint(peak * 100 / 32768);
}

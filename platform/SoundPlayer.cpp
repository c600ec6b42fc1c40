#include "platform/SoundPlayer.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

// The name of the effects playAsync starts, by which stopAll finds them.
const char kEffectName[] = "SoundPlayer.effect";

} // namespace

bool SoundPlayer::playAsync(const QString &path)
{
    if (!QCoreApplication::instance() || !QFileInfo(path).isFile())
        return false;
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty())
        return false;
    // The effect belongs to the application and goes once it has played (or could not load).
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    effect->setObjectName(QLatin1String(kEffectName));
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
    return true;
}

void SoundPlayer::stopAll()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const auto effects
        = app->findChildren<QSoundEffect *>(QLatin1String(kEffectName), Qt::FindDirectChildrenOnly);
    for (QSoundEffect *effect : effects) {
        effect->stop();
        effect->deleteLater();
    }
}

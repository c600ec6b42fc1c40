#include "platform/SoundPlayer.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

bool SoundPlayer::playAsync(const QString &path)
{
    if (!QCoreApplication::instance() || !QFileInfo(path).isFile())
        return false;
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty())
        return false;
    // The effect belongs to the application and goes once it has played (or could not load).
    auto *effect = new QSoundEffect(QCoreApplication::instance());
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

#pragma once

#include <QString>

// The account dialog ("userinfoWidget") as the microphone and speaker test reaches it: the devices the user
// confirmed there.
class IAudioDevWnd
{
public:
    virtual ~IAudioDevWnd() = default;

    // The device pair by name, as the test's page may send it.
    virtual void update_audio_dev(const QString &strin, const QString &strout) = 0;
    // The device pair by index, sent when the test closes on a confirmed pair that differs from the one in use.
    virtual void update_audio_dev(qint32 in, qint32 out) = 0;
};

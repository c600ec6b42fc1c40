#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAudioBuffer;
class QAudioProbe;
class QMediaPlayer;

// The audio-file player: plays one file on an audio output of the machine (by its index among the outputs; the
// default output when there is no such one) and reports its current level. Where the machine has no audio
// output it plays nothing and reports silence. GUI thread only.
class Lirra : public QObject
{
    Q_OBJECT

public:
    explicit Lirra(QObject *parent = nullptr);
    ~Lirra() override;

    // Plays the file (UTF-8 path) on the output; loop repeats it. 0 when playing started, -1 when it cannot.
    int Play(const char *path, int outputDevice, bool loop);
    // Stops playing; always 0.
    int Stop();
    // The level of the sound now playing, 0 to 100; 0 while nothing plays.
    uint GetVolume() const;

    // Replaces the measured level (tests, machines without sound); an empty function restores the measurement.
    static void setLevelSource(std::function<uint()> source);

private:
    void measure(const QAudioBuffer &buffer);

    QPointer<QMediaPlayer> m_player;
    QAudioProbe *m_probe = nullptr;
    bool m_loop = false;
    bool m_playing = false;
    uint m_level = 0;
};

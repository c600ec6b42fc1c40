#pragma once

#include <QObject>

#include <memory>

class QAudioBuffer;
class QMediaPlayer;

// The audio-file player: plays one file on one output device of the machine and reports the level of what it
// plays. Where the machine has no audio output it plays silently (the level is then the injected one, 0
// unless set). GUI thread only.
class Lirra : public QObject
{
    Q_OBJECT

public:
    explicit Lirra(QObject *parent = nullptr);
    ~Lirra() override;

    // Plays the file (UTF-8 path) on the output device of that index among the machine's outputs, or on the
    // default output when there is no such index; with repeat the file starts over at its end until Stop.
    // 0 once playing started, -1 for a path that is not a readable file (nothing plays then).
    int Play(const char *path, int outputIndex, bool repeat);
    // Ends the playing; 0.
    int Stop();
    // The level of the sound playing now, 0 to 100; 0 when nothing plays.
    uint GetVolume() const;

    bool isPlaying() const { return m_playing; }
    // The output device the playing uses, by name; empty while silent or stopped.
    QString outputName() const { return m_outputName; }

    // Every player of the process plays silently and reports this level while playing (0 to 100); -1 lets
    // the players use the machine's outputs again. Tests and machines without sound use it.
    static void injectLevel(int level);

private:
    void measure(const QAudioBuffer &buffer);

    std::unique_ptr<QMediaPlayer> m_player;
    bool m_playing = false;
    bool m_repeat = false;
    uint m_level = 0;
    QString m_outputName;
};

#pragma once

#include "framework/basic_logic.h"
#include "media/Lirra.h"

#include <QString>

#include <cstdint>

class cusWebCtrl;

// The page object "checkaudio" of the microphone and speaker test: the engine's microphone test on one
// microphone after another until the level passes or the user gives up on all, then the test sound on one
// speaker after another until the user hears it. A confirmed pair that differs from the one in use goes to the
// account dialog when the test closes.
class trymicoLogic : public basic_logic
{
    Q_OBJECT

public:
    // The level a microphone must pass (exceed) to count as working.
    static constexpr uint16_t kMicPassLevel = 10;

    trymicoLogic(int micIndex, int speakIndex, QObject *parent = nullptr);
    ~trymicoLogic() override;

    virtual cusWebCtrl *getView() const { return view; }

    // One tick of the microphone level timer: the level to the page; the first level above kMicPassLevel
    // in the microphone phase passes the microphone.
    void micLevelTick();
    // One tick of the speaker level timer: the player's level to the page.
    void speakLevelTick();

    QString micDeviceName() const;
    QString speakerDeviceName() const;

    // After the test closed nothing reaches the engine or the player again.
    bool isClosed() const { return m_closed; }
    int selectedMic() const { return m_mic; }
    int selectedSpeaker() const { return m_speaker; }
    int phase() const { return m_phase; }
    Lirra &player() { return m_player; }

signals:
    void update_audio_dev(QString strin, QString strout);
    void update_audio_dev(qint32 in, qint32 out);
    void start_speak_timer();

public slots:
    void btn_close_click();
    void btn_voice_failed_click();
    void btn_voice_success_click();

private:
    void startSpeakerTest();
    void callPage(const QString &function, const QStringList &values = QStringList()) const;

    int32_t m_mic = 0;
    int32_t m_speaker = 0;
    int32_t m_micCount = 0;
    int32_t m_speakerCount = 0;
    int32_t m_phase = 0;
    uint16_t m_attempts = 0;
    bool m_success = false;
    bool m_speakerPending = false;
    Lirra m_player;
    bool m_closed = false;
};

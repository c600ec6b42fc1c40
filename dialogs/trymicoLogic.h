#pragma once

#include "framework/basic_logic.h"
#include "media/Lirra.h"

#include <cstdint>

class cusWebCtrl;

// The page object "checkaudio" of the microphone and speaker test: the microphones are tried one after the other
// with the engine's test, then the speakers with the test sound, until the user confirms one of each. A confirmed
// pair that differs from the devices in use goes to the account dialog when the test closes.
class trymicoLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit trymicoLogic(QObject *parent = nullptr);
    ~trymicoLogic() override;

    virtual cusWebCtrl *getView() const { return view; }

    void select(int micIndex, int speakerIndex);
    int micIndex() const { return m_micIndex; }
    int speakerIndex() const { return m_speakerIndex; }
    int phase() const { return m_phase; }
    int attempts() const { return m_attempts; }
    bool speakerPending() const { return m_speakerPending; }
    // The microphone's level tick passed the threshold: the speaker test comes next.
    void micPassed();
    // Names the devices under test on the loaded page, as the first try, before any "failed" click.
    void showDevices();
    Lirra &player() { return m_player; }

    QString micDeviceName() const;
    QString speakerDeviceName() const;

signals:
    void update_audio_dev(QString strin, QString strout);
    void update_audio_dev(int in, int out);
    void start_speak_timer();

public slots:
    void btn_close_click();
    void btn_voice_failed_click();
    void btn_voice_success_click();

private:
    void startSpeakerTest();
    void call(const QString &script);

    int32_t m_micIndex = 0;
    int32_t m_speakerIndex = 0;
    int32_t m_micCount = 0;
    int32_t m_speakerCount = 0;
    int32_t m_phase = 0;
    uint16_t m_attempts = 0;
    bool m_success = false;
    bool m_speakerPending = false;
    Lirra m_player;
};

#pragma once

#include "dialogs/trymicoLogic.h"
#include "framework/SelfWnd.h"

class cusWebCtrl;

// The microphone and speaker test "trymicoWidget" on the page "testMic": two 100 ms level polls, the microphone's
// until the speaker test starts, then the test sound's. Closing hides it and stops the test; the polls stop too.
class trymicoWidget : public SelfWnd
{
    Q_OBJECT

public:
    static constexpr int kLevelMs = 100;
    // A microphone level above this passes the microphone.
    static constexpr uint16_t kPassLevel = 10;

    trymicoWidget(int micIndex, int speakIndex, QWidget *parent = nullptr);
    ~trymicoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;
    trymicoLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }
    bool micTimerRunning() const { return m_micTimer != 0; }
    bool speakerTimerRunning() const { return m_speakerTimer != 0; }

public slots:
    void start_speak_timer();
    bool close();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopTimers();

    trymicoLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    int m_micTimer = 0;
    int m_speakerTimer = 0;
};

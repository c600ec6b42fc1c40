#pragma once

#include "dialogs/trymicoLogic.h"
#include "framework/SelfWnd.h"

class cusWebCtrl;

// The microphone and speaker test "trymicoWidget": the page "testMic" with its page object "checkaudio".
// Every open replaces it.
class trymicoWidget : public SelfWnd
{
    Q_OBJECT

public:
    static constexpr int kLevelMs = 100;

    trymicoWidget(int micIndex, int speakIndex, QWidget *parent = nullptr);
    ~trymicoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    trymicoLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }
    bool micTimerRunning() const { return m_micTimer != 0; }
    bool speakTimerRunning() const { return m_speakTimer != 0; }

public slots:
    void start_speak_timer();
    // Closes the test as its close button does.
    bool close();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void stopTimers();

    trymicoLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    int m_micTimer = 0;
    int m_speakTimer = 0;
};

#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QSlider;
class QTimerEvent;
class ZelAudioClientApp;

// The room's volume pop-up: one vertical slider at a time for the speaker (type 0), the microphone (type 1)
// or the accompaniment music (type 2), standing on the button that asked for it. A moved slider sets the
// engine's volume at once; touching the slider of a device that is off switches it on through the owning room
// view's logic. The panel hides itself a grace time after the pointer has left both the button and the panel.
// It is a pop-up window: no window manager frames it. GUI thread only.
class SliderWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpeaker = 0;
    static constexpr int kMicrophone = 1;
    static constexpr int kMusic = 2;

    SliderWidget();
    ~SliderWidget() override;

    // The room view whose logic switches devices on; null until set.
    void setOwner(QWidget *owner);
    // Shows the slider of the type, the panel centred on the global point (x, y) and standing on it: the point is
    // the middle of the top edge of the button the panel belongs to.
    void showSlider(uint type, int x, int y);
    // The pointer is no longer over the panel's button: unless it reaches the panel first, the panel hides once
    // the grace time has passed.
    void clearFocusIn();
    // The device of the type was switched on (true) or off (false): the slider shows which.
    void setMuteState(int type, bool enabled);

    QSlider *slider(int type) const;
    QString activeStyle() const { return m_activeStyle; }
    QString offStyle() const { return m_offStyle; }

signals:
    void sliderChanged(int type, int val);

public slots:
    void volValueChanged(int value);
    void micValueChanged(int value);
    void musicValueChanged(int value);
    void setVolEnable();
    void setMicEnable();
    void setMusicEnable();

protected:
    void timerEvent(QTimerEvent *event) override;
    // A click on a slider's track moves the handle to the click.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static ZelAudioClientApp *client();
    void loadValues();
    void connectSlider(QSlider *slider, void (SliderWidget::*valueSlot)(int), void (SliderWidget::*touchSlot)());
    // Re-reads a device slider's value from the engine without sending it back or signalling.
    void reloadDeviceSlider(int type);
    void showOnly(QSlider *slider);
    void restartHideTimer();
    // The pointer left: the panel hides once the grace time has passed without it coming back.
    void hideLater();
    void becomePopup();
    void setFocusIn(int value);
    bool focusIn() const;
    void showValueTip(QSlider *slider);
    // The device's switch-on through the owner's room logic, then the slider becomes active.
    void enableDevice(int type);

    QSlider *m_sliderVol = nullptr;
    QSlider *m_sliderMic = nullptr;
    QSlider *m_sliderMusic = nullptr;
    QPixmap m_background;
    int m_hideTimer = 0;
    // The tick count when the pointer last left the button or the panel.
    uint32_t m_leftAt = 0;
    QString m_activeStyle;
    QString m_offStyle;
    QPointer<QWidget> m_owner;
};

#include "engine/include/ZelAudioClientApp.h"
#include "room/MicQueueManager.h"
#include "room/SliderWidget.h"
#include "room/roomLogic.h"
#include "room/roomWidget.h"

#include <QPoint>
#include <QSlider>
#include <QWidget>

namespace {

constexpr uint kSpeaker = 0;
constexpr uint kMicrophone = 1;
constexpr uint kMusic = 2;

} // namespace

void roomLogic::set_mute(uint type, bool benable)
{
    switchChannel(type, benable, true);
}

void roomLogic::switchChannel(uint type, bool benable, bool tellRefusal)
{
    ZelAudioClientApp *engine = client();
    if (type == kSpeaker) {
        if (benable != m_speakerOn) {
            if (engine)
                engine->setDeviceOn(int(kSpeaker), benable);
            m_speakerOn = benable;
        }
    } else if (type == kMicrophone) {
        if (benable != m_micOn) {
            if (engine)
                engine->setDeviceOn(int(kMicrophone), benable);
            m_micOn = benable;
        }
    } else if (type == kMusic && benable != m_musicOn) {
        if (!maySpeakNow()) {
            // The user clicked the music switch: he is told why nothing changed.
            if (tellRefusal)
                refuseMusicStart();
            return;
        }
        if (engine) {
            if (!benable)
                engine->setMusicVolume(0);
            else if (m_slider)
                engine->setMusicVolume(m_slider->slider(SliderWidget::kMusic)->value());
        }
        m_musicOn = benable;
    }
    if (m_slider)
        m_slider->setMuteState(int(type), benable);
}

void roomLogic::change_audio_volume(int type, int nValue)
{
    // A moved slider, not a click on the switch: a refused switch says nothing here.
    switchChannel(uint(type), true, false);
    evalBottomJs(QStringLiteral("on_refresh_audio_volume(\"%1\", \"%2\")").arg(type).arg(nValue));
}

void roomLogic::btnSlider_show(uint type)
{
    QWidget *parent = m_roomView ? m_roomView->parentWidget() : nullptr;
    if (!parent)
        return;
    // The panel stands on the middle of its button's top edge, the same rule for every button. Without the bar's
    // page (nothing showed a button) it stands at the room's bottom-left corner.
    static const char *const buttonIds[] = { "speaker", "microphone", "music" };
    const QRect button = type < 3 ? bottomButtonBox(QLatin1String(buttonIds[type])) : QRect();
    const QPoint anchor = button.isEmpty() ? parent->mapToGlobal(parent->rect().bottomLeft())
                                           : QPoint(button.center().x(), button.top());
    if (!m_slider) {
        m_slider = new SliderWidget();
        m_slider->setParent(parent);
        m_slider->setOwner(m_roomView);
        connect(m_slider, &SliderWidget::sliderChanged, this, &roomLogic::change_audio_volume);
    }
    if (type == kMusic && !maySpeakNow())
        return;
    m_slider->showSlider(type, anchor.x(), anchor.y());
}

void roomLogic::btnSlider_hide(uint)
{
    if (m_slider)
        m_slider->clearFocusIn();
}

/*
 * Volume panel with three vertical sliders, of which showSlider() makes one visible, places it on
 * its button and starts a polling timer. Whether the pointer counts as being on the button or the
 * panel is kept in a dynamic property, and the moment it left in m_leftAt; timerEvent() reads both
 * to decide when to hide. A changed slider first runs its value slot, which sets the engine's
 * volume, and then its touch slot, which switches the channel on. Speaker and microphone are
 * switched through the owner's room logic, so setOwner() must come first for that; music needs no
 * owner.
 */
#include "room/SliderWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/PopupPlace.h"
#include "room/roomLogic.h"
#include "room/roomWidget.h"
#include "zelui/ScreenLookup.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimerEvent>
#include <QToolTip>

#include <algorithm>
#include <mutex>

namespace {

// Name of the dynamic property behind setFocusIn() and focusIn(): 1 while the pointer counts as on
// the button or the panel, 0 once it has left.
const char *const kFocusIn = "focusIn";
// How long the panel stays once the pointer has left both its button and the panel: time enough to move from
// the button up onto the slider at an ordinary pace.
constexpr int kHideGraceMs = 700;
// How often the shown panel looks whether the grace time has passed.
constexpr int kHideCheckMs = 100;
constexpr int kSliderHeight = 100;

const char *const kActiveStyle
    = "QSlider{border-style: outset;border-radius: 10px; }"
      "QSlider::groove:vertical {background: #01ED5F;position: absolute;left: 6px; right: 6px;top:6px;bottom:6px;"
      "border-radius: 3px; }"
      "QSlider::handle:vertical{height: 24px;width:24px;border-image:url(:/client/handle.png);"
      "margin: -8px -8px -8px -8px;}"
      "QSlider::add-page:vertical{background: #01ED5F;border-radius: 3px;}"
      "QSlider::sub-page:vertical{background: #EDEDED;border-radius: 3px;}";
// The off style greys the part of the groove below the handle.
const char *const kActiveAddPage = "QSlider::add-page:vertical{background: #01ED5F;";
// Put in place of kActiveAddPage to derive the off style. That text must match its place in
// kActiveStyle character for character; otherwise the replacement finds nothing and a channel that
// is off looks like one that is on.
const char *const kOffAddPage = "QSlider::add-page:vertical{background: rgb(216,216,216);";
const char *const kTipStyle
    = "QToolTip{font-size: 12px;font-family: \"Microsoft YaHei\";color: rgb(253, 253, 253);"
      "background: rgb(33,42,52);border-style: solid;border-width: 1px;border-color: rgb(16, 16, 16);"
      "border-radius: 3px;background-color: rgba(33, 42, 52, 0.902);position: absolute;left: 31px;top: 632px;"
      "width: 34px;height: 24px;z-index: 254;}";

} // namespace

// Q_INIT_RESOURCE declares an outside function and so must not be expanded inside a namespace;
// that is why this function stands apart from the unnamed namespace above.
static void initSliderResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(slider); });
}

SliderWidget::SliderWidget()
    : QWidget(nullptr)
{
    initSliderResources();
    setFocusIn(0);
    m_activeStyle = QString::fromLatin1(kActiveStyle);
    m_offStyle = m_activeStyle;
    m_offStyle.replace(QLatin1String(kActiveAddPage), QLatin1String(kOffAddPage));
    setStyleSheet(QString::fromLatin1(kTipStyle));

    auto *layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->setSpacing(0);
    // The table holds the addresses of the member pointers, because the sliders themselves exist
    // only after the first loop has filled them in.
    const struct
    {
        QSlider **slider;
        const char *name;
        void (SliderWidget::*valueSlot)(int);
        void (SliderWidget::*touchSlot)();
    } sliders[] = {
        { &m_sliderVol, "sliderVol", &SliderWidget::volValueChanged, &SliderWidget::setVolEnable },
        { &m_sliderMic, "sliderMic", &SliderWidget::micValueChanged, &SliderWidget::setMicEnable },
        { &m_sliderMusic, "sliderMusic", &SliderWidget::musicValueChanged, &SliderWidget::setMusicEnable },
    };
    for (const auto &entry : sliders) {
        auto *slider = new QSlider(Qt::Vertical, this);
        slider->setObjectName(QString::fromLatin1(entry.name));
        slider->setRange(0, 100);
        // A child that was hidden explicitly stays hidden when its parent is shown, so the panel
        // opens with just the slider that showOnly() picks.
        slider->hide();
        layout->addWidget(slider, 0, Qt::AlignTop);
        *entry.slider = slider;
        slider->installEventFilter(this);
    }
    hide();
    for (const auto &entry : sliders) {
        connectSlider(*entry.slider, entry.valueSlot, entry.touchSlot);
        (*entry.slider)->setStyleSheet(m_activeStyle);
        (*entry.slider)->setFixedHeight(kSliderHeight);
    }

    m_background.load(QStringLiteral(":/client/volbackground.png"));
    // The panel takes the size and the outline of its picture, and showSlider() centres it by that
    // size. Without the picture it stays an unmasked rectangle.
    if (!m_background.isNull()) {
        resize(m_background.size());
        setMask(m_background.mask());
    }
    // The connections are already made, so a loaded value other than the slider's initial 0 runs
    // the value and touch slots. No owner is set yet, so enableDevice() returns at once and
    // loading switches neither speaker nor microphone on.
    loadValues();
}

// The sliders are children and are deleted by the base class after this destructor has run.
// Cutting the connections here keeps their signals from reaching slots of an object that is
// already partly destroyed.
SliderWidget::~SliderWidget()
{
    for (QSlider *slider : { m_sliderVol, m_sliderMic, m_sliderMusic })
        disconnect(slider, nullptr, this, nullptr);
}

ZelAudioClientApp *SliderWidget::client()
{
    return clientApp();
}

// Slots run in the order they were connected, so the engine has the new volume before the touch
// slot switches the device on. The press and action signals let a touch count even when the value
// does not change. reloadDeviceSlider() rebuilds the two valueChanged connections by hand, so a
// change to them here is needed there too.
void SliderWidget::connectSlider(
    QSlider *slider, void (SliderWidget::*valueSlot)(int), void (SliderWidget::*touchSlot)())
{
    connect(slider, &QSlider::valueChanged, this, valueSlot);
    connect(slider, &QSlider::valueChanged, this, touchSlot);
    connect(slider, &QSlider::sliderPressed, this, touchSlot);
    connect(slider, &QSlider::actionTriggered, this, touchSlot);
}

void SliderWidget::loadValues()
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    m_sliderVol->setValue(engine->getVolume(kSpeaker));
    m_sliderMic->setValue(engine->getVolume(kMicrophone));
    m_sliderMusic->setValue(engine->getMusicVolume());
    // Sent explicitly because setValue() signals only a change: an engine volume of 0 equals the
    // slider's initial value and would emit nothing. The slider also limits the value to its
    // range, so 130 would go back as 100.
    engine->setMusicVolume(m_sliderMusic->value());
}

void SliderWidget::setOwner(QWidget *owner)
{
    // Held in a QPointer, which turns null when the room view is destroyed; enableDevice() then
    // does nothing.
    m_owner = owner;
}

QSlider *SliderWidget::slider(int type) const
{
    switch (type) {
    case kSpeaker:
        return m_sliderVol;
    case kMicrophone:
        return m_sliderMic;
    case kMusic:
        return m_sliderMusic;
    default:
        return nullptr;
    }
}

// Only for the speaker and the microphone: any other type would end in the microphone branch
// below. Without an engine it returns before touching the connections, so the slider stays wired.
void SliderWidget::reloadDeviceSlider(int type)
{
    ZelAudioClientApp *engine = client();
    if (!engine)
        return;
    QSlider *target = slider(type);
    // Without its value connections the engine's own value is not sent back and nobody is told.
    disconnect(target, &QSlider::valueChanged, this, nullptr);
    target->setValue(engine->getVolume(type));
    // The same two slots in the same order as in connectSlider(): volume first, then switch-on.
    // The press and action connections were not cut and must not be made again, or a touch would
    // run its slot twice.
    if (type == kSpeaker) {
        connect(target, &QSlider::valueChanged, this, &SliderWidget::volValueChanged);
        connect(target, &QSlider::valueChanged, this, &SliderWidget::setVolEnable);
    } else {
        connect(target, &QSlider::valueChanged, this, &SliderWidget::micValueChanged);
        connect(target, &QSlider::valueChanged, this, &SliderWidget::setMicEnable);
    }
}

void SliderWidget::showOnly(QSlider *shown)
{
    for (QSlider *each : { m_sliderVol, m_sliderMic, m_sliderMusic }) {
        if (each != shown)
            each->hide();
    }
    shown->show();
}

// The timer only polls; timerEvent() makes the decision. With a check every 100 ms and a grace
// time of 700 ms, the panel goes at the first check after the 700 ms, so nominally 700 to 800 ms
// after the pointer left.
void SliderWidget::restartHideTimer()
{
    if (m_hideTimer)
        killTimer(m_hideTimer);
    m_hideTimer = startTimer(AppClock::interval(kHideCheckMs), Qt::CoarseTimer);
}

void SliderWidget::showSlider(uint type, int x, int y)
{
    switch (type) {
    case kSpeaker:
    case kMicrophone:
        reloadDeviceSlider(int(type));
        break;
    case kMusic:
        break;
    default:
        // An unknown type only shows the panel as it stands.
        becomePopup();
        raise();
        show();
        return;
    }
    showOnly(slider(int(type)));
    // Changing the window flags hides a widget and may move it, so this comes before move() and
    // show().
    becomePopup();
    // Every type stands on its button alike: centred on the anchor, the point at the foot of the picture on it,
    // as far as the screen of the window it belongs to lets it.
    const QWidget *window = parentWidget() ? parentWidget() : this;
    // The anchor is a rectangle of no size at (x, y). For a panel 40 pixels wide and x = 500, the
    // left edge handed over is 500 - 20 = 480.
    move(PopupPlace::besideButton(
        QRect(QPoint(x, y), QSize(0, 0)), size(), x - width() / 2, true, ScreenLookup::areaOf(window)));
    // Opening counts as the pointer being on the button. The timer started next therefore cannot
    // hide the panel until clearFocusIn() or leaveEvent() reports that the pointer has left.
    setFocusIn(1);
    restartHideTimer();
    raise();
    show();
}

void SliderWidget::becomePopup()
{
    // A pop-up window: no window manager frames it or gives it a title, and showing it takes no focus from the
    // room. Re-parenting drops the window type, so it is given again when it is missing.
    if (windowType() != Qt::ToolTip)
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SliderWidget::clearFocusIn()
{
    // The pointer that left the button for the panel is the panel's, whichever of the two was told first.
    if (underMouse())
        return;
    hideLater();
}

void SliderWidget::hideLater()
{
    setFocusIn(0);
    // The grace time runs from the moment the pointer left.
    m_leftAt = AppClock::tickCount();
}

void SliderWidget::setFocusIn(int value)
{
    setProperty(kFocusIn, value);
}

bool SliderWidget::focusIn() const
{
    return property(kFocusIn).toInt() != 0;
}

void SliderWidget::timerEvent(QTimerEvent *event)
{
    // The timer keeps running while the pointer is inside, so a pointer that comes back simply
    // holds the panel open until it leaves again. If it left at tick 5000, a check at 5650 does
    // nothing and one at 5700 hides the panel.
    if (m_hideTimer == 0 || event->timerId() != m_hideTimer || focusIn()
        || AppClock::tickCount() - m_leftAt < uint32_t(kHideGraceMs))
        return;
    killTimer(m_hideTimer);
    m_hideTimer = 0;
    hide();
}

bool SliderWidget::eventFilter(QObject *watched, QEvent *event)
{
    auto *target = qobject_cast<QSlider *>(watched);
    if (!target || event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (press->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    // Filled in by hand because QSlider::initStyleOption() is protected. The fields must describe
    // the slider as it draws itself, or the handle rectangle computed from them would not match
    // the one on screen.
    QStyleOptionSlider option;
    option.initFrom(target);
    option.orientation = target->orientation();
    option.minimum = target->minimum();
    option.maximum = target->maximum();
    option.sliderPosition = target->sliderPosition();
    option.sliderValue = target->value();
    option.upsideDown
        = target->orientation() == Qt::Vertical ? !target->invertedAppearance() : target->invertedAppearance();
    option.subControls = QStyle::SC_All;
    // Measured before centreAt() is used, since that overwrites option.sliderPosition.
    const QRect handle = target->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, target);
    // The handle is dragged as usual; a click on the track puts the handle where the pointer is.
    if (handle.contains(press->pos()))
        return QWidget::eventFilter(watched, event);
    // Where the handle's centre stands at the two ends of the range, as the style draws it.
    const auto centreAt = [&](int value) {
        option.sliderPosition = value;
        return target->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, target)
            .center()
            .y();
    };
    const int atMin = centreAt(target->minimum());
    const int atMax = centreAt(target->maximum());
    // Without any travel between the two ends the division below would be by zero.
    if (atMin == atMax)
        return QWidget::eventFilter(watched, event);
    // The minimum is at the bottom of a vertical slider, so both differences are normally negative
    // and their quotient positive. With atMin = 88, atMax = 12 and a click at y = 31, the share is
    // -57 / -76 = 0.75, and 75 + 0.5 is cut to 75. Clicks beyond either end are clamped to the end
    // of the range.
    const double share = std::clamp(double(press->pos().y() - atMin) / double(atMax - atMin), 0.0, 1.0);
    target->setValue(target->minimum() + int(share * (target->maximum() - target->minimum()) + 0.5));
    // The press is consumed; otherwise the slider would also handle it in its own way and move the
    // handle by a page step.
    return true;
}

// Calls off a pending hide, since timerEvent() does nothing while the focus property is set.
// Moving on from the panel to the slider inside it is no leave for the panel.
void SliderWidget::enterEvent(QEvent *event)
{
    setFocusIn(1);
    QWidget::enterEvent(event);
}

void SliderWidget::leaveEvent(QEvent *event)
{
    hideLater();
    QWidget::leaveEvent(event);
}

void SliderWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    painter.end();
    QWidget::paintEvent(event);
}

// Values set while the panel is hidden or the pointer is away show no tip. The tip starts at the
// slider's right edge, 40 pixels above the pointer, and takes its look from this panel's style
// sheet because the panel is passed as its widget.
void SliderWidget::showValueTip(QSlider *slider)
{
    if (!focusIn() || !isVisible())
        return;
    const int x = slider->mapToGlobal(QPoint(0, 0)).x() + slider->width();
    const int y = QCursor::pos().y() - 40;
    QToolTip::showText(QPoint(x, y), QStringLiteral("%1%").arg(slider->value()), this);
}

// The engine gets the argument, while the signal and the tip read the slider. The two agree when
// the slider's own signal calls this slot, but a direct call can pass a value the slider does not
// hold.
void SliderWidget::volValueChanged(int value)
{
    if (ZelAudioClientApp *engine = client())
        engine->setVolume(kSpeaker, value);
    emit sliderChanged(kSpeaker, m_sliderVol->value());
    showValueTip(m_sliderVol);
}

void SliderWidget::micValueChanged(int value)
{
    if (ZelAudioClientApp *engine = client())
        engine->setVolume(kMicrophone, value);
    emit sliderChanged(kMicrophone, m_sliderMic->value());
    showValueTip(m_sliderMic);
}

void SliderWidget::musicValueChanged(int value)
{
    if (ZelAudioClientApp *engine = client())
        engine->setMusicVolume(value);
    emit sliderChanged(kMusic, m_sliderMusic->value());
    showValueTip(m_sliderMusic);
}

// Without a living owner of type roomWidget nothing happens, not even the signal. The true given
// to set_mute() means "on" here, just as true selects the active style in setMuteState().
void SliderWidget::enableDevice(int type)
{
    auto *view = qobject_cast<roomWidget *>(m_owner.data());
    if (!view)
        return;
    view->getRoomLogic()->set_mute(uint(type), true);
    QSlider *target = slider(type);
    emit sliderChanged(type, target->value());
    target->setStyleSheet(m_activeStyle);
    target->setEnabled(true);
    showValueTip(target);
}

void SliderWidget::setVolEnable()
{
    enableDevice(kSpeaker);
}

void SliderWidget::setMicEnable()
{
    enableDevice(kMicrophone);
}

// Music has no switch in the room logic: sending the slider's volume to the engine again is what
// turns it on, so this works without an owner.
void SliderWidget::setMusicEnable()
{
    if (ZelAudioClientApp *engine = client())
        engine->setMusicVolume(m_sliderMusic->value());
    emit sliderChanged(kMusic, m_sliderMusic->value());
    m_sliderMusic->setStyleSheet(m_activeStyle);
    m_sliderMusic->setEnabled(true);
    showValueTip(m_sliderMusic);
}

// Changes the look and, for music, the engine's volume, but does not call the room logic, so
// reporting a state here does not switch the device again. The off style leaves the slider
// enabled, and touching it can still switch the channel on.
void SliderWidget::setMuteState(int type, bool enabled)
{
    switch (type) {
    case kSpeaker:
    case kMicrophone:
        slider(type)->setStyleSheet(enabled ? m_activeStyle : m_offStyle);
        break;
    case kMusic:
        if (enabled) {
            if (ZelAudioClientApp *engine = client())
                engine->setMusicVolume(m_sliderMusic->value());
            m_sliderMusic->setStyleSheet(m_activeStyle);
        } else {
            // The engine keeps its music volume; the slider only shows the channel as off.
            if (ZelAudioClientApp *engine = client())
                engine->setMusicVolume(engine->getMusicVolume());
            m_sliderMusic->setStyleSheet(m_offStyle);
        }
        break;
    default:
        break;
    }
}

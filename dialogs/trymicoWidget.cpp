/*
 * Runs the window side of the audio test: it starts the engine's microphone test, polls the level
 * and passes it to the page. The page object decides the steps; a level above the threshold tells
 * it that the microphone works, and its start_speak_timer signal swaps the microphone poll for one
 * of the player's volume. Both close and closeEvent go through btn_close_click, and hiding the
 * window stops whichever poll is running.
 */
#include "dialogs/trymicoWidget.h"

#include "dialogs/DialogSupport.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

#include <QCloseEvent>
#include <QTimerEvent>
#include <QWebView>

trymicoWidget::trymicoWidget(int micIndex, int speakIndex, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(this)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("testMic");
    settings.scriptName = QStringLiteral("checkaudio");
    settings.captionKey = QStringLiteral("TRY_MIC");
    settings.size = QSize(389, 303);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);
    // The page object gets the same pair as the engine below, so both start on the same devices.
    m_logic.select(micIndex, speakIndex);
    if (ZelAudioClientApp *engine = clientApp()) {
        engine->stopAudioTest();
        engine->startAudioTest(micIndex, speakIndex);
    }
    m_micTimer = startTimer(AppClock::interval(kLevelMs), Qt::CoarseTimer);
    connect(&m_logic, &trymicoLogic::start_speak_timer, this, &trymicoWidget::start_speak_timer);
    // The page names the devices in use as soon as it can show them, not only after the first switch.
    connect(m_webView, &QWebView::loadFinished, &m_logic, [this](bool ok) {
        // A page that finishes loading after a first "failed" click must not be set back to the
        // labels of try 1.
        if (ok && m_logic.phase() == 0 && m_logic.attempts() == 0)
            m_logic.showDevices();
    });
}

trymicoWidget::~trymicoWidget()
{
    stopTimers();
}

void trymicoWidget::onServerMsg(uint, DataHead *)
{ }

void trymicoWidget::start_speak_timer()
{
    if (m_micTimer != 0)
        killTimer(m_micTimer);
    m_micTimer = 0;
    // A repeated signal leaves the running timer alone, so that no second one is started and lost.
    if (m_speakerTimer == 0)
        m_speakerTimer = startTimer(AppClock::interval(kLevelMs), Qt::CoarseTimer);
}

void trymicoWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_micTimer && m_micTimer != 0) {
        ZelAudioClientApp *engine = clientApp();
        const uint16_t level = engine ? engine->getTestMicLevel() : 0;
        // A level of 10 does not pass, 11 does. This poll goes on until the speaker test starts,
        // so the phase check keeps micPassed to one call.
        if (level > kPassLevel && m_logic.phase() == 0)
            m_logic.micPassed();
        dialogs::evalPage(m_logic, dialogs::scriptCall(QStringLiteral("on_refresh_mico_vol"), QString::number(level)));
    } else if (event->timerId() == m_speakerTimer && m_speakerTimer != 0) {
        dialogs::evalPage(m_logic,
            dialogs::scriptCall(QStringLiteral("on_refresh_speak_vol"), QString::number(m_logic.player().GetVolume())));
    }
    SelfWnd::timerEvent(event);
}

// Hides QWidget::close, which is not virtual: a call through a QWidget pointer comes in by
// closeEvent instead.
bool trymicoWidget::close()
{
    m_logic.btn_close_click();
    return true;
}

void trymicoWidget::closeEvent(QCloseEvent *event)
{
    m_logic.btn_close_click();
    event->accept();
}

void trymicoWidget::hideEvent(QHideEvent *event)
{
    // A closed test asks the engine nothing more.
    stopTimers();
    SelfWnd::hideEvent(event);
}

void trymicoWidget::stopTimers()
{
    if (m_micTimer != 0)
        killTimer(m_micTimer);
    if (m_speakerTimer != 0)
        killTimer(m_speakerTimer);
    // With the ids at 0, the destructor can call this again after hideEvent without killing a
    // timer twice.
    m_micTimer = 0;
    m_speakerTimer = 0;
}

#include "dialogs/trymicoWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/PageDialog.h"

#include <QCloseEvent>
#include <QTimerEvent>

trymicoWidget::trymicoWidget(int micIndex, int speakIndex, QWidget *parent)
    : SelfWnd(parent)
    , m_logic(micIndex, speakIndex)
{
    PageDialogSettings settings;
    settings.page = QStringLiteral("testMic");
    settings.scriptName = QStringLiteral("checkaudio");
    settings.captionKey = QStringLiteral("TRY_MIC");
    settings.size = QSize(389, 303);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    m_webView = PageDialog::setup(this, &m_logic, settings);

    if (ZelAudioClientApp *engine = clientApp()) {
        engine->stopAudioTest();
        engine->startAudioTest(micIndex, speakIndex);
    }
    m_micTimer = startTimer(AppClock::interval(kLevelMs), Qt::CoarseTimer);
    connect(&m_logic, &trymicoLogic::start_speak_timer, this, &trymicoWidget::start_speak_timer);
}

trymicoWidget::~trymicoWidget()
{
    stopTimers();
}

void trymicoWidget::onServerMsg(uint, DataHead *)
{ }

void trymicoWidget::start_speak_timer()
{
    if (m_micTimer != 0) {
        killTimer(m_micTimer);
        m_micTimer = 0;
    }
    if (m_speakTimer == 0 && !m_logic.isClosed())
        m_speakTimer = startTimer(AppClock::interval(kLevelMs), Qt::CoarseTimer);
}

bool trymicoWidget::close()
{
    m_logic.btn_close_click();
    // The test may have closed already without this window being the registered one.
    stopTimers();
    hide();
    return true;
}

void trymicoWidget::stopTimers()
{
    if (m_micTimer != 0)
        killTimer(m_micTimer);
    if (m_speakTimer != 0)
        killTimer(m_speakTimer);
    m_micTimer = 0;
    m_speakTimer = 0;
}

void trymicoWidget::timerEvent(QTimerEvent *event)
{
    // A closed test polls nothing: its level timers end with it.
    if (m_logic.isClosed() && (event->timerId() == m_micTimer || event->timerId() == m_speakTimer)) {
        stopTimers();
        return;
    }
    if (event->timerId() == m_micTimer)
        m_logic.micLevelTick();
    else if (event->timerId() == m_speakTimer)
        m_logic.speakLevelTick();
    SelfWnd::timerEvent(event);
}

void trymicoWidget::closeEvent(QCloseEvent *event)
{
    m_logic.btn_close_click();
    stopTimers();
    event->accept();
    SelfWnd::closeEvent(event);
}

#include "dialogs/EngineAnswerWait.h"

#include "engine/include/GateResultCodes.h"
#include "framework/AppClock.h"

#include <utility>

EngineAnswerWait::EngineAnswerWait(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(TIME_OUT); });
}

bool EngineAnswerWait::begin()
{
    if (isWaiting())
        return false;
    m_counting = true;
    m_pending = 0;
    m_result = 0;
    m_finish = nullptr;
    return true;
}

void EngineAnswerWait::sent(bool taken)
{
    if (taken)
        ++m_pending;
    else if (m_result == 0)
        m_result = GATE_OPERATE_ERROR;
}

void EngineAnswerWait::end(Finish finish)
{
    m_counting = false;
    m_finish = std::move(finish);
    if (m_pending == 0) {
        this->finish(m_result);
        return;
    }
    m_timer.start(AppClock::interval(kTimeoutMs));
    m_shownBusy = true;
    if (m_busy)
        m_busy(true);
}

void EngineAnswerWait::answer(int32_t result)
{
    if (m_pending == 0)
        return;
    if (m_result == 0)
        m_result = result;
    if (--m_pending == 0 && !m_counting)
        finish(m_result);
}

void EngineAnswerWait::finish(int32_t result)
{
    m_timer.stop();
    m_pending = 0;
    m_counting = false;
    if (std::exchange(m_shownBusy, false) && m_busy)
        m_busy(false);
    // The dialog may close itself, or start again, from its finish; take it out first.
    const Finish done = std::move(m_finish);
    m_finish = nullptr;
    if (done)
        done(result);
}

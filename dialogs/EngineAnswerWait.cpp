#include "dialogs/EngineAnswerWait.h"

#include "engine/include/GateResultCodes.h"
#include "framework/AppClock.h"

#include <QEvent>
#include <QWidget>

#include <utility>

EngineAnswerWait::EngineAnswerWait(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finishWaited(TIME_OUT); });
}

bool EngineAnswerWait::begin()
{
    if (isWaiting())
        return false;
    m_counting = true;
    m_presses.append(Press());
    return true;
}

void EngineAnswerWait::sent(bool taken, uint64_t key)
{
    if (!m_counting)
        return;
    Press &press = m_presses.last();
    if (taken)
        press.calls.append(key);
    else if (press.result == 0)
        press.result = GATE_OPERATE_ERROR;
}

void EngineAnswerWait::end(Finish finish, Finish late)
{
    if (!m_counting)
        return;
    m_counting = false;
    Press &press = m_presses.last();
    press.finish = std::move(finish);
    press.late = std::move(late);
    if (press.calls.isEmpty() || !press.waited) {
        // Nothing to wait for, or the window closed while the calls were made.
        if (press.waited)
            finishWaited(press.result);
        else if (press.calls.isEmpty())
            m_presses.removeLast();
        return;
    }
    m_timer.start(AppClock::interval(kTimeoutMs));
    showBusy(true);
}

bool EngineAnswerWait::answer(int32_t result, uint64_t key)
{
    // The oldest call the answer can be for: of the press that was sent first, as the engine answers in order.
    for (int i = 0; i < m_presses.size(); ++i) {
        Press &press = m_presses[i];
        const int call = key == kNoKey ? (press.calls.isEmpty() ? -1 : 0) : int(press.calls.indexOf(key));
        if (call < 0)
            continue;
        press.calls.removeAt(call);
        if (press.result == 0)
            press.result = result;
        // A press still being counted may have more calls to come.
        const bool counting = m_counting && i == m_presses.size() - 1;
        if (!press.calls.isEmpty() || counting)
            return true;
        if (press.waited) {
            finishWaited(press.result);
        } else {
            // Taken out first: the late finish may start another press or close the dialog.
            const Press done = m_presses.takeAt(i);
            if (done.late)
                done.late(done.result);
        }
        return true;
    }
    return false;
}

void EngineAnswerWait::stop()
{
    if (m_presses.isEmpty() || !m_presses.last().waited)
        return;
    m_timer.stop();
    showBusy(false);
    Press &press = m_presses.last();
    press.waited = false;
    if (press.calls.isEmpty() && !m_counting)
        m_presses.removeLast();
}

void EngineAnswerWait::endWith(QWidget *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

bool EngineAnswerWait::eventFilter(QObject *watched, QEvent *event)
{
    // Closed, by its buttons, its title bar or the program, the window is hidden; minimised, the window system
    // hides it, and the wait goes on.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous())
        stop();
    return QObject::eventFilter(watched, event);
}

void EngineAnswerWait::finishWaited(int32_t result)
{
    m_timer.stop();
    m_counting = false;
    showBusy(false);
    if (m_presses.isEmpty() || !m_presses.last().waited)
        return;
    Finish finish = std::move(m_presses.last().finish);
    if (m_presses.last().calls.isEmpty()) {
        m_presses.removeLast();
    } else {
        // Timed out: the press listens on for its answers, which are its own when they come.
        m_presses.last().waited = false;
        m_presses.last().finish = nullptr;
        int late = int(m_presses.size());
        while (late-- > kMaxLatePresses)
            m_presses.removeFirst();
    }
    // The dialog may close itself, or start again, from its finish: the press is settled first.
    if (finish)
        finish(result);
}

void EngineAnswerWait::showBusy(bool busy)
{
    if (busy == m_shownBusy)
        return;
    m_shownBusy = busy;
    if (m_busy)
        m_busy(busy);
}

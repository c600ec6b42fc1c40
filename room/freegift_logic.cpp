/*
 * Keeps the free gift's id, count and waiting time and mirrors them into a web page by running
 * script calls there. setFlowerNums() stores a record and starts a one-second countdown, whose
 * ticks go through pushRemainTime() to the page. setView() chooses that page and replays the
 * stored state to it, so a page chosen later still shows the current numbers. In the other
 * direction, slots read the engine or pass a gift on through a signal that returns a result.
 */
#include "room/freegift_logic.h"

#include "app/CLogManager.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QTimerEvent>

namespace {

constexpr int kCountdownTickMs = 1000;

} // namespace

freegift_logic::freegift_logic(QObject *parent)
    : basic_logic(parent)
{ }

freegift_logic::~freegift_logic() = default;

void freegift_logic::setView(cusWebCtrl *pageView, uint kind)
{
    view = pageView;
    m_kind = kind;
    if (!view)
        return;
    // Goes to the view directly rather than through page(), so this first state is sent even for
    // kind 0, which gets none of the later updates.
    view->EnvalueJs(QStringLiteral("flowerNumsChanged( \"%1\",\"%2\",\"%3\")")
                        .arg(jsString(QString::number(int32_t(m_giftId))), jsString(QString::number(int32_t(m_count))),
                            jsString(QString::number(m_remaining))));
    view->EnvalueJs(QStringLiteral("sendFlowerResultNotice(0)"));
}

void freegift_logic::setFlowerNums(uint64_t giftId, uint64_t count, uint64_t seconds)
{
    CLogManager::Log_Main_Append(1, u"setFlowerNums(id=%I64d, num=%I64d).", giftId, count);
    m_giftId = uint32_t(giftId);
    m_count = uint32_t(count);
    // A running countdown is ended and shown as 0 before the new record applies, so two timers
    // never count down the same value.
    if (m_countdownTimer != 0) {
        stopCountdown();
        m_remaining = 0;
        pushRemainTime();
    }
    if (seconds != 0) {
        m_remaining = int(uint32_t(seconds));
        m_countdownTimer = startTimer(AppClock::interval(kCountdownTickMs));
    }
    if (cusWebCtrl *target = page())
        target->EnvalueJs(QStringLiteral("flowerNumsChanged( \"%1\",\"%2\",\"%3\")")
                              .arg(jsString(QString::number(giftId)), jsString(QString::number(count)),
                                  jsString(QString::number(seconds))));
}

void freegift_logic::notifySendResult(uint32_t result)
{
    if (cusWebCtrl *target = page())
        target->EnvalueJs(QStringLiteral("sendFlowerResultNotice( \"%1\")").arg(jsString(QString::number(result))));
}

void freegift_logic::notifyAnchorReceived(const QString &info)
{
    if (cusWebCtrl *target = page())
        target->EnvalueJs(QStringLiteral("anchorRecvFlowerNumsChanged( \"%1\")").arg(jsString(info)));
}

cusWebCtrl *freegift_logic::page() const
{
    return m_kind != 0 ? view : nullptr;
}

qulonglong freegift_logic::getGiftNums(qulonglong gift_id)
{
    ZelAudioClientApp *engine = clientApp();
    const uint64_t count = engine ? engine->getGiftCount(gift_id) : 0;
    CLogManager::Log_Main_Append(1, u"getGiftNums=%I64d.", count);
    return count;
}

qulonglong freegift_logic::getGiftTime(qulonglong gift_id)
{
    ZelAudioClientApp *engine = clientApp();
    const uint64_t seconds = engine ? engine->getGiftWaitTime(gift_id) : 0;
    CLogManager::Log_Main_Append(1, u"getGiftTime=%I64d.", seconds);
    return seconds;
}

uint freegift_logic::sendFlowerNums(qulonglong giftId, qulonglong count)
{
    // The result is what the connected slot returns; with nothing connected it is 0.
    return emit on_send_gift(giftId, count);
}

void freegift_logic::timerEvent(QTimerEvent *event)
{
    // A timer that is not the running countdown belongs to nothing any more.
    if (event->timerId() != m_countdownTimer) {
        killTimer(event->timerId());
        return;
    }
    // A wait of 3 seconds is pushed as 2, 1 and 0 on successive ticks, and the timer stops after
    // the 0.
    --m_remaining;
    pushRemainTime();
    if (m_remaining <= 0)
        stopCountdown();
}

void freegift_logic::pushRemainTime()
{
    cusWebCtrl *target = page();
    // Kind 1 gets no ticks; it learns the waiting time only from the flowerNumsChanged calls.
    if (m_kind == 1 || m_remaining < 0 || !target)
        return;
    target->EnvalueJs(QStringLiteral("remaintimechange( \"%1\")").arg(jsString(QString::number(m_remaining))));
}

void freegift_logic::stopCountdown()
{
    if (m_countdownTimer != 0)
        killTimer(m_countdownTimer);
    m_countdownTimer = 0;
}

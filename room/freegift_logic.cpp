#include "room/freegift_logic.h"

#include "app/CLogManager.h"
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

void freegift_logic::setView(cusWebCtrl *page, uint kind)
{
    view = page;
    m_kind = kind;
    if (!view)
        return;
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
    if (m_countdownTimer != 0) {
        stopCountdown();
        m_remaining = 0;
        pushRemainTime();
    }
    if (seconds != 0) {
        m_remaining = int(uint32_t(seconds));
        m_countdownTimer = startTimer(AppClock::interval(kCountdownTickMs));
    }
    if (view)
        view->EnvalueJs(QStringLiteral("flowerNumsChanged( \"%1\",\"%2\",\"%3\")")
                            .arg(jsString(QString::number(giftId)), jsString(QString::number(count)),
                                jsString(QString::number(seconds))));
}

void freegift_logic::notifySendResult(uint32_t result)
{
    if (view)
        view->EnvalueJs(QStringLiteral("sendFlowerResultNotice( \"%1\")").arg(jsString(QString::number(result))));
}

void freegift_logic::notifyAnchorReceived(const QString &info)
{
    if (view)
        view->EnvalueJs(QStringLiteral("anchorRecvFlowerNumsChanged( \"%1\")").arg(jsString(info)));
}

uint freegift_logic::sendFlowerNums(qulonglong giftId, qulonglong count)
{
    return emit on_send_gift(giftId, count);
}

void freegift_logic::timerEvent(QTimerEvent *event)
{
    // A timer that is not the running countdown belongs to nothing any more.
    if (event->timerId() != m_countdownTimer) {
        killTimer(event->timerId());
        return;
    }
    --m_remaining;
    pushRemainTime();
    if (m_remaining <= 0)
        stopCountdown();
}

void freegift_logic::pushRemainTime()
{
    if (m_kind == 1 || m_remaining < 0 || !view)
        return;
    view->EnvalueJs(QStringLiteral("remaintimechange( \"%1\")").arg(jsString(QString::number(m_remaining))));
}

void freegift_logic::stopCountdown()
{
    if (m_countdownTimer != 0)
        killTimer(m_countdownTimer);
    m_countdownTimer = 0;
}

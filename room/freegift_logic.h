#pragma once

#include "framework/basic_logic.h"

#include <QVariant>

#include <cstdint>

class cusWebCtrl;

// The page object "freegift" of both chat pages: the free flowers the user may give, their count and the
// wait until the next one. GUI thread only.
class freegift_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit freegift_logic(QObject *parent = nullptr);
    ~freegift_logic() override;

    // The page the counters show in: kind 1 the live-video chat, 2 the room chat. The counters go to it again.
    void setView(cusWebCtrl *page, uint kind);
    // A gift record: the gift, the count left and the seconds until the next one (0: no wait).
    void setFlowerNums(uint64_t giftId, uint64_t count, uint64_t seconds);
    // The engine's answer to a gift the user sent.
    void notifySendResult(uint32_t result);
    // The head of the queue received a gift: the page's text (percent-encoded JSON).
    void notifyAnchorReceived(const QString &info);

    int remainingSeconds() const { return m_remaining; }

signals:
    uint on_send_gift(quint64 giftId, quint64 count);

public slots:
    uint sendFlowerNums(qulonglong giftId, qulonglong count);
    // The engine's count of the gift the user holds, and the seconds until the next one; 0 without an engine.
    qulonglong getGiftNums(qulonglong gift_id);
    qulonglong getGiftTime(qulonglong gift_id);
    QVariant getremaintime() { return m_remaining; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void pushRemainTime();
    // The page chosen by setView, null before: nothing is pushed to a page the room has not chosen.
    cusWebCtrl *page() const;
    void stopCountdown();

    uint32_t m_giftId = 1;
    uint32_t m_count = 0;
    int m_remaining = 0;
    int m_countdownTimer = 0;
    uint m_kind = 0;
};

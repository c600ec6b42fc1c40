#pragma once

#include "framework/basic_logic.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// The page object of the anchor ticker page: the current anchor and following it through the second engine
// object.
class videotick_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit videotick_logic(QObject *parent = nullptr);

    // Follows (on) or stops following (off) the anchor; nothing without the second engine object or for the
    // id 0. The engine's answer arrives as a notice.
    void subscribeAnchor(quint64 anchorId, bool on);
    // The page's leave-room button follows the room state.
    void exitRoomBtnStatus();
    // The anchor's flower total.
    void setFlowerNums(quint64 flowers);
    // The anchor the ticker shows; 0 when none.
    void setRoleHeader(quint64 anchorId);
    // The anchor's subscriber count, and whether the own user follows the anchor (1) or not (0).
    void setAnchorOrderNums(quint64 count);
    void setSelfOrderStatus(int status);
    // The anchor's information as the percent-encoded JSON text the page reads.
    void setAnchorInfo(const QString &info);
    quint64 roleHeader() const { return m_anchorId; }

signals:
    // Asks the room for the current anchor's information (the keys of the anchor record).
    void on_get_anchor_info(QMap<QString, QVariant> &mapInfos);

public slots:
    // The current anchor's information, as the room fills it.
    QVariant roleInfo();
    void subscribe();
    // Whether the own user follows the current anchor; false when the engine cannot say.
    bool getSelfOrderStatus();
    // The current anchor's follower count; 0 when the engine cannot say.
    qulonglong getAnchorOrderNums();
    // Follows (true) or stops following (false) the current anchor; the answer arrives as a notice.
    void setOrder(bool bOrder);
    bool getOrderBtnStatus();

private:
    // One call of a ticker page function with one quoted value.
    void call(const char *function, const QString &value);

    quint64 m_anchorId = 0;
};

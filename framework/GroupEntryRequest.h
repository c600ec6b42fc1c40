#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// A page's request to enter a group, carried out a moment later by the main window: a second request within
// the delay replaces the first. Type 1 marks an entry from a link, which the room view reads when the entry
// completes. Owned by the page window it serves; GUI thread only.
class GroupEntryRequest : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 100;

    explicit GroupEntryRequest(QObject *parent = nullptr);
    ~GroupEntryRequest() override;

    // Both texts read as unsigned decimal numbers (other text reads 0). A zone id past 32 bits is refused, as
    // the main window would cut it to another zone's: false, and nothing changes.
    bool request(const QString &zid, const QString &groupid, uint type);
    void cancel();

    int timerId() const { return m_timerId; }
    uint64_t zone() const { return m_zone; }
    uint64_t group() const { return m_group; }
    uint32_t type() const { return m_type; }

signals:
    // The main window was asked to enter the group (also when the user is in it already).
    void carriedOut();

protected:
    void timerEvent(QTimerEvent *e) override;

private:
    uint64_t m_zone = 0;
    uint64_t m_group = 0;
    uint32_t m_type = 0;
    int m_timerId = 0;
};

#pragma once

#include "engine/include/DataHead.h"
#include "engine/include/NoticeLayouts.h"
#include "shell/popups/SysPopInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class pop_widget;

// The single manager of the engine's system pop-up messages. It keeps every message in arrival order, shows
// at most three at a time (stacked at the bottom right, or centred), queues the rest, tells the engine each
// time a message is put on screen, and re-stacks the windows when a stacked one closes or the screens change. The
// messages stand on the main window's screen: when the shown main window comes to stand on another (the window
// manager may show it for a moment at another place before the one it was given), they follow it there. GUI thread
// only.
class pop_Mgr : public QObject
{
    Q_OBJECT

public:
    // At most this many messages are on screen when one arrives; later ones wait.
    static constexpr int kMaxShown = 3;
    // A pop-up notice carries at least this many data bytes.
    static constexpr int kNoticeMinLength = SysPopNotice::kLength;

    static pop_Mgr *instance();

    // The engine's pop-up notice: reads the message from the notice data and adds it. False, and nothing is
    // added, for a null notice or one whose data are shorter than kNoticeMinLength.
    bool AddSysPopNotice(const DataHead *data);
    // Adds a message: shown at once while fewer than kMaxShown messages are listed, otherwise queued.
    void AddSysPopInfo(const QByteArray &format, const QByteArray &content, uint32_t id, uint32_t type);
    // Closes every pop-up and empties the list, at shut-down: no queued message is shown and nothing is
    // acknowledged on the way.
    void RemoveAllWnd();

    // Diagnostics and tests: the number of listed messages, and the window of each (null while queued).
    int count() const { return int(m_entries.size()); }
    QList<pop_widget *> windows() const;

public slots:
    // A pop-up window reports its close with itself.
    void ClosePopWidget(QObject *obj);

protected:
    // The main window's moves and shows, which the messages follow once they have settled.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        std::shared_ptr<SysPopInfo> info;
        QPointer<pop_widget> window;
        // A window was made for the entry; when the pointer is null anyway, the window is gone.
        bool hadWindow = false;
    };

    pop_Mgr();
    ~pop_Mgr() override;

    // What a re-stack does besides moving the shown stacked windows: after a close, it shows the first waiting
    // messages and acknowledges each one put on screen; after a change of the screens, nothing more.
    enum Restack { ShowWaiting, ShownOnly };
    void restack(Restack how);
    // Drops entries whose window was destroyed without a close.
    void dropVanished();
    void showEntry(Entry &entry);
    void acknowledge(const SysPopInfo &info);
    // Watches the current main window's moves (one window at a time).
    void watchMainWindow();
    // The shown messages go to the screen the shown main window stands on, when they stand on another.
    void followMainWindow();

    std::vector<Entry> m_entries;
    // Set while RemoveAllWnd runs: closes then neither re-stack nor acknowledge.
    bool m_closingAll = false;
    int m_serial = 0;
    QPointer<QWidget> m_watchedMain;
    // Runs followMainWindow once the main window has stopped moving.
    QTimer m_mainMoved;
};

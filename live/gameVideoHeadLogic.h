#pragma once

#include "framework/basic_logic.h"

#include <QString>

class IVideoTitleHost;
class QWidget;
class QTimerEvent;

// The page object "videotitle" of the live-video title page: the group's name, its online count and the network
// delay, refreshed every 5000 ms, and renaming the group from the page. Until the room gives it its page view and
// itself, its scripts do nothing and its queries answer empty values.
class gameVideoHeadLogic : public basic_logic
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 5000;
    // A group name holds at most this many UTF-16 units.
    static constexpr int kNameUnits = 1023;

    explicit gameVideoHeadLogic(QObject *parent = nullptr);

    // The measured network delay starts over (a group was entered).
    void reset_network_delay();
    // The engine's current network delay for the title page, unquoted.
    void refresh_network_delay();
    // The group's name for the title page, as Base64.
    void refresh_group_name(const QString &name);
    // The group's online count for the title page.
    void refresh_online_fens(uint count);
    void clear();
    // The title page's view and the room view it belongs to.
    void setViews(QWidget *titleView, IVideoTitleHost *room);
    int refreshTimerId() const { return m_timerId; }

public slots:
    void loadFinished(bool ok);
    QString groupName();
    uint groupOnlineFens();
    uint networkDelay();
    // Whether the page offers renaming: only where the engine would take the name from the own user.
    bool canRename();
    // Renames the current group, unless it is the zone's top group or the name is the same.
    void setGroupName(QString groupname);
    QString base64encode_string(QString groupname);
    QString base64decode_string(QString groupname);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void callPage(const QString &script);

    IVideoTitleHost *m_room = nullptr;
    int m_timerId = 0;
};

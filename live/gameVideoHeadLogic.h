#pragma once

#include "framework/basic_logic.h"

#include <QString>

class QWidget;

// The page object "videotitle" of the live-video title page.
class gameVideoHeadLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit gameVideoHeadLogic(QObject *parent = nullptr);

    // The measured network delay starts over (a group was entered).
    void reset_network_delay();
    // The engine's current network delay for the title page.
    void refresh_network_delay();
    // The current group's name for the title page.
    void refresh_group_name(const QString &name);
    QString groupName() const { return m_groupName; }
    // The title page's view and the room view it belongs to.
    void setViews(QWidget *titleView, QWidget *roomView);

public slots:
    void loadFinished(bool ok);

private:
    QString m_groupName;
    QWidget *m_roomView = nullptr;
};

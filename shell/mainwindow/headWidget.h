#pragma once

#include <QWidget>

#include <cstdint>

class QHBoxLayout;
class QLabel;
class QPushButton;
class SPushButton;
class diffTipWidget;
class roomLogic;

// The room head bar "Head": the room's name and id, the member count, collect and uncollect, the daily
// sign-in page and the copy-room-link button. Dragging it moves the main window; a double click maximises it.
class headWidget : public QWidget
{
    Q_OBJECT

public:
    explicit headWidget(QWidget *parent = nullptr);

    QLabel *zoneNameLabel() const { return m_zoneName; }
    QLabel *membersLabel() const { return m_members; }
    QPushButton *collectButton() const { return m_collect; }
    QPushButton *uncollectButton() const { return m_uncollect; }
    SPushButton *zoneNameStrip() const { return m_strip; }

    // The sign-in page address for the zone, before the user's parameters are appended.
    static QString signinUrl(uint32_t zoneId);

public slots:
    void on_click_zonename();
    uint save_zone();
    uint unsave_zone();
    void on_signin();
    void on_airlink();
    void setRoomLogic(roomLogic *room);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void openSigninWnd(const QString &url);
    QWidget *mainWindow() const;

    QLabel *m_zoneName = nullptr;
    QPushButton *m_airlink = nullptr;
    QPushButton *m_collect = nullptr;
    QPushButton *m_uncollect = nullptr;
    QPushButton *m_signin = nullptr;
    diffTipWidget *m_airlinkTip = nullptr;
    diffTipWidget *m_signinTip = nullptr;
    QLabel *m_roomId = nullptr;
    QLabel *m_memberIcon = nullptr;
    QLabel *m_members = nullptr;
    int m_airlinkTimer = 0;
    int m_signinTimer = 0;
    roomLogic *m_room = nullptr;
    SPushButton *m_strip = nullptr;
    QHBoxLayout *m_layout = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;
};

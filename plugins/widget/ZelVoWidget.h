#pragma once

#include "plugins/widget/ZelFloatManager.h"

#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QWidget>

// The video area of a page. On its own it is the video window and paints the frames the host's "room.view" sends
// (a dialog's camera preview); in proxy mode (the room's video page) it hands that role to a proxy laid over the
// page's video rectangle in the host's "play_view" pane, which paints the frames the room view delivers, under a
// floating play bar with a full-screen button.
class ZelVoWidget : public QWidget
{
    Q_OBJECT

public:
    ZelVoWidget();
    ~ZelVoWidget() override;

    // The element's parameter names: "playbar" and "proxy" switch those parts on; values are not read.
    void set_params(const QStringList &names, const QStringList &values);
    ZelFloatManager *manager() { return &m_manager; }
    // Keeps a copy of the frame (rows top-down) and paints it at once, fitted as the proxy fits it.
    void set_frame(const QImage &frame);

public slots:
    QVariant getHwnd();
    // The video window (the proxy in proxy mode) as a handle the client resolves; 0 when there is none.
    qulonglong get_video_handle();
    void set_parent(qulonglong parent);
    void resize_player(uint width, uint height);
    void update();
    void set_visible(bool visible);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ZelFloatManager m_manager;
    QImage m_frame;
    qulonglong m_painted = 0;
};

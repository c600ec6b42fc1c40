#pragma once

#include "flash/ShockwaveFlash.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRegion>

// The host program's Flash player: the control with the program's properties, its white areas left out of the
// window, Alt+F4 kept from the movie in full screen, and in window mode the program's end when it is closed.
class VideoViewWidget : public ShockwaveFlashObjects::ShockwaveFlash
{
    Q_OBJECT

public:
    // The mask follows the movie's picture at most this often.
    static constexpr int kMaskIntervalMs = 100;

    explicit VideoViewWidget(bool windowMode, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VideoViewWidget() override;

    bool translateKeyEvent(int message, int keycode) const override;

signals:
    // Window mode: the window was closed, so the program ends.
    void quitRequested();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Leaves the movie's pure white areas out of the window.
    void requestMaskUpdate();
    void updateMask();

    bool m_windowMode = false;
    bool m_maskQueued = false;
    QElapsedTimer m_maskClock;
    QImage m_picture;
    QRegion m_maskRegion;
};

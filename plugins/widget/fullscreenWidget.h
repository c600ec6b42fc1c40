#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class ZelFloatManager;

// The frameless full-screen video window, with a bottom bar that shows while the pointer is near the bottom
// edge. Escape, a double-click or the bar's restore button leave full screen. The frames reach the proxy; while
// full screen this window paints the proxy's current frame over the whole screen.
class fullscreenWidget : public QWidget
{
    Q_OBJECT

public:
    explicit fullscreenWidget(ZelFloatManager *owner);
    ~fullscreenWidget() override;

    QWidget *bottombar() const { return m_bottombar; }
    void move_bottombar();

public slots:
    void on_exitfullscreen();

protected:
    bool event(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void create_bottombar();

    ZelFloatManager *m_owner = nullptr;
    QPointer<QWidget> m_bottombar;
    QPointer<QPushButton> m_restoreButton;
};

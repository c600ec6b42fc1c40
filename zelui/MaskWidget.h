#pragma once

#include <QPointer>
#include <QWidget>

// A panel that either sits in its parent's layout (docked) or floats over an outer window: floating, it
// covers the outer window's left edge at its own width and the outer window's full height, as far as its
// parent shows the outer window; it stays on top of its siblings and follows the size of the outer window and
// of its parent (a parent still hidden gets its size from its layout only when shown). The owner takes it out
// of a layout before it floats and puts it back after it docks.
class MaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MaskWidget(QWidget *parent = nullptr);

    // The window to float over; the parent widget when none is set.
    void setOuterWnd(QWidget *outer);
    QWidget *outerWnd() const;

    void floatWnd(bool floating);
    bool isFloating() const { return m_floating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void watch(QWidget *outer);
    void fitToOuter();

    QPointer<QWidget> m_outer;
    QPointer<QWidget> m_watched;
    QPointer<QWidget> m_watchedParent;
    bool m_floating = false;
};

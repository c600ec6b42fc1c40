#pragma once

#include <QWidget>

// A thin button that folds or unfolds a side panel. Its owner sets the expanded flag when it builds the
// button: set, it shows the collapse picture; clear, the expand picture. clicked() is emitted when the
// button is released with the cursor still inside it.
class ExpandBtn : public QWidget
{
    Q_OBJECT

public:
    enum HoverState { Normal = 0, Hover = 1, Pressed = 2, Faded = 3 };

    explicit ExpandBtn(QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded != 0; }
    bool isPressed() const { return m_pressed != 0; }
    int hoverState() const { return m_hoverState; }

    // The fill colour for a hover state and expanded flag.
    static QColor fillColour(int hoverState, bool expanded);

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_expanded = 0;
    int m_pressed = 0;
    int m_hoverState = Normal;
};

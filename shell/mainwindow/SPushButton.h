#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// A label-like clickable strip (the room's name and id in the head bar) with a split line between its labels.
class SPushButton : public QWidget
{
    Q_OBJECT

public:
    explicit SPushButton(QWidget *parent = nullptr);

    // Makes the label plain text, filters its events and appends it to the strip.
    void addLabel(QLabel *label);
    // The 1-pixel split line "splitHandler", appended after the labels added so far; headBar filters its events.
    void addSplitLine(QObject *headBar);
    // 0 normal, 1 hover, 2 pressed.
    int state() const { return m_state; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLook(const QString &textColour, const QString &stop0, const QString &stop1);

    QHBoxLayout *m_layout = nullptr;
    int m_state = 0;
    QLabel *m_splitLine = nullptr;
};

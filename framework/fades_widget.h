#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A frameless tip that shows one text over a rectangle and fades out over the given seconds, then
// closes and deletes itself. It shows without taking the focus; a click elsewhere in the program hides it at
// once, and so does losing the focus should it get it. Its owner keeps no pointer to it.
class fades_widget : public QWidget
{
    Q_OBJECT

public:
    fades_widget(const QString &text, const QRect &rect, int seconds, QWidget *parent = nullptr);

    // Shows the tip and starts the fade of its window opacity from 1 to 0; at the end the tip closes.
    void startFade();

    QPropertyAnimation *animation() const { return m_animation; }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QLabel *m_label;
    QPropertyAnimation *m_animation;
    int m_seconds;
};

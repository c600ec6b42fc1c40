#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Hides a tip window that is shown without taking the keyboard focus. Such a tip never loses the focus, so it
// cannot learn from that that the user turned away: while it is shown, a mouse press anywhere else in the
// program, or the program losing the activation to another one, hides it. The tip keeps its focus out of the
// way of what the user types: a window that made itself the active window, tip or not, took his keys with it.
class TipCloser : public QObject
{
    Q_OBJECT

public:
    // Watches the tip (and is deleted with it); the tip should be a window shown without activation.
    explicit TipCloser(QWidget *tip);

    // Makes the window show without taking the activation and the keyboard focus, and hide as described above.
    static void keepOutOfTheWay(QWidget *tip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchApplication(bool on);
    bool isInsideTip(QObject *object) const;

    QPointer<QWidget> m_tip;
    bool m_watching = false;
};

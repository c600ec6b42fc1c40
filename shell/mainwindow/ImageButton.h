#pragma once

#include <QPushButton>
#include <QString>

// A push button drawn from three state pictures (normal, hover, pressed). Without pictures it paints and
// resizes like a plain push button; its mouse handling is its own in every state.
class ImageButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ImageButton(QWidget *parent = nullptr);

    // Stores the three pictures and fixes the button to the size of the normal one.
    void setImages(const QString &normal, const QString &hover, const QString &pressed);
    // 0 no pictures, 1 normal, 2 hover, 3 pressed.
    int state() const { return m_state; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(int state);

    int m_state = 0;
    QString m_normal;
    QString m_hover;
    QString m_pressed;
};

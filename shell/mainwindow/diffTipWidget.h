#pragma once

#include <QPixmap>
#include <QWidget>

// A bubble tip shaped by its picture. It shows without taking the keyboard focus, and hides itself at a click
// elsewhere in the program or when the program loses the activation.
class diffTipWidget : public QWidget
{
    Q_OBJECT

public:
    // An empty path: no picture yet.
    explicit diffTipWidget(QWidget *parent, const QString &path = QString());

    void setPixmap(const QPixmap &pixmap);
    void loadPixmap(const QString &path);
    const QPixmap &pixmap() const { return m_pixmap; }

    // A tip without its picture would be an empty box: it stays hidden.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};

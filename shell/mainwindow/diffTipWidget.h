#pragma once

#include <QPixmap>
#include <QWidget>

// A bubble tip shaped by its picture; it hides itself when its window loses activation.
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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_pixmap;
};

#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QPixmap;

// The black ground of the video area behind the live-video host program's window: a centred picture and a
// one-line caption under it that says what the host is doing ("正在加载..." while it starts, why it gave up).
class vediobackground : public QWidget
{
    Q_OBJECT

public:
    explicit vediobackground(QWidget *parent = nullptr);
    ~vediobackground() override;

    QString tip() const { return m_caption; }
    // Where paintEvent puts the picture's top-left corner and the caption's baseline start.
    QPoint picturePlace() const;
    QPoint captionPlace() const;
    // The caption's font: the one the system names, or a font of this machine with the same characters.
    static QFont captionFont();

public slots:
    void updatetip(QString txt);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadPicture();

    std::unique_ptr<QPixmap> m_picture;
    QString m_caption;
};

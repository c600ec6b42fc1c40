#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The black placeholder of the video area while the live-video host program's picture is not there: a
// centred caption that says why.
class vediobackground : public QWidget
{
    Q_OBJECT

public:
    explicit vediobackground(QWidget *parent = nullptr);

    QString tip() const;

public slots:
    void updatetip(QString text);

private:
    QLabel *m_caption = nullptr;
};

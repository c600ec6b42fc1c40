#pragma once

#include <QString>
#include <QWidget>

// The live-video stage of the room window ("stage_vedio"): hidden until a stage room shows it.
class vedioStageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit vedioStageWidget(QWidget *parent = nullptr);

    // A chat message (type 0) or tip line (type 1) for the stage page.
    void recv_msg(uint type, const QString &content);

signals:
    void Chat_AppendText(QString text, quint32 iconindex, QString rgb);
};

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
    // Whether the own user is first in the mic queue.
    void setLogicFlag(bool first) { m_first = first; }
    bool logicFlag() const { return m_first; }
    // The session cookie and its version, for the stage's page.
    void setCookiesData(const QString &cookie) { m_cookie = cookie; }
    void setCookiesVersion(quint64 version) { m_cookieVersion = version; }
    QString cookiesData() const { return m_cookie; }
    quint64 cookiesVersion() const { return m_cookieVersion; }

private:
    bool m_first = false;
    QString m_cookie;
    quint64 m_cookieVersion = 0;

signals:
    void Chat_AppendText(QString text, quint32 iconindex, QString rgb);
};

#pragma once

#include "chat/ChatSendRules.h"
#include "framework/cusWebCtrl.h"

#include <QString>

#include <cstdint>

class QWebFrame;
class showStageLogic;

// The web stage of a stage room: the view of the stage page and its script object "StageInit", through which
// the page receives the group's chat and tip lines and sends chat messages under the room's chat rules. The
// stage login it offers has no counterpart in this client: those calls keep nothing and its signals are never
// emitted.
class roomStageWidget : public cusWebCtrl
{
    Q_OBJECT

public:
    explicit roomStageWidget(QWidget *parent = nullptr);

    // A chat message (type 0) or a tip line (type 1) for the page, as percent-encoded compact JSON. A chat
    // message's body reaches the page only as the chat sanitiser leaves it.
    void recv_msg(uint type, const QString &content);
    // Whether the user leads the mic queue, kept by the show bridge.
    void setLogicFlag(bool flag);
    bool logicFlag() const;

    showStageLogic *bridge() const { return m_bridge; }
    uint32_t enterTick() const { return m_send.enterTick; }
    uint32_t lastSendTick() const { return m_send.lastSendTick; }
    bool firstMsgPending() const { return m_send.firstMsgPending; }

    Q_INVOKABLE void setUserId(qulonglong userid);
    Q_INVOKABLE void setToken(uint token);
    Q_INVOKABLE void setChannel(uint channel);
    Q_INVOKABLE virtual void setCookiesVersion(uint cookiesversion);
    Q_INVOKABLE virtual void setCookiesData(QString cookiesdata);
    Q_INVOKABLE void startLogin();
    Q_INVOKABLE void setServerIp(QString ip);
    Q_INVOKABLE void setServerPort(quint16 port);
    // The page's message: percent-encoded JSON of the chat properties with the body under "content". True when
    // it went to the engine: only then does the page empty its input.
    Q_INVOKABLE bool send_msg(QString content);

signals:
    void signLoginSuccess();
    void signLoginFailed();
    void Chat_AppendText(QString tipinfo, quint32 iconindex, QString rgb);
    void on_recv_msg(uint type, QString content);

public slots:
    // Adds both script objects to the page's window again, while the page shown is one of the client's own.
    void loadFinished();

protected:
    // The send state's entry time, set when a stage group is entered.
    void markEntered();

private:
    showStageLogic *m_bridge = nullptr;
    QWebFrame *m_frame = nullptr;
    // Set only here: the first message of the view's life skips the interval rules, later ones never do.
    ChatSendRules::State m_send { 0, 0, true };
};

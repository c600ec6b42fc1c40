#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QWebFrame;

// The stage page's show bridge, script object "ShowStage". The show services it names are not part of this
// client: every value is empty, every action answers its constant, and no signal is ever emitted.
class showStageLogic : public QObject
{
    Q_OBJECT

public:
    // frame: the stage page's main frame, kept but not used.
    explicit showStageLogic(QWebFrame *frame, QObject *parent = nullptr);

    // Stored for the view (whether the user leads the mic queue); nothing reads it.
    void setLogicFlag(bool flag) { m_logicFlag = flag; }
    bool logicFlag() const { return m_logicFlag; }

    Q_INVOKABLE QVariant weakURL() const { return QVariant(); }
    Q_INVOKABLE QVariant showURL() const { return QVariant(); }
    Q_INVOKABLE QVariant vipURL() const { return QVariant(); }
    Q_INVOKABLE QVariant weakRL() const { return QVariantMap(); }
    Q_INVOKABLE QVariant showRL() const { return QVariantMap(); }
    Q_INVOKABLE QVariant vipRL() const { return QVariantMap(); }
    Q_INVOKABLE QVariant anchorInfo() const { return QVariant(); }
    Q_INVOKABLE QVariant stopSpeakRes() const { return QVariant(); }
    Q_INVOKABLE QVariant startSpeakRes() const { return QVariant(); }
    Q_INVOKABLE QVariant execFlash() const { return QVariant(); }
    Q_INVOKABLE QVariant propGifts() const { return QVariant(); }
    Q_INVOKABLE QVariant userSelfInfo() const { return QVariant(); }
    Q_INVOKABLE QVariant receiveGift() const { return QVariantMap(); }
    Q_INVOKABLE QVariant sendGift() const { return QVariant(); }
    Q_INVOKABLE QVariant joinHall() const { return QVariant(); }
    Q_INVOKABLE QVariant getEConfig(uint key) const;

    Q_INVOKABLE bool addChannel(uint channelid);
    Q_INVOKABLE bool closeChannel(uint channelid);
    Q_INVOKABLE bool openedChannel(uint channelid);
    Q_INVOKABLE int sendGift(uint channelid, qulonglong groupid, uint giftid, uint giftnum, uint anchorid);
    Q_INVOKABLE bool joinHall(uint channelid, qulonglong groupid);
    Q_INVOKABLE bool leaveHall(uint channelid, uint reason);
    Q_INVOKABLE bool userLogout(uint reason);
    Q_INVOKABLE bool startSpeak(uint channelid);
    Q_INVOKABLE bool stopSpeak(uint channelid);
    Q_INVOKABLE void appLog(QString log);

signals:
    void sweakURL();
    void sshowURL();
    void svipURL();
    void sweakRL();
    void sshowRL();
    void svipRL();
    void sanchorInfo();
    void sstopSpeakRes();
    void sstartSpeakRes();
    void sexecFlash();
    void spropGifts();
    void suserSelfInfo();
    void sreceiveGift();
    void ssendGift();
    void sjoinHall();

private:
    QWebFrame *m_frame = nullptr;
    bool m_logicFlag = false;
};

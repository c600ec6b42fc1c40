#pragma once

#include "framework/basic_logic.h"

#include <QString>

// The page object "TestSpeedLogic" of the live-video speed test page: the page starts and stops the engine's rate
// test, the room writes the results in, and the page reads them back as properties.
class networkSpeedTestLogic : public basic_logic
{
    Q_OBJECT
    Q_PROPERTY(uint uploadspeed READ uploadSpeed)
    Q_PROPERTY(uint downloadspeed READ downloadSpeed)
    Q_PROPERTY(uint adviseNetSpeed READ adviseNetSpeed)
    Q_PROPERTY(QString ip READ ip)
    Q_PROPERTY(QString address READ address)

public:
    explicit networkSpeedTestLogic(QObject *parent = nullptr);

    uint uploadSpeed() const { return m_uploadSpeed; }
    uint downloadSpeed() const { return m_downloadSpeed; }
    uint adviseNetSpeed() const { return m_adviseNetSpeed; }
    QString ip() const { return m_ip; }
    QString address() const { return m_address; }

    void setUploadSpeed(uint speed) { m_uploadSpeed = speed; }
    void setDownloadSpeed(uint speed) { m_downloadSpeed = speed; }
    void setAdviseNetSpeed(uint speed) { m_adviseNetSpeed = speed; }
    void setIp(const QString &ip) { m_ip = ip; }
    void setAddress(const QString &address) { m_address = address; }

public slots:
    // A running test is stopped before a new one starts.
    void startRateTest();
    void stopRateTest();
    // Tells the page that a result was written.
    void showTestResult();

private:
    uint m_uploadSpeed = 0;
    uint m_downloadSpeed = 0;
    uint m_adviseNetSpeed = 0;
    QString m_ip;
    QString m_address;
};

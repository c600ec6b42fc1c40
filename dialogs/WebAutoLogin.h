#pragma once

#include "engine/include/DataHead.h"

#include <QObject>
#include <QString>

class basic_logic;

// The web sign-in of a management page (room settings, sub-room settings): the page asks for the manager
// page (kind 3) or the dark-list page (kind 4), the engine answers with notice 1030 and the page is told.
// The page takes the manager address when it is ready; until then one 100 ms timer asks again, at most 50
// times. Only answers to a kind this dialog asked for are taken.
class WebAutoLogin : public QObject
{
    Q_OBJECT

public:
    static constexpr int kManagerPage = 3;
    static constexpr int kDarkListPage = 4;
    static constexpr int kRetryMs = 100;
    static constexpr int kMaxRetries = 50;

    explicit WebAutoLogin(basic_logic &logic, QObject *parent = nullptr);

    // Asks the engine for the sign-in of the page kind at the address (reqWebAutoLogin).
    void request(int kind, const QString &rawurl);
    // Handles notice 1030; false for every other code.
    bool onServerMsg(uint code, DataHead *data);
    // Stops the retry timer (the dialog closes).
    void stop();

    QString mgrUrl() const { return m_mgrUrl; }
    QString darkUrl() const { return m_darkUrl; }
    int retryTimerId() const { return m_retryTimerId; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool managerPageTaken();
    void tellDarkList();

    basic_logic &m_logic;
    QString m_mgrUrl;
    QString m_darkUrl;
    bool m_askedManager = false;
    bool m_askedDarkList = false;
    int m_retryTimerId = 0;
    int m_ticks = 0;
};

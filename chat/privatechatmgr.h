#pragma once

#include <QObject>

#include <cstdint>

// The single private-chat manager: the private-chat windows with other users. GUI thread only.
class privatechatmgr : public QObject
{
    Q_OBJECT

public:
    static privatechatmgr *instance();

    // A user's head picture is ready: an open chat with the user shows it again.
    void refresh_user_image(uint64_t uid);
    // Another user's record arrived from the engine.
    void recv_user_image(uint64_t uid);

private:
    privatechatmgr();
    ~privatechatmgr() override;
};

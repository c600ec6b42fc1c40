#include "chat/privatechatmgr.h"

privatechatmgr *privatechatmgr::instance()
{
    static privatechatmgr manager;
    return &manager;
}

privatechatmgr::privatechatmgr() = default;

privatechatmgr::~privatechatmgr() = default;

void privatechatmgr::refresh_user_image(uint64_t uid)
{
    // No private-chat window is open yet that could show the picture.
    Q_UNUSED(uid)
}

void privatechatmgr::recv_user_image(uint64_t uid)
{
    // No private-chat window is open yet that could use the record.
    Q_UNUSED(uid)
}

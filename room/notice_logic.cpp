#include "room/notice_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

notice_logic::notice_logic(QObject *parent)
    : basic_logic(parent)
{ }

void notice_logic::reqnoticeinfo(uint32_t flag, uint32_t zoneId, uint64_t groupId)
{
    CLogManager::Log_Main_Append(
        1, u"notice_logic::reqnoticeinfo(flag=%u, zid=%I64d, gid=%I64d).", flag, uint64_t(zoneId), groupId);
    if (ZelAudioClientApp *engine = clientApp())
        engine->reqNoticeInfo(zoneId, groupId, flag);
}

void notice_logic::noticeinfo_notify(const QString &text)
{
    CLogManager::Log_Main_Append(1, u"notice_logic::noticeinfo_notify.");
    m_text = text;
    m_hasData = true;
    pushNoticeInfo();
}

void notice_logic::savenoticeresult(int32_t result)
{
    CLogManager::Log_Main_Append(1, u"notice_logic::savenoticeresult.");
    if (result == 0 && view)
        view->EnvalueJs(QStringLiteral("on_save_notice_info()"));
}

void notice_logic::reset()
{
    m_hasData = true;
    CLogManager::Log_Main_Append(1, u"notice_logic::reset.");
    if (view)
        view->EnvalueJs(QStringLiteral("on_resetting()"));
}

void notice_logic::ainmationaction()
{
    CLogManager::Log_Main_Append(1, u"notice_logic::ainmationaction");
    if (view)
        view->EnvalueJs(QStringLiteral("on_load_animation()"));
}

void notice_logic::load_finish(bool ok)
{
    if (!ok || !m_hasData)
        return;
    reset();
    pushNoticeInfo();
}

void notice_logic::pushNoticeInfo()
{
    if (view)
        view->EnvalueJs(
            QStringLiteral("on_set_notice_info(\"%1\")").arg(jsString(AudioApplication::base64Encode(m_text))));
}

QString notice_logic::base64decode_string(QString info)
{
    CLogManager::Log_Main_Append(1, u"notice_logic::base64decode_string.");
    return AudioApplication::base64Decode(info);
}

#include "room/notice_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/LinkText.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <cstring>

namespace {

// Identities from this one up edit the group's notice.
constexpr uint32_t kEditorIdentity = 4;

// The address prefixes that start a link, in the order they are tried.
const char *const kAddressPrefixes[] = { "http://", "https://", "www." };

int addressPrefixAt(const QString &text, int index)
{
    for (const char *prefix : kAddressPrefixes) {
        const QLatin1String start(prefix);
        if (text.midRef(index, start.size()).compare(start, Qt::CaseInsensitive) == 0)
            return start.size();
    }
    return 0;
}

// The link's target: an address that begins with "www." is reached over http.
QString completeUrl(const QString &address)
{
    return address.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + address
                                                                          : address;
}

} // namespace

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
    authchange_notify();
    pushNoticeInfo();
}

bool notice_logic::canedit()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return false;
    UserRecord me;
    std::memset(&me, 0, sizeof me);
    engine->getMyInfo(&me);
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    UserRoomInfo room;
    std::memset(&room, 0, sizeof room);
    engine->getGroupUserInfo(myId, &room);
    const uint32_t identity = NoticeReader(&room, int(sizeof room)).value<uint32_t>(UserRoomInfo::kIdentityOffset);
    CLogManager::Log_Main_Append(1, u"notice_logic::canedit=%u.", identity);
    return identity >= kEditorIdentity;
}

void notice_logic::authchange_notify()
{
    CLogManager::Log_Main_Append(1, u"notice_logic::authchange_notify.");
    const bool editor = canedit();
    if (view)
        view->EnvalueJs(
            QStringLiteral("on_set_notice_auth(%1)").arg(editor ? QStringLiteral("true") : QStringLiteral("false")));
}

void notice_logic::show_edit_inputbox()
{
    CLogManager::Log_Main_Append(1, u"notice_logic::show_edit_inputbox.");
    emit filldatatoinputbox(m_text);
}

void notice_logic::save_notice_info()
{
    CLogManager::Log_Main_Append(1, u"notice_logic::save_notice_info.");
    const QString text = emit get_notice_inputbox_txt();
    if (text == m_text || !canedit())
        return;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    CurRoomInfo room;
    std::memset(&room, 0, sizeof room);
    engine->getCurRoomInfo(&room);
    const NoticeReader roomRecord(&room, int(sizeof room));
    const uint32_t zoneId = roomRecord.value<uint32_t>(CurRoomInfo::kZoneIdOffset);
    const uint64_t groupId = roomRecord.value<uint64_t>(CurRoomInfo::kGroupIdOffset);
    GroupRecord group;
    std::memset(&group, 0, sizeof group);
    engine->getGroupInfo(groupId, &group);
    const uint64_t parentId = NoticeReader(&group, int(sizeof group)).value<uint64_t>(GroupRecord::kParentIdOffset);
    // The kept text stays as it is: the saved one comes back with the next notice.
    engine->saveNoticeInfo(zoneId, groupId, parentId, text.toUtf8().toStdString());
}

QVariant notice_logic::auto_detect_url(QString urls)
{
    QString out;
    const int size = urls.size();
    int i = 0;
    while (i < size) {
        if (addressPrefixAt(urls, i) == 0) {
            // A blank stays one, so the text wraps between its words.
            out += urls.at(i) == QLatin1Char(' ') ? QStringLiteral(" ") : htmlEscape(urls.mid(i, 1));
            ++i;
            continue;
        }
        int end = i;
        while (!isLinkBoundary(urls, end))
            ++end;
        const QString address = urls.mid(i, end - i);
        // The page shows the result as HTML: the address is text in the link and in its attribute alike.
        out += QStringLiteral("<a target=\"_blank\" href=\"") + htmlEscape(completeUrl(address)) + QStringLiteral("\">")
            + htmlEscape(address) + QStringLiteral("</a>");
        i = end;
    }
    return out;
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

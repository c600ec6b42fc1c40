/*
 * Keeps the text of the group's notice, shows it in the page and passes the user's edit to the
 * engine. reqnoticeinfo asks for the text and noticeinfo_notify stores and shows it; load_finish
 * sends it again to a page that was not loaded in time. An edit starts in show_edit_inputbox,
 * which hands out the kept text, and ends in save_notice_info. The kept text changes only in
 * noticeinfo_notify, so a saved edit is not shown until it comes back as a notice.
 */
#include "room/notice_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/ChatSanitizer.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/OwnUser.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <cstring>

namespace {

// Identities from this one up edit the group's notice.
constexpr uint32_t kEditorIdentity = 4;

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
    // Kept before it is sent: without a view the script is dropped, and m_hasData lets load_finish
    // show the text later.
    m_text = text;
    m_hasData = true;
    pushNoticeInfo();
}

void notice_logic::savenoticeresult(int32_t result)
{
    CLogManager::Log_Main_Append(1, u"notice_logic::savenoticeresult.");
    // Only a successful save reaches the page; after a refused one no script is sent.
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
    // The page is reset first, since a reset sent later would undo the right to edit and the text
    // that follow.
    reset();
    authchange_notify();
    pushNoticeInfo();
}

// Reads the own identity from the engine at every call and keeps nothing, so a changed role counts
// at once. Without an engine the answer is no.
bool notice_logic::canedit()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return false;
    const UserRecord me = OwnUser::read(engine);
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    UserRoomInfo room;
    readRoomUser(engine, myId, &room);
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
    // The signal returns what the connected slot returns, so it needs a direct connection to the
    // owner of the input box. With nothing connected the text would be empty.
    const QString text = emit get_notice_inputbox_txt();
    // Unchanged text is not sent, and the right to edit is checked again because it may have been
    // lost while the editor was open.
    if (text == m_text || !canedit())
        return;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    CurRoomInfo room;
    std::memset(&room, 0, sizeof room);
    // The notice is saved for the group the user is in at this moment. Its id is then used to read
    // the group record, which supplies the parent id the engine also wants.
    engine->getCurRoomInfo(&room);
    const NoticeReader roomRecord(&room, int(sizeof room));
    const uint32_t zoneId = roomRecord.value<uint32_t>(CurRoomInfo::kZoneIdOffset);
    const uint64_t groupId = roomRecord.value<uint64_t>(CurRoomInfo::kGroupIdOffset);
    GroupRecord group;
    readGroup(engine, groupId, &group);
    const uint64_t parentId = NoticeReader(&group, int(sizeof group)).value<uint64_t>(GroupRecord::kParentIdOffset);
    // The kept text stays as it is: the saved one comes back with the next notice.
    if (!engine->saveNoticeInfo(zoneId, groupId, parentId, text.toUtf8().toStdString()))
        emit saveNotTaken();
}

QVariant notice_logic::auto_detect_url(QString urls)
{
    // The page shows the result as HTML: only the addresses become links, everything else is text.
    return ChatSanitizer::linkAddresses(urls, ChatSanitizer::Boundary::Chat);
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

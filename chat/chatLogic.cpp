/*
 * Carries calls both ways between a chat page and the client: events from the room or engine
 * become calls into `view`, and the page's slot calls become engine requests or signals. Short
 * commands go through callPage as finished script text, while chat lines and broadcasts use
 * callPageFunction, which takes their text as separate arguments. set_room supplies the zone a
 * broadcast is stored under, so it must run before recv_room_broadcast. The engine is fetched
 * through clientApp() at each use instead of being kept, so its absence is handled call by call.
 */
#include "chat/chatLogic.h"

#include "app/AudioApplication.h"
#include "chat/ChatSanitizer.h"
#include "chat/unreadmsgmgr.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/EmotionTable.h"
#include "framework/GetString.h"
#include "framework/ObjectHandleMap.h"
#include "framework/OwnUser.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <QVariantMap>
#include <QWidget>

#include <cstring>

chatLogic::chatLogic(QObject *parent)
    : basic_logic(parent)
{
    // chatFont() is one object for the whole process, so each new chatLogic writes these sizes
    // over the ones in use.
    chatFont().font.height = 12;
    chatFont().font.width = 14;
}

void chatLogic::set_room(uint32_t zoneId, uint64_t groupId)
{
    m_zoneId = zoneId;
    m_groupId = groupId;
}

// The script is evaluated as it stands, so callers format only numbers or Base64 into it; free
// text would need callPageFunction.
void chatLogic::callPage(const QString &script)
{
    if (view)
        view->EnvalueJs(script);
}

void chatLogic::on_recv_msg(uint type, const QString &content)
{
    QString text = content;
    // A plain, case-sensitive replacement over the whole content: herf="ghop" reaches the page as
    // href="ghop", and the same letters inside an ordinary word change too.
    text.replace(QLatin1String("herf"), QLatin1String("href"));
    if (view)
        view->callPageFunction(QStringLiteral("on_recv_msg"), { QString::number(type), text });
}

void chatLogic::on_page_close(int flag)
{
    m_sendState.lastSendTick = AppClock::tickCount();
    // Copied instead of reading the clock again, so both ticks are equal after a reopening.
    m_sendState.enterTick = m_sendState.lastSendTick;
    m_sendState.firstMsgPending = true;
    callPage(QStringLiteral("on_page_close(\"%1\")").arg(flag));
}

void chatLogic::on_boardmsg_display()
{
    callPage(QStringLiteral("on_boardmsg_display()"));
}

void chatLogic::on_set_animate(int value)
{
    callPage(QStringLiteral("on_set_animate(\"%1\")").arg(value));
}

void chatLogic::on_set_dropdown_status(int value)
{
    callPage(QStringLiteral("on_set_dropdown_status(\"%1\")").arg(value));
}

void chatLogic::on_reset_font_info()
{
    callPage(QStringLiteral("on_reset_font_info()"));
}

void chatLogic::on_show_card(int a, bool b)
{
    callPage(QStringLiteral("on_show_card(%1, %2)").arg(a).arg(b ? 1 : 0));
}

void chatLogic::on_recv_broadcast(const QString &line)
{
    // A broadcast that comes while the page still loads waits for it, as a chat line does.
    if (view)
        view->callPageFunction(QStringLiteral("on_recv_broadcast"), { line });
}

void chatLogic::insert_content_richedit(const QString &html)
{
    // Pasted markup is held to what a chat body may show before the page sees it.
    const QString safe = ChatSanitizer::sanitizeForApp(html);
    // Base64 has no quotes, backslashes or line breaks, so the markup cannot end the quoted
    // argument early. Sanitising has to come first, as the encoded text no longer shows its tags.
    callPage(QStringLiteral("window.insert_content_richedit('%1')").arg(AudioApplication::base64Encode(safe)));
}

void chatLogic::recv_room_broadcast(const std::string &raw)
{
    QString line;
    if (read_room_broadcast(m_zoneId, raw, &line))
        on_recv_broadcast(line);
}

bool chatLogic::read_room_broadcast(uint32_t zoneId, const std::string &raw, QString *line)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return false;
    UserRoomInfo sender;
    // Zeroed first, so a sender id the engine leaves unwritten reads 0 and is not taken for the
    // user's own.
    std::memset(&sender, 0, sizeof sender);
    std::u16string text;
    if (!engine->decodeRoomBroadcast(raw, &sender, &text))
        return false;
    const QString decoded = QString::fromStdU16String(text);
    // The user's own broadcast comes back to him as to everybody; he has read it, so it waits for nobody.
    const uint64_t senderId = NoticeReader(&sender, int(sizeof sender)).value<uint64_t>(UserRoomInfo::kUserIdOffset);
    // Without the zero test, a sender without an id would count as the user whenever his own id
    // also reads 0, and the broadcast would not be stored.
    const bool mine = senderId != 0 && senderId == OwnUser::id(engine);
    if (unreadmsgmgr::BroadcastStore *store = unreadmsgmgr::instance()->broadcastStore(); store && !mine)
        store->addMsg(zoneId, sender, decoded);
    *line = GetString(QStringLiteral("IDS_ROOMBROADCAST")) + QLatin1Char(':') + decoded;
    return true;
}

void chatLogic::load_finish(bool ok)
{
    // The card call goes out after a failed load as well.
    Q_UNUSED(ok)
    on_show_card(0, false);
}

void chatLogic::send_boardmsg(QString content)
{
    // Trimming serves only this test: a text of spaces or line breaks is dropped, any other goes
    // out with its outer spaces.
    if (content.trimmed().isEmpty())
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->sendBoardMessage(content.toStdU16String(), 0, 0, nullptr);
}

void chatLogic::show_userinfo_wnd(qulonglong userid)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    if (OwnUser::id(engine) == userid && userid != 0) {
        // The own record is at hand: the own account dialog opens at once.
        if (wndManager *windows = registry())
            windows->createUserinfoWnd(0, userid);
        return;
    }
    // For anybody else no window opens here; the two requests are sent and the method returns.
    engine->reqUserInfo(userid);
    engine->reqUserInfoList(userid);
}

QVariant chatLogic::get_menu_info(qulonglong userid)
{
    ZelAudioClientApp *engine = clientApp();
    QVariantMap info;
    // Without an engine both flags read false, so the page still gets both keys.
    const bool speak = engine && engine->isSpeakIgnored(userid);
    const bool chat = engine && engine->isTextIgnored(userid);
    info.insert(QStringLiteral("bBlockSpeak"), speak);
    info.insert(QStringLiteral("bBlockChat"), chat);
    return info;
}

void chatLogic::ignore_speak(qulonglong user, bool bBlock)
{
    if (ZelAudioClientApp *engine = clientApp()) {
        if (bBlock)
            engine->ignoreSpeak(user);
        else
            engine->unignoreSpeak(user);
    }
    // Sent after the engine call, so a slot that asks get_menu_info finds the new state. The bool
    // is false for blocking and unblocking alike and does not tell which it was.
    emit refreash_usrmicstate(user, false);
}

void chatLogic::ignore_textchat(qulonglong user, bool bBlock)
{
    if (ZelAudioClientApp *engine = clientApp()) {
        if (bBlock)
            engine->ignoreText(user);
        else
            engine->unignoreText(user);
    }
    emit refreash_usrmicstate(user, false);
}

void chatLogic::enter_another_group(QString groupid, uint type)
{
    // Set before the emit, so that a directly connected slot already finds it; other types leave
    // the field as it was.
    if (type == 1) {
        if (AudioApplication *app = AudioApplication::instance())
            app->enterGroupType = 2;
    }
    // A text that is not a whole decimal number reads 0.
    emit change_group(groupid.toULongLong());
}

QString chatLogic::get_emofile_onshortcut(QString shortcut)
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getEmotionTable()->fileByShortcut(shortcut) : QString();
}

void chatLogic::copy_nick_name(QString username)
{
    AudioApplication::setClipboardText(username, nullptr);
}

QVariant chatLogic::base64_encode(QString tmpstr)
{
    return AudioApplication::base64Encode(tmpstr);
}

QVariant chatLogic::base64_decode(QString tmpstr)
{
    return AudioApplication::base64Decode(tmpstr);
}

qulonglong chatLogic::get_room_wnd()
{
    // The view is looked up by its object name at each call, so no pointer outlives it; renaming
    // the widget would make this return 0.
    QWidget *main = mainWidget();
    QWidget *room = main ? main->findChild<QWidget *>(QStringLiteral("room.view")) : nullptr;
    ObjectHandleMap *handles = ObjectHandleMap::instance();
    return room && handles ? handles->handleOf(room) : 0;
}

void chatLogic::call_click_sendmsg()
{
    // Nothing goes to the engine from here; the call is turned round into the page, which holds
    // the input.
    callPage(QStringLiteral("on_enter_send_msg()"));
}

QVariant chatLogic::is_send_board_msg()
{
    ZelAudioClientApp *engine = clientApp();
    UserRoomInfo mine;
    if (!engine || !readRoomUser(engine, OwnUser::id(engine), &mine))
        return false;
    // Strictly above 4: of the identities that privatechat_logic::identity_image knows, 6, 8, 16
    // and 128 pass and 4 does not.
    return NoticeReader(&mine, int(sizeof mine)).value<uint32_t>(UserRoomInfo::kIdentityOffset) > 4;
}

qulonglong chatLogic::get_user_id()
{
    return OwnUser::id(clientApp());
}

QString chatLogic::auto_detect_url(QString urls)
{
    // The whole body goes through the sanitiser, not just the addresses in it.
    return ChatSanitizer::sanitizeForApp(urls, ChatSanitizer::Boundary::Chat);
}

void chatLogic::trigger_usermenu(qulonglong uid)
{
    emit Call_UserMenu(uid);
}

void chatLogic::set_input_rect(uint left, uint top, uint width, uint height)
{
    emit set_widgetinput_rect(left, top, width, height);
}

void chatLogic::set_inputBoxExpand(uint bExpand)
{
    callPage(QStringLiteral("on_expand_inputbox(%1)").arg(bExpand));
}

void chatLogic::pull_down(bool down)
{
    emit pull_down_signal(down);
}

void chatLogic::notice_card_switch(int notice)
{
    emit notice_card_switch_signal(notice);
}

void chatLogic::show_last_broadcast()
{
    // Without a store the call does nothing.
    if (unreadmsgmgr::BroadcastStore *store = unreadmsgmgr::instance()->broadcastStore())
        store->showLastMsg();
}

// The room view's own chat lines and the gifts it sends.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/ChatLineJson.h"
#include "chat/privatechatmgr.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/EmotionTable.h"
#include "framework/GetString.h"
#include "framework/TextCuts.h"
#include "live/vedioStageWidget.h"
#include "zelui/TextEscapes.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <string>

// Builds the room's chat lines, passes them to the view that suits the current app mode, and
// handles gifts and the identity menu's choices. Tips and incoming user messages both end in
// show_room_msg, as type 1 and type 0, each with its content already encoded as a string. The
// notify handlers check a notice's result and lengths before they use its contents, then sort it
// by receiver, group or code. Refused gifts and room broadcasts on a stage page come back through
// Chat_AppendText as warning-coloured tips.
void roomWidget::Chat_AppendText(QString wstrText, quint32 iconindex, QString rgb)
{
    show_room_msg(1, ChatLineJson::tip(wstrText, iconindex, rgb));
}

void roomWidget::Chat_AppendText(QString wstrText, quint32 iconindex)
{
    Chat_AppendText(wstrText, iconindex, QLatin1String(kInfoColour));
}

// The app mode is read again for every line, so a line goes to the view of the mode in force at
// that moment and to that view alone: 2 is the video chat, 6 the stage page, any other value the
// room chat.
void roomWidget::show_room_msg(uint type, QString content)
{
    switch (m_roomLogic.get_appmode()) {
    case 2:
        m_videoChat.on_recv_msg(type, content);
        break;
    case 6:
        m_ui.stage_vedio->recv_msg(type, content);
        break;
    default:
        m_roomChat.on_recv_msg(type, content);
        break;
    }
}

// Returns 0 when the engine takes the gift, 1 for gift id 0, 2 for a count of 0, 3 when the mic
// queue has nobody at its head, 4 when the engine call returns anything but 1, and uint(-1)
// without an engine. Only 1 to 3 put a tip in the chat; the caller has to report the others.
uint roomWidget::send_gift(qulonglong gift_id, qulonglong gift_num)
{
    CLogManager::Log_Main_Append(0, u"send_gift=(id=%I64d, num=%I64d).", gift_id, gift_num);
    const auto refuse = [this](const char *key, uint result) {
        Chat_AppendText(GetString(QLatin1String(key)), 1, QLatin1String(kWarnColour));
        return result;
    };
    if (gift_id == 0)
        return refuse("IDS_GIFT_ID_ERR", 1);
    if (gift_num == 0)
        return refuse("IDS_GIFT_NUM_ERR", 2);
    // The gift goes to whoever heads the mic queue at the time of the call; the caller cannot name
    // a receiver.
    const uint64_t receiver = m_micQueue.queueAt(0);
    if (receiver == 0)
        return refuse("IDS_GIFT_NOUSER_ERR", 3);
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return uint(-1);
    return engine->sendGift(receiver, gift_id, gift_num) == 1 ? 0 : 4;
}

QString roomWidget::get_bandname(uint id)
{
    const QString name = identityName(id);
    return name.isEmpty() ? GetString(QStringLiteral("IDS_UNKNOW_IDENTITY")) : name;
}

// Lists promotions first, then the single demotion if the target's identity has one. Each entry
// pairs a menu code with its text, and codes below 50 are the new identity itself.
QList<QPair<uint, QString>> roomWidget::identityChangeChoices(uint targetIdentity, uint myIdentity)
{
    struct Choice
    {
        uint id;
        const char *key;
    };
    static const Choice kChangeTo[] = { { 1, "IDS_CHANGETO_GT" }, { 4, "IDS_CHANGETO_CA1" }, { 6, "IDS_CHANGETO_MA" },
        { 8, "IDS_CHANGETO_VP" }, { 16, "IDS_CHANGETO_OW" }, { 128, "IDS_IDENTITY_SUPPER" } };
    QList<QPair<uint, QString>> choices;
    for (const Choice &choice : kChangeTo) {
        // Both bounds are strict: a target is offered only ranks above his own and below the
        // caller's. With target 4 and caller 16, the choices are 6 and 8; 16 itself is left out.
        if (targetIdentity < choice.id && choice.id < myIdentity)
            choices.append({ choice.id, GetString(QLatin1String(choice.key)) });
    }
    // At most one way back down, by the target's identity alone.
    static const QMap<uint, Choice> kChangeFrom { { 1, { 50, "IDS_CHANGEFROM_GT" } },
        { 4, { 51, "IDS_CHANGE_GROUP_FROM_OW" } }, { 6, { 51, "IDS_CHANGEFROM_MA" } },
        { 8, { 51, "IDS_CHANGEFROM_VP" } }, { 16, { 56, "IDS_CHANGEFROM_OW" } } };
    // These codes carry the new identity plus 50: 56 takes a 16 down to 6, and 51 takes a 4, 6 or
    // 8 down to 1. An identity without an entry, such as 128, gets no way down.
    const auto from = kChangeFrom.constFind(targetIdentity);
    if (from != kChangeFrom.constEnd())
        choices.append({ from->id, GetString(QLatin1String(from->key)) });
    return choices;
}

QString roomWidget::userIdText(uint64_t uid)
{
    return QString::number(uid);
}

void roomWidget::onmsg_chat_notify(DataHead *data)
{
    const NoticeReader notice(data);
    // The minimum length makes the fixed-size copy below stay inside the notice, and it rules out
    // a negative length before the cast to 64 bits.
    if (notice.isNull() || notice.result() != 0 || notice.length() < int(sizeof(ChatMsgInfoEx)))
        return;
    // The extra length is the sender's: summed in 64 bits, a huge value cannot wrap past the check.
    const uint64_t extra = notice.value<uint32_t>(ChatMsgInfoEx::kExtraLengthOffset);
    if (uint64_t(notice.length()) < uint64_t(sizeof(ChatMsgInfoEx)) + extra) {
        CLogManager::Log_Main_Append(0, u"ChatMsgInfoEx数据长度错误！");
        return;
    }
    ChatMsgInfoEx record;
    std::memcpy(record.bytes, notice.data(), sizeof record.bytes);
    const NoticeReader fields(&record, int(sizeof record));

    const uint32_t zone = fields.value<uint32_t>(ChatMsgInfoEx::kZoneOffset);
    if (zone == 0 || zone != m_roomLogic.getZoneId())
        return;
    // Private messages leave here, before the group and text-bar checks, so they arrive whichever
    // group the user is in. The record is a local, so the pointer is good only until this handler
    // returns.
    if (fields.value<uint64_t>(ChatMsgInfoEx::kRecvUserIdOffset) == m_roomLogic.getMyUserId()) {
        privatechatmgr::instance()->msgcome(&record);
        return;
    }
    const uint64_t group = fields.value<uint64_t>(ChatMsgInfoEx::kGroupOffset);
    // Group 0 is refused on its own, or a message without a group would match a user who is in
    // none.
    if (group == 0 || group != m_roomLogic.getGroupId())
        return;
    // The sender's record is read once: it gives his text right here and his badge below.
    const uint64_t sender = fields.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset);
    UserRoomInfo senderInfo;
    readRoomUser(clientApp(), sender, &senderInfo);
    const NoticeReader senderFields(&senderInfo, int(sizeof senderInfo));
    // This stands before the kind check, so a barred sender's tips are dropped along with his
    // chat.
    if ((senderFields.value<uint32_t>(UserRoomInfo::kRightsOffset) & UserRoomInfo::kRightTextBarred) != 0)
        return;
    const int32_t kind = fields.value<int32_t>(ChatMsgInfoEx::kMsgKindOffset);
    const QString content = fields.text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits);
    if (kind == ChatMsgInfoEx::kMsgKindTip) {
        Chat_AppendText(content, 1, QLatin1String(kWarnColour));
        return;
    }
    if (kind != 0 && kind != 1)
        return;

    // The body goes through the word filter in a buffer of its own bound: 511 units and the NUL.
    const QString filteredBody = filteredText(content, kFilterTextUnits - 1);

    const uint32_t now = AppClock::tickCount();
    const uint32_t colour = fields.value<uint32_t>(ChatMsgInfoEx::kFontColorOffset);
    // The record's fields go in first: inserting into a QJsonObject replaces a value already under
    // that key, so the values worked out here win over any from the record.
    QJsonObject json = ChatLineJson::recordFields(fields);
    json.insert(
        QStringLiteral("fontcolor"), m_activeChat ? chatLogic::color_index(chatLogic::colorref_to_rgb(colour)) : 0);
    json.insert(QStringLiteral("sendtime"), int32_t(now));
    json.insert(QStringLiteral("identityimg"),
        MapIdFromIdenty(senderFields.value<uint32_t>(UserRoomInfo::kIdentityOffset),
            senderFields.value<uint32_t>(UserRoomInfo::kGenderOffset)));
    json.insert(QStringLiteral("content"), filteredBody);

    // The live video gets the same filtered body as the chat panel, but only in mode 2 and from
    // play state 5 on.
    if (m_roomLogic.get_appmode() == 2 && m_videoLogic.playState() >= 5)
        putLiveText(sender, filteredBody);

    show_room_msg(0, ChatLineJson::encoded(json));
}

void roomWidget::putLiveText(uint64_t sender, const QString &body)
{
    // The live video shows plain text: no anchors, no markup, no emoticon shortcuts.
    static const QRegularExpression openingAnchor(
        QStringLiteral("(<a )(.*)(>)"), QRegularExpression::InvertedGreedinessOption);
    QString text = body;
    // Inverted greediness makes the middle group stop at the first ">". From "<a x>A</a> <a
    // y>B</a>" only the two opening tags go, leaving "A B" once the closing tags are removed; a
    // greedy match would swallow the first name too.
    text.remove(openingAnchor);
    text.remove(QStringLiteral("</a>"));
    // Escaping has to follow the anchor removal, since an escaped "<" would no longer match the
    // pattern.
    text = htmlEscape(text);
    if (AudioApplication *app = AudioApplication::instance())
        text = app->getEmotionTable()->removeShortcuts(text);
    text = text.trimmed();
    // A message made only of emoticon shortcuts or blanks ends up empty here and is not sent to
    // the video.
    if (text.isEmpty())
        return;
    // The named array keeps the bytes alive during the engine call, and its size counts UTF-8
    // bytes, not characters.
    const QByteArray utf8 = text.toUtf8();
    if (ZelAudioClientApp *engine = clientApp())
        engine->putLiveChatText(sender, 0, utf8.constData(), utf8.size());
}

void roomWidget::onmsg_boardcast_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0)
        return;
    const uint32_t code = notice.value<uint32_t>(BroadcastCtrlNotice::kCodeOffset);
    const uint32_t size = notice.value<uint32_t>(BroadcastCtrlNotice::kPayloadLengthOffset);
    // The payload is taken only when it lies wholly inside the notice's data.
    QByteArray payload;
    // The 64-bit sum keeps a size near 4294967295 from wrapping to a small number. Passing the
    // check also bounds the size by the notice's int length, so the cast to int below keeps its
    // value.
    const bool inside = uint64_t(BroadcastCtrlNotice::kPayloadOffset) + size <= uint64_t(notice.length());
    if (inside)
        payload = notice.bytes(BroadcastCtrlNotice::kPayloadOffset, int(size));
    CLogManager::Log_Main_Append(0, u"roomWidget::onmsg_boardcast_notify, code=%u.", code);
    switch (code) {
    // Leaving needs no payload, so it is obeyed even when the stated payload length runs past the
    // notice.
    case BroadcastCtrlNotice::kLeaveRoom:
        on_exit2hall();
        break;
    case BroadcastCtrlNotice::kRoomBroadcast: {
        if (!inside)
            break;
        // The explicit size keeps any NUL bytes inside the payload, where a plain C string would
        // end at the first.
        const std::string raw(payload.constData(), size_t(payload.size()));
        // A stage group has no chat panel: the stage page the user sees takes the broadcast as a system line.
        if (m_roomLogic.get_appmode() == 6) {
            QString line;
            if (chatLogic::read_room_broadcast(m_roomLogic.getZoneId(), raw, &line))
                Chat_AppendText(line, 1, QLatin1String(kWarnColour));
        } else if (m_activeChat) {
            m_activeChat->recv_room_broadcast(raw);
        }
        break;
    }
    default:
        break;
    }
}

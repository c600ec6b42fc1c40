/*
 * Runs one private conversation as a window around a web page and an input box. The peer's
 * messages enter through recv_msg, go to the page from the event loop and stay in m_peerUnshown
 * until the page has answered, so that closeEvent can give the rest back to the manager. The
 * user's text goes through send_msg to the engine and is drawn only when the engine took it.
 * m_online remembers whether the peer can be reached. The peer and the history have to be set
 * before show, which loads the page that asks for them.
 */
#include "chat/privatechat_widget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/ChatLineJson.h"
#include "chat/ChatSanitizer.h"
#include "chat/privatechatmgr.h"
#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/VoRstrctObj.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/BundleLine.h"
#include "framework/CZoneRecord.h"
#include "framework/EmotionTable.h"
#include "framework/OwnUser.h"
#include "framework/PageDialog.h"
#include "framework/PeerPicture.h"
#include "framework/TextCuts.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"
#include "zelui/UIRichEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>
#include <QVariantMap>
#include <QWebSettings>

#include <algorithm>
#include <cstring>

namespace {

// The one weight that counts as bold: set_font_info stores it and the readers test for equality,
// so a stored 600 would read as plain.
constexpr int32_t kBoldWeight = 700;
// Tip lines built from a bundle text are cut here.
constexpr int kTipUnits = 255;
constexpr const char *kWarnColour = "#de5b21";
constexpr const char *kInfoColour = "#6d9495";

} // namespace

// Builds the parts in order of need: the view, then the input box placed on it, then the font,
// which showInputFont writes into the box. The page is not loaded yet; show() does that.
privatechat_widget::privatechat_widget(QWidget *parent)
    : QWnd(parent)
    , m_entry(new GroupEntryRequest(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("privatechat_widget"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_view = PageDialog::setupChatWindow(
        this, &m_logic, QSize(kWidth, kHeight), QStringLiteral("privatechat"), [this] { on_webcompleted(); });
    if (basic_logic *chat = basic_logic::findLogic(QStringLiteral("room.chatlogic")))
        m_view->addJsObject(QStringLiteral("chat"), chat);

    // Inside the page's input frame, left of the send button.
    m_input = PageDialog::addInputBox(m_view, QRect(7, 297, 346, 39), 0);
    m_input->set_height_rang(31, 45);
    m_input->syn_font(true);
    m_input->setContentsMargins(0, 0, 0, 0);
    m_input->limit_text(256);

    connect(m_input, &UIRichEdit::envalue, this, &privatechat_widget::envalue_js);
    connect(m_input, &UIRichEdit::insert_content_richedit, this, &privatechat_widget::insert_content_richedit);
    // Return in the box sends as the send button does.
    connect(m_input, &UIRichEdit::sendRequested, this, [this] { callPage(QStringLiteral("on_enter_send_msg()")); });
    m_chatFont = chatLogic::ChatFont {};
    // The stored height is the page's size plus 3: a window starts in the room chat's 12 pixels.
    m_chatFont.font.height = kDefaultPageSize + 3;
    m_chatFont.font.width = 14;
    // The stored height is now 12 + 3 = 15; showInputFont takes the 3 off again, so the box shows
    // 12 pixels.
    showInputFont();
    installEventFilter(this);
}

// Also covers a window destroyed without a closeEvent: leavewith searches for the entry by
// pointer, and after a normal close it finds none of this window left.
privatechat_widget::~privatechat_widget()
{
    stopTimer(m_alertTimer);
    privatechatmgr::instance()->leavewith(this);
}

bool privatechat_widget::isPageReady() const
{
    return m_view && m_view->pageReady();
}

// Settles the peer's id, then the logic's record, then the icon. update_head_image builds its path
// from m_peerId and reads the sex from the logic's record, so both must be in place before it
// runs.
void privatechat_widget::set_friend(const UserRoomInfo &record, uint64_t peerId)
{
    const uint64_t fromRecord = NoticeReader(&record, int(sizeof record)).value<uint64_t>(UserRoomInfo::kUserIdOffset);
    // A sender never found in the group has an all-zero record; the window still talks to that sender.
    m_peerId = fromRecord != 0 ? fromRecord : peerId;
    m_logic.set_friend(record, m_peerId);
    update_head_image();
    if (ZelAudioClientApp *engine = clientApp())
        engine->reqUserImage(m_peerId, "png",
            int32_t(NoticeReader(&record, int(sizeof record)).value<uint32_t>(UserRoomInfo::kPictureIdOffset)));
}

bool privatechat_widget::peerInGroup() const
{
    UserRoomInfo peer;
    return readRoomUser(clientApp(), m_peerId, &peer);
}

QVariant privatechat_widget::myselfisonLine()
{
    bool filled = false;
    OwnUser::read(clientApp(), &filled);
    return filled;
}

QVariant privatechat_widget::friendisingroup()
{
    return peerInGroup();
}

void privatechat_widget::setCaption(QString strcaption)
{
    setCapital(strcaption);
    setWindowTitle(strcaption);
}

// m_online is worked out before the page loads, so a leaving event for a peer who is already out
// of reach adds no tip in notify_state.
void privatechat_widget::show()
{
    m_online = myselfisonLine().toBool() && peerInGroup();
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("pm-chat")));
    QWnd::show();
}

// Returns the nickname from the room record; the numeric id is the "uid" of getUserInfo.
QVariant privatechat_widget::get_user_id()
{
    const UserRoomInfo &peer = m_logic.friendRecord();
    return NoticeReader(&peer, int(sizeof peer)).text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
}

// Everything here comes from the room record, so for a sender never found in the group "uid" is 0
// while friend_uid() still names the peer.
QVariant privatechat_widget::getUserInfo()
{
    const UserRoomInfo &peer = m_logic.friendRecord();
    const NoticeReader fields(&peer, int(sizeof peer));
    QVariantMap info;
    info.insert(QStringLiteral("uid"), qulonglong(fields.value<uint64_t>(UserRoomInfo::kUserIdOffset)));
    info.insert(QStringLiteral("uname"), fields.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits));
    info.insert(QStringLiteral("zid"), uint(fields.value<uint32_t>(UserRoomInfo::kZoneIdOffset)));
    info.insert(QStringLiteral("sex"), uint(fields.value<uint32_t>(UserRoomInfo::kGenderOffset)));
    info.insert(QStringLiteral("gid"), qulonglong(fields.value<uint64_t>(UserRoomInfo::kGroupIdOffset)));
    info.insert(QStringLiteral("Indentity"), uint(fields.value<uint32_t>(UserRoomInfo::kIdentityOffset)));
    return info;
}

// Sent draws the built record through the same page function as the peer's lines, Refused leaves a
// tip with the time, and Dropped returns false without adding a line.
bool privatechat_widget::send_msg(QString content, QString text)
{
    ChatMsgInfoEx record;
    // Only a message the engine took is shown as the user's own.
    switch (m_logic.send_msg(content, text, &record)) {
    case privatechat_logic::SendOutcome::Sent:
        page_recv_msg(0, privatechat_logic::msg_to_json(record));
        return true;
    case privatechat_logic::SendOutcome::Refused:
        append_tip(
            bundleLineWithin("IDS_PRIVATE_NOT_SENT", kTipUnits, AppClock::now().toString(QStringLiteral("h:mm:ss"))), 1,
            QLatin1String(kWarnColour));
        return false;
    case privatechat_logic::SendOutcome::Dropped:
        break;
    }
    return false;
}

void privatechat_widget::on_webcompleted()
{ }

// Gives the page the messages that waited before the window opened, in the order add_history
// stored them. Later ones are not added to this history; they reach the page through
// page_recv_msg.
QVariant privatechat_widget::getFriendMsg()
{
    QStringList list;
    for (const PrivateMsg &msg : m_logic.history()) {
        QString text = privatechat_logic::msg_to_json(msg.record());
        text.replace(QLatin1String("herf"), QLatin1String("href"));
        list.append(text);
    }
    return list;
}

QVariant privatechat_widget::envalue_js(QString script)
{
    return m_view->EnvalueJs(script);
}

QString privatechat_widget::get_emofile_onshortcut(QString shortcut)
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getEmotionTable()->fileByShortcut(shortcut) : QString();
}

void privatechat_widget::enter_another_group(QString zid, QString groupid, uint type)
{
    m_entry->request(zid, groupid, type);
}

QVariant privatechat_widget::auto_detect_url(QString urls)
{
    return ChatSanitizer::sanitizeForApp(urls, ChatSanitizer::Boundary::Chat);
}

// Packs the style into bits: bold 1, italic 2, underline 4, so bold underlined text gives 5.
QVariant privatechat_widget::get_font_style()
{
    uint style = 0;
    if (m_chatFont.font.weight == kBoldWeight)
        style |= 1;
    if (m_chatFont.font.italic != 0)
        style |= 2;
    if (m_chatFont.font.underline != 0)
        style |= 4;
    return style;
}

// Changes one property per call: type 0 size, 1 colour index, 2 bold, 3 italic, 4 underline. The
// whole font then goes to the engine and the box, even after an unknown type that changed nothing.
// A size of 20 is stored as 23.
void privatechat_widget::set_font_info(uint type, uint value)
{
    switch (type) {
    case 0:
        m_chatFont.font.height = int32_t(value) + 3;
        break;
    case 1:
        m_chatFont.colorIndex = int32_t(value);
        break;
    case 2:
        m_chatFont.font.weight = value != 0 ? kBoldWeight : 0;
        break;
    case 3:
        m_chatFont.font.italic = uint8_t(value);
        break;
    case 4:
        m_chatFont.font.underline = uint8_t(value);
        break;
    default:
        break;
    }
    if (ZelAudioClientApp *engine = clientApp())
        engine->setChatFont(m_chatFont.font, m_chatFont.colorIndex);
    showInputFont();
}

void privatechat_widget::showInputFont()
{
    // What is typed shows in the font it will be sent with.
    QFont font = m_input->font();
    // Only the box is held to 9 to 28 pixels: a page size of 40 is stored and given to the engine
    // as 43, but typed text shows at 28.
    font.setPixelSize(qBound(kMinPageSize, int(m_chatFont.font.height) - 3, kMaxPageSize));
    font.setBold(m_chatFont.font.weight == kBoldWeight);
    font.setItalic(m_chatFont.font.italic != 0);
    font.setUnderline(m_chatFont.font.underline != 0);
    m_input->setFont(font);
    // An index outside the palette shows as entry 0, while m_chatFont keeps the value it was
    // given.
    const int index = m_chatFont.colorIndex;
    m_input->set_text_colour(
        QColor(QLatin1String(chatLogic::kPalette[index >= 0 && index < chatLogic::kPaletteSize ? index : 0])));
}

// "fontSize" is the stored height with the extra 3 still in it, 15 for a window at 12 pixels. It
// is not the number set_font_info takes, which adds the 3 itself.
QVariant privatechat_widget::get_font_info()
{
    QVariantMap info;
    info.insert(QStringLiteral("fontSize"), int(m_chatFont.font.height));
    info.insert(QStringLiteral("fontColor"), uint(m_chatFont.colorIndex));
    info.insert(QStringLiteral("fontBold"), m_chatFont.font.weight == kBoldWeight);
    info.insert(QStringLiteral("fontItalic"), m_chatFont.font.italic != 0);
    info.insert(QStringLiteral("fontUnderline"), m_chatFont.font.underline != 0);
    info.insert(QStringLiteral("forbidAlter"), false);
    return info;
}

void privatechat_widget::insert_content_richedit(QString htmlContent)
{
    // Pasted markup is held to what a chat body may show before the page sees it.
    const QString safe = ChatSanitizer::sanitizeForApp(htmlContent);
    // The Base64 alphabet has no quote or backslash, so text such as it's cannot end the quoted
    // argument early.
    callPage(QStringLiteral("window.insert_content_richedit('%1')").arg(AudioApplication::base64Encode(safe)));
}

void privatechat_widget::recv_msg(const ChatMsgInfoEx &record)
{
    const uint64_t serial = ++m_lastPeerLine;
    m_peerUnshown.push_back({ serial, PrivateMsg::from(record) });
    // Handed to the page from the event loop, so a window that closes before then hands the message back to wait.
    QTimer::singleShot(0, this, [this, serial, text = privatechat_logic::msg_to_json(record)] {
        // closeEvent has already taken this line for the manager; drawing it too would show the
        // message twice.
        if (m_closing)
            return;
        // The page's view holds the call until the page can take it; once made, the message is the page's.
        page_recv_msg(0, text, [this, serial](const QVariant &) {
            m_peerUnshown.erase(std::remove_if(m_peerUnshown.begin(), m_peerUnshown.end(),
                                    [serial](const PeerLine &line) { return line.serial == serial; }),
                m_peerUnshown.end());
        });
    });
    // One timer serves any number of messages and runs until the window is activated or closed.
    if (!isActiveWindow() && m_alertTimer == 0)
        m_alertTimer = startTimer(AppClock::interval(kAlertMs), Qt::CoarseTimer);
}

// The user's lines, the peer's lines and the tips all pass here. Only recv_msg gives a callback,
// because only the peer's lines have to be given back when the page never had them.
void privatechat_widget::page_recv_msg(uint type, const QString &text, cusWebCtrl::PageAnswer shown)
{
    QString line = text;
    line.replace(QLatin1String("herf"), QLatin1String("href"));
    if (!m_view)
        return;
    if (shown)
        m_view->callPageFunction(
            QStringLiteral("on_recv_msg"), { QString::number(type), line }, this, std::move(shown));
    else
        m_view->callPageFunction(QStringLiteral("on_recv_msg"), { QString::number(type), line });
}

void privatechat_widget::append_tip(const QString &text, uint iconIndex, const QString &colour)
{
    page_recv_msg(1, ChatLineJson::tip(text, iconIndex, colour));
}

void privatechat_widget::enableSend(bool on)
{
    callPage(QStringLiteral("on_enable_btn(\"%1\")").arg(QLatin1String(on ? "1" : "0")));
}

void privatechat_widget::callPage(const QString &script)
{
    if (m_view)
        m_view->EnvalueJs(script);
}

// Leaving counts once: if the peer leaves and then the user does, the second event finds m_online
// false and adds no line. Entering asks peerInGroup instead of relying on the event, since the
// user may have entered a room without the peer; sending then stays disabled.
void privatechat_widget::notify_state(uint state)
{
    switch (state) {
    case privatechatmgr::PeerLeft:
    case privatechatmgr::RoomLeft: {
        if (!m_online)
            return;
        const char *key = state == privatechatmgr::PeerLeft ? "IDS_QUIT_NOTITY_FRIEND" : "IDS_QUIT_NOTITY_SELF";
        append_tip(bundleLineWithin(key, kTipUnits, AppClock::now().toString(QStringLiteral("h:mm:ss"))), 1,
            QLatin1String(kWarnColour));
        enableSend(false);
        m_online = false;
        break;
    }
    case privatechatmgr::PeerEntered:
    case privatechatmgr::RoomEntered: {
        const bool wasOnline = m_online;
        m_online = peerInGroup();
        // The line that said the peer could not be reached stays in the history: a line says it is over.
        if (m_online && !wasOnline) {
            const char *key = state == privatechatmgr::PeerEntered ? "IDS_BACK_NOTITY_FRIEND" : "IDS_BACK_NOTITY_SELF";
            append_tip(bundleLineWithin(key, kTipUnits, AppClock::now().toString(QStringLiteral("h:mm:ss"))), 1,
                QLatin1String(kInfoColour));
        }
        enableSend(m_online);
        break;
    }
    default:
        break;
    }
}

// Looks for the picture under the peer's id, with the extension from the account record or "png"
// without one, so peer 42 without a record means 42.png. Sex 0 selects the female fallback, which
// an all-zero record therefore gets as well.
void privatechat_widget::update_head_image()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QString extension = QStringLiteral("png");
    if (const UserRecord *detail = m_logic.friend_detail()) {
        const QByteArray raw = NoticeReader(detail, int(sizeof *detail)).bytes(UserRecord::kPictureExtOffset, 8);
        // The field may fill all 8 bytes without a terminator, so the length is capped there.
        const QString given = QString::fromLatin1(raw.constData(), int(qstrnlen(raw.constData(), 8)));
        // Only a plain extension is joined to the path; anything else falls back to the default.
        if (CZoneRecord::isPictureExtension(given))
            extension = given;
    }
    const QString path
        = appDir + QStringLiteral("//img//user//") + QString::number(m_peerId) + QLatin1Char('.') + extension;
    const UserRoomInfo &peer = m_logic.friendRecord();
    const bool male = NoticeReader(&peer, int(sizeof peer)).value<uint32_t>(UserRoomInfo::kGenderOffset) != 0;
    const QString fallback = appDir
        + (male ? QStringLiteral("//webres//images//hall//pic.png")
                : QStringLiteral("//webres//images//hall//female.png"));
    // The peer's own file is never decoded here: the icon is the client's small copy of its gated pixels.
    const auto show = [this](const QString &icon) { setWindowIcon(QPixmap(icon)); };
    show(PeerPicture::instance()->shown(path, PeerPicture::kIconBox, fallback, this, show));
}

// Calls friend_detail for its effects, taking the record, ending the wait and asking for the
// picture; the returned pointer is not needed.
void privatechat_widget::on_user_detail()
{
    if (m_logic.waitingDetail())
        m_logic.friend_detail();
}

// Resets the caller's id because 0 means no timer: recv_msg starts one only at 0, and a second
// stop does nothing.
void privatechat_widget::stopTimer(int &id)
{
    if (id != 0)
        killTimer(id);
    id = 0;
}

void privatechat_widget::timerEvent(QTimerEvent *e)
{
    if (m_alertTimer != 0 && e->timerId() == m_alertTimer) {
        if (!isActiveWindow())
            QApplication::alert(this, kAlertMs);
    }
    QWnd::timerEvent(e);
}

bool privatechat_widget::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == this && e->type() == QEvent::WindowActivate)
        stopTimer(m_alertTimer);
    return QWnd::eventFilter(watched, e);
}

// Escape goes through closeEvent, so unshown messages are given back. Return and Enter are
// swallowed here; sending by keyboard starts from the input box's own sendRequested.
void privatechat_widget::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        e->accept();
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return;
    default:
        QWnd::keyPressEvent(e);
    }
}

// m_closing has to be set first: leave_on_close gives up the entry only of a closing window, and
// the manager's window() stops offering this one, so new messages are queued. The entry is gone
// before requeue announces the returned messages.
void privatechat_widget::closeEvent(QCloseEvent *e)
{
    m_closing = true;
    CLogManager::Log_Main_Append(0, u"privatechat_widget::closeEvent(userid=%I64d).", m_peerId);
    // What the page never had from the peer waits again, in the order it came.
    const std::vector<PeerLine> lines = std::move(m_peerUnshown);
    m_peerUnshown.clear();
    privatechatmgr *manager = privatechatmgr::instance();
    manager->leave_on_close(m_peerId);
    for (const PeerLine &line : lines)
        manager->requeue(line.msg);
    stopTimer(m_alertTimer);
    e->accept();
}

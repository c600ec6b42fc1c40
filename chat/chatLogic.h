#pragma once

#include "chat/ChatSendRules.h"
#include "engine/include/ChatFontRecord.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

// The page object "chat" of a chat page (the room chat and the live-video chat): it builds and checks the
// messages the page sends against the room's chat rules, answers the page's questions, and puts what the room
// hands it into the page. GUI thread only.
class chatLogic : public basic_logic
{
    Q_OBJECT

public:
    // The user's chat font, one for every chat page of the process, with its palette index.
    struct ChatFont
    {
        ChatFontRecord font;
        int32_t colorIndex = 0;
    };
    static ChatFont &chatFont();

    // The nine chat colours ("#RRGGBB").
    static constexpr int kPaletteSize = 9;
    static const char *const kPalette[kPaletteSize];
    // The colour of a "#RRGGBB" text as 0x00BBGGRR; 0 for any other text.
    static uint32_t rgb_to_colorref(const QString &rgb);
    // The palette colour of the index as 0x00BBGGRR; 0 past the palette.
    static uint32_t palette_color(uint32_t index);
    // The index of the palette entry equal to the text (exact case); 0 when none is.
    static int color_index(const QString &rgb);
    // "#RRGGBB" of a 0x00BBGGRR colour.
    static QString colorref_to_rgb(uint32_t colour);
    // 1 when the body holds a group jump link's target, else 0.
    static int has_jump_link(const QString &body);

    explicit chatLogic(QObject *parent = nullptr);

    // The panel's zone and group, which the send rules and the font lock read.
    void set_room(uint32_t zoneId, uint64_t groupId);
    uint32_t zoneId() const { return m_zoneId; }
    uint64_t groupId() const { return m_groupId; }
    bool firstMsgPending() const { return m_sendState.firstMsgPending; }

    // A chat message (type 0) or a tip line (type 1) for the page: a percent-encoded compact JSON text.
    void on_recv_msg(uint type, const QString &content);
    // The panel is opened again: the send ticks restart and the next message is not held back.
    void on_page_close(int flag);
    void on_boardmsg_display();
    void on_set_animate(int value);
    void on_set_dropdown_status(int value);
    void on_reset_font_info();
    void on_show_card(int a, bool b);
    void on_recv_broadcast(const QString &line);
    // Pasted HTML for the page's input, as the sanitiser leaves it.
    void insert_content_richedit(const QString &html);
    // A room broadcast's raw bytes: decoded by the engine, stored as unread and shown as a line.
    void recv_room_broadcast(const std::string &raw);
    // A room broadcast's raw bytes decoded by the engine and stored as unread for the zone (the user's own is
    // not: he has read it); *line is the chat line that shows it. False when the engine could not decode it.
    static bool read_room_broadcast(uint32_t zoneId, const std::string &raw, QString *line);
    // The user's chat font from the engine, with the bundle's face name.
    void load_font_info();
    // True while the group makes guests keep the default font and I am a guest.
    bool is_font_locked();
    // The user's record in the group has a flag of the mask.
    static bool user_has_flag(uint64_t uid, uint32_t mask);

signals:
    void refreash_usrmicstate(uint64_t usr, bool on);
    void change_group(uint64_t groupid);
    void Chat_AppendText(QString tipinfo, quint32 iconindex, QString rgb);
    void Call_UserMenu(quint64 uid);
    void set_widgetinput_rect(uint left, uint top, uint width, uint height);
    void pull_down_signal(bool down);
    void notice_card_switch_signal(int notice);

public slots:
    void load_finish(bool ok);
    // True when the message went to the engine: only then does the page empty its input, so a line the rules
    // dropped or refused stays there for the user to send again.
    bool send_msg(QString propery, QString content);
    void send_default_msg(QString content);
    void send_boardmsg(QString content);
    void show_userinfo_wnd(qulonglong userid);
    QVariant get_menu_info(qulonglong userid);
    void ignore_speak(qulonglong user, bool bBlock);
    void ignore_textchat(qulonglong user, bool bBlock);
    void enter_another_group(QString groupid, uint type);
    QString get_emofile_onshortcut(QString shortcut);
    void copy_nick_name(QString username);
    QVariant get_font_info();
    void set_font_info(uint type, uint value);
    QVariant get_font_style();
    QVariant base64_encode(QString tmpstr);
    QVariant base64_decode(QString tmpstr);
    // An opaque number for the room view (the plug-ins' host), never its address; 0 without one.
    qulonglong get_room_wnd();
    void call_click_sendmsg();
    QVariant is_send_board_msg();
    qulonglong get_user_id();
    // The body as the one chat sanitiser leaves it: the only markup a page shows of a message.
    QString auto_detect_url(QString urls);
    void trigger_usermenu(qulonglong uid);
    void set_input_rect(uint left, uint top, uint width, uint height);
    void set_inputBoxExpand(uint bExpand);
    void pull_down(bool down);
    void notice_card_switch(int notice);
    void show_last_broadcast();

private:
    // Evaluates the script in the panel's page; nothing without a page.
    void callPage(const QString &script);
    // Shows a refusal as one information tip.
    void refuse(const QString &text);

    uint32_t m_zoneId = 0;
    uint64_t m_groupId = 0;
    ChatSendRules::State m_sendState;
};

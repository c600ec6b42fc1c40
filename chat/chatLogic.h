#pragma once

#include "framework/basic_logic.h"

#include <QString>

#include <cstdint>

// The page object "chat" of a chat page (the room chat and the live-video chat): it shows what the room
// hands it in its page and reports what the page asks of the room. GUI thread only.
class chatLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit chatLogic(QObject *parent = nullptr);

    // A chat message (type 0) or a tip line (type 1) for the page: a percent-encoded compact JSON text.
    void on_recv_msg(uint type, const QString &content);
    // The user's chat font from the engine.
    void load_font_info();
    // The panel is opened again (a group was entered); flag is not used.
    void on_page_close(int flag);
    // The room's broadcast lines and the chat font once the group's users are known.
    void on_boardmsg_display();
    void on_reset_font_info();
    // Enter in the room's input box: the page sends what its input box holds.
    void call_click_sendmsg();
    // A piece of HTML for the page's input box, Base64 of its UTF-8 bytes so no character reaches the script.
    void insert_content_richedit(const QString &html);
    // A text the room sends on the user's behalf as a chat message of the current group.
    void send_default_msg(const QString &text);

signals:
    void Chat_AppendText(QString text, quint32 iconindex, QString rgb);
    void Call_UserMenu(quint64 uid);
    void pull_down_signal(bool down);
    void notice_card_switch_signal(int notice);
    void refreash_usrmicstate(uint64_t uid, bool on);
    void change_group(uint64_t groupid);

public slots:
    void load_finish(bool ok);
};

#pragma once

#include "chat/PrivateMsg.h"
#include "chat/chatLogic.h"
#include "chat/privatechat_logic.h"
#include "framework/GroupEntryRequest.h"
#include "framework/cusWebCtrl.h"
#include "zelui/QWnd.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class UIRichEdit;

// A conversation with one other user: a small frameless window with the page "pm-chat.html", which reaches
// the window as "privatechat", the room chat's page object as "chat" and the input box as "inputbox". The
// private chat manager creates, fills and feeds it; it deletes itself when it closes. GUI thread only.
class privatechat_widget : public QWnd
{
    Q_OBJECT

public:
    static constexpr int kWidth = 432;
    static constexpr int kHeight = 377;
    static constexpr int kAlertMs = 500;
    // The page's font sizes, in pixels: a window starts in the room chat's size.
    static constexpr int kDefaultPageSize = 12;
    static constexpr int kMinPageSize = 9;
    static constexpr int kMaxPageSize = 28;

    explicit privatechat_widget(QWidget *parent = nullptr);
    ~privatechat_widget() override;

    // The peer's room record; peerId names the peer when the record is all zero (a sender never found).
    void set_friend(const UserRoomInfo &record, uint64_t peerId = 0);
    void add_history(const PrivateMsg &msg) { m_logic.add_history(msg); }
    // A message from the peer: shown on the page (once it is ready), flashing the window while it is inactive.
    void recv_msg(const ChatMsgInfoEx &record);
    // The room or the peer changed: 1 the peer left, 2 the peer entered, 3 the user left, 4 the user entered.
    void notify_state(uint state);
    void update_head_image();
    void on_user_detail();
    uint64_t friend_uid() const { return m_peerId; }

    // The window is closing: messages for the peer wait instead of reaching it.
    bool isClosing() const { return m_closing; }
    bool isOnline() const { return m_online; }
    bool isPageReady() const;
    const chatLogic::ChatFont &chatFont() const { return m_chatFont; }
    privatechat_logic &logic() { return m_logic; }
    cusWebCtrl *webView() const { return m_view; }
    UIRichEdit *inputBox() const { return m_input; }
    int alertTimerId() const { return m_alertTimer; }

public slots:
    QVariant myselfisonLine();
    QVariant friendisingroup();
    void setCaption(QString strcaption);
    void show();
    QVariant get_user_id();
    QVariant getUserInfo();
    // True when the engine took the message, which then shows as the user's own; otherwise nothing shows as
    // sent, a tip says the message did not go, and the page keeps it in the input.
    bool send_msg(QString content, QString text);
    void on_webcompleted();
    QVariant getFriendMsg();
    QVariant envalue_js(QString script);
    QString get_emofile_onshortcut(QString shortcut);
    // Asks the main window, shortly after, to enter the group (decimal texts; other text reads 0); type 1 marks
    // an entry from a link in chat. A zone id past 32 bits is refused.
    void enter_another_group(QString zid, QString groupid, uint type);
    // The text as the one chat sanitiser leaves it.
    QVariant auto_detect_url(QString urls);
    QVariant get_font_style();
    void set_font_info(uint type, uint value);
    QVariant get_font_info();
    // Pasted markup for the page's input, as the sanitiser leaves it.
    void insert_content_richedit(QString htmlContent);

protected:
    void timerEvent(QTimerEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // A message from the peer that the page has not had yet: it goes back to the pending list if the window
    // closes first.
    struct PeerLine
    {
        uint64_t serial = 0;
        PrivateMsg msg {};
    };

    // A chat message (type 0) or a tip line (type 1); `shown` is handed the page's answer once the page has it.
    void page_recv_msg(uint type, const QString &text, cusWebCtrl::PageAnswer shown = {});
    void append_tip(const QString &text, uint iconIndex, const QString &colour);
    void enableSend(bool on);
    void callPage(const QString &script);
    bool peerInGroup() const;
    void stopTimer(int &id);
    // The input box takes the chat font's size, style and colour.
    void showInputFont();

    chatLogic::ChatFont m_chatFont {};
    privatechat_logic m_logic;
    cusWebCtrl *m_view = nullptr;
    UIRichEdit *m_input = nullptr;
    GroupEntryRequest *m_entry;
    int m_alertTimer = 0;
    bool m_online = true;
    uint64_t m_peerId = 0;
    bool m_closing = false;
    uint64_t m_lastPeerLine = 0;
    std::vector<PeerLine> m_peerUnshown;
};

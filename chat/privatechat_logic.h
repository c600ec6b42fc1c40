#pragma once

#include "chat/PrivateMsg.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "framework/basic_logic.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct ChatMsgInfoEx;

// The page-object part of a private chat window: the peer's room record, the peer's account record once the
// engine sent it, and the messages that waited before the window opened. GUI thread only.
class privatechat_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit privatechat_logic(QObject *parent = nullptr);
    ~privatechat_logic() override;

    // The picture of an identity for the page: "1_01.png" ... by sex (0 the female pictures); empty for
    // identities without one.
    static QString identity_image(uint32_t identity, uint32_t sex);

    // Takes the peer's room record and asks the engine for the peer's account record.
    void set_friend(const UserRoomInfo &record, uint64_t peerId);
    const UserRoomInfo &friendRecord() const { return m_friend; }
    uint64_t peerId() const { return m_peerId; }
    // The peer's account record: the one taken, or the application's last received one when it is the peer's
    // (then the peer's picture is asked for); null otherwise. It ends the wait for the record.
    const UserRecord *friend_detail();
    bool waitingDetail() const { return m_waitingDetail; }

    void add_history(const PrivateMsg &msg) { m_history.push_back(msg); }
    const std::vector<PrivateMsg> &history() const { return m_history; }

    // The message as the page takes it: percent-encoded compact JSON.
    static QString msg_to_json(const ChatMsgInfoEx &record);
    // What became of a message: handed to the engine and taken, stopped here (the properties are no JSON object
    // or the body is empty), or refused by the engine (the peer has just left, say).
    enum class SendOutcome { Sent, Dropped, Refused };
    // Builds the user's message to the peer from the page's properties and body and hands it to the engine.
    SendOutcome send_msg(const QString &content, const QString &text, ChatMsgInfoEx *record);

private:
    UserRoomInfo m_friend;
    uint64_t m_peerId = 0;
    std::unique_ptr<UserRecord> m_friendDetail;
    bool m_waitingDetail = false;
    std::vector<PrivateMsg> m_history;
};

#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "dialogs/WebAutoLogin.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

struct DataHead;
class GroupPageFields;
class QWidget;

// The page object "child_roominfoset" of the sub-room settings dialog: the group's settings, saving them
// property by property and the chat rules as one block, and the web sign-in of the management pages.
class groupinfosetLogic : public basic_logic
{
    Q_OBJECT

public:
    // Group properties the dialog sends (setGroupProperty).
    enum Property : uint32_t {
        kSetFlag = 3,
        kClearFlag = 4,
        kMicTime = 6,
        kUserLimit = 7,
        kPassword = 8,
        kName = 12,
    };
    // What the group's change names when the chat rules (setGroupSettings) were changed.
    static constexpr uint32_t kChatRules = 11;
    // The shortest mic time a group may have, in seconds.
    static constexpr int kMinMicTime = 100;

    groupinfosetLogic(uint32_t zoneId, uint64_t groupId, uint64_t ownUserId, QWidget *owner, QObject *parent = nullptr);

    WebAutoLogin &webLogin() { return m_webLogin; }
    // The engine's notices, for the answers to the settings sent: the group's change, or a refusal.
    void onServerMsg(uint code, DataHead *data);
    // Whether settings were sent and their answers are still awaited; not once the dialog was closed.
    bool isSaving() const { return m_wait.isWaiting(); }

public slots:
    QVariant get_child_room_info();
    void btn_ok_click(uint needUpdate);
    void btn_close_click();
    void btn_apply_click();
    QString get_webaddress();
    void autologin_mgrreq(QString rawurl);
    void autologin_darklistreq(QString rawurl);
    QVariant get_room_info();
    QString on_cookie_mgrsetting();
    QString get_automgr();
    QVariant get_user_id();

private:
    // Asks the page for its settings and saves them; then, once the engine accepted all of them, closes the
    // dialog when asked to. A refusal keeps the dialog with what was typed, and a box says why.
    void apply(bool thenClose);
    // Sends the page's settings, counting the calls in the wait; false when the page holds a value that was
    // refused before anything was sent (a box says why).
    bool applyFields(const QVariantMap &page);
    // The string key of the refusal of the first value of the page that cannot be saved, or null when all can.
    static const char *refusal(const QVariantMap &page, const GroupPageFields &group);
    void sendProperty(uint32_t property, const void *value, int32_t length);
    void sendFlag(bool on, uint32_t flag);
    void sendNumber(uint32_t property, int32_t value);
    void sendText(uint32_t property, const QString &text);

    const uint32_t m_zoneId;
    const uint64_t m_groupId;
    const uint64_t m_ownUserId;
    QWidget *m_owner;
    WebAutoLogin m_webLogin;
    EngineAnswerWait m_wait;
};

#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "dialogs/WebAutoLogin.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

class cusWebCtrl;

// The page object "roominfomanager" of the room settings dialog: what the information dialog offers, and
// saving the room's name, card format, mode and welcome text, the room picture and the web sign-in of the
// management pages.
class zoneinfosetLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit zoneinfosetLogic(uint32_t zoneId, QObject *parent = nullptr);

    virtual cusWebCtrl *getView() const { return view; }

    uint32_t zoneId() const { return m_zoneId; }
    WebAutoLogin &webLogin() { return m_webLogin; }
    // The engine's answer to a change of the room's information: accepted for the zone named, or refused (a
    // refusal names no zone: zoneId 0).
    void onAlterAnswer(int32_t result, uint32_t zoneId) { m_wait.answer(result, zoneId); }
    bool isSaving() const { return m_wait.isWaiting(); }

public slots:
    QVariant get_user_id();
    QVariant get_room_info();
    void collect_room();
    void uncollect_room();
    QVariant is_collected_room();
    void get_airplane_address();
    void btn_alter_roomimg();
    void btn_ok_click(uint needUpdate);
    void btn_cancel_click();
    void btn_apply_click();
    void btn_alter_image_click();
    QVariant base64encode_string(QString zonename);
    QString get_automgr();
    QString get_darkmgr();
    void autologin_mgrreq(QString rawurl);
    void autologin_darklistreq(QString rawurl);
    QString get_webaddress();
    QString on_cookie_mgrsetting();

private:
    void showLoading(bool on);
    // Asks the page for what it changed and sends it; then, once the engine accepted it, closes the dialog when
    // asked to. A refusal keeps the dialog with what was typed.
    void applyPage(bool thenClose);
    // Sends what the page changed, counting the call in the wait; false when the change was refused here and
    // the dialog must stay open.
    bool applyFields(const QVariantMap &page);

    const uint32_t m_zoneId;
    // The ticket's last number; nothing sets it.
    uint64_t m_ticketNumber = 0;
    WebAutoLogin m_webLogin;
    EngineAnswerWait m_wait;
};

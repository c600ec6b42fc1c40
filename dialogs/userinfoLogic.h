#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "framework/basic_logic.h"

#include <QVariant>

#include <cstdint>

// The page object "userinfo" of the account dialog: a user's information and rooms, and for the own account the
// profile, the device and system settings and the camera preview. In another user's dialog only the reading
// slots and the room slots act: nothing that would change the own profile or devices is sent from there.
class userinfoLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit userinfoLogic(QObject *parent = nullptr);

    uint64_t userId() const { return m_userId; }
    bool isSelf() const { return m_isSelf; }
    // The user the dialog shows; the own account when it is the signed-in user.
    void setUser(uint64_t userId);
    void setShowIndex(int index) { m_showIndex = index; }
    uint64_t videoWindow() const { return m_videoWindow; }
    // OK or cancel is closing the dialog.
    bool closing() const { return m_closing; }

    // Stores the page's devices and volumes (send_audio_audio_info()); nothing for another user's dialog. False,
    // said to the user, when the engine did not keep them.
    bool saveAudioVideoSettings();
    // The engine answered the profile (1016) with the result: once it is saved, the devices and system settings of
    // the same apply are stored, and an OK closes the dialog; a refused profile keeps the dialog as the user left
    // it, and a box says so. An answer that does not come in time is told so, and one that comes later still
    // counts for its apply while the dialog is open.
    void profileAnswered(int32_t result) { m_wait.answer(result); }
    // The own picture changed: the page shows it again.
    void refreshUserImage();
    // Orders member rooms by the user's role in them, highest first.
    static bool compareMemberZones(uint32_t a, uint32_t b);
    static QString identityIcon(uint32_t identity, uint32_t sex);

public slots:
    QVariant is_self_userinfo_wnd();
    QVariant get_user_info();
    QVariant get_myroom_count();
    QVariant get_myroominfo_by_index(uint idx);
    QVariant get_audio_video_info();
    QVariant get_system_set_info();
    void enter_room(uint zoneid);
    void view_room(uint zoneid);
    void collect_room(uint zoneid);
    void uncollect_room(uint zoneid);
    QVariant is_collected_room(uint zoneid);
    void release_member_room(uint zoneid, uint identity);
    void btn_ok_click(uint needUpdate);
    void btn_cancel_click();
    void btn_apply_click();
    void btn_alter_image_click();
    QVariant get_mico_device_list();
    QVariant get_speak_device_list();
    QVariant get_vedio_device_list();
    // The handle (from get_mainwnd or the video plug-in) of the widget the preview is drawn into.
    void set_video_hwnd(qulonglong handle);
    void on_change_mic_vol(uint volume);
    void on_change_spk_vol(uint volume);
    void btn_check_audio_click();
    void showVideoWnd(uint bShow, int indexdev);
    QVariant get_show_index();
    QVariant is_display_video_set();
    // The dialog's handle for the page's video plug-in (never an address); 0 without a dialog.
    qulonglong get_mainwnd();
    QString base64decode_string(QString info);
    void btn_alter_card_click();

private:
    // What an apply came to: refused (the dialog keeps everything typed, nothing was stored), the profile sent
    // (the rest is stored on the engine's answer), or everything stored.
    enum class Applied { Refused, ProfileSent, Stored };
    Applied apply(bool closing);
    // The end of an apply's wait (late: its answer came after the time-out or the dialog's close).
    void profileSaved(int32_t result, const QVariantMap &devices, const QVariantMap &system, bool late);
    // Stores the devices and then the system settings as the page gave them; false, said to the user, when the
    // engine did not keep them.
    bool storeSettings(const QVariantMap &devices, const QVariantMap &system);
    bool storeDevices(const QVariantMap &page);
    bool storeSystemSettings(const QVariantMap &page);
    void finishOk();
    void closeDialog();
    QVariantMap evalMap(const QString &script);
    QString shownHead(uint64_t userId, const QString &extension);

    uint64_t m_userId = 0;
    bool m_isSelf = false;
    int32_t m_showIndex = 0;
    int32_t m_micVolume = 0;
    int32_t m_speakerVolume = 0;
    uint64_t m_videoWindow = 0;
    bool m_micVolumeChanged = false;
    bool m_speakerVolumeChanged = false;
    bool m_closing = false;
    // The answer to the profile an apply sent; its devices and system settings wait for it.
    EngineAnswerWait m_wait;
    // An OK came for the apply whose answer is awaited: the dialog closes once it is saved.
    bool m_closeWhenSaved = false;
};

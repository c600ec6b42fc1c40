// The room view's answers to refused operations, the other user's record for the information window, and
// the talk key.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/privatechatmgr.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <cstring>

namespace {

// Formatted box texts are built in a buffer of this many UTF-16 units, NUL included.
constexpr int kBoxLineUnits = 128;
constexpr int kBoxWidth = 318;
constexpr int kBoxHeight = 143;
// The user information window's first page.
constexpr int kUserInfoPage = 0;

void showHallBox(const QString &text)
{
    if (wndManager *windows = registry())
        windows->showMainMessageBox(
            text, GetString(QStringLiteral("IDS_HALL")), 0, 0, false, kBoxWidth, kBoxHeight, QString(), QString());
}

void showTipBox(const QString &text, const QString &caption)
{
    if (wndManager *windows = registry())
        windows->showMainMessageBox(text, caption, 2, 0, false, kBoxWidth, kBoxHeight, QString(), QString());
}

} // namespace

// Success stays silent, since result 0 returns before any box. On a refusal the view's own mic
// state decides the reason first: a forbidden mic, then mode 1, and only otherwise the text for
// the gate's result code. So a refusal in mode 1 shows IDS_FREE_MIC whatever code came with it.
void roomWidget::onmsg_require_speak_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    QString reason;
    if (m_micQueue.isMicForbidden())
        reason = GetString(QStringLiteral("IDS_FORBIDEN_MIC"));
    else if (m_micQueue.micMode() == 1)
        reason = GetString(QStringLiteral("IDS_FREE_MIC"));
    else
        reason = gateResultText(notice.result());
    // The limit is 127 units, which leaves the last of the 128 for the NUL.
    showHallBox(bundleLineWithin("IDS_REQUIRE_SPEAK_FAILED", kBoxLineUnits - 1, reason));
}

void roomWidget::onmsg_create_child_room_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    showTipBox(GetString(QStringLiteral("CREATE_CHILD_ROOM_ERROR")), QString());
}

void roomWidget::onmsg_del_group_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    showHallBox(bundleLineWithin("IDS_DEL_GROUP_FAILED", kBoxLineUnits - 1, gateResultText(notice.result())));
}

void roomWidget::onmsg_set_default_group_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() == 0)
        return;
    showHallBox(bundleLineWithin("IDS_SET_DEFAULT_GROUP_FAILED", kBoxLineUnits - 1, gateResultText(notice.result())));
}

// The information window needs two arrivals, the user's record and the user list, each noted as a
// bit in m_viewFlags. This handler sets the record's bit and opens the window only if the list's
// bit is already there.
void roomWidget::onmsg_user_info_res(DataHead *data)
{
    const NoticeReader notice(data);
    const QString busy = GetString(QStringLiteral("IDS_SYSTEM_BUSY_TIP"));
    if (notice.isNull()) {
        showTipBox(busy, GetString(QStringLiteral("IDS_TIPS")));
        return;
    }
    if (notice.length() == 0)
        return;
    if (notice.result() != 0) {
        // A refusal drops both bits, so a list that already came cannot pair with the record of a
        // later request.
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
        // The engine's own words, never read past the notice's data.
        const QString text = notice.text16(0, notice.length() / 2).trimmed();
        // The text was trimmed, so one made only of blanks counts as empty and the busy line is
        // shown instead.
        showTipBox(text.isEmpty() ? busy : text, QString());
        return;
    }
    // A record cut short is no record to show.
    if (notice.length() < int(sizeof(UserRecord))) {
        showTipBox(busy, GetString(QStringLiteral("IDS_TIPS")));
        return;
    }
    CLogManager::Log_Main_Append(0, u"recv user img crc=%u.\n", notice.value<uint32_t>(UserRecord::kPictureIdOffset));
    // The local user's own record ends here: it neither replaces curUserInfo nor sets the record's
    // bit.
    const uint64_t uid = notice.value<uint64_t>(UserRecord::kUserIdOffset);
    if (uid == m_roomLogic.getMyUserId())
        return;
    AudioApplication *app = AudioApplication::instance();
    // The length check above guarantees that sizeof(UserRecord) bytes can be read. The copy comes
    // before createUserinfoWnd, so curUserInfo already holds this user when the window is made.
    if (app && app->curUserInfo)
        std::memcpy(app->curUserInfo, notice.data(), sizeof(UserRecord));
    m_viewFlags |= kViewUserRecordIn;
    if (m_viewFlags & kViewUserListIn) {
        // Both bits are used up together, so the next window again waits for both arrivals.
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
        if (wndManager *windows = registry())
            windows->createUserinfoWnd(kUserInfoPage, uid);
    }
    // Reached whether or not the window was opened, because private chat is told of the picture on
    // its own account.
    privatechatmgr::instance()->recv_user_image(uid);
}

// Stores the key with the engine, arms it, then tells the bottom page. Without an engine the key
// is not stored but is still armed.
void roomWidget::updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname)
{
    if (ZelAudioClientApp *engine = clientApp())
        engine->saveHotkey(int32_t(keytype), int32_t(keycode), keyname.toUtf8().constData());
    setTalkHotkey(keytype, keycode);
    // The key name is the user's text: it reaches the page only as a string literal.
    m_roomLogic.evalBottomJs(
        QStringLiteral("on_update_keymode(\"%1\", \"%2\", \"%3\")").arg(keytype).arg(keycode).arg(jsString(keyname)));
}

#include "dialogs/creategroupLogic.h"

#include "dialogs/DialogSupport.h"
#include "dialogs/GroupPageFields.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/BundleLine.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"

#include <QVariantMap>

#include <string>

namespace {

// A box's line holds at most so many units.
constexpr int kBoxUnits = 127;

} // namespace

creategroupLogic::creategroupLogic(uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
    , m_firstGroupId(firstGroupId)
    , m_secondGroupId(secondGroupId)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

void creategroupLogic::btn_creategroup_click()
{
    // A press while the last request's answer is awaited asks for no second group.
    if (m_wait.isWaiting())
        return;
    dialogs::askPage(*this, QStringLiteral("send_group_info()"), [this](const QVariantMap &page) { create(page); });
}

void creategroupLogic::create(const QVariantMap &page)
{
    ZelAudioClientApp *engine = clientApp();
    if (!page.isEmpty() && engine) {
        const QString typedName = page.value(QStringLiteral("groupname")).toString();
        const bool withPassword = page.value(QStringLiteral("b_set_password")).toInt() != 0;
        const QString typedPassword = page.value(QStringLiteral("password_content")).toString();
        // Input the engine would refuse, or take without the password the page shows, stays in the dialog.
        const char *refusal = GroupPageFields::nameRefusal(typedName);
        if (!refusal && withPassword && typedPassword.isEmpty())
            refusal = "IDS_GROUP_PASSWORD_EMPTY";
        if (refusal) {
            wndManager *windows = registry();
            dialogs::showFailureBox(windows ? windows->getWnd(QStringLiteral("creategroupWidget")) : nullptr,
                GetString(QLatin1String(refusal)));
            return;
        }
        // The name goes to the engine as typed, like a rename; whoever shows it escapes it there.
        const std::u16string name = typedName.toStdU16String();
        const std::string password = withPassword ? typedPassword.toUtf8().toStdString() : std::string();
        const int32_t type = page.value(QStringLiteral("group_type")).toInt();
        if (!m_wait.begin())
            return;
        m_wait.sent(
            engine->createGroup(name.c_str(), m_zoneId, m_firstGroupId, m_secondGroupId, type, password.c_str(), 0));
        // The dialog alone tells a refusal: what was refused and why, over the dialog that keeps what was typed.
        m_wait.end(
            [](int32_t result) {
                const QString refused = result == 0 || result == TIME_OUT
                    ? QString()
                    : bundleLineWithin("IDS_CREATE_GROUP_FAILED", kBoxUnits, gateResultText(result));
                dialogs::finishSave(QStringLiteral("creategroupWidget"), result, true, refused);
            },
            [](int32_t result) { dialogs::finishLate(QStringLiteral("creategroupWidget"), result, true); });
        return;
    }
    dialogs::closeRegisteredWnd(QStringLiteral("creategroupWidget"));
}

void creategroupLogic::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    if (code != C_CREATE_GROUP_NOTIFY || notice.isNull())
        return;
    // Every new group of the room is told; the answer is a refusal, or the group the own user made.
    if (notice.result() != 0)
        m_wait.answer(notice.result());
    else if (notice.length() >= CreateGroupNotice::kLength
        && notice.value<uint64_t>(CreateGroupNotice::kCreatorIdOffset) == OwnUser::id(clientApp()))
        m_wait.answer(0);
}

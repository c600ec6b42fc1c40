#include "dialogs/kickuserLogic.h"

#include "dialogs/DialogSupport.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"

#include <QVariantMap>

#include <cmath>

namespace {

const char kWindowName[] = "kickuserWidget";
// Kinds of punishUser: out of the group, out of the zone.
constexpr int32_t kOutOfGroup = 1;
constexpr int32_t kOutOfZone = 3;
// The most minutes whose seconds fit the engine's 32 bits.
constexpr uint32_t kMaxMinutes = 0xFFFFFFFFu / 60;

} // namespace

kickuserLogic::kickuserLogic(const PunishTarget &target, QObject *parent)
    : basic_logic(parent)
    , m_target(target)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

void kickuserLogic::btn_ok_click()
{
    // A press while the last kick's answer is awaited sends nothing twice.
    if (m_wait.isWaiting())
        return;
    dialogs::askPage(*this, QStringLiteral("send_kick_info()"), [this](const QVariantMap &page) { punish(page); });
}

void kickuserLogic::onServerMsg(uint code, DataHead *data)
{
    int32_t result = 0;
    if (m_target.isAnswer(code, data, &result))
        m_wait.answer(result);
}

void kickuserLogic::punish(const QVariantMap &page)
{
    // A page that gave no choice punishes nobody, and the kick dialog never black-lists.
    const int cause = page.value(QStringLiteral("kickcause"), -1).toInt();
    const bool chosen = !page.isEmpty() && (cause == 0 || cause == 1);
    double minutes = 0.0;
    if (chosen) {
        // The page gives no minutes for a field that holds no number (letters, nothing).
        const QVariant given = page.value(QStringLiteral("kicktime"));
        bool isNumber = false;
        minutes = given.isValid() && !given.isNull() ? given.toDouble(&isNumber) : 0.0;
        // Minutes that would not fit the engine's seconds are refused rather than wrapped.
        if (!isNumber || !std::isfinite(minutes) || std::floor(minutes) != minutes || minutes < 0
            || minutes > double(kMaxMinutes)) {
            wndManager *windows = registry();
            dialogs::showFailureBox(windows ? windows->getWnd(QString::fromLatin1(kWindowName)) : nullptr,
                GetString(QStringLiteral("KICK_MINUTES_RANGE")));
            return;
        }
    }
    if (!m_wait.begin())
        return;
    if (chosen)
        m_wait.sent(m_target.punish(cause == 0 ? kOutOfGroup : kOutOfZone, uint32_t(minutes) * 60u,
            page.value(QStringLiteral("kickstring")).toString()));
    // The dialog goes once the engine took the kick; a refusal keeps it with what was chosen.
    m_wait.end([](int32_t result) { dialogs::finishSave(QString::fromLatin1(kWindowName), result, true); },
        [](int32_t result) { dialogs::finishLate(QString::fromLatin1(kWindowName), result, true); });
}

void kickuserLogic::btn_cancel_click()
{
    dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

QVariant kickuserLogic::get_user_info()
{
    const uint32_t identity = PunishTarget::identityOf(m_target.operatorId);
    QVariantMap map;
    map.insert(
        QStringLiteral("username"), m_target.name.isEmpty() ? PunishTarget::nameOf(m_target.targetId) : m_target.name);
    map.insert(QStringLiteral("zonedisplay"), identity >= 6);
    map.insert(QStringLiteral("groupdisplay"), identity >= 4);
    return map;
}

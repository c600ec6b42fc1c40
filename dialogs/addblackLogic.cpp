#include "dialogs/addblackLogic.h"

#include "dialogs/DialogSupport.h"

#include <QVariantMap>

namespace {

const char kWindowName[] = "addblackWidget";
// Kinds of punishUser: the account black-listed, the address black-listed.
constexpr int32_t kBlackAccount = 2;
constexpr int32_t kBlackAddress = 8;
constexpr uint32_t kDay = 86400;
constexpr uint32_t kWeek = 604800;
constexpr uint32_t kForever = 0xFFFFFFFFu;

} // namespace

addblackLogic::addblackLogic(const PunishTarget &target, QObject *parent)
    : basic_logic(parent)
    , m_target(target)
{ }

void addblackLogic::btn_ok_click()
{
    dialogs::askPage(*this, QStringLiteral("send_kick_info()"), [this](const QVariantMap &page) { punish(page); });
}

void addblackLogic::punish(const QVariantMap &page)
{
    // A page that gave no choice black-lists nobody.
    if (!page.isEmpty()) {
        const int type = page.value(QStringLiteral("stoptype")).toInt();
        const QString reason = page.value(QStringLiteral("stopstring")).toString();
        switch (type) {
        case 0:
            m_target.punish(kBlackAccount, kDay, reason);
            break;
        case 1:
            m_target.punish(kBlackAccount, kWeek, reason);
            break;
        case 2:
            m_target.punish(kBlackAccount, kForever, reason);
            break;
        case 3:
            m_target.punish(kBlackAddress, kDay, reason);
            if (!reason.isEmpty())
                m_target.punish(kBlackAccount, kDay, reason);
            break;
        default:
            m_target.punish(kBlackAccount, 0, reason);
            break;
        }
    }
    dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

void addblackLogic::btn_cancel_click()
{
    dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

QString addblackLogic::get_user_name()
{
    if (m_target.name.isEmpty())
        m_target.name = PunishTarget::nameOf(m_target.targetId);
    return m_target.name;
}

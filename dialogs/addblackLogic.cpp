/*
 * Turns the choice made on the page into calls that black-list the target, and closes the dialog
 * by their answers. A press on OK asks the page for its fields and hands them to punish(), which
 * opens the wait, sends the calls and says what to do with the result. The engine's notices come
 * back through onServerMsg() into that same wait.
 */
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
// The largest uint32_t stands for a ban without end.
constexpr uint32_t kForever = 0xFFFFFFFFu;

} // namespace

addblackLogic::addblackLogic(const PunishTarget &target, QObject *parent)
    : basic_logic(parent)
    , m_target(target)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

void addblackLogic::btn_ok_click()
{
    // A press while the last answers are awaited sends nothing twice.
    if (m_wait.isWaiting())
        return;
    dialogs::askPage(*this, QStringLiteral("send_kick_info()"), [this](const QVariantMap &page) { punish(page); });
}

void addblackLogic::onServerMsg(uint code, DataHead *data)
{
    // The result is read only after isAnswer() has recognised the notice as one for this target.
    int32_t result = 0;
    if (m_target.isAnswer(code, data, &result))
        m_wait.answer(result);
}

void addblackLogic::punish(const QVariantMap &page)
{
    // The page was asked in between, so the wait is tested again here; when it cannot begin,
    // nothing is sent.
    if (!m_wait.begin())
        return;
    const auto send = [this](int32_t kind, uint32_t seconds, const QString &reason) {
        m_wait.sent(m_target.punish(kind, seconds, reason));
    };
    // A page that gave no choice black-lists nobody.
    if (!page.isEmpty()) {
        const int type = page.value(QStringLiteral("stoptype")).toInt();
        const QString reason = page.value(QStringLiteral("stopstring")).toString();
        switch (type) {
        case 0:
            send(kBlackAccount, kDay, reason);
            break;
        case 1:
            send(kBlackAccount, kWeek, reason);
            break;
        case 2:
            send(kBlackAccount, kForever, reason);
            break;
        case 3:
            // With the reason "spam" this sends kind 8 and then kind 2, each for 86400 seconds;
            // without a reason only the address is barred.
            send(kBlackAddress, kDay, reason);
            if (!reason.isEmpty())
                send(kBlackAccount, kDay, reason);
            break;
        default:
            send(kBlackAccount, 0, reason);
            break;
        }
    }
    // The dialog goes once the engine took every call; a refusal keeps it with what was chosen.
    m_wait.end([](int32_t result) { dialogs::finishSave(QString::fromLatin1(kWindowName), result, true); },
        [](int32_t result) { dialogs::finishLate(QString::fromLatin1(kWindowName), result, true); });
}

void addblackLogic::btn_cancel_click()
{
    dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

QString addblackLogic::get_user_name()
{
    // The name is looked up on the first request and kept; an empty result is looked up again next
    // time.
    if (m_target.name.isEmpty())
        m_target.name = PunishTarget::nameOf(m_target.targetId);
    return m_target.name;
}

/*
 * Carries a web page's sign-in request to the engine and its answer back to the page. request
 * marks the kind as asked for; onServerMsg takes an answer only while that mark stands, keeps the
 * address and calls the page's script. The manager page may not be ready yet, so a timer repeats
 * that call until the page accepts it or the tries run out.
 */
#include "dialogs/WebAutoLogin.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "dialogs/DialogSupport.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"

#include <QTimerEvent>
#include <QUrl>

WebAutoLogin::WebAutoLogin(basic_logic &logic, QObject *parent)
    : QObject(parent)
    , m_logic(logic)
{ }

void WebAutoLogin::request(int kind, const QString &rawurl)
{
    if (CPlatformConfig::instance().GetStartParam()->internal) {
        // The query of a sign-in address may carry a session: the log gets the address without it.
        const QString shown = QUrl(rawurl).toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        CLogManager::Log_Main_Append(0,
            kind == kManagerPage ? u"auto mgrreq from web: %s" : u"auto darklistreq from web: %s", shown);
    }
    // Marked before the engine is called, so an answer is accepted however soon it comes.
    if (kind == kManagerPage)
        m_askedManager = true;
    else
        m_askedDarkList = true;
    if (ZelAudioClientApp *engine = clientApp())
        engine->reqWebAutoLogin(kind, rawurl.toStdU16String());
}

bool WebAutoLogin::onServerMsg(uint code, DataHead *data)
{
    if (code != C_WEB_AUTOLOGIN_MSG)
        return false;
    const NoticeReader notice(data);
    // The notice is used up here, but the mark stays: a later good answer to the same request is
    // still taken.
    if (notice.isNull() || notice.result() != 0 || notice.length() <= 4)
        return true;
    using A = WebAutoLoginAnswer;
    const uint32_t kind = notice.value<uint32_t>(A::kKindOffset);
    // The address fills the rest of the data, without a terminator.
    const QString address = notice.text16(A::kAddressOffset, (notice.length() - A::kAddressOffset) / 2);
    // The mark is cleared first, so a repeated answer is ignored until the next request. The
    // address is stored before the script runs, so mgrUrl() already returns the new one by then.
    if (kind == uint32_t(kManagerPage) && m_askedManager) {
        m_askedManager = false;
        m_mgrUrl = address;
        if (!managerPageTaken()) {
            // One timer per dialog: a newer answer starts the count again instead of adding a second timer.
            stop();
            m_retryTimerId = startTimer(AppClock::interval(kRetryMs), Qt::CoarseTimer);
        }
    } else if (kind == uint32_t(kDarkListPage) && m_askedDarkList) {
        m_askedDarkList = false;
        m_darkUrl = address;
        tellDarkList();
    }
    return true;
}

void WebAutoLogin::stop()
{
    // An id of 0 means no timer runs, which makes repeated calls harmless.
    if (m_retryTimerId != 0)
        killTimer(m_retryTimerId);
    m_retryTimerId = 0;
    m_ticks = 0;
}

void WebAutoLogin::timerEvent(QTimerEvent *event)
{
    if (m_retryTimerId == 0 || event->timerId() != m_retryTimerId)
        return;
    ++m_ticks;
    // The page is asked before the count is checked, so the 50th tick still gets its try. With the
    // call made on the answer itself that is up to 51 tries, over 50 x 100 ms = 5 seconds before
    // AppClock's conversion.
    if (managerPageTaken() || m_ticks >= kMaxRetries)
        stop();
    tellDarkList();
}

bool WebAutoLogin::managerPageTaken()
{
    const QVariant taken = dialogs::evalPage(m_logic, QStringLiteral("on_autologin_mgrsetting()"));
    // Only a real boolean true counts; a missing view, a failed script or the text "true" leaves
    // the retries going.
    return taken.isValid() && taken.type() == QVariant::Bool && taken.toBool();
}

void WebAutoLogin::tellDarkList()
{
    dialogs::evalPage(m_logic, QStringLiteral("on_autologin_darklistsetting()"));
}

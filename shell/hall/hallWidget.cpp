// The hall view: construction, the page, its timers and boxes. The notice dispatcher is in
// hallWidget_notices.cpp.
#include "shell/hall/hallWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/UsageReportKinds.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/WindowKeys.h"
#include "framework/cusWebCtrl.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

// Hosts the hall page and drives it by timers. setupUi creates the page view and has to run before
// the page can be asked for anything; on_load_data then asks the page whether its data is ready,
// and onPageCheck either starts the periodic refresh or asks again. Timers are plain Qt timer ids
// told apart in timerEvent, with 0 for a timer that is not running. Enter and search requests each
// have an AnswerTrack, which sorts the answers into current, late and replaced ones.
int hallWidget::s_pageRetries = 0;

// A request still unanswered is counted as replaced, and the new one starts without a time-out
// mark. Two sends in a row leave m_replaced at 1, so the first answer is Replaced and the second
// Current.
void hallWidget::AnswerTrack::sent()
{
    if (m_unanswered)
        ++m_replaced;
    m_unanswered = true;
    m_timedOut = false;
}

// Has no effect once the answer has come, so a time-out firing afterwards cannot make a later
// answer Late.
void hallWidget::AnswerTrack::timedOut()
{
    if (m_unanswered)
        m_timedOut = true;
}

// Classifies one answer and uses it up. Send, time-out, answer gives Late; send, time-out, send
// and two answers give Replaced, then Current, because the second send cleared the time-out mark.
hallWidget::AnswerTrack::Kind hallWidget::AnswerTrack::answered()
{
    // Answers come in request order: while older requests are unanswered, the answer is one of theirs.
    if (m_replaced > 0) {
        // m_unanswered stays set, as the newest request is still waiting for its own answer.
        --m_replaced;
        return Replaced;
    }
    // An answer to a request the hall did not send (the password dialog's own) is current.
    if (!m_unanswered)
        return Current;
    m_unanswered = false;
    if (m_timedOut) {
        m_timedOut = false;
        return Late;
    }
    return Current;
}

hallWidget::hallWidget(QWidget *parent)
    : QWidget(parent)
{
    CLogManager::Log_Main_Append(0, u"hallWidget.");
    setObjectName(QStringLiteral("hall.view"));
    m_logic.setOwnerView(this);
    connect(&m_logic, &hallLogic::get_webview, this, &hallWidget::get_webview);
    // enterZoneImpl emits try_enter before any of its checks, so the target is recorded even when
    // the attempt ends early.
    connect(this, &hallWidget::try_enter, this, &hallWidget::set_try_enter_info);
    connect(&m_logic, &hallLogic::startKindsofTimer, this, &hallWidget::startKindsofTimer);
    CLogManager::Log_Main_Append(0, u"hallWidget finish.");
}

hallWidget::~hallWidget()
{
    // These boxes are children of the main widget, not of this view, and would otherwise stay open
    // after it is gone.
    closeBox(m_enterTimeoutBox);
    closeBox(m_searchTimeoutBox);
}

void hallWidget::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vlayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new cusWebCtrl(this);
    m_webView->setObjectName(QStringLiteral("webView"));
    layout->addWidget(m_webView);
    // The object is added and webPrepared connected before loadUrl, so neither can come too late
    // for the page.
    m_webView->addJsObject(QStringLiteral("hall"), &m_logic);
    connect(m_webView, &cusWebCtrl::webPrepared, this, &hallWidget::on_webcompleted);
    m_webView->loadUrl(
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/index.html")));
    m_logic.view = m_webView;
}

QWidget *hallWidget::get_webview()
{
    return m_webView;
}

void hallWidget::on_load_data()
{
    // Asked while the page still loads, the page answers once it has loaded.
    m_logic.call_js(QStringLiteral("on_load_data()"), this, [this](const QVariant &answer) {
        // An invalid answer converts to 0 and counts as not ready; onPageCheck then asks again.
        if (answer.toInt() == 1)
            m_dataReady = true;
    });
    killTimerId(m_pageCheckTimer);
    m_pageCheckTimer = startTimer(AppClock::interval(kPageCheckMs));
    // From here on, webPrepared makes on_webcompleted schedule another request.
    m_dataRequested = true;
}

void hallWidget::on_webcompleted()
{
    // The page was loaded again after its data had been asked for: it asks once more, a little later.
    if (!m_dataRequested)
        return;
    killTimerId(m_reloadTimer);
    m_reloadTimer = startTimer(AppClock::interval(kReloadMs));
}

// Type 0 guards entering and type 1 searching; other values start nothing. A running timer of the
// same type is replaced, so the full time counts from the latest request.
void hallWidget::startKindsofTimer(uint type)
{
    if (type == 0) {
        killTimerId(m_enterTimer);
        m_enterTimer = startTimer(AppClock::interval(kEnterMs));
        CLogManager::Log_Main_Append(0, u"Start EnterZone! m_uTryEnterZone:%u", m_enterTimer);
    } else if (type == 1) {
        CLogManager::Log_Main_Append(0, u"Start SearchZone! m_uTrySearchZone:%u", m_searchTimer);
        killTimerId(m_searchTimer);
        m_searchTimer = startTimer(AppClock::interval(kSearchMs));
    }
}

void hallWidget::set_try_enter_info(uint32_t zid, uint64_t groupid)
{
    m_tryEnterZone = zid;
    m_tryEnterGroup = groupid;
}

void hallWidget::stop_mumplay()
{
    evalLoading(false);
}

void hallWidget::enter_zone(uint32_t zid, uint64_t groupid, bool needpsw)
{
    m_logic.enter_zone(zid, groupid, needpsw);
}

void hallWidget::refreshOnShow()
{
    m_logic.refreshCounts();
}

void hallWidget::startCreateTimer()
{
    killTimerId(m_createChannelTimer);
    m_createChannelTimer = startTimer(AppClock::interval(kCreateChannelMs));
}

// The logic calls this only after the engine's enterZone reported success, so a request that was
// not accepted leaves no answer to wait for.
void hallWidget::noteEnterSent()
{
    m_enterAnswers.sent();
}

void hallWidget::noteSearchSent()
{
    m_searchAnswers.sent();
}

void hallWidget::keyPressEvent(QKeyEvent *event)
{
    if (!WindowKeys::takeDialogKeys(event))
        QWidget::keyPressEvent(event);
}

void hallWidget::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Timers that are not running hold 0, so an id of 0 would match one of them by mistake.
    if (id != 0) {
        if (id == m_refreshTimer)
            onRefreshTick();
        else if (id == m_reloadTimer) {
            // Qt timers repeat until killed, and this one is meant to fire once. The page's answer
            // is not read here, so m_dataReady stays as it is.
            killTimerId(m_reloadTimer);
            m_logic.call_js(QStringLiteral("on_load_data()"));
        } else if (id == m_pageCheckTimer)
            onPageCheck();
        else if (id == m_createChannelTimer)
            onCreateChannelTimeout();
        else if (id == m_enterTimer)
            onEnterTimeout();
        else if (id == m_searchTimer)
            onSearchTimeout();
    }
    QWidget::timerEvent(event);
}

void hallWidget::onPageCheck()
{
    killTimerId(m_pageCheckTimer);
    if (m_dataReady) {
        // Refreshes at once, because the first tick comes only after a full kRefreshMs.
        m_logic.refreshCounts();
        killTimerId(m_refreshTimer);
        m_refreshTimer = startTimer(AppClock::interval(kRefreshMs));
        return;
    }
    // The retries are counted for the whole run, not per view.
    if (s_pageRetries < kMaxPageRetries)
        on_load_data();
    // Counted even when no request was made. With a limit of 3, three failed checks ask again; the
    // fourth does not and leaves no check timer running.
    ++s_pageRetries;
}

void hallWidget::onRefreshTick()
{
    // The timer keeps running while the view is hidden, so refreshing resumes with the first tick
    // after it is shown.
    if (!isVisible())
        return;
    m_logic.refreshCounts();
    if (m_logic.anchorReRequest())
        m_logic.reqAnchorRoomInfo();
}

void hallWidget::onCreateChannelTimeout()
{
    killTimerId(m_createChannelTimer);
    m_logic.clearCreateQuestion();
    evalLoading(false);
    showNoticeBox(GetString(QStringLiteral("QUERY_CREATECHANNEL_TIMEOUT")));
}

void hallWidget::onEnterTimeout()
{
    if (ZelAudioClientApp *client = clientApp())
        client->reportEvent(kReportEnterTimeout, 1, 0, 0);
    // Logged before killTimerId, which sets the id to 0.
    CLogManager::Log_Main_Append(0, u"EnterZone timeout! m_uTryEnterZone:%u", m_enterTimer);
    killTimerId(m_enterTimer);
    // Marks the request, not the view: an answer that still arrives is then reported as Late
    // instead of Current.
    m_enterAnswers.timedOut();
    m_tryEnterZone = 0;
    m_tryEnterGroup = 0;
    evalLoading(false);
    showTimeoutBox(m_enterTimeoutBox, GetString(QStringLiteral("ENTER_ZONE_TIMEOUT")));
}

void hallWidget::onSearchTimeout()
{
    CLogManager::Log_Main_Append(0, u"SearchZone timeout! m_uTrySearchZone:%u", m_searchTimer);
    killTimerId(m_searchTimer);
    // Searches have their own track, so this leaves a pending enter request untouched.
    m_searchAnswers.timedOut();
    evalLoading(false);
    showTimeoutBox(m_searchTimeoutBox, GetString(QStringLiteral("SEARCH_ZONE_TIMEOUT")));
}

// Takes the id by reference and resets it, so calling it for a stopped timer does nothing and a
// killed id is not killed twice.
void hallWidget::killTimerId(int &id)
{
    if (id != 0)
        killTimer(id);
    id = 0;
}

void hallWidget::evalLoading(bool busy)
{
    m_logic.call_js(QStringLiteral("on_show_loading(\"%1\")").arg(busy ? 1 : 0));
}

void hallWidget::showNoticeBox(const QString &text)
{
    if (wndManager *windows = registry())
        windows->showMainMessageBox(text, QString(), 2, 0, false, 318, 143, QString(), QString());
}

void hallWidget::showTimeoutBox(QPointer<tipsWidget> &box, const QString &text)
{
    // Built as the registry builds a notice box, but kept, so that a late success can close it again.
    closeBox(box);
    // Without a registry the box simply has no parent.
    wndManager *windows = registry();
    QWidget *parent = windows ? windows->mainWidget() : nullptr;
    auto *notice = new tipsWidget(text.trimmed(), QString(), 2, 0, 318, 143, parent, false, QString(), QString(), 0);
    // The box deletes itself once closed, by the user too; the QPointer then turns null, so
    // closeBox does not touch a deleted box.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    box = notice;
}

void hallWidget::closeBox(QPointer<tipsWidget> &box)
{
    if (box)
        box->close();
    box = nullptr;
}

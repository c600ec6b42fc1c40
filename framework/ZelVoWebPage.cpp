#include "framework/ZelVoWebPage.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"

#include <QNetworkRequest>
#include <QWidget>

namespace {

// An action link is a web address on the host "zelaudio" whose path begins "//action=".
const QString kActionLinkPrefix = QStringLiteral("http://zelaudio//action=");
const QString kActionHead = QStringLiteral("http://zelaudio");
// Shorter texts cannot hold an action and go to the browser.
constexpr int kShortestActionLink = 25;
// The action URL keeps room for its terminator in the 1024-unit field of the start-up parameters.
constexpr int kActionUrlMax = 1023;

} // namespace

ZelVoWebPage::ZelVoWebPage(QObject *parent)
    : QWebPage(parent)
{ }

QString ZelVoWebPage::actionUrlFromLink(const QString &link)
{
    if (link.size() < kShortestActionLink || !link.startsWith(kActionLinkPrefix, Qt::CaseSensitive))
        return QString();
    return (QStringLiteral("url=zelaudio:") + link.mid(kActionHead.size())).left(kActionUrlMax);
}

void ZelVoWebPage::javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID)
{
    if (!CPlatformConfig::instance().GetStartParam()->internal)
        return;
    const QString line = QStringLiteral("js error :%1 | %2 | %3").arg(message).arg(lineNumber).arg(sourceID);
    CLogManager::Log_Main_Append(0, u"%s", line);
}

void ZelVoWebPage::javaScriptAlert(QWebFrame *, const QString &msg)
{
    showNotice(msg);
}

void ZelVoWebPage::showNotice(const QString &text)
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    QWidget *window = view() ? view()->parentWidget() : nullptr;
    app->getWndManager()->showMessageBox(
        window, text, GetString(QStringLiteral("IDS_HALL")), 2, 0, false, 318, 143, QString(), QString(), 0);
}

bool ZelVoWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    if (type != NavigationTypeLinkClicked || frame)
        return QWebPage::acceptNavigationRequest(frame, request, type);

    const QString link = request.url().toString();
    const QString action = actionUrlFromLink(link);
    // A web address may carry a sign-in ticket in its query: the log names the page without it.
    CLogManager::Log_Main_Append(
        0, u"link:%.2000s.", action.isEmpty() ? DesktopShell::loggableUrl(request.url()) : link);
    if (action.isEmpty()) {
        // Only web addresses leave the client; any other scheme a page may hold is dropped.
        if (DesktopShell::isWebUrl(request.url()) && !DesktopShell::openUrl(request.url()))
            showNotice(GetString(QStringLiteral("IDS_NO_WEB_BROWSER")));
        return false;
    }
    if (AudioApplication *app = AudioApplication::instance())
        app->postActionUrl(action);
    return false;
}

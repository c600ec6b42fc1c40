#include "shell/small/singinWidget.h"

#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "platform/DesktopShell.h"

#include <QUrl>

singinWidget::singinWidget(QWidget *parent)
    : SelfWnd(parent)
{
    const QString caption = GetString(QStringLiteral("SIGNAURED"));
    PageDialogSettings settings;
    settings.caption = caption;
    settings.size = QSize(591, 511);
    m_webView = PageDialog::setup(this, nullptr, settings);
    setWindowTitle(caption);
}

singinWidget::~singinWidget() = default;

void singinWidget::onServerMsg(uint, DataHead *)
{ }

bool singinWidget::setUrl(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    // Only a web page belongs here: a local file or a script address would run in a window meant for the
    // platform's site.
    if (!DesktopShell::isWebUrl(address)) {
        // Only the scheme is logged: the address may carry the user's cookie.
        CLogManager::Log_Main_Append(
            0, u"singinWidget: refused an address with the scheme \"%.20s\".", address.scheme());
        return false;
    }
    m_webView->loadUrl(address, false);
    return true;
}

#include "shell/small/exittipWidget.h"

#include "app/AudioApplication.h"
#include "framework/AppAccess.h"
#include "framework/PageDialog.h"
#include "framework/SettingsNotKept.h"
#include "framework/cusWebCtrl.h"

exittipWidget::exittipWidget(QWidget *parent)
    : SelfWnd(parent)
{
    PageDialogSettings settings;
    settings.captionKey = QStringLiteral("EXIT_HINT");
    settings.size = QSize(356, 217);
    // The window is its own page object, so the page is loaded only once the object is in the view.
    m_webView = PageDialog::setup(this, nullptr, settings);
    m_webView->setObjectName(QStringLiteral("webview"));
    m_webView->addJsObject(QStringLiteral("exitconfirm"), this);
    m_webView->loadUrl(PageDialog::pageUrl(QStringLiteral("exit")));
}

exittipWidget::~exittipWidget() = default;

void exittipWidget::onServerMsg(uint, DataHead *)
{ }

uint exittipWidget::get_option()
{
    ZelAudioClientApp *client = clientApp();
    return client ? uint(client->getExitOption()) : 0;
}

bool exittipWidget::save_choice()
{
    ZelAudioClientApp *client = clientApp();
    return client ? client->getExitRemembered() : false;
}

void exittipWidget::btn_apply(uint option, bool saveit)
{
    m_option = option;
    m_saveChoice = saveit;
    if (ZelAudioClientApp *client = clientApp()) {
        client->setExitRemembered(saveit);
        // The engine keeps the choice in one byte.
        const uint8_t stored = uint8_t(option & 0xFF);
        client->setExitOption(stored);
        // A remembered choice the engine could not store is not applied: the question stays for another try or a
        // cancel. One that is not remembered is for this close only and needs nothing stored, so it is carried out;
        // the question comes again next time, as the user asked.
        if (saveit && (!client->getExitRemembered() || client->getExitOption() != stored)) {
            SettingsNotKept::report(this, QStringLiteral("the close-button choice"));
            return;
        }
    }
    m_cancelled = false;
    close();
}

void exittipWidget::btn_cancel()
{
    close();
}

/*
 * Shows the prompt page and turns its button calls into one finished() signal. Both buttons only
 * call close(); closeEvent reports the end, so the window's own close button takes the same path.
 */
#include "live/obstipWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

#include <QCloseEvent>

obstipWidget::obstipWidget(QWidget *parent)
    : SelfWnd(parent)
{
    PageDialogSettings settings;
    settings.caption = QStringLiteral("提示");
    settings.size = QSize(320, 189);
    settings.flags = Qt::WindowFlags(PageDialog::kDialog);
    m_view = PageDialog::setup(this, nullptr, settings);
    m_view->addJsObject(QStringLiteral("obsconfirm"), this);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("obsalert")));
    setAttribute(Qt::WA_DeleteOnClose);
}

obstipWidget::~obstipWidget() = default;

void obstipWidget::onServerMsg(uint, DataHead *)
{ }

void obstipWidget::btn_apply(uint option, bool saveit)
{
    // Stored before close(), which runs closeEvent at once: a receiver of finished() may read
    // option() there.
    m_option = option;
    if (option == 1) {
        if (ZelAudioClientApp *client = clientApp())
            client->setObsTipFlag(saveit);
    }
    close();
}

void obstipWidget::btn_cancel()
{
    close();
}

QString obstipWidget::get_link_address()
{
    return GetString(QStringLiteral("IDS_OBSOPEN"));
}

void obstipWidget::closeEvent(QCloseEvent *event)
{
    // The base class may refuse the close, so acceptance is checked afterwards. m_finished keeps a
    // second close event from emitting again.
    SelfWnd::closeEvent(event);
    if (event->isAccepted() && !m_finished) {
        m_finished = true;
        emit finished();
    }
}

#include "chat/report_widget.h"

#include "chat/report_logic.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"

report_widget::report_widget(report_logic *logic, QWidget *parent)
    : QWnd(parent)
    , m_logic(logic)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("report_widget"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (logic) {
        logic->setParent(this);
        // A copy still being made when the page asked for it goes to the page once it is made.
        connect(logic, &report_logic::pictureShown, this,
            [this](const QString &path) { m_view->callPageFunction(QStringLiteral("on_report_picture"), { path }); });
    }
    PageDialogSettings settings;
    settings.captionKey = QStringLiteral("IDS_REPORT");
    settings.size = QSize(553, 409);
    settings.plugins = true;
    m_view = PageDialog::setup(this, nullptr, settings);
    m_view->setStyleSheet(QStringLiteral("background-color:#FFFFFF"));
    m_view->addJsObject(QStringLiteral("report"), this);
    m_view->addJsObject(objectName(), this);
    connect(m_view, &cusWebCtrl::webPrepared, this, &report_widget::on_webcompleted);
    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("reportAlert")), false);
}

report_widget::~report_widget()
{
    delete m_logic.data();
}

void report_widget::setCaption(QString caption)
{
    setCapital(caption);
}

void report_widget::on_webcompleted()
{ }

void report_widget::btn_ok_click()
{
    // A report that cannot go out keeps the dialog open with the reason; the user may still cancel.
    if (!m_logic || !m_logic->pictureCopied()) {
        showReason(QStringLiteral("IDS_REPORT_NO_PICTURE"));
        return;
    }
    // The page answers once it can: at once from its own button, after its load otherwise.
    m_view->EnvalueJs(QStringLiteral("get_reportinfo()"), this, [this](const QVariant &text) {
        if (!m_logic || !m_logic->send_report(text.toString())) {
            showReason(QStringLiteral("IDS_REPORT_FAIL"));
            return;
        }
        emit sendreport();
        close();
    });
}

void report_widget::showReason(const QString &key)
{
    if (wndManager *windows = registry())
        windows->showMessageBox(this, GetString(key), GetString(QStringLiteral("IDS_HALL")), 2, 0, false, 318, 143,
            QString(), QString(), 0);
}

QVariant report_widget::getimg()
{
    return m_logic ? QVariant(m_logic->shownPicture()) : QVariant(QString());
}

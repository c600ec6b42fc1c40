#include "chat/report_widget.h"

#include "chat/report_logic.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"

report_widget::report_widget(report_logic *logic, QWidget *parent)
    : QWnd(parent)
    , m_logic(logic)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("report_widget"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (logic)
        logic->setParent(this);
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

void report_widget::on_webcompleted() { }

void report_widget::btn_ok_click()
{
    const QString text = m_view->EnvalueJs(QStringLiteral("get_reportinfo()")).toString();
    if (m_logic && m_logic->send_report(text))
        emit sendreport();
    close();
}

QVariant report_widget::getimg()
{
    return m_logic ? QVariant(m_logic->picture()) : QVariant(QString());
}

#include "chat/report_widget.h"

#include "chat/report_logic.h"
#include "framework/GetString.h"

report_widget::report_widget(report_logic *data, QWidget *parent)
    : SelfWnd(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("report_widget"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(553, 409);
    const QString title = GetString(QStringLiteral("IDS_REPORT"));
    setWindowTitle(title);
    setCapital(title);
    if (data)
        data->setParent(this);
}

void report_widget::onServerMsg(uint code, DataHead *data)
{
    Q_UNUSED(code)
    Q_UNUSED(data)
}

void report_widget::confirm(int type, const QString &description)
{
    if (!m_data || !m_data->send(type, description))
        return;
    emit sendreport();
    close();
}

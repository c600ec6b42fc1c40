#pragma once

#include "framework/SelfWnd.h"

#include <QPointer>

#include "chat/report_logic.h"

// The report dialog about a user's mic-card picture: 553 x 409, titled with "IDS_REPORT", deleting itself when
// closed (QDialog::finished tells its opener). Confirming hands the report to the engine; only a report the
// engine took emits sendreport() and closes the dialog.
class report_widget : public SelfWnd
{
    Q_OBJECT

public:
    // The dialog takes the data object as its child.
    explicit report_widget(report_logic *data, QWidget *parent = nullptr);

    void onServerMsg(uint code, DataHead *data) override;
    report_logic *data() const { return m_data; }

signals:
    void sendreport();

public slots:
    // The user confirms a report of the kind with the description.
    void confirm(int type, const QString &description);

private:
    QPointer<report_logic> m_data;
};

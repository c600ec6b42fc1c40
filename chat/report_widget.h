#pragma once

#include "zelui/QWnd.h"

#include <QPointer>
#include <QVariant>

class cusWebCtrl;
#include "chat/report_logic.h"

// The report dialog about a user's mic-card picture: 553 x 409, titled with "IDS_REPORT", deleting itself (and its
// report_logic) when closed; QDialog::finished tells its opener. The window is the page object "report" of the page
// "reportAlert". Confirming hands the report to the engine, emits sendreport() when the engine took it and closes
// the window in every case.
class report_widget : public QWnd
{
    Q_OBJECT

public:
    // The window owns the data object.
    explicit report_widget(report_logic *logic, QWidget *parent = nullptr);
    ~report_widget() override;

    report_logic *data() const { return m_logic; }
    cusWebCtrl *view() const { return m_view; }

signals:
    // The engine took the report.
    void sendreport();

public slots:
    void setCaption(QString caption);
    void on_webcompleted();
    // Reads the page's report (get_reportinfo()), sends it and closes; a report that cannot be sent (no picture
    // copy, an unreadable page report, an engine refusal) keeps the dialog open with a box saying why.
    void btn_ok_click();
    // The client's copy of the reported picture to show (report_logic::shownPicture); empty without a data object
    // or while the copy is made, which the page is handed then (on_report_picture).
    QVariant getimg();

private:
    // A message box over the dialog with the text of the key.
    void showReason(const QString &key);

    cusWebCtrl *m_view = nullptr;
    QPointer<report_logic> m_logic;
};

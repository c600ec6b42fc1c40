#pragma once

#include "framework/GroupEntryRequest.h"
#include "shell/popups/BroadcastInfo.h"
#include "zelui/QWnd.h"

#include <QString>
#include <QVariant>

class cusWebCtrl;

// One room broadcast on screen: a small frameless window with the page "bordercastMessage.html", which
// reaches this window as "broadcastinfo" to read the broadcast and to take the user to the broadcast's room.
// The window deletes itself, with its record, when it closes.
class broadcastinfo_widget : public QWnd
{
    Q_OBJECT

public:
    static constexpr int kWidth = 325;
    static constexpr int kHeight = 200;

    explicit broadcastinfo_widget(const BroadcastInfo &info, QWidget *parent = nullptr);
    ~broadcastinfo_widget() override;

    const BroadcastInfo &info() const { return m_info; }
    cusWebCtrl *webView() const { return m_view; }
    int enterTimerId() const { return m_entry->timerId(); }

    // The text as HTML with its web addresses as links: every character is escaped for HTML (blanks stay
    // blanks), and a run that starts with "http://", "https://" or "www." (any case) and ends before a blank,
    // a tab, a character outside ASCII, "<img " (any case) or the end becomes a link to its full address, when
    // that is an http or https address.
    static QString linkText(const QString &text);

public slots:
    // The caption: seven blanks and the text.
    void setCaption(QString caption);
    void on_webcompleted();
    QVariant getsender();
    QVariant getcontent();
    QVariant getidentity();
    QVariant getzoomid();
    QVariant getidentityimg();
    QVariant get_time();
    // Asks the main window, shortly after, to enter the group of the zone (both decimal texts; a text that is
    // not a number reads 0). A zone id past 32 bits is refused. Type 1 marks the enter as one from a broadcast.
    void enter_another_group(QString zid, QString groupid, uint type);
    QVariant auto_detect_url(QString urls);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    BroadcastInfo m_info;
    GroupEntryRequest *m_entry;
    cusWebCtrl *m_view = nullptr;
};

#pragma once

#include "framework/GroupEntryRequest.h"
#include "zelui/QWnd.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class UIRichEdit;
class cusWebCtrl;

// The window an operator writes a room broadcast in, for the users of one group chosen by identity: a small
// frameless window with the page "bordercastAlert.html", which reaches it as "roomradio" and its input box as
// "inputbox". The broadcast store keeps at most one; it deletes itself when it closes and says so by its
// signal. GUI thread only.
class roombroadcast_widget : public QWnd
{
    Q_OBJECT

public:
    static constexpr int kWidth = 554;
    static constexpr int kHeight = 377;
    // The longest broadcast, in UTF-16 units.
    static constexpr int kMaxUnits = 512;

    explicit roombroadcast_widget(QWidget *parent = nullptr);
    ~roombroadcast_widget() override;

    // The group the broadcast goes to, with its name for the page; the caption says what the window is for.
    void setRoomInfo(uint64_t groupId, const QString &groupName);
    uint64_t targetGroup() const { return m_groupId; }
    cusWebCtrl *webView() const { return m_view; }
    UIRichEdit *inputBox() const { return m_input; }
    // The engine answered a broadcast: an accepted one that this window sent leaves the box empty, unless the
    // user has changed the text since; a refused one stays for another try.
    void sendAnswered(bool accepted);

signals:
    void broadcastwidgetclose(QObject *obj);

public slots:
    QVariant getroomname();
    void on_webcompleted();
    void setCaption(QString caption);
    // Raises a window that is open; otherwise centres it on the primary screen's free area and shows it.
    void show();
    // Range 0 the own room, 1 the stored group; identity a comma-separated list of identity values.
    void sendmsg(int range, QString identity, QString msg);
    QVariant envalue_js(QString script);
    // Asks the main window, shortly after, to enter the group (decimal texts; other text reads 0); type 1 marks
    // an entry from a link. A zone id past 32 bits is refused.
    void enter_another_group(QString zid, QString groupid, uint type);
    // The text as the one chat sanitiser leaves it.
    QVariant auto_detect_url(QString urls);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    uint64_t m_groupId = 0;
    QString m_groupName;
    GroupEntryRequest *m_entry;
    cusWebCtrl *m_view = nullptr;
    UIRichEdit *m_input = nullptr;
    // The text of the send still waiting for the engine's answer; empty when none waits.
    QString m_sentText;
};

#pragma once

#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

// The page object "notice" of the room notice page: the group's notice as the engine keeps it, asked for
// and shown in the page. GUI thread only.
class notice_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit notice_logic(QObject *parent = nullptr);

    // Asks the engine for the notice of the group; the answer is notice 1033.
    void reqnoticeinfo(uint32_t flag, uint32_t zoneId, uint64_t groupId);
    // A notice of the current group arrived: it is kept and shown.
    void noticeinfo_notify(const QString &text);
    // The answer to the user's own edit of the notice.
    void savenoticeresult(int32_t result);
    void reset();
    void ainmationaction();
    // Whether the own user may edit the notice: identity 4 or above in the current group.
    bool canedit();
    // Tells the page whether the user may edit.
    void authchange_notify();

    QString noticeText() const { return m_text; }

signals:
    void filldatatoinputbox(QString data);
    QString get_notice_inputbox_txt();
    // The engine did not take the edited notice: no answer will come, so the editor stays and the user is told.
    void saveNotTaken();

public slots:
    // The page opens its editor: the input box gets the notice.
    void show_edit_inputbox();
    // Sends the edited notice to the engine when it changed and the user may edit.
    void save_notice_info();
    // The page's Base64 text decoded.
    QString base64decode_string(QString info);
    // The text as HTML with its web addresses as links: every other character escaped.
    QVariant auto_detect_url(QString urls);
    void load_finish(bool ok);

private:
    // The kept notice for the page, Base64 so that no character of it can end the script's string.
    void pushNoticeInfo();

    QString m_text;
    bool m_hasData = false;
};

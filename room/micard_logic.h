#pragma once

#include "engine/include/MicCardRecord.h"
#include "engine/include/MicModeInfo.h"
#include "framework/basic_logic.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>

class NoticeReader;
class QTimerEvent;
#include "chat/report_widget.h"

// The page object "card" of the mic-card page: the card of the user at the head of the mic queue (name,
// place, signature, level, flowers, pictures, awards), or the room's mic state while nobody speaks, and the
// report of a card picture with its cooldown. The room view owns it and hands it the card notices and the
// queue's changes. GUI thread only.
class micard_logic : public basic_logic
{
    Q_OBJECT

public:
    // Seconds between two reports.
    static constexpr int kReportCooldown = 300;

    explicit micard_logic(QObject *parent = nullptr);
    ~micard_logic() override;

    // A group of a mic-card room was entered (true, zone, group), or the room was left (false, 0, 0).
    void setRoom(bool inRoom, uint32_t zoneId, uint64_t groupId);
    bool isInRoom() const { return m_inRoom; }
    // The head of the mic queue, 0 when it is empty.
    void setSpeaker(uint64_t uid);
    // The group's mic-mode record.
    void setMicMode(const MicModeInfo *mode);
    // A manager took (true) or gave back (false) control of the mic.
    void setChipIn(bool chipIn);
    // The speaker's remaining seconds.
    void setMicTimes(uint seconds);
    // The card user's flower total.
    void setFlowers(uint64_t uid, uint64_t flowers);
    // The page's card animation, when the room shows the card pane.
    void ainmationaction();
    // The page's card leaves (the room is left).
    void quitCard();

    // Refreshes a part of the card (kinds 0 to 9: all, texts, level, name, place, signature, pictures,
    // flowers, level tip, awards); force pushes the pictures even when they did not change.
    void refresh(int kind, bool force);
    // The state the card shows: 1 free mic, 2 nobody, 3 the mic is forbidden, 4 a user speaks.
    int micState() const;

    // Notice data, read by the card within the data's length.
    void onMicardInfo(const NoticeReader &notice);
    void onMicardAward(const NoticeReader &notice);
    void onUserAttrChanged(const NoticeReader &notice);
    // Answers about the own card's pictures: the result and the picture number.
    void onMicardDeleteResult(uint32_t result, uint32_t picture);
    void onMicardUploadResult(uint32_t result, uint32_t picture);
    // A report's answer: a confirmation line in the chat, and the cooldown when the card sent that report; or a
    // failure box over the main window.
    void onReportResult(int32_t result);

    // The open report window, null when none.
    report_widget *reportWindow() const { return m_report; }
    // Seconds left of the report cooldown; 0 when none runs.
    int cooldownLeft() const;

signals:
    void reqmicsignal();
    void Chat_AppendText(QString tipinfo, quint32 iconindex, QString rgb);

public slots:
    void enter_another_group(QString zid, QString groupid, int type);
    void report(int index, QString img);
    void closereport(int res);
    void reqmic();
    qulonglong micuserid() const { return m_userId; }
    QVariant getmictime();
    QString base64decode_string(QString info);
    // The report window handed a report to the engine; the cooldown starts once the engine accepts it.
    void sendreporthandle();
    void load_finish(bool ok);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showMicState();
    // Takes the speaker's seconds and their caption off the card.
    void clearMicTimes();
    void startCooldown();
    void loadUserInfo(uint64_t uid);
    // Reads the card user's mic card; on success the stored copy is replaced. False without one.
    bool readCard(MicCardRecord *card);
    // Rebuilds the picture list from the stored card; true when it changed. The list comes back through the
    // pointer as the page takes it: a JSON array of the pictures shown, in slot order, each {"number", "path"}.
    bool buildImageList(QString *list);
    // Whether the card picture's file is the one the card names (the engine's checksum of its bytes). The engine
    // reads the whole file for it on this thread, so it is asked once per version of the file, and never of a
    // file larger than a card picture may be.
    bool isCardsPicture(const QString &path, uint32_t checksum);
    void refreshAwards();
    void run(const QString &script);
    // Script text of a function called with one string argument.
    void call(const char *function, const QString &argument);

    uint64_t m_userId = 0;
    uint64_t m_micTime = 0;
    // Whether the card shows m_micTime; a user waiting at the head of the queue has no time yet.
    bool m_micTimeShown = false;
    // The card user's texts, each cut to its field: nickname, place, signature.
    QString m_nick;
    QString m_location;
    QString m_signature;
    MicModeInfo m_mode;
    MicCardRecord m_card;
    bool m_inRoom = false;
    QPointer<report_widget> m_report;
    // A report was handed to the engine and its answer has not come yet.
    bool m_reportSent = false;
    int m_cooldownTimer = 0;
    uint32_t m_cooldownStart = 0;
    bool m_chipIn = false;
    QList<QPair<uint32_t, uint32_t>> m_pictures;
    // The card's pictures shown by number: the files below "img/mic" that the page's copies were made of.
    QHash<uint32_t, QString> m_cardSources;
    // The engine's checksum of each card picture by its path, with the version of the file it was taken of.
    QHash<QString, QPair<QString, uint32_t>> m_checksums;
    bool m_picturesSent = false;
    bool m_modeKnown = false;
    uint32_t m_zoneId = 0;
    uint64_t m_groupId = 0;
    QString m_awardBackground;
};

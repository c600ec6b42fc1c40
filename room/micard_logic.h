#pragma once

#include "framework/basic_logic.h"

#include <cstdint>

class NoticeReader;
struct MicModeInfo;

// The page object "card" of the mic-card page: the card of the user at the head of the mic queue. The
// room view hands it the card notices. GUI thread only.
class micard_logic : public basic_logic
{
    Q_OBJECT

public:
    explicit micard_logic(QObject *parent = nullptr);

    // The user whose card is shown, 0 while none is.
    uint64_t micuserid() const { return m_userId; }
    void setSpeaker(uint64_t uid) { m_userId = uid; }
    void refresh(int kind, int flag);

    // Notice data, read by the handlers themselves.
    void onMicardInfo(const NoticeReader &notice);
    void onMicardAward(const NoticeReader &notice);
    void onUserAttrChanged(const NoticeReader &notice);
    // Answers about the own card's pictures: the result and the picture number.
    void onMicardDeleteResult(uint32_t result, uint32_t picture);
    void onMicardUploadResult(uint32_t result, uint32_t picture);
    // A report's answer; a failure is shown over the main window.
    void onReportResult(int32_t result);
    // The card user's flower total.
    void setFlowers(uint64_t uid, uint64_t flowers);
    // The group's mic mode; in free mode the shown speaker is forgotten.
    void setMicMode(const MicModeInfo *mode);

signals:
    void reqmicsignal();
    void Chat_AppendText(QString text, quint32 iconindex, QString rgb);

public slots:
    void load_finish(bool ok);

private:
    uint64_t m_userId = 0;
};

#pragma once

#include "chat/card_logic.h"
#include "framework/ICardPictureAnswers.h"
#include "framework/ImageGate.h"
#include "framework/PictureRead.h"
#include "framework/SelfWnd.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class cusWebCtrl;

// One queued change of the own mic card: an upload of a cut of a file into a picture's place, or a delete.
struct CardTask
{
    int type = 0; // 1 upload, 2 delete
    int pictureId = 0;
    QString file;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The mic-card picture dialog "card_widget" on the page "uploadHeader": the user chooses pictures for the open
// places of his card, cuts them and uploads or deletes them as one batch. The window is the page object "cardset";
// the room hands it the engine's answers (ICardPictureAnswers). A batch ends on its last answer, on a failure or
// after 20 seconds in all. A cut is read off the GUI thread; the upload follows when it is in.
class card_widget : public SelfWnd, public ICardPictureAnswers
{
    Q_OBJECT

public:
    static constexpr int kBatchMs = 20000;

    // The registry's arguments (none used), then the parent.
    card_widget(int unused1, int unused2, uint64_t unused3, int unused4, QWidget *parent = nullptr);
    ~card_widget() override;

    void onServerMsg(uint code, DataHead *data) override;
    void on_upload_result(uint32_t picture, bool succeeded) override;
    void on_delete_result(uint32_t picture, bool succeeded) override;

    cusWebCtrl *view() const { return m_view; }
    bool batchRunning() const { return m_taskTimer != 0; }

public slots:
    // The place (0 to 4) the page chooses for; a page that names none gets every choice's copy.
    QVariant btn_select_file(int place = -1);
    void btn_cancel_click();
    QVariant getcardinfo();
    void setCaption(QString strcaption);
    void commitask(QString task);
    QVariant getuserinfo();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Next { Idle, Started, Refused };
    Next next_task();
    // The current upload's cut, read: saved and uploaded, or the batch ends with the refusal.
    void uploadCut(const QImage &cut);
    // The position (0 to 4) of the picture among the card's, -1 when it is none of them.
    static int slotOfPicture(const MicCardRecord &card, int pictureId);
    static bool isOpen(const MicCardRecord &card, int slot);
    void answer(const char *kind, bool succeeded);
    // Ends the batch: no task left, the timer stopped, the page told, the count reset.
    void finishBatch(const QString &kind, const QString &result);
    void showFailure(const QString &key, const QString &captionKey);

    cusWebCtrl *m_view = nullptr;
    card_logic m_logic;
    QList<CardTask> m_tasks;
    int m_taskTimer = 0;
    CardTask m_current;
    // The copies being read for the page, by the place they were chosen for.
    QHash<int, QPointer<PictureRead>> m_previews;
    QPointer<PictureRead> m_cut;
    int m_doneCount = 0;
    ImageGate m_gate;
};

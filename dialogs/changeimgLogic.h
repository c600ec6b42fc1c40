#pragma once

#include "dialogs/EngineAnswerWait.h"
#include "framework/ImageGate.h"
#include "framework/PictureRead.h"
#include "framework/basic_logic.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>

// The page object "changeimage" of the picture dialog: the user picks a picture (any photo a phone or camera
// makes, checked against the gate's photo limits when it is chosen), cuts a square out of it in the page, and the
// client scales it to the square of its kind and uploads it as the own head picture (type 0) or a room's picture
// (type 1). Every picture is read off the GUI thread while the page shows that it is busy: the page is handed a
// small copy to show (on_picture_read), and the cut is read before it is saved and uploaded.
class changeimgLogic : public basic_logic
{
    Q_OBJECT

public:
    changeimgLogic(int type, uint32_t zoneId, quint64 userId, QObject *parent = nullptr);

    int type() const { return m_type; }
    uint32_t zoneId() const { return m_zoneId; }
    quint64 userId() const { return m_userId; }
    // The side of the square picture of this type: 100 for a room, 68 for a head picture.
    int pictureSide() const { return m_type == 1 ? 100 : 68; }
    // The picture saved for the upload: "new_image.png" in the per-user folder.
    static QString uploadFile();
    // The engine's answer to this dialog's upload: 0 taken, else the refusal's code.
    void onUploadAnswer(int32_t result) { m_wait.answer(result); }

public slots:
    QVariant get_img_type();
    void btn_ok_click(uint needUpdate, QString fileName, int x, int y, int width, int height, float scaled);
    void btn_cancel_click();
    QVariant getimagepath();
    QVariant btn_select_file();

private:
    // The failure box with the text; the dialog stays.
    void refuse(const QString &text);
    // The small copy of a chosen picture read: the page's answer, and the refusal's box when it was not shown.
    void showPreview(const QString &path, const QStringList &answer, bool shown, ImageGate::Verdict verdict);
    // The cut read: saved and uploaded, or the failure's box.
    void upload(const QImage &cut, ImageGate::Verdict verdict);
    // What the user is told of a file the gate refused for a photo.
    static QString refusalText(ImageGate::Verdict verdict);
    // The same for a refused choice, saying so when the page keeps a picture it showed before.
    QString choiceRefusal(ImageGate::Verdict verdict) const;

    int32_t m_type = 0;
    uint32_t m_zoneId = 0;
    quint64 m_userId = 0;
    ImageGate m_gate;
    // The reads under way: a new choice replaces the preview's, a cut runs one at a time.
    QPointer<PictureRead> m_preview;
    QPointer<PictureRead> m_cut;
    // The chosen file whose copy the page was handed last: the only one a save may name.
    QString m_shown;
    // The upload's answer: the dialog closes once it is taken, a refusal or a time-out says so over it.
    EngineAnswerWait m_wait;
};

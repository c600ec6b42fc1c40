#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// The data of one report about a user's mic-card picture: whom, which picture, where, and the copy of the picture
// that is sent. GUI thread only.
class report_logic : public QObject
{
    Q_OBJECT

public:
    // Stores the values and copies the picture (copy_image).
    report_logic(uint64_t reportedUid, uint32_t imageIndex, uint32_t zoneId, uint64_t groupId, const QString &picture,
        QObject *parent = nullptr);

    uint64_t userId() const { return m_reportedUid; }
    uint32_t index() const { return m_imageIndex; }
    uint32_t zoneId() const { return m_zoneId; }
    uint64_t groupId() const { return m_groupId; }
    // The picture path as it was passed (a "file:///" kept).
    const QString &picture() const { return m_picture; }

    // What the dialog shows: the client's copy of the picture (PeerPicture) once it passed the gate and was copied
    // for sending; empty otherwise, or while the copy is still made, which comes in pictureShown when it is.
    QString shownPicture();
    // The picture was copied and can be sent.
    bool pictureCopied() const { return m_copied; }
    // The copy of the picture that is sent: "temp_report.png" in the per-user picture folder.
    static QString reportFile();
    // Removes the last report's copy, then copies the picture there when it is a card picture the client took
    // (in "img/mic/" of the application directory, passing the image gate); false when nothing was copied.
    bool copy_image(const QString &path);
    // Hands the page's report ({"type": a decimal text, "desc": a text}) to the engine; false for a text that is
    // no JSON object, without a copied picture, without an engine or when it refused.
    bool send_report(const QString &text) const;

signals:
    // The copy of the picture that was still being made is made ("" when the picture was refused).
    void pictureShown(const QString &path);

private:
    QString m_picture;
    // The card picture that was copied.
    QString m_source;
    uint32_t m_imageIndex;
    uint64_t m_reportedUid;
    uint32_t m_zoneId;
    uint64_t m_groupId;
    bool m_copied = false;
};

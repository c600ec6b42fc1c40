#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

// Picture and link utilities of the chat and card code.
class Util : public QObject
{
    Q_OBJECT

public:
    // The mic card's cut: its size, and the per-user file it is saved to for the upload.
    static QSize cardCutSize();
    static QString cardCutFile();

    // What a cut came to.
    enum class Cut { Saved, Unreadable, NotSaved };
    // Saves a cut the gate read (on this thread or through PictureRead) with savePicture; a null one (a picture
    // that could not be read, or an empty cut) removes the target.
    static Cut saveCut(const QImage &cut, const QString &target);
    // Saves the picture as PNG through StorePicture (the target's folder made when missing, the old file whole
    // on a failure, a link at the name replaced). A failure is logged with the file and the reason. Whether it
    // was saved.
    static bool savePicture(const QImage &picture, const QString &target);

    // True when the whole text, case-sensitively, is one group jump link:
    // ^ *<a *gid=(.*)type="jump" *zid=(.*) href="ghop">(.*)</a> *$
    static bool isJumpLink(const QString &text);

private:
    Util() = delete;
};

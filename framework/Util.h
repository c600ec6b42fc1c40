#pragma once

#include "framework/ImageGate.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

// Picture and link utilities of the chat and card code.
class Util : public QObject
{
    Q_OBJECT

public:
    // Cuts the rectangle (clipped to the picture) out of the picture file, fits it into 284 x 170 keeping its aspect
    // ratio (unless it is exactly that size) and saves it as "temp.png" in the folder "img/temp/" of the per-user
    // folder, replacing the last one; returns that file's path. An empty path comes back unchanged; a picture
    // that cannot be read (or that a mic card does not take) or an empty cut gives an empty text and leaves no
    // earlier picture behind under that name; a failed save gives an empty text.
    static QString cropImageToTemp(const QString &path, int x, int y, int w, int h);

    // What a cut came to.
    enum class Cut { Saved, Unreadable, NotSaved };
    // The same cut into any size and file: the picture is read through the image gate with the limits (the
    // gate's verdict in `verdict`), the cut, fitted unless it is exactly the size, is saved as PNG with
    // savePicture. A picture that cannot be read or an empty cut removes the target.
    static Cut cropImageToFile(const QString &path, const QRect &cut, const QSize &fit, const QString &target,
        const ImageGate::Limits &limits, ImageGate::Verdict *verdict = nullptr);
    // Saves the picture as PNG: encoded in memory, then written through a temporary file in the target's folder
    // (made when missing) that replaces the old file, so that a reader never finds half a picture; a link at the
    // target's name is replaced too, and what it pointed to is left alone. A failure is logged with the file and
    // the reason. Whether it was saved.
    static bool savePicture(const QImage &picture, const QString &target);

    // True when the whole text, case-sensitively, is one group jump link:
    // ^ *<a *gid=(.*)type="jump" *zid=(.*) href="ghop">(.*)</a> *$
    static bool isJumpLink(const QString &text);

private:
    Util() = delete;
};

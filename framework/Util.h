#pragma once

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
    // folder, overwriting the last one; returns that file's path. An empty path comes back unchanged; a picture
    // that cannot be read, an empty cut or a failed save gives an empty text and leaves no earlier picture behind
    // under that name.
    static QString cropImageToTemp(const QString &path, int x, int y, int w, int h);
    // The same cut into any size and file: the picture is read by its content, the target's folder made and the
    // target removed first; the cut, fitted unless it is exactly the size, is saved as PNG. Whether it was saved.
    static bool cropImageToFile(const QString &path, const QRect &cut, const QSize &fit, const QString &target);

    // True when the whole text, case-sensitively, is one group jump link:
    // ^ *<a *gid=(.*)type="jump" *zid=(.*) href="ghop">(.*)</a> *$
    static bool isJumpLink(const QString &text);

private:
    Util() = delete;
};

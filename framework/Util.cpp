#include "framework/Util.h"

#include "app/CLogManager.h"
#include "platform/DesktopShell.h"
#include "platform/files/StoreFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QRegularExpression>

namespace {

constexpr int kCardWidth = 284;
constexpr int kCardHeight = 170;

} // namespace

QString Util::cropImageToTemp(const QString &path, int x, int y, int w, int h)
{
    if (path.isEmpty())
        return path;
    // A per-user file: the application directory may be shared or read-only.
    const QString target = DesktopShell::userDataFolder() + QStringLiteral("img/temp/temp.png");
    const Cut cut
        = cropImageToFile(path, QRect(x, y, w, h), QSize(kCardWidth, kCardHeight), target, ImageGate::kCardLimits);
    return cut == Cut::Saved ? target : QString();
}

Util::Cut Util::cropImageToFile(const QString &path, const QRect &cut, const QSize &fit, const QString &target,
    const ImageGate::Limits &limits, ImageGate::Verdict *verdict)
{
    // Only what lies inside the picture is cut: a rectangle partly outside is clipped, one wholly outside is empty.
    QImage picture = cut.width() > 0 && cut.height() > 0 ? ImageGate::readPart(path, cut, limits, verdict) : QImage();
    if (picture.isNull()) {
        // An upload that follows a failure must never pick up the picture of an earlier call.
        QFile::remove(target);
        return Cut::Unreadable;
    }
    if (picture.size() != fit)
        picture = picture.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return savePicture(picture, target) ? Cut::Saved : Cut::NotSaved;
}

bool Util::savePicture(const QImage &picture, const QString &target)
{
    QByteArray data;
    QBuffer buffer(&data);
    QString why;
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        why = QStringLiteral("the picture could not be encoded");
    // The picture is the program's own: a link planted at its name is replaced, never written through.
    else if (StoreFile::write(target, data, &why, StoreFile::Link::Replace))
        return true;
    CLogManager::Log_Main_Append(0, u"The picture %s could not be saved: %s", target, why);
    return false;
}

bool Util::isJumpLink(const QString &text)
{
    // "." also crosses line breaks, and the match must cover the whole text: a line break after the
    // closing tag is not a blank.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
                                                " *<a *gid=(.*)type=\"jump\" *zid=(.*) href=\"ghop\">(.*)</a> *")),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(text).hasMatch();
}

#include "framework/Util.h"

#include "platform/DesktopShell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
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
    return cropImageToFile(path, QRect(x, y, w, h), QSize(kCardWidth, kCardHeight), target) ? target : QString();
}

bool Util::cropImageToFile(const QString &path, const QRect &cut, const QSize &fit, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // An upload that follows a failure must never pick up the picture of an earlier call.
    QFile::remove(target);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // Only what lies inside the picture is cut: a rectangle partly outside is clipped, one wholly outside is empty.
    const QRect inside = cut.intersected(image.rect());
    if (cut.width() <= 0 || cut.height() <= 0 || inside.isEmpty())
        return false;
    QImage picture = image.copy(inside);
    if (picture.isNull())
        return false;
    if (picture.size() != fit)
        picture = picture.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture.save(target, "PNG");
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

#include "framework/Util.h"

#include "platform/DesktopShell.h"

#include <QDir>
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
    const QString folder = DesktopShell::userDataFolder() + QStringLiteral("img/temp/");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("temp.png");

    // An upload that follows a failure must never pick up the picture of an earlier call.
    QFile::remove(target);
    QImage image;
    if (!image.load(path))
        return QString();
    // Only what lies inside the picture is cut: a rectangle partly outside is clipped, one wholly outside is empty.
    const QRect inside = QRect(x, y, w, h).intersected(image.rect());
    if (w <= 0 || h <= 0 || inside.isEmpty())
        return QString();
    QImage cut = image.copy(inside);
    if (cut.isNull())
        return QString();
    if (cut.width() != kCardWidth || cut.height() != kCardHeight)
        cut = cut.scaled(kCardWidth, kCardHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!cut.save(target))
        return QString();
    return target;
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

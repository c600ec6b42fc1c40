#include "framework/Util.h"

#include "app/CLogManager.h"
#include "platform/DesktopShell.h"
#include "platform/files/StorePicture.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

namespace {

constexpr int kCardWidth = 284;
constexpr int kCardHeight = 170;

} // namespace

QSize Util::cardCutSize()
{
    return QSize(kCardWidth, kCardHeight);
}

QString Util::cardCutFile()
{
    // A per-user file: the application directory may be shared or read-only.
    return DesktopShell::userDataFolder() + QStringLiteral("img/temp/temp.png");
}

Util::Cut Util::saveCut(const QImage &cut, const QString &target)
{
    if (cut.isNull()) {
        // An upload that follows a failure must never pick up the picture of an earlier call.
        QFile::remove(target);
        return Cut::Unreadable;
    }
    return savePicture(cut, target) ? Cut::Saved : Cut::NotSaved;
}

bool Util::savePicture(const QImage &picture, const QString &target)
{
    QString why;
    if (StorePicture::write(picture, target, &why))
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

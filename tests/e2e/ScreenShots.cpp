/*
 * Takes pictures through XTool's "shot" and "still" commands and reads or judges them. Scratch
 * pictures go to fixed names in the sandbox's root, so a later call overwrites an earlier one's;
 * kept ones go to the screenshot folder. The two saving methods first ask LogReader for tips
 * without text and take no picture when there was one.
 */
#include "ScreenShots.h"

#include "E2ePlaces.h"
#include "LogReader.h"
#include "XTool.h"

#include <QDir>

#include <algorithm>

namespace halvi::test {

QImage ScreenShots::windowPart(const QString &target, const QRect &rect) const
{
    const QRect window = XTool::windowRect(target);
    const QString file = m_sandbox.root() + QStringLiteral("/part.png");
    if (window.isEmpty() || XTool::xtool({ QStringLiteral("shot"), file }) != 0)
        return QImage();
    // The shot covers the screen, so the rectangle is moved by the window's corner: with the
    // window at (100, 50), a part at (10, 20) is cut at (110, 70). The window must not move
    // between the two tool runs.
    return QImage(file).copy(rect.translated(window.topLeft()));
}

bool ScreenShots::plain(const QImage &picture)
{
    if (picture.isNull())
        return false;
    // With 32 bits a pixel, a scan line can be read as QRgb values, and the alpha is the same
    // throughout.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [first](QRgb pixel) { return pixel == first; }))
            return false;
    }
    return true;
}

bool ScreenShots::drawn(const QImage &picture)
{
    // Not simply the opposite of plain(): a null picture is neither plain nor drawn.
    return !picture.isNull() && !plain(picture);
}

bool ScreenShots::saveScreen(const QString &file) const
{
    if (!LogReader(m_sandbox).noEmptyTips() || !QDir().mkpath(E2ePlaces::screenshotDir()))
        return false;
    return XTool::act({ QStringLiteral("shot"), E2ePlaces::screenshotDir() + QLatin1Char('/') + file });
}

bool ScreenShots::saveStillScreen(const QString &target, const QString &file, const QList<QRect> &excluded) const
{
    if (!LogReader(m_sandbox).noEmptyTips() || !QDir().mkpath(E2ePlaces::screenshotDir()))
        return false;
    return waitForStillWindow(target, E2ePlaces::screenshotDir() + QLatin1Char('/') + file, excluded);
}

bool ScreenShots::waitForStillWindow(const QString &target, const QString &file, const QList<QRect> &excluded)
{
    QStringList arguments { QStringLiteral("still"), target, file };
    // Each rectangle becomes four arguments: x, y, width, height.
    for (const QRect &rect : excluded) {
        arguments << QString::number(rect.x()) << QString::number(rect.y()) << QString::number(rect.width())
                  << QString::number(rect.height());
    }
    return XTool::act(arguments);
}

bool ScreenShots::stillWindow(const QString &target, const QList<QRect> &excluded) const
{
    return waitForStillWindow(target, m_sandbox.root() + QStringLiteral("/still.png"), excluded);
}

} // namespace halvi::test

#pragma once

#include "HalviSandbox.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace halvi::test {

// Pictures of the suite's screen: parts of a window to check, and screenshots kept as artifacts in
// E2ePlaces::screenshotDir() (the build's "screenshots" for the suites). Uses the sandbox it is given, which must
// outlive it, for its scratch pictures.
class ScreenShots
{
public:
    explicit ScreenShots(const HalviSandbox &sandbox)
        : m_sandbox(sandbox)
    { }

    // The part of the target's window at the rectangle (window coordinates) as the screen shows it now; a null
    // picture when the screen or the window was not found.
    QImage windowPart(const QString &target, const QRect &rect) const;
    // Whether the picture was taken and has one colour only (nothing drawn on a plain background), and whether
    // it was taken with something drawn on it.
    static bool plain(const QImage &picture);
    static bool drawn(const QImage &picture);

    // Saves the screen as <file> in that folder; false when it could not, or when a client showed a box or
    // tip without text.
    [[nodiscard]] bool saveScreen(const QString &file) const;
    // The same once the target's window stands still: two pictures of it in a row agree, the given rectangles
    // of the window (a video pane, a ticker) left out. False when it never did within 15 s.
    [[nodiscard]] bool saveStillScreen(
        const QString &target, const QString &file, const QList<QRect> &excluded = QList<QRect>()) const;
    // Waits until the target's window stands still as above, the screen then saved into the file; whether it did.
    [[nodiscard]] static bool waitForStillWindow(
        const QString &target, const QString &file, const QList<QRect> &excluded = QList<QRect>());
    // The same, the screen kept in the sandbox only.
    [[nodiscard]] bool stillWindow(const QString &target, const QList<QRect> &excluded = QList<QRect>()) const;

private:
    const HalviSandbox &m_sandbox;
};

} // namespace halvi::test

#include "WindowShot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace halvi::test {

QString saveWindowShot(QWidget *window, const QString &path, QSize *size)
{
    if (!QTest::qWaitForWindowExposed(window))
        return QStringLiteral("the window never came on screen");
    // What was drawing has drawn once two pictures in a row are the same.
    // A window that never stops changing (a blinking caret) is taken as it is.
    QImage last;
    const bool still = QTest::qWaitFor(
        [&] {
            const QImage now = window->grab().toImage();
            const bool same = !last.isNull() && now == last;
            last = now;
            return same;
        },
        5000);
    Q_UNUSED(still)
    // The screen's picture shows the window as the user sees it; a window the screen cannot grab draws itself.
    QPixmap shot = window->screen()->grabWindow(window->winId());
    if (shot.isNull())
        shot = window->grab();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of %1").arg(path);
    if (!shot.save(path))
        return QStringLiteral("cannot save %1").arg(path);
    if (size)
        *size = shot.size();
    return QString();
}

QString screenshotPath(const QString &file)
{
    return QStringLiteral(HALVI_SCREENSHOT_DIR "/") + file;
}

void shootWindow(QWidget *window, const QString &file, const QSize &size)
{
    QSize shot;
    const QString error = saveWindowShot(window, screenshotPath(file), &shot);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(shot, size);
}

int pixelsNearer(const QImage &picture, const QRect &area, const QColor &near, const QColor &far)
{
    const auto distance = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    int count = 0;
    const QRect inside = area & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += distance(c, near) < distance(c, far) ? 1 : 0;
        }
    }
    return count;
}

} // namespace halvi::test

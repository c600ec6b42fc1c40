#include "WindowShot.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace halvi::test {

QString saveWindowShot(QWidget *window, const QString &path, QSize *size)
{
    if (!QTest::qWaitForWindowExposed(window))
        return QStringLiteral("the window never came on screen");
    QTest::qWait(300); // let the page paint before the picture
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

} // namespace halvi::test

#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QImage;
class QWidget;

namespace halvi::test {

// Waits until the window is on screen and has stopped changing, and saves its picture at the path (folders are made).
// The picture's size goes to size. Empty on success, otherwise what failed.
QString saveWindowShot(QWidget *window, const QString &path, QSize *size);

// Where a screenshot file of that name goes: the build's screenshot folder.
QString screenshotPath(const QString &file);

// Saves the window's picture as the file in the screenshot folder and checks it has the size; a failure
// fails the running test.
void shootWindow(QWidget *window, const QString &file, const QSize &size);

// The pixels of the picture's area nearer the one colour than the other, summed over the channels: text drawn
// in a colour on a background of another, its smoothed edges counted too.
int pixelsNearer(const QImage &picture, const QRect &area, const QColor &near, const QColor &far);

} // namespace halvi::test

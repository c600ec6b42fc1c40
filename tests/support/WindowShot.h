#pragma once

#include <QSize>
#include <QString>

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

} // namespace halvi::test

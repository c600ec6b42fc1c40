#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace halvi::test {

// Waits until the window is on screen and has stopped changing, and saves its picture at the path (folders are made).
// The picture's size goes to size. Empty on success, otherwise what failed.
QString saveWindowShot(QWidget *window, const QString &path, QSize *size);

} // namespace halvi::test

#pragma once

#include <QString>

class QPushButton;
class QSlider;
class QWidget;

// A floating black bar of the video area: a separate frameless tool window at 80 % opacity that the window manager
// neither lists nor activates, hidden, with one visible button (the pictures of the kind: "fullscreen" or "restore")
// and the play, pause, report and volume controls, which have no use here and stay hidden.
struct VideoBar
{
    QWidget *bar = nullptr;
    QPushButton *button = nullptr;
    QSlider *volume = nullptr;

    static VideoBar build(QWidget *parent, const QString &tip, const QString &pictures);
};

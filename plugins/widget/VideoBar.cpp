#include "plugins/widget/VideoBar.h"

#include <QPushButton>
#include <QSlider>
#include <QWidget>

VideoBar VideoBar::build(QWidget *parent, const QString &tip, const QString &pictures)
{
    VideoBar made;
    // The bar floats over the video for the pointer alone: a window that the window manager neither lists (no
    // task-bar button) nor activates, so it never takes the keys from the window the user types in, nor its place
    // above the desktop's panels from a full-screen window. Nobody keeps it above the video then: it is raised each
    // time it is placed.
    made.bar = new QWidget(
        parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    made.bar->setAttribute(Qt::WA_ShowWithoutActivating);
    made.bar->setWindowOpacity(0.8);
    made.bar->setObjectName(QStringLiteral("m_bottomWidget"));
    made.bar->setStyleSheet(QStringLiteral("QWidget{background-color:#000000; }"));
    made.bar->hide();

    for (const char *name : { "m_btnPaly", "m_btnPause", "m_btnReport" }) {
        auto *unused = new QPushButton(made.bar);
        unused->setObjectName(QLatin1String(name));
        unused->hide();
    }
    made.volume = new QSlider(Qt::Horizontal, made.bar);
    made.volume->setObjectName(QStringLiteral("m_sldVoice"));
    made.volume->setRange(0, 100);
    made.volume->hide();

    made.button = new QPushButton(made.bar);
    made.button->setObjectName(QStringLiteral("m_btnFullSC"));
    made.button->setToolTip(tip);
    made.button->setStyleSheet(
        QStringLiteral("QPushButton{min-height:20px;min-width:20px;border-image:url(:/client/%1_normal.png) 0 0 "
                       "no-repeat;}QPushButton:hover{min-height:20px;min-width:20px;border-image:url(:/client/"
                       "%1_hover.png) 0 0 no-repeat;}QPushButton:pressed{min-height:20px;min-width:20px;"
                       "border-image:url(:/client/%1_down.png) 0 0 no-repeat;}")
            .arg(pictures));
    return made;
}

/*
 * Gives page windows their shared defaults: video frames are dropped, and showing the window also
 * sets its title.
 */
#include "framework/SelfWnd.h"

#include "app/AudioApplication.h"

SelfWnd::SelfWnd(QWidget *parent)
    : QWnd(parent, Qt::WindowFlags())
{ }

SelfWnd::~SelfWnd() = default;

void SelfWnd::onImageData(uint, uint, const uchar *, uint, uint, uint)
{ }

void SelfWnd::show()
{
    QWidget::show();
    // Without an application object the title stays as it was.
    if (AudioApplication *app = AudioApplication::instance())
        setWindowTitle(app->GetString(QStringLiteral("IDS_HALL")));
}

#pragma once

// A host shaped like the main window for the video plug-in: a "play_view" pane and a "room.view" that reports
// the page's video rectangle and sends frames; the window keeps the handles of the video windows it is given.

#include "framework/ObjectHandleMap.h"

#include <QVariantMap>
#include <QWidget>

// The room view's members the video plug-in binds to.
class RoomStub : public QObject
{
    Q_OBJECT

public:
    QVariantMap rect;
    int volume = 40;

signals:
    void exit_fullscreen_player();
    void show_palybar(bool show);
    void postimagedata(quint8 *bytes, uint size, uint width, uint height);

public slots:
    QVariant envalue_js(QString funcode) { return funcode == QLatin1String("get_player_rect()") ? rect : QVariant(); }
    int get_volume() { return volume; }
};

// The main window: it keeps the handles of the video windows it is given.
class MainStub : public QWidget
{
    Q_OBJECT

public:
    MainStub()
    {
        setObjectName(QStringLiteral("MainWidget"));
        pane = new QWidget(this);
        pane->setObjectName(QStringLiteral("play_view"));
        pane->setGeometry(0, 0, 1000, 700);
        room = new RoomStub;
        room->setObjectName(QStringLiteral("room.view"));
        room->setParent(this);
        resize(1000, 700);
    }

    QWidget *pane = nullptr;
    RoomStub *room = nullptr;
    QList<qulonglong> windows;

    QObject *lastWindow() const
    {
        return windows.isEmpty() ? nullptr : ObjectHandleMap::instance()->objectOf(windows.last());
    }

public slots:
    void setplayer_qwidget(quint64 widget) { windows.append(widget); }
};

#pragma once

#include "HostRecords.h"

#include <QObject>
#include <QPointer>
#include <QString>

class VideoViewWidget;

// The bridge between the host program and its movie: calls into the movie, the movie's calls, and the Flash
// window's moves between the client's video pane and full screen.
class gameVideoFlashLogic : public QObject
{
    Q_OBJECT

public:
    // Window style bits of the kept-style steps.
    static constexpr quint32 kStyleChild = 0x40000000;
    static constexpr quint32 kStyleDisabled = 0x08000000;
    static constexpr quint32 kStylePopup = 0x80000000;

    // Loads the movie at moviePath into the widget and listens to it.
    gameVideoFlashLogic(VideoViewWidget *flash, const QString &moviePath, QObject *parent = nullptr);

    // Hands the connection data to the movie's "setParam".
    void setFlashVars(const tagConfig &config, const GroupInfo &group);
    // Tells the movie to stop connecting, stops it and closes the Flash widget.
    void stopConnect();
    // Takes the Flash window out of the video pane and shows it on the whole screen.
    void fullscreen();
    // Puts the Flash window back into the video pane.
    void shownormal(qint64 unused = 0);
    void setFlashParent(quint64 windowId);
    void showStartGiftSpef(const QString &effect);
    // The step, then the signal fullscreen(on): for the movie's and the client's requests.
    void changeFullScreen(bool on);

    bool isFullScreen() const { return m_fullScreen; }
    quint64 flashParent() const { return m_flashParent; }
    // The style kept at the process's first entry into full screen; whether one was kept.
    static quint32 keptStyle();
    static bool isStyleKept();

    // The JSON text of "setParam", members in the movie's order, every value a string.
    static QString setParamJson(const tagConfig &config, const GroupInfo &group);

signals:
    void connectVideoChannelSuccess(bool success);
    void fullscreen(bool on);
    void netspeedtest();

public slots:
    void FSCommand(const QString &command, const QString &args);
    void FlashCall(const QString &request);
    void slot(const QString &name, int argc, void *argv);
    void doException(int code, const QString &source, const QString &desc, const QString &help);

private:
    // Puts the Flash window into the client's pane (a window of its own for no pane), where it leaves the keys to
    // the pane; false when the pane does not exist.
    bool putIntoPane();
    void maxWindow(const QString &args);
    void callMovie(const QString &name, const QVariantList &arguments);
    QString windowIdsText() const;

    QPointer<VideoViewWidget> m_flash;
    Qt::WindowFlags m_flags;
    bool m_fullScreen = false;
    quint64 m_flashParent = 0;
};

#pragma once

#include "FlashInvoke.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

class QWebView;

namespace ShockwaveFlashObjects {

class FlashExternal;

// The Flash player control as the host program uses it: a widget that plays a movie and exchanges function calls
// with it. A movie is a local page beside the movie's ".swf" name (the same base name ending ".html"), shown in a
// web view; the page reaches the host through its object "external" (external.call, external.fscommand) and is
// called through that object's signal invoked.
class ShockwaveFlash : public QWidget
{
    Q_OBJECT

public:
    // The one control this widget stands in for.
    static constexpr const char *kClassId = "{d27cdb6e-ae6d-11cf-96b8-444553540000}";
    // exception() codes.
    static constexpr int kMovieNotLoadable = -1;
    static constexpr int kNoControl = -2;

    explicit ShockwaveFlash(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ShockwaveFlash() override;

    // Binds the control of that class id (compared without case or braces' absence); any other leaves the
    // widget without a control, and every call on it does nothing.
    bool setControl(const QString &classId);
    QString control() const { return m_control; }
    bool isNull() const { return m_control.isEmpty(); }

    // Loads the movie at the path or local file URL: its ".html" beside it is played. A movie that is missing,
    // not local or fails to load raises exception(kMovieNotLoadable, ...) once the caller has returned.
    void LoadMovie(int layer, const QString &url);
    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }
    // Hands the call in the request to the movie; "<undefined/>" once handed, empty when the request is not an
    // invoke or no movie is loaded. While a movie is loading the call is held, answered empty and handed over in
    // order once the movie has loaded (dropped when it fails to load or another movie is loaded).
    QString CallFunction(const QString &request);

    // The page that plays the current movie; empty before one is loaded.
    QUrl moviePage() const { return m_moviePage; }
    bool isMovieLoaded() const { return m_movieLoaded; }
    // The movie's picture as it currently renders, at the widget's size.
    QImage renderMovie() const;
    QWebView *movieView() const { return m_view; }

    // The keyboard hook: a key for which this returns false never reaches the movie. message is the Windows key
    // message (WM_KEYDOWN 0x100, WM_KEYUP 0x101, WM_SYSKEYDOWN 0x104, WM_SYSKEYUP 0x105 while Alt is held),
    // keycode the virtual-key code.
    virtual bool translateKeyEvent(int message, int keycode) const;

signals:
    void FlashCall(const QString &request);
    void FSCommand(const QString &command, const QString &args);
    void exception(int code, const QString &source, const QString &desc, const QString &help);
    // Every control event also as one generic signal: its signature, the argument count and the arguments
    // (QVariant values, valid only during the emission).
    void signal(const QString &name, int argc, void *argv);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The object the next page reaches the host through.
    void newExternal();
    void raiseException(int code, const QString &source, const QString &description);
    void pageCalled(const QString &name, const QVariantList &args);
    void pageCommand(const QString &command, const QString &args);
    void pageLoaded(bool ok);

    QString m_control;
    QWebView *m_view = nullptr;
    FlashExternal *m_external = nullptr;
    QUrl m_moviePage;
    bool m_movieLoaded = false;
    bool m_movieLoading = false;
    // Calls made while the movie loads.
    QList<FlashInvoke> m_heldCalls;
    bool m_playing = false;
};

} // namespace ShockwaveFlashObjects

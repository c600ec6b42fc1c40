#include "ShockwaveFlash.h"

#include "FlashExternal.h"
#include "FlashInvoke.h"

#include "platform/VirtualKeyMap.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

#include <utility>

namespace ShockwaveFlashObjects {

namespace {

constexpr int kKeyDown = 0x100;
constexpr int kKeyUp = 0x101;
constexpr int kSysKeyDown = 0x104;
constexpr int kSysKeyUp = 0x105;

QString normalisedClassId(QString id)
{
    id = id.trimmed().toLower();
    if (!id.startsWith(QLatin1Char('{')))
        id.prepend(QLatin1Char('{'));
    if (!id.endsWith(QLatin1Char('}')))
        id.append(QLatin1Char('}'));
    return id;
}

} // namespace

ShockwaveFlash::ShockwaveFlash(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_view(new QWebView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    setFocusProxy(m_view);

    // A movie is our own local page: it gets no plug-ins, and it reaches nothing but the host's object.
    QWebSettings *settings = m_view->page()->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    QWebFrame *frame = m_view->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, frame] {
        if (!m_moviePage.isEmpty() && frame->url().isLocalFile())
            frame->addToJavaScriptWindowObject(QStringLiteral("external"), m_external);
    });
    connect(m_view, &QWebView::loadFinished, this, &ShockwaveFlash::pageLoaded);
    newExternal();

    setControl(QString::fromLatin1(kClassId));
}

ShockwaveFlash::~ShockwaveFlash()
{
    // The movie view and the page's script object go after this object's members, and a movie page torn down
    // mid-load still reports the end of its load: nothing of them may reach this object's slots by then.
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_view->page()->mainFrame(), nullptr, this, nullptr);
    if (m_external)
        m_external->disconnect(this);
}

bool ShockwaveFlash::setControl(const QString &classId)
{
    if (normalisedClassId(classId) != QLatin1String(kClassId)) {
        m_control.clear();
        return false;
    }
    m_control = QString::fromLatin1(kClassId);
    return true;
}

void ShockwaveFlash::LoadMovie(int layer, const QString &url)
{
    Q_UNUSED(layer)
    if (isNull()) {
        raiseException(kNoControl, QStringLiteral("LoadMovie"), QStringLiteral("no control"));
        return;
    }
    // Only a local movie plays: a path or a file URL.
    QString path = url;
    const QUrl asUrl(url);
    if (asUrl.isLocalFile()) {
        path = asUrl.toLocalFile();
    } else if (asUrl.scheme().size() > 1) {
        raiseException(kMovieNotLoadable, QStringLiteral("LoadMovie"), QStringLiteral("not a local movie: ") + url);
        return;
    }
    QFileInfo movie(path);
    const QString page = movie.absolutePath() + QLatin1Char('/') + movie.completeBaseName() + QStringLiteral(".html");
    if (movie.suffix().compare(QLatin1String("swf"), Qt::CaseInsensitive) != 0 || !QFileInfo(page).isFile()) {
        raiseException(kMovieNotLoadable, QStringLiteral("LoadMovie"), QStringLiteral("movie not found: ") + path);
        return;
    }
    m_movieLoaded = false;
    // The page before keeps its handle on the old object, so it hears no call meant for the next movie.
    if (!m_moviePage.isEmpty())
        newExternal();
    m_moviePage = QUrl::fromLocalFile(page);
    m_view->load(m_moviePage);
    // A load still running ends while the next starts; its calls end with it.
    m_heldCalls.clear();
    m_movieLoading = true;
}

void ShockwaveFlash::Play()
{
    if (!isNull())
        m_playing = true;
}

void ShockwaveFlash::Stop()
{
    m_playing = false;
    m_view->stop();
}

QString ShockwaveFlash::CallFunction(const QString &request)
{
    FlashInvoke invoke;
    if (isNull() || !FlashInvoke::fromXml(request, &invoke))
        return QString();
    // The host's first calls may come before the page is ready: they wait for it instead of being lost.
    if (m_movieLoading) {
        m_heldCalls.append(invoke);
        return QString();
    }
    if (!m_movieLoaded)
        return QString();
    emit m_external->invoked(invoke.name, invoke.arguments);
    return QStringLiteral("<undefined/>");
}

QImage ShockwaveFlash::renderMovie() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    m_view->page()->mainFrame()->render(&painter);
    return image;
}

bool ShockwaveFlash::translateKeyEvent(int message, int keycode) const
{
    Q_UNUSED(message)
    Q_UNUSED(keycode)
    return true;
}

bool ShockwaveFlash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool press = event->type() == QEvent::KeyPress;
        const bool alt = key->modifiers().testFlag(Qt::AltModifier);
        const int message = alt ? (press ? kSysKeyDown : kSysKeyUp) : (press ? kKeyDown : kKeyUp);
        const int keypad = key->modifiers() & Qt::KeypadModifier;
        if (!translateKeyEvent(message, VirtualKeyMap::QtKeyToVirtualKey(key->key() | keypad)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShockwaveFlash::newExternal()
{
    if (m_external) {
        m_external->disconnect(this);
        m_external->deleteLater();
    }
    m_external = new FlashExternal(this);
    connect(m_external, &FlashExternal::pageCalled, this, &ShockwaveFlash::pageCalled);
    connect(m_external, &FlashExternal::pageCommand, this, &ShockwaveFlash::pageCommand);
}

void ShockwaveFlash::raiseException(int code, const QString &source, const QString &description)
{
    // Raised after the caller returns, so a caller that connects right after loading still hears it.
    QMetaObject::invokeMethod(
        this,
        [this, code, source, description] {
            emit exception(code, source, description, QString());
            QVariant args[4] = { code, source, description, QString() };
            emit signal(QStringLiteral("exception(int,QString,QString,QString)"), 4, args);
        },
        Qt::QueuedConnection);
}

void ShockwaveFlash::pageCalled(const QString &name, const QVariantList &args)
{
    const QString request = FlashInvoke::toXml(name, args);
    emit FlashCall(request);
    QVariant values[1] = { request };
    emit signal(QStringLiteral("FlashCall(QString)"), 1, values);
}

void ShockwaveFlash::pageCommand(const QString &command, const QString &args)
{
    emit FSCommand(command, args);
    QVariant values[2] = { command, args };
    emit signal(QStringLiteral("FSCommand(QString,QString)"), 2, values);
}

void ShockwaveFlash::pageLoaded(bool ok)
{
    if (m_moviePage.isEmpty())
        return;
    m_movieLoaded = ok;
    m_movieLoading = false;
    const QList<FlashInvoke> held = std::exchange(m_heldCalls, {});
    if (!ok) {
        raiseException(kMovieNotLoadable, QStringLiteral("LoadMovie"),
            QStringLiteral("movie failed to load: ") + m_moviePage.toLocalFile());
        return;
    }
    for (const FlashInvoke &invoke : held)
        emit m_external->invoked(invoke.name, invoke.arguments);
}

} // namespace ShockwaveFlashObjects

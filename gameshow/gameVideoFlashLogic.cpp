#include "gameVideoFlashLogic.h"

#include "VideoViewWidget.h"

#include "flash/FlashInvoke.h"
#include "platform/NativeWindows.h"
#include "zelui/ScreenLookup.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWindow>

using ShockwaveFlashObjects::FlashInvoke;
using ShockwaveFlashObjects::ShockwaveFlash;

namespace {

// How long a window manager is given to let go of the full-screen window.
constexpr int kReleaseWaitMs = 2000;

bool s_styleKept = false;
quint32 s_keptStyle = 0;

// JSON has no ordered object in Qt; the members are written one by one, each pair's text from the JSON writer.
QString jsonMember(const QString &name, const QString &value)
{
    QJsonObject pair;
    pair.insert(name, value);
    QString text = QString::fromUtf8(QJsonDocument(pair).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

} // namespace

gameVideoFlashLogic::gameVideoFlashLogic(VideoViewWidget *flash, const QString &moviePath, QObject *parent)
    : QObject(parent)
    , m_flash(flash)
    , m_flags(flash->windowFlags())
{
    flash->LoadMovie(0, moviePath);
    connect(flash, &ShockwaveFlash::FlashCall, this, &gameVideoFlashLogic::FlashCall);
    connect(flash, &ShockwaveFlash::signal, this, &gameVideoFlashLogic::slot);
    connect(flash, &ShockwaveFlash::FSCommand, this, &gameVideoFlashLogic::FSCommand);
    connect(flash, &ShockwaveFlash::exception, this, &gameVideoFlashLogic::doException);
}

QString gameVideoFlashLogic::setParamJson(const tagConfig &config, const GroupInfo &group)
{
    const QStringList members = {
        jsonMember(QStringLiteral("gate2ip0"), QString::fromLatin1(config.gate1)),
        jsonMember(QStringLiteral("gate2ip1"), QString::fromLatin1(config.gate2)),
        jsonMember(QStringLiteral("cookieversion"), QString::number(quint64(config.cookieVersion))),
        jsonMember(QStringLiteral("cookie"), QString::fromLatin1(config.cookie.toBase64())),
        jsonMember(QStringLiteral("groupname"), group.groupName),
        jsonMember(QStringLiteral("serverid"), QString::number(group.serverId)),
        jsonMember(QStringLiteral("usrid"), QString::number(group.userId)),
        jsonMember(QStringLiteral("usridkem"), QString::number(group.secondUserId)),
        jsonMember(QStringLiteral("usrname"), group.userName),
        jsonMember(QStringLiteral("groupidhigh"), QString::number(quint32(group.groupId >> 32))),
        jsonMember(QStringLiteral("groupidlow"), QString::number(quint32(group.groupId & 0xFFFFFFFFu))),
        jsonMember(QStringLiteral("groupid"), QString::number(group.groupId)),
        jsonMember(QStringLiteral("zoneid"), QString::number(group.zoneId)),
        jsonMember(QStringLiteral("flashtestsentry"), QString::number(group.testFlag)),
        jsonMember(QStringLiteral("videoport"), QString::number(group.videoPort)),
    };
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

void gameVideoFlashLogic::setFlashVars(const tagConfig &config, const GroupInfo &group)
{
    callMovie(QStringLiteral("setParam"), { setParamJson(config, group) });
    // The argument holds the cookie: only the call is logged.
    qInfo() << "gameVideoFlashLogic::setFlashVars called setParam";
}

void gameVideoFlashLogic::stopConnect()
{
    callMovie(QStringLiteral("stopConnect"), {});
    if (m_flash) {
        m_flash->Stop();
        m_flash->close();
    }
}

void gameVideoFlashLogic::fullscreen()
{
    if (!m_flash)
        return;
    const quint64 flashWindow = m_flash->winId();
    // The screen the video is on, judged by its middle on the desktop while the client's pane still holds it. Qt
    // places a window inside another program's only relative to that window, so the display server is asked.
    const QRect onDesktop = NativeWindows::screenPlace(flashWindow);
    const QScreen *screen
        = onDesktop.isEmpty() ? ScreenLookup::screenOf(m_flash) : ScreenLookup::screenAt(onDesktop.center());
    m_flash->hide();
    if (!s_styleKept) {
        s_keptStyle = NativeWindows::style(flashWindow);
        s_styleKept = true;
    }
    NativeWindows::setStyle(flashWindow, (s_keptStyle & ~(kStyleChild | kStyleDisabled)) | kStylePopup);
    NativeWindows::setParent(m_flash->windowHandle(), 0);
    m_flash->setWindowFlags(Qt::WindowFlags(0x811));
    // Without a window manager nobody sizes a full-screen window: it takes its screen's size itself.
    if (screen)
        m_flash->setGeometry(screen->geometry());
    // A window of its own, it keeps its keys: Escape leaves full screen.
    NativeWindows::setTakesKeys(m_flash->windowHandle(), true);
    m_flash->showFullScreen();
    m_fullScreen = true;
    m_flash->setFocus(Qt::PopupFocusReason);
    NativeWindows::focus(m_flash->winId());
    m_flash->activateWindow();
    qInfo().noquote() << "Full Screen!" << QString::number(int(m_flash->windowFlags()), 16) + windowIdsText();
}

void gameVideoFlashLogic::shownormal(qint64 unused)
{
    Q_UNUSED(unused)
    if (!m_flash)
        return;
    m_flash->hide();
    // A window manager that framed the full-screen window lets go of it only once it saw it hidden; put into the
    // pane before that, it is taken back to the desktop afterwards.
    if (m_fullScreen && !NativeWindows::waitReleased(m_flash->winId(), kReleaseWaitMs))
        qInfo().noquote() << "shownormal: the window manager still holds the video window" + windowIdsText();
    if (s_styleKept)
        NativeWindows::setStyle(m_flash->winId(), s_keptStyle);
    m_flash->setWindowFlags(m_flags);
    m_flash->setWindowState(Qt::WindowNoState);
    if (m_flashParent != 0)
        putIntoPane();
    m_flash->show();
    m_fullScreen = false;
    m_flash->setFocus(Qt::OtherFocusReason);
    // Back in the pane the keyboard is the client's again: given to the video window inside it, it would leave the
    // client's window without its keys (no caret in its chat box) while the window manager keeps it active.
    NativeWindows::focus(m_flashParent != 0 ? m_flashParent : m_flash->winId());
    qInfo().noquote() << "shownormal!" << QString::number(int(m_flash->windowFlags()), 16) + windowIdsText();
}

void gameVideoFlashLogic::setFlashParent(quint64 windowId)
{
    m_flashParent = windowId;
    if (!m_flash)
        return;
    m_flash->winId();
    if (!putIntoPane())
        qInfo() << "gameVideoFlashLogic::setFlashParent failed, flashparentwinid=" << windowId;
}

bool gameVideoFlashLogic::putIntoPane()
{
    if (!NativeWindows::setParent(m_flash->windowHandle(), m_flashParent))
        return false;
    // The keys the user types with the pointer resting on the video are the client's: the X server hands them to
    // the window under the pointer inside the client's window that has the keyboard. Not taken here, they go to
    // the pane in the order they were typed, among the keys the client gets straight; the flags set before
    // made Qt select them again.
    if (!NativeWindows::setTakesKeys(m_flash->windowHandle(), m_flashParent == 0))
        qInfo().noquote() << "gameVideoFlashLogic: the video window still takes its keys" + windowIdsText();
    return true;
}

void gameVideoFlashLogic::showStartGiftSpef(const QString &effect)
{
    qInfo().noquote() << "gameVideoFlashLogic::showStartGiftSpef" << effect;
}

void gameVideoFlashLogic::changeFullScreen(bool on)
{
    if (on)
        fullscreen();
    else
        shownormal(0);
    emit fullscreen(on);
}

quint32 gameVideoFlashLogic::keptStyle()
{
    return s_keptStyle;
}

bool gameVideoFlashLogic::isStyleKept()
{
    return s_styleKept;
}

void gameVideoFlashLogic::FSCommand(const QString &command, const QString &args)
{
    if (command == QLatin1String("maxWindow"))
        maxWindow(args);
}

void gameVideoFlashLogic::FlashCall(const QString &request)
{
    FlashInvoke invoke;
    if (!FlashInvoke::fromXml(request, &invoke))
        return;
    const QString first = invoke.argumentElements.value(0);
    if (invoke.name == QLatin1String("showStartGiftSpef")) {
        showStartGiftSpef(invoke.arguments.value(0).toString());
        qInfo().noquote() << request;
    } else if (invoke.name == QLatin1String("maxWindow")) {
        changeFullScreen(first == QLatin1String("true"));
    } else if (invoke.name == QLatin1String("ConnectVideoChannelSuccess")) {
        if (first == QLatin1String("true"))
            emit connectVideoChannelSuccess(true);
        else if (first == QLatin1String("false"))
            emit connectVideoChannelSuccess(false);
        else
            qInfo() << "ConnectVideoChannelSuccess:Unknown parameter";
    } else if (invoke.name == QLatin1String("onLiveNetSpeedTest")) {
        emit netspeedtest();
    } else if (invoke.name == QLatin1String("console.log")) {
        qInfo().noquote() << request;
    }
}

void gameVideoFlashLogic::slot(const QString &name, int argc, void *argv)
{
    Q_UNUSED(name)
    Q_UNUSED(argc)
    Q_UNUSED(argv)
}

void gameVideoFlashLogic::doException(int code, const QString &source, const QString &desc, const QString &help)
{
    qInfo().noquote() << "gameVideoFlashLogic::doException code=" + QString::number(code) << "source=" + source
                      << "desc=" + desc << "help=" + help;
}

void gameVideoFlashLogic::maxWindow(const QString &args)
{
    qInfo().noquote() << "gameVideoFlashLogic::maxWindow" << args;
}

void gameVideoFlashLogic::callMovie(const QString &name, const QVariantList &arguments)
{
    if (m_flash)
        m_flash->CallFunction(FlashInvoke::toXml(name, arguments));
}

QString gameVideoFlashLogic::windowIdsText() const
{
    return QStringLiteral(":flashwinid=%1:flashparentwinid=%2").arg(m_flash ? m_flash->winId() : 0).arg(m_flashParent);
}

/*
 * Loads the War3 plug-in library, obtains its application object through two exported functions
 * and registers this object as the callback. From then on calls run both ways: forwardToPlugin()
 * goes to the application object, while the callback methods turn the plug-in's UTF-16 strings
 * into QString and pass requests to the window manager or out as a signal. The library, the object
 * and the delete function live and end together, so loading and unloading keep a strict order.
 */
#include "room/fWar3Manager.h"

#include "app/CLogManager.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/OwnUser.h"
#include "framework/wndManager.h"
#include "platform/SoundPlayer.h"
#include "room/roomWidget.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstring>

namespace {

// The text must end in a zero unit, since no length is passed. A null pointer gives a null string.
QString text(const char16_t *value)
{
    return value ? QString::fromUtf16(value) : QString();
}

// Only a plain colour reaches the chat line; anything else takes the information colour.
QString chatColour(const char16_t *rgb)
{
    static const QRegularExpression plain(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString colour = text(rgb);
    return plain.match(colour).hasMatch() ? colour : QLatin1String(roomWidget::kInfoColour);
}

} // namespace

fWar3Manager::fWar3Manager()
    : QObject(nullptr)
{ }

fWar3Manager::~fWar3Manager()
{
    unloadPlugin();
}

QString fWar3Manager::pluginPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugin/War3/libOstra.so");
}

// Does nothing when already loaded. The members are set only once the object exists, so a failed
// attempt leaves the bridge as it was and can be repeated.
void fWar3Manager::loadPlugin()
{
    if (m_loaded)
        return;
    m_library.setFileName(pluginPath());
    if (!m_library.load()) {
        CLogManager::Log_Main_Append(0, u"War3 plug-in not loaded: %s", m_library.errorString());
        return;
    }
    const auto create = reinterpret_cast<CreateOstraAppFn>(m_library.resolve("createOstraApp"));
    const auto remove = reinterpret_cast<DeleteOstraAppFn>(m_library.resolve("deleteOstraApp"));
    // An object that could not be deleted again would outlive its library.
    IOstraApp *app = create && remove ? create() : nullptr;
    if (!app) {
        CLogManager::Log_Main_Append(0, u"War3 plug-in offers no application object.");
        m_library.unload();
        return;
    }
    m_create = create;
    m_delete = remove;
    m_app = app;
    m_app->setCallback(this);
    m_loaded = true;
}

// The order matters: the callback is withdrawn while the object still lives, and the delete
// function is code inside the library, so it must run before the library is unloaded. Clearing the
// pointers makes a second call, such as the destructor's, harmless.
void fWar3Manager::unloadPlugin()
{
    if (m_app)
        m_app->dropCallback();
    if (m_delete)
        m_delete();
    m_delete = nullptr;
    m_create = nullptr;
    m_app = nullptr;
    if (m_library.isLoaded())
        m_library.unload();
    m_loaded = false;
}

int fWar3Manager::stopSound()
{
    SoundPlayer::stopAll();
    m_soundValue1 = 0;
    m_soundValue2 = 0;
    return 1;
}

void fWar3Manager::forwardToPlugin(int a, int b)
{
    if (m_app)
        m_app->forward(a, b);
}

void fWar3Manager::showTeamPassword(const char16_t *teamName, int teamId)
{
    if (wndManager *windows = registry())
        windows->showTeamPwdWnd(text(teamName), teamId, m_app);
}

void fWar3Manager::passwordResult(int a, int b)
{
    if (wndManager *windows = registry())
        windows->notifyPasswordResult(a, b);
}

void fWar3Manager::appendChatText(const char16_t *value, uint32_t iconIndex, const char16_t *rgb)
{
    emit Chat_AppendText(text(value), iconIndex, chatColour(rgb));
}

int fWar3Manager::showMessageBox(QWidget *parent, const char16_t *value, const char16_t *caption, int tipsType,
    int btnType, int neverShow, int width, int height, const char16_t *okName, const char16_t *cancelName, int second)
{
    // Without a window manager no box is shown and the plug-in gets -1.
    wndManager *windows = registry();
    if (!windows)
        return -1;
    return windows->showMessageBox(parent, text(value), text(caption), tipsType, btnType, neverShow != 0, width,
        height, text(okName), text(cancelName), second);
}

bool fWar3Manager::requestA(int, int, int)
{
    return false;
}

bool fWar3Manager::requestB(int, int, int)
{
    return false;
}

bool fWar3Manager::requestC(int)
{
    return false;
}

int fWar3Manager::myUserId()
{
    // Only the low 32 bits of the id are kept and then read as signed, so 4294967295 arrives as
    // -1.
    return int(uint32_t(OwnUser::id(clientApp())));
}

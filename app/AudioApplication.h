#pragma once

#include "app/EngineEventQueues.h"
#include "app/applicationLogic.h"
#include "engine/include/IEventFilter.h"
#include "engine/include/UserRecord.h"
#include "framework/AwardInfo.h"
#include "framework/EmotionTable.h"
#include "framework/ResourceTables.h"
#include "framework/wndManager.h"
#include "platform/KeyWatcher.h"

#include <QApplication>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTranslator;
class QWidget;

// The one application object: it owns the engine loader, the window registry, the tables and the queues that
// carry engine notices and video frames from the engine's threads onto the GUI thread (EngineEventQueues: a frame
// per event, and the waiting notices in order for a few milliseconds per event). It also acts on the messages
// the single-instance guard delivers.
class AudioApplication : public QApplication, public IEventFilter
{
public:
    // The single-instance guard's messages: bring the client to the front, and one argument of a later start.
    static constexpr quint32 kActivateAppMessage = 0x1C;
    static constexpr quint32 kProcessParamMessage = 0x401;
    // The bounds of the frame queue and its pool of free records.
    static constexpr int kMaxPooledFrames = EngineEventQueues::kMaxPooledFrames;
    static constexpr int kMaxQueuedFrames = EngineEventQueues::kMaxQueuedFrames;
    // Action URLs are stored cut to this many UTF-16 units.
    static constexpr int kMaxActionUrlUnits = 1023;

    AudioApplication(int &argc, char **argv);
    ~AudioApplication() override;

    // The running application object, or null outside its life.
    static AudioApplication *instance();

    ZelAudioClientApp *getClientApp() const { return m_appLogic.getClientApp(); }
    VoRstrctObj *getRstrctObj() const { return m_appLogic.getRstrctObj(); }
    applicationLogic *getAppLogic() { return &m_appLogic; }
    wndManager *getWndManager() const { return m_wndManager.get(); }
    EmotionTable *getEmotionTable() { return &m_emotionTable; }

    // Initialises the client engine (log folder, log callback, version, start-up block); false without one or
    // when it refuses.
    bool initAppDll();
    // Releases the engines, then deletes every registered window, then runs the pop-up closer. No engine call
    // may follow.
    void uninitApp();
    // How uninitApp closes the windows that are not registered (the system pop-ups): the shell sets it, since
    // the core does not know those windows. Empty: nothing to close.
    void setPopupCloser(std::function<void()> closer) { m_popupCloser = std::move(closer); }

    // The string-bundle text of the key, empty when the key is missing.
    QString GetString(const QString &key);
    AwardInfo getAwardInfo(const QString &id, const QString &type) const;
    // Reads a table file: mode 0 the string bundle, 1 the award table.
    void parserXml(const QString &path, int mode);

    // Engine side, any thread.
    int32_t onServerMsg(uint32_t code, const void *data) override;
    void onImageData(
        int32_t unused1, int32_t unused2, const uint8_t *bytes, int32_t size, int32_t width, int32_t height) override;

    // A message of the single-instance guard, on the GUI thread: kActivateAppMessage brings the main window to
    // the front, kProcessParamMessage carries one argument of a later start (an action URL is queued and run).
    // A message that arrives while one is being handled (a nested event loop) waits for it and is handled
    // next. Always false: the message is never consumed.
    bool onNativeMessage(quint32 message, const QString &text);
    // Stores an action URL ("url=zelaudio://action=...") in the start-up parameters, queues it and posts one
    // EVENT_PROCESS_PARAM for it; each event hands the oldest queued URL to the main window's handler.
    void postActionUrl(const QString &url);

    // Helpers many windows use.
    // Moves the window to the middle of the area of the screen with the mouse cursor; one larger than that area
    // keeps its title bar whole on it (ScreenLookup::centred).
    static void centerOnCursorScreen(QWidget *widget);
    static QString base64Encode(const QString &text);
    static QString base64Decode(const QString &text);
    static bool setClipboardText(const QString &text, QWidget *owner);
    // The own login cookie, Base64 and percent-encoded; empty without an engine or a cookie.
    QString getCookieParam();
    // The URL with "&uid=<own id>&cookie=<getCookieParam>" appended when it is a web address of the platform
    // itself (the hosts of IDS_INTERNAL_ADDRESS and IDS_OUTSIDE_ADDRESS); any other URL, or any URL without
    // an engine, is returned unchanged so the cookie never goes to another site.
    QString appendUserParams(const QString &url);

    // Queue sizes, for diagnostics; safe from any thread.
    int serverMsgQueueSize() const { return m_engineQueues.serverMsgQueueSize(); }
    qint64 serverMsgQueueBytes() const { return m_engineQueues.serverMsgQueueBytes(); }
    int imageQueueSize() const { return m_engineQueues.imageQueueSize(); }
    int imagePoolSize() const { return m_engineQueues.imagePoolSize(); }

    void setModuleHandle(void *handle) { m_moduleHandle = handle; }
    void *moduleHandle() const { return m_moduleHandle; }

    int32_t micoIndex = -1;
    int32_t speakIndex = -1;
    int32_t videoIndex = -1;
    bool bRelogin = false;
    bool bNeverStartApp = false;
    // Another user's record (1020 bytes, zero-filled at construction, never null).
    UserRecord *curUserInfo = nullptr;
    std::vector<uint32_t> userInfoList;
    // The same list under the name the dialogs use.
    std::vector<uint32_t> &userZoneIds = userInfoList;
    // Push-to-talk: the keyboard watcher while hold-key talking is armed, whether it is, and the armed key.
    KeyWatcher *hKeyboardHook = nullptr;
    bool hotkeyEnabled = false;
    // Low 16 bits the key code, high 16 bits the modifier key code.
    uint32_t hotkey = 0;
    // The engine was told the talk key went down and is owed its release.
    bool hotkeyDown = false;
    // Tells the engine the talk key went up when it is owed that; the one way a talk ends, so it never sticks.
    void releaseTalkKey();
    int32_t enterGroupType = -1;
    bool bSysInfoWin7 = false;

protected:
    void customEvent(QEvent *event) override;

private:
    struct GuardMessage
    {
        quint32 message;
        QString text;
    };

    void handleNativeMessage(const GuardMessage &message);
    void dispatchProcessParam();
    bool isOwnWebAddress(const QString &url);

    applicationLogic m_appLogic;
    void *m_moduleHandle = nullptr;
    std::unique_ptr<wndManager> m_wndManager;
    EmotionTable m_emotionTable;
    std::unique_ptr<QTranslator> m_translator;
    EngineEventQueues m_engineQueues;
    ResourceTables m_tables;
    QString lastString;

    // GUI thread only.
    std::deque<QString> m_actionUrls;
    std::deque<GuardMessage> m_guardMessages;
    bool m_handlingGuardMessage = false;
    std::function<void()> m_popupCloser;
};

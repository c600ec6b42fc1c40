// Push-to-talk: arming the talk key and the keyboard watcher's procedure.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ZelAudioClientApp.h"
#include "platform/VirtualKeyMap.h"

void roomWidget::setTalkHotkey(uint32_t talkMode, uint32_t keyCode)
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    // The release of a key held under the old choice may no longer count, so its talk ends here.
    app->releaseTalkKey();
    enableTalkKeyHook(talkMode == 1);
    if (ZelAudioClientApp *engine = clientApp())
        engine->applyHotkey(int32_t(talkMode), int32_t(keyCode));
    app->hotkeyEnabled = talkMode == 1;
    app->hotkey = keyCode;
}

void roomWidget::enableTalkKeyHook(bool on)
{
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    if (!on) {
        removeTalkHook();
        return;
    }
    // One watcher at most; a failed start leaves none, and the next arming tries again.
    if (app->hKeyboardHook)
        return;
    app->hKeyboardHook = KeyWatcher::install(&roomWidget::talkKeyHookProc);
    static bool toldLocal = false;
    if (app->hKeyboardHook && !app->hKeyboardHook->isSystemWide() && !toldLocal) {
        toldLocal = true;
        CLogManager::Log_Main_Append(0,
            u"roomWidget::enableTalkKeyHook the display offers no XInput 2: the talk key is heard only while a "
            u"window of the client has the focus.");
    }
}

void roomWidget::removeTalkHook()
{
    AudioApplication *app = AudioApplication::instance();
    if (!app || !app->hKeyboardHook)
        return;
    app->releaseTalkKey();
    KeyWatcher::uninstall(app->hKeyboardHook);
    app->hKeyboardHook = nullptr;
}

void roomWidget::talkKeyHookProc(int nCode, uint32_t message, const KeyWatcher::KeyEvent &event)
{
    AudioApplication *app = AudioApplication::instance();
    if (nCode != KeyWatcher::kAction || !app || !app->hotkeyEnabled || app->hotkey == 0)
        return;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    const auto key = uint16_t(app->hotkey & 0xFFFF);
    const auto modifier = uint16_t(app->hotkey >> 16);
    if (message != KeyWatcher::kKeyDown) {
        // Whichever of the key and its modifier goes up first ends the talk; the other owes nothing more.
        if (VirtualKeyMap::isSameKey(event.virtualKey, key) || VirtualKeyMap::isSameKey(event.virtualKey, modifier))
            app->releaseTalkKey();
        return;
    }
    if (!VirtualKeyMap::isSameKey(event.virtualKey, key))
        return;
    if (modifier != 0 && !(app->hKeyboardHook && app->hKeyboardHook->isKeyDown(modifier)))
        return;
    // Every down of the key is told, the keyboard's repeats of a held key included.
    engine->pushToTalkDown();
    app->hotkeyDown = true;
}

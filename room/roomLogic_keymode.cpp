// The bottom bar's talk-mode switch.
#include "room/roomLogic.h"

#include "app/StoredHotkey.h"
#include "engine/include/ZelAudioClientApp.h"
#include "room/roomWidget.h"

void roomLogic::change_audio_keymode()
{
    ZelAudioClientApp *engine = client();
    StoredHotkey stored;
    if (!StoredHotkey::read(engine, &stored))
        return;
    const uint32_t mode = stored.mode == 0 ? 1 : 0;
    // The name goes back as it was read, so switching to and fro never changes it.
    engine->saveHotkey(int32_t(mode), int32_t(stored.code), stored.shownName().toUtf8().constData());
    if (auto *room = qobject_cast<roomWidget *>(m_roomView))
        room->setTalkHotkey(mode, stored.code);
}

// The bottom bar's talk-mode switch.
#include "room/roomLogic.h"

#include "app/StoredHotkey.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/SettingsNotKept.h"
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
    // A mode the engine could not store is not switched to: the next start would not have it.
    StoredHotkey kept;
    if (!StoredHotkey::read(engine, &kept) || kept.mode != int32_t(mode)) {
        SettingsNotKept::report(m_roomView ? m_roomView->window() : nullptr, QStringLiteral("the talk mode"));
        return;
    }
    if (auto *room = qobject_cast<roomWidget *>(m_roomView))
        room->setTalkHotkey(mode, stored.code);
}

#include "app/StoredHotkey.h"

#include "app/CLogManager.h"
#include "engine/include/ZelAudioClientApp.h"

#include <cstring>
#include <vector>

QString StoredHotkey::shownName() const
{
    return name.isEmpty() ? QStringLiteral("F2") : name;
}

bool StoredHotkey::read(ZelAudioClientApp *engine, StoredHotkey *stored)
{
    if (!engine || !stored)
        return false;
    const int32_t nameLength = engine->getHotkeyNameLen();
    // The engine fills the name buffer to the length it reports, so the buffer is never sized from a value
    // beyond the bound.
    if (nameLength < 0 || nameLength > kMaxNameBytes) {
        CLogManager::Log_Main_Append(0, u"StoredHotkey::read, bad hotkey name length %d.", nameLength);
        return false;
    }
    std::vector<char> name(size_t(nameLength) + 1, '\0');
    int32_t mode = 0;
    int32_t code = 0;
    if (!engine->getHotkey(&mode, &code, name.data()))
        return false;
    stored->mode = mode;
    stored->code = uint32_t(code);
    stored->name = QString::fromUtf8(name.data(), int(strnlen(name.data(), size_t(nameLength))));
    return true;
}

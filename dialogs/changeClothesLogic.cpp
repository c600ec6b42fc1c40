/*
 * Stores the chosen skin in the engine, reads it back, and only then switches the theme.
 */
#include "dialogs/changeClothesLogic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/SettingsNotKept.h"
#include "framework/SkinNames.h"
#include "framework/cusWebCtrl.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <string>

changeClothesLogic::changeClothesLogic(QObject *parent)
    : basic_logic(parent)
{ }

void changeClothesLogic::setClothes(uint index)
{
    // The limit is tested while the index is unsigned, so a huge value cannot turn negative in the
    // cast; 0 passes and is left to skinNameOf().
    const QString name = index <= 4 ? skinNameOf(int(index)) : QString();
    if (name.isEmpty())
        return;
    // Without an engine nothing is stored, yet the theme still changes.
    if (ZelAudioClientApp *engine = clientApp()) {
        engine->setSkin(int32_t(index));
        // A skin the engine could not store is not shown either: the next start would not have it.
        if (engine->getSkin() != int32_t(index)) {
            SettingsNotKept::report(view ? view->window() : nullptr, QStringLiteral("the skin %1").arg(name));
            return;
        }
    }
    if (ZelTheme *theme = GetResourceManager()->theme()) {
        // The string must stay alive while the theme reads its c_str().
        const std::u16string wide = name.toStdU16String();
        theme->setSkinName(wide.c_str());
    }
}

uint changeClothesLogic::getClothes()
{
    ZelAudioClientApp *engine = clientApp();
    const int32_t skin = engine ? engine->getSkin() : 0;
    return skinNameOf(skin).isEmpty() ? 1u : uint(skin);
}

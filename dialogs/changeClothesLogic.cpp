#include "dialogs/changeClothesLogic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/SkinNames.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <string>

changeClothesLogic::changeClothesLogic(QObject *parent)
    : basic_logic(parent)
{ }

void changeClothesLogic::setClothes(uint index)
{
    const QString name = index <= 4 ? skinNameOf(int(index)) : QString();
    if (name.isEmpty())
        return;
    if (ZelAudioClientApp *engine = clientApp())
        engine->setSkin(int32_t(index));
    if (ZelTheme *theme = GetResourceManager()->theme()) {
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

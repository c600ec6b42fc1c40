/*
 * Registers a replacing factory for the registry's showCardWnd entry, so that the window opens
 * modally.
 */
#include "chat/ChatWindowFactories.h"

#include "chat/card_widget.h"
#include "framework/wndManager.h"

void registerChatWindowFactories(wndManager &registry)
{
    using Showing = wndManager::Showing;
    // clang-format off
    registry.setReplacingFactory(registry.showCardWnd, Showing::Modal);
    // clang-format on
}

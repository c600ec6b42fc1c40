#pragma once

class wndManager;

// Registers the factories of the chat library's registered windows with the window registry.
void registerChatWindowFactories(wndManager &registry);

#pragma once

class wndManager;

// Answers the registry's requests for the room dialogs. Run once at start-up, beside the shell's factories,
// before the first dialog is asked for.
void registerDialogWindowFactories(wndManager &registry);

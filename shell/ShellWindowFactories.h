#pragma once

class wndManager;

// Answers the registry's requests for the shell's windows (login, main window, sign-in, about, system
// information). Run once at start-up, before the first window is asked for.
void registerShellWindowFactories(wndManager &registry);

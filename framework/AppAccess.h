#pragma once

class IMainWnd;
class QWidget;
class ZelAudioApp;
class ZelAudioClientApp;
class wndManager;

// The ways from anywhere in the client to what the application object owns. Each answers null when there is
// no application object (a test without one, or the end of the run) or the thing is not there yet, so a
// caller checks one pointer.

// The engine's client interface; null before the engine libraries are loaded.
ZelAudioClientApp *clientApp();
// The engine's second gate interface; null before the engine libraries are loaded.
ZelAudioApp *audioApp();
// The window registry.
wndManager *registry();
// The registered main window as a widget (wndManager::mainWidget).
QWidget *mainWidget();
// The main window as the core and the room call it (wndManager::mainWndInterface).
IMainWnd *mainWndInterface();

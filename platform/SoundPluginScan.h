#pragma once

// The sound system's plug-in scan on a user's first start. The web engine starts the sound system (GStreamer) as
// the first page script runs, and while the user's cache holds no plug-in registry yet, that start loads every
// plug-in of the machine in a child process first: a second or more before the login window, under load several.
// On such a start the scan is held: the sound system starts with no plug-ins, the scan runs on a thread of its own
// once the first window is on screen and writes the registry the next start reads, and the audio-file player waits
// for it before it plays. With a registry in the cache, or with GStreamer's paths set by the user, nothing changes.
// Once threads run, the environment is only changed in place: the held system path then names the folders that
// GStreamer scans when it is not set, and programs we start recognise that value as ours.
class SoundPluginScan
{
public:
    // Holds the scan when the user's cache has no registry; true when it did. Call it first thing in main, before
    // the application object and any thread: it changes the process environment. A hold, held or ended, that a
    // program of ours inherited (a start of the client by the launcher it started) is taken back first.
    static bool holdOnFirstStart();
    // Lets a held scan run once the first window is exposed, and ends the hold at the latest when the application
    // quits, waiting for a running scan. GUI thread, with the application object made.
    static void scanAfterFirstWindow();
    // Whether a held scan has not ended yet.
    static bool pending();
    // Before the sound system plays a file: starts a held scan that has not started, and waits until it ended. At
    // once when nothing is held. GUI thread.
    static void waitUntilDone();
};

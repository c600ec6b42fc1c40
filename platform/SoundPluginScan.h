#pragma once

#include <QProcessEnvironment>

// The sound system's plug-in scan on a user's first start. The web engine starts the sound system (GStreamer) as
// the first page script runs, and while the user's cache holds no plug-in registry yet, that start loads every
// plug-in of the machine in a child process first: a second or more before the login window, under load several.
// On such a start the scan is held: the sound system starts with no plug-ins, the scan runs on a thread of its own
// once the first window is on screen and writes the registry the next start reads, and the audio-file player waits
// for it before it plays. With a registry in the cache, or with GStreamer's paths set by the user, nothing changes.
// Once threads run, the environment is only changed in place (removing a variable would move the others under a
// thread that reads them): the ended hold leaves the system path set to the folders that GStreamer scans when it is
// not set, for the rest of the process. The programs the client starts get the user's environment without it
// (userEnvironment); a start of the client that inherited it anyway recognises the value as ours. A browser that
// the desktop starts for a web address inherits it, which then names the folders that it scans without it.
class SoundPluginScan
{
public:
    // The environment as the user gave it to the client, for a program the client starts: the process's, without
    // the system path when a hold set it.
    static QProcessEnvironment userEnvironment();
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

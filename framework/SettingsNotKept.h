#pragma once

#include <QString>

class QWidget;

// A change of the user's settings that the engine did not keep. The engine's setters answer nothing and a value it
// could not write to disk it does not keep, so a window reads back what it stored; where that differs, the change
// would be lost at the next start, and the window says so here.
class SettingsNotKept
{
public:
    // Names what was not kept in the main log and tells the user over the window (the main window without one)
    // that the settings could not be saved, or what told says in its place.
    static void report(QWidget *over, const QString &what, const QString &told = QString());
};

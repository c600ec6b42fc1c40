#pragma once

#include <QString>

class QWindow;

namespace halvi::test {

// Keys typed into a window as the window system delivers them, written as a sequence of strokes: "F2+"
// presses F2, "F2-" releases it, a trailing "r" marks an event the keyboard repeats ("F2-r F2+r" is one
// repeat of a held key). Keys: F2, F3, Ctrl, Shift, 1, Excl (the 1 key with Shift), Num0 (the keypad's 0),
// Unknown (a key without a code).
class KeyStrokes
{
public:
    // Delivers one stroke; false for a stroke it cannot read.
    static bool send(QWindow *window, const QString &stroke);
    // Delivers each stroke of the sequence (strokes separated by blanks) in turn; false at the first it
    // cannot read.
    static bool play(QWindow *window, const QString &sequence);
    // What the application is told when its last window loses the keyboard focus to another program.
    static void loseFocus();
};

} // namespace halvi::test

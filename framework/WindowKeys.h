#pragma once

class QKeyEvent;

// The keys a dialog acts on by itself (Escape rejects it, Return and Enter press its default button). The main
// window and the hall and room inside it are no dialogs: they take these keys so that nothing closes or is
// clicked by them.
class WindowKeys
{
public:
    // Accepts the event and answers true for Escape, Return and Enter; false for every other key.
    static bool takeDialogKeys(QKeyEvent *event);
};

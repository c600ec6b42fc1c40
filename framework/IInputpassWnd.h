#pragma once

// The room-password dialog ("inputpassWidget") as the registry reaches it while it is open: the engine's
// answer to the password goes to its page.
class IInputpassWnd
{
public:
    virtual ~IInputpassWnd() = default;

    // A wrong password (a true) lets the page show its error; a right one closes the dialog.
    virtual void on_pass_result(int a, int b) = 0;
};

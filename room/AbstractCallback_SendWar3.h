#pragma once

#include <cstdint>

class QWidget;

// What the War3 game plug-in may ask of the client: texts in the room chat, the group password dialog and its
// answer, message boxes and the user's id. Texts are zero-terminated UTF-16 and may be null.
class AbstractCallback_SendWar3
{
public:
    // Opens the group password dialog for the group's name and id.
    virtual void showTeamPassword(const char16_t *teamName, int teamId) = 0;
    // Hands a password answer to the open password dialog.
    virtual void passwordResult(int a, int b) = 0;
    // A line in the room chat with its icon and colour ("#rrggbb").
    virtual void appendChatText(const char16_t *text, uint32_t iconIndex, const char16_t *rgb) = 0;
    // A message box as the client shows them; the box's result.
    virtual int showMessageBox(QWidget *parent, const char16_t *text, const char16_t *caption, int tipsType,
        int btnType, int neverShow, int width, int height, const char16_t *okName, const char16_t *cancelName,
        int second)
        = 0;
    // Requests the client does not serve: always false.
    virtual bool requestA(int a, int b, int c) = 0;
    virtual bool requestB(int a, int b, int c) = 0;
    virtual bool requestC(int a) = 0;
    // The low 32 bits of the user's own id.
    virtual int myUserId() = 0;

protected:
    ~AbstractCallback_SendWar3() = default;
};

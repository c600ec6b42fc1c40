#pragma once

#include <QString>

#include <cstdint>

// What the core, the room and the pop-ups ask of the main window (kMainWndName), whose class lives above
// them: the registry hands it out (wndManager::mainWndInterface), a room view asks its parent.
class IMainWnd
{
public:
    virtual ~IMainWnd() = default;

    // Shows the window normally and raises it once the hall is ready; false, and nothing happens, before.
    virtual bool open_mainwnd() = 0;
    // Runs the waiting action link of the start-up parameters; the result goes back to the registry's caller.
    virtual int execWebProtocal() = 0;
    // The hall state: the room view hidden, the hall shown.
    virtual void showhall() = 0;
    // Leaves the room as the head bar's leave button does: the microphone question, then the room view's leave.
    virtual void on_logoutRoom() = 0;
    // A talk-mode change from the talk-mode dialog.
    virtual void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname) = 0;
    // Enters the zone and group (a broadcast's link).
    virtual void entergroup(uint64_t zid, uint64_t gid) = 0;
    // A volume changed elsewhere (type 0 speakers, 1 microphone): the room's volume display follows.
    virtual void change_audio_volume(int type, int value) = 0;
    // The room head bar's zone-name click: the zone's information.
    virtual void showZoneInfo() = 0;
    // The room broadcast window for a group of the zone, titled with the group's name.
    virtual void showRoomBroadcastWnd(uint32_t zoneId, uint64_t groupId, const QString &groupName) = 0;
    // Starts an online update (origin 0 from the menu, 1 from the hall); a second request while one runs only
    // tells the user so.
    virtual void checkUpdate(int origin) = 0;
    // The hall's version check was answered (false) or asked again (true).
    virtual void setUpdating(bool updating) = 0;
    // Ends the program by the tray menu's Exit road without any question: the session or the machine is ending.
    virtual void quitWithoutQuestion() = 0;
};

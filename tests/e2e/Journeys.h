#pragma once

#include "E2eSession.h"

#include <QPoint>
#include <QString>

namespace halvi::test {

// What a user does with a running client, step by step with the mouse and the keys, as one call: the places of
// the buttons and entries live here. Each answers whether every step succeeded (a warning names the one that
// did not); what comes of the last step is for the caller to await.
class Journeys
{
public:
    // The room chat's input box in the 1024 x 768 main window of a room such as the Lobby.
    static constexpr QPoint kRoomChatBox { 500, 700 };
    // Whether the room's chat page stands drawn in the process's 1024 x 768 main window, its font tools above the
    // input box, so that a click into the box reaches it.
    [[nodiscard]] static bool roomChatDrawn(const E2eSession &session, const QString &pid);
    // Clicks the leave button of the room's head tool bar in the process's main window; the tool's exit code.
    [[nodiscard]] static int clickLeaveRoom(const QString &pid);
    // Leaves the room the client is in by the head bar's button and enters Demo's room (1005), the second of the
    // user's own rooms, again from the hall with its Enter button, as a user goes out and back in; once the hall
    // stood still between. False when a step failed; the room's entry is for the caller to await.
    [[nodiscard]] static bool leaveAndEnterDemosRoom(const E2eSession &session, const QString &pid, const QString &log);
    // The target of a client's tray icon, as the stand-in tray docks it: pid + kTrayIcon.
    static inline const QString kTrayIcon = QStringLiteral("@22x22");
    // The tray icon of a client whose window went into the tray (22 x 22, docked by the stand-in tray): its menu
    // opened with one right-click and the entry at `entry` (from the menu's top left) clicked once, as a user
    // does. Qt lets the hidden window go as the active one a moment after it went into the tray and closes every
    // open menu then: the right-click comes once the client's main log (`log`) tells that this has happened.
    // False, with a warning, when a step failed or the icon stayed after the click.
    [[nodiscard]] static bool pickTrayMenuEntry(
        const E2eSession &session, const QString &log, const QString &pid, const QPoint &entry);
    // The account dialog (564 x 383) of a client in the hall, opened afresh as a user opens it: the head bar's main
    // menu, then its personal information. Its target (pid@564x383) once the window is there, its page perhaps
    // still loading; empty when a step failed.
    [[nodiscard]] static QString openAccountDialog(const QString &pid);
    // The own-picture dialog of a client in the hall, opened as a user opens it: the account dialog, then its
    // "Change picture...". The dialog's target (pid@562x383) once it is drawn and stands still; empty when a
    // step failed.
    [[nodiscard]] static QString openOwnPictureDialog(const E2eSession &session, const QString &pid);
    // In the open own-picture dialog: its choose button, then the file's name (letters, digits and dots) typed
    // into the file dialog and accepted; false when a step failed.
    [[nodiscard]] static bool chooseOwnPicture(const QString &pid, const QString &fileName);
    // Into the chat input that has the keyboard, as a fast typist: two lines (lower-case letters and digits) one
    // right after the other, each ended by Return, the second within half a second of the first. Once the first
    // reached the engine (the call log's line firstSent) and half a second more has passed with the second
    // still not sent, Return once more. False, with a warning, when a step failed or the second line went out
    // at once; the second line's arrival is for the caller to await.
    [[nodiscard]] static bool typeTwoLinesFast(const E2eSession &session, const QString &first, const QString &second,
        const QString &firstSent, const QString &secondSent);
};

} // namespace halvi::test

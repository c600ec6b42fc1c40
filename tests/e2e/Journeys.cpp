#include "Journeys.h"

#include "E2eWait.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"

#include <QDebug>
#include <QElapsedTimer>

namespace halvi::test {

namespace {

// Longer than a window takes to come on a busy machine.
constexpr int kWindowWaitMs = 20000;

// The tray icon's middle, and what the main log tells as the window goes into the tray and once the application
// has let go of being active there.
constexpr QPoint kTrayIconMiddle { 11, 11 };
const QString kIntoTheTray = QStringLiteral("mainframe::minimiseToTray");
const QString kInactiveInTheTray = QStringLiteral("mainframe: in the tray, the application inactive.");

// The head tool bar's drop-down of the main menu in the 1024-pixel main window, and the menu's first entry, the
// personal information.
constexpr QPoint kMainMenuButton { 1024 - 193 + 87 + 9, 12 + 9 };
constexpr QPoint kPersonalInfoEntry { 40, 12 };
// The account dialog (564 x 383): the profile panel's rows of 28 pixels start 12 below the caption's 30; the
// ninth row holds "Change picture...", at the panel's left edge (113 + 16).
const QString kAccountSize = QStringLiteral("@564x383");
constexpr QPoint kPictureButton { 113 + 16 + 40, 30 + 12 + 8 * 28 + 14 };
// The picture dialog (562 x 383): the footer's choose button on the left.
const QString kPictureSize = QStringLiteral("@562x383");
constexpr QPoint kChooseButton { 12 + 50, 383 - 1 - 22 };
// A little longer than the room's chat holds back a line sent too soon after the one before.
constexpr qint64 kFloodGuardMs = 600;
// In the hall: the tab of the user's own rooms, and the Enter button of Demo's room, the second of them.
constexpr QPoint kMyRoomsTab { 246, 132 };
constexpr QPoint kDemosRoomEnter { 710, 192 };
// The font tools above the room chat's input box, drawn once the chat page stands.
constexpr QRect kChatTools { 270, 636, 150, 18 };

} // namespace

bool Journeys::roomChatDrawn(const E2eSession &session, const QString &pid)
{
    return ScreenShots::drawn(session.shots().windowPart(pid, kChatTools));
}

int Journeys::clickLeaveRoom(const QString &pid)
{
    // The button sits at the right end of the bar, which the main window keeps 193 pixels from its right edge,
    // 12 from its top (105 by 18, its buttons aligned right and centred). The window is 1024 pixels wide on the
    // test screen.
    const int x = 1024 - 193 + 105 - 9;
    const int y = 12 + 9;
    return XTool::xtool({ QStringLiteral("click"), pid, QString::number(x), QString::number(y) });
}

bool Journeys::leaveAndEnterDemosRoom(const E2eSession &session, const QString &pid, const QString &log)
{
    if (clickLeaveRoom(pid) != 0
        || !E2eWait::waitUntil(
            [&] { return session.logs().logHas(log, QStringLiteral("mainframe::on_logoutRoom")); }, kWindowWaitMs)) {
        qWarning("the room was not left");
        return false;
    }
    return session.shots().stillWindow(pid) && XTool::click(pid, kMyRoomsTab) && session.shots().stillWindow(pid)
        && XTool::click(pid, kDemosRoomEnter);
}

bool Journeys::pickTrayMenuEntry(const E2eSession &session, const QString &log, const QString &pid, const QPoint &entry)
{
    // The last word of the log on the tray is that the application is inactive there, not that the window went
    // into it: a window taken out and put back once more tells both again.
    const auto inactiveInTheTray = [&] {
        const QStringList messages = session.logs().logMessages(log);
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            if (*it == kInactiveInTheTray || *it == kIntoTheTray)
                return *it == kInactiveInTheTray;
        }
        return false;
    };
    if (!E2eWait::waitUntil(inactiveInTheTray, kWindowWaitMs)) {
        qWarning("the client did not tell that it went inactive in the tray");
        return false;
    }
    const QString icon = pid + kTrayIcon;
    const QRect at = XTool::windowRect(icon);
    QRect menu;
    if (!at.isValid() || XTool::pointerAt("move", icon, kTrayIconMiddle) != 0
        || XTool::pointerAt("rclick", icon, kTrayIconMiddle) != 0
        || !E2eWait::waitUntil([&] { return (menu = XTool::popupRect(pid)).isValid(); }, kWindowWaitMs)) {
        qWarning("the tray icon's menu did not open");
        return false;
    }
    const QPoint point = menu.topLeft() - at.topLeft() + entry;
    if (XTool::pointerAt("move", icon, point) != 0 || !XTool::click(icon, point))
        return false;
    if (!E2eWait::waitUntil([&] { return !XTool::windowRect(icon).isValid(); }, kWindowWaitMs)) {
        qWarning("the tray icon stayed after its menu's entry was clicked");
        return false;
    }
    return true;
}

QString Journeys::openAccountDialog(const QString &pid)
{
    const QRect window = XTool::windowRect(pid);
    QRect menu;
    if (!window.isValid() || !XTool::click(pid, kMainMenuButton)) {
        qWarning("the main window is not there to open the main menu");
        return QString();
    }
    if (!E2eWait::waitUntil([&] { return (menu = XTool::popupRect(pid)).isValid(); }, kWindowWaitMs)) {
        qWarning("the main menu did not open");
        return QString();
    }
    const QString account = pid + kAccountSize;
    if (!XTool::click(pid, menu.topLeft() - window.topLeft() + kPersonalInfoEntry)
        || !E2eWait::waitUntil([&] { return XTool::windowRect(account).isValid(); }, kWindowWaitMs)) {
        qWarning("the account dialog did not open");
        return QString();
    }
    return account;
}

QString Journeys::openOwnPictureDialog(const E2eSession &session, const QString &pid)
{
    const QString account = openAccountDialog(pid);
    const QRect button(kPictureButton - QPoint(30, 10), QSize(60, 20));
    if (account.isEmpty()
        || !E2eWait::waitUntil(
            [&] { return ScreenShots::drawn(session.shots().windowPart(account, button)); }, kWindowWaitMs)
        || !session.shots().stillWindow(account) || !XTool::click(account, kPictureButton))
        return QString();
    const QString dialog = pid + kPictureSize;
    const bool shown = E2eWait::waitUntil([&] { return XTool::windowRect(dialog).isValid(); }, kWindowWaitMs)
        && E2eWait::waitUntil(
            [&] { return ScreenShots::drawn(session.shots().windowPart(dialog, QRect(0, 383 - 44, 562, 44))); },
            kWindowWaitMs)
        && session.shots().stillWindow(dialog);
    return shown ? dialog : QString();
}

bool Journeys::chooseOwnPicture(const QString &pid, const QString &fileName)
{
    const QString box = QStringLiteral("-box");
    if (!XTool::click(pid + kPictureSize, kChooseButton)
        || !E2eWait::waitUntil([&] { return XTool::boxShown(pid); }, kWindowWaitMs)
        || !XTool::act({ box, QStringLiteral("focus"), pid }))
        return false;
    // The tool types key names: a dot is the key "period".
    const QStringList parts = fileName.split(QLatin1Char('.'));
    for (int i = 0; i < parts.size(); ++i) {
        if ((i > 0 && !XTool::boxKey(pid, "period"))
            || (!parts.at(i).isEmpty() && !XTool::act({ box, QStringLiteral("type"), pid, parts.at(i) })))
            return false;
    }
    return XTool::boxKey(pid, "Return");
}

bool Journeys::typeTwoLinesFast(const E2eSession &session, const QString &first, const QString &second,
    const QString &firstSent, const QString &secondSent)
{
    // One run of keys, as a quick hand types them: the second line's keys follow the first Return at once.
    if (!XTool::typeKeys(first + QStringLiteral("{Return}") + second + QStringLiteral("{Return}")))
        return false;
    if (!E2eWait::waitUntil([&] { return session.logs().callLogLines().contains(firstSent); }, kWindowWaitMs)) {
        qWarning("the first line was not sent");
        return false;
    }
    QElapsedTimer since;
    since.start();
    if (!E2eWait::waitUntil([&] { return since.hasExpired(kFloodGuardMs); }, kWindowWaitMs))
        return false;
    if (session.logs().callLogLines().contains(secondSent)) {
        qWarning("the second line was sent at once, not held back");
        return false;
    }
    return XTool::typeKeys(QStringLiteral("{Return}"));
}

} // namespace halvi::test

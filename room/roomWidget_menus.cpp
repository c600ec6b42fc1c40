// The room's context menus: what each menu offers the own user on a group, a user, a queue entry, a manager
// or a chat name, and the openers that run a menu and hand the chosen entry on.
#include "room/roomWidget.h"

#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/GetString.h"
#include "framework/ZelAction.h"
#include "zelui/UIMenu.h"
#include "zelui/UIVTreeScene.h"

#include <QCursor>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kGroupManager = 4;
constexpr uint32_t kSystemIdentity = 128;
constexpr uint8_t kFreeMode = 1;
constexpr uint8_t kSeriesMode = 3;

// A menu entry: its text from the bundle, its command and the command's two values.
void add(UIMenu *menu, const char *key, uint32_t id, uint64_t lparam = 0, uint64_t rparam = 0)
{
    // The menu is passed as the entry's parent, so an entry lives as long as its menu and nobody
    // frees it by hand.
    menu->addAction(new ZelAction(id, lparam, rparam, GetString(QLatin1String(key)), menu));
}

// The id after the item name's prefix letter; 0 when the name is not of that kind.
uint64_t idOf(const _ZELTREEITEM *item, char prefix)
{
    if (!item || item->elements.empty())
        return 0;
    const std::string &name = item->elements.front().name();
    // Either case of the prefix letter is accepted, but callers pass the small one: 'g' - 'a' +
    // 'A' gives 'G'. A single letter with no digits after it is no id.
    if (name.size() < 2 || (name[0] != prefix && name[0] != char(prefix - 'a' + 'A')))
        return 0;
    // Only digits may follow the prefix. Without this check strtoull would stop at the first other
    // character and read "u12x" as user 12. With it, "u1024" gives 1024 for 'u' and 0 for 'g',
    // while "u12x" gives 0 for both.
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
    }
    return std::strtoull(name.c_str() + 1, nullptr, 10);
}

bool isGroupItem(const _ZELTREEITEM *item)
{
    return idOf(item, 'g') != 0;
}

// A top-level group has no group above it.
bool isTopLevelGroup(const _ZELTREEITEM *item)
{
    // A null parent needs no test of its own, as idOf answers 0 for a null item.
    return isGroupItem(item) && !isGroupItem(item->parent);
}

// Users below the group item: its own and those of its subgroups.
int usersBelow(const _ZELTREEITEM *item)
{
    // A user child counts as one and is not entered; every other child is counted by going down
    // into it. A group with two users and a subgroup of three gives 2 + 3 = 5. The item itself
    // must not be null.
    int users = 0;
    for (const _ZELTREEITEM *child = item->firstChild; child; child = child->nextSibling)
        users += idOf(child, 'u') != 0 ? 1 : usersBelow(child);
    return users;
}

// The chosen entry's command, when an entry was chosen.
const ZelAction *run(UIMenu &menu)
{
    // The call blocks until the menu closes and gives null when it is dismissed, which the cast
    // passes on. The returned entry belongs to the menu, so callers must read its values before
    // the menu goes out of scope.
    return qobject_cast<const ZelAction *>(menu.exec(QCursor::pos()));
}

} // namespace

uint64_t roomWidget::itemGroupId(const _ZELTREEITEM *item)
{
    return idOf(item, 'g');
}

uint64_t roomWidget::itemUserId(const _ZELTREEITEM *item)
{
    return idOf(item, 'u');
}

uint64_t roomWidget::userItemGroup(const _ZELTREEITEM *item) const
{
    if (!item || !item->parent || !m_userTree)
        return 0;
    // The root carries no id in its name, but the users under it are in the zone's own group.
    if (!m_userTree->getParent(item->parent) && itemGroupId(item->parent) == 0)
        return m_roomLogic.getZoneId();
    // This is the group directly above the user, not the topmost one; a parent that is no group
    // gives 0, which callers take as group unknown.
    return itemGroupId(item->parent);
}

// Someone who is not a room manager gets a short list and leaves early; the entries that create,
// delete or change groups come after that return. Entering and linking are left out for the group
// the own user is already in.
void roomWidget::fillGroupMenu(UIMenu *menu, _ZELTREEITEM *item)
{
    // The tree's top row is the room's own group, whose id is the zone's: its entries act on that group.
    const uint64_t group = groupIdOfItem(item);
    const bool current = group == m_roomLogic.getGroupId();
    // The text names what the click will do next, so an expanded tree offers to collapse. Both
    // texts carry the same command, 1001.
    const char *expandKey = (m_treeFlags & kTreeExpanded) ? "IDS_ALL_UNEXPAND_ROOM" : "IDS_ALL_EXPAND_ROOM";
    if (!m_roomLogic.isManager()) {
        add(menu, "IDS_VIEW_ROOM", 1100, group);
        // This is an exact match on identity 4, not a minimum: other identities that are not room
        // managers do not get the link entry.
        if (m_roomLogic.getMyIdentity() == kGroupManager && !current)
            add(menu, "IDS_GROUPLINK", 1041, group);
        add(menu, expandKey, 1001);
        if (!current)
            add(menu, "IDS_ENTER_ROOM", 1007, group);
        add(menu, "IDS_COPY_SHORTCUT", 10005, group);
        return;
    }
    if (!current)
        add(menu, "IDS_ENTER_ROOM", 1007, group);
    add(menu, "IDS_VIEW_ROOM", 1100, group);
    if (!current)
        add(menu, "IDS_GROUPLINK", 1041, group);
    add(menu, "IDS_COPY_SHORTCUT", 10005, group);
    add(menu, "IDS_SEND_ROOM_BROADCASET", 10004, group);
    add(menu, expandKey, 1001);
    menu->addSeparator();
    // Both entries send 1003 and differ in their values: a sibling carries the zone and then this
    // group, a child group carries this group alone. The top row has no group id in its name, so
    // it gets neither.
    if (isTopLevelGroup(item)) {
        add(menu, "IDS_CREATE_BROTHERGROUP", 1003, m_roomLogic.getZoneId(), group);
        add(menu, "IDS_CREATE_GROUP", 1003, group);
    }
    add(menu, "IDS_DEL_ROOM", 1008, group);
    if (!m_roomLogic.isDefaultGroup(group))
        add(menu, "IDS_SET_DEFAULT_GROUP", 1009, group);
    // The item is tested first because usersBelow reads it without a check. Users in subgroups
    // count too, so a group that is empty itself but has a filled subgroup still gets the entry.
    if (!current && item && usersBelow(item) > 0)
        add(menu, "IDS_DIVERT_ALL_TO_MYROOM", 1013, group);
}

void roomWidget::fillZoneMenu(UIMenu *menu)
{
    const uint32_t zone = m_roomLogic.getZoneId();
    // Viewing goes out as 1005 here and as 1100 in the group menu, though the text is the same.
    add(menu, "IDS_VIEW_ROOM", 1005, zone);
    add(menu, (m_treeFlags & kTreeExpanded) ? "IDS_ALL_UNEXPAND_ROOM" : "IDS_ALL_EXPAND_ROOM", 1001);
    if (m_roomLogic.isManager())
        add(menu, "IDS_CREATE_GROUP", 1003, zone);
}

void roomWidget::fillQueueUserMenu(UIMenu *menu, _ZELTREEITEM *item)
{
    const uint64_t user = itemUserId(item);
    const uint64_t me = m_roomLogic.getMyUserId();
    const uint32_t myIdentity = m_roomLogic.getMyIdentity();
    // Places count from 0. In a queue of four, place 0 gets the extra-time entry and no moves,
    // place 1 can only move down, place 2 can move up, to second place or down, and place 3 can
    // move up or to second place.
    const int place = m_micQueue.indexInQueue(user);
    const int length = m_micQueue.queueCount();
    // Identity 4, the group manager, is the lowest that may operate the queue.
    const bool operates = myIdentity > 3;
    if (myIdentity == kSystemIdentity)
        add(menu, "IDS_SYSINFO", 10002, user);
    add(menu, "IDS_SELFINFO", 1006, user);
    if (user != me)
        add(menu, "IDS_POSITION_HIM", 1044, user);
    if (operates && place == 0)
        add(menu, "IDS_ADD_MORE_MICSERIES", 1028, user);
    if (operates) {
        add(menu, "IDS_DELETE_MICSERIES", 1029, user);
        // Clearing concerns the whole queue, so it carries 0 in place of a user.
        add(menu, "IDS_CLEAR_MICSERIES", 1027, 0);
    }
    // The second in line gets no move up, since that would push aside the user at the head, and he
    // already stands where the other entry would put him.
    if (operates && place > 1) {
        add(menu, "IDS_MOVEUP_MICSERIES", 1030, user);
        add(menu, "IDS_MOVETO_SECOND_MICSERIES", 1032, user);
    }
    if (operates && place != 0 && place + 1 != length)
        add(menu, "IDS_MOVEDOWN_MICSERIES", 1031, user);
}

void roomWidget::fillQueueSpeakerMenu(UIMenu *menu, _ZELTREEITEM *item)
{
    const uint64_t user = itemUserId(item);
    const bool other = user != m_roomLogic.getMyUserId();
    if (other)
        add(menu, "IDS_ROOM_SIG_CHAT", 10003, user);
    add(menu, "IDS_SELFINFO", 1006, user);
    if (other)
        add(menu, "IDS_POSITION_HIM", 1044, user);
    add(menu, "IDS_COPY_NAME", 1038, user);
}

void roomWidget::fillMicModeMenu(UIMenu *menu)
{
    // Chain mode is never offered.
    const uint8_t mode = m_roomLogic.getMicMode();
    // The mode in force is left out: mode 1 leaves only the series entry, mode 3 only the free
    // one, and another mode gets both. The mode travels as the first value, which
    // on_click_changemm also uses for the panel layout.
    if (mode != kFreeMode)
        add(menu, "IDS_FREE_MODE", 10001, kFreeMode);
    if (mode != kSeriesMode)
        add(menu, "IDS_SERIES_MODE", 10001, kSeriesMode);
}

void roomWidget::fillManagerUserMenu(UIMenu *menu, _ZELTREEITEM *item)
{
    const uint64_t user = itemUserId(item);
    const uint64_t me = m_roomLogic.getMyUserId();
    const uint32_t myIdentity = m_roomLogic.getMyIdentity();
    if (user != me)
        add(menu, "IDS_ROOM_SIG_CHAT", 10003, user);
    if (myIdentity == kSystemIdentity)
        add(menu, "IDS_SYSINFO", 10002, user);
    add(menu, "IDS_SELFINFO", 1006, user);
    add(menu, "IDS_COPY_NAME", 1038, user);
    if (user == me)
        return;
    add(menu, "IDS_POSITION_HIM", 1044, user);
    // Equal rank is not enough: identity 4 facing another 4 gets neither the identity submenu nor
    // the punish entries.
    const bool outranks = myIdentity > m_roomLogic.getIdentity(user);
    if (outranks)
        addIdentityMenu(menu, user);
    menu->addSeparator();
    // The group comes from the user's item in the user tree, not from the parent of the clicked
    // item. It is 0 when he has no item there.
    const uint64_t userGroup = userTreeGroup(user);
    if (outranks)
        addPunishPair(menu, user, userGroup);
    addIgnorePair(menu, user);
}

// The menu has three endings: the own user leaves first, then anyone without management rights
// over this user, and the rest go on to the management entries. fromChat adds the entry that
// locates the user, left out when the menu was opened on his own tree row.
void roomWidget::fillUserMenu(UIMenu *menu, _ZELTREEITEM *item, bool fromChat)
{
    const uint64_t user = itemUserId(item);
    const uint64_t me = m_roomLogic.getMyUserId();
    const uint32_t myIdentity = m_roomLogic.getMyIdentity();
    const uint64_t userGroup = userItemGroup(item);
    // The test against 0 keeps an unknown group from ever counting as the current one.
    const bool groupCurrent = userGroup != 0 && userGroup == m_roomLogic.getGroupId();
    const bool series = m_roomLogic.getMicMode() == kSeriesMode;
    if (myIdentity == kSystemIdentity)
        add(menu, "IDS_SYSINFO", 10002, user);
    if (user == me) {
        add(menu, "IDS_SELFINFO", 1006, user);
        add(menu, "IDS_COPY_NAME", 1038, user);
        if (fromChat)
            add(menu, "IDS_POSITION_HIM", 1044, user);
        // The own user may queue himself from here only as manager of his group, in series mode,
        // and while he neither holds the mic nor stands in the queue.
        if (m_roomLogic.isGroupManager(userGroup) && series && !m_micQueue.holdsMic() && !m_micQueue.contains(me, true))
            add(menu, "IDS_ADD_MICSERIES", 1026, user);
        return;
    }
    add(menu, "IDS_ROOM_SIG_CHAT", 10003, user);
    const bool manager = m_roomLogic.isManager();
    const bool groupManager = m_roomLogic.isGroupManager(userGroup);
    add(menu, "IDS_SELFINFO", 1006, user);
    add(menu, "IDS_COPY_NAME", 1038, user);
    if (fromChat)
        add(menu, "IDS_POSITION_HIM", 1044, user);
    // A group manager's rights count only inside the group he is in now. For a user of another
    // group he gets the plain menu, even if he manages that group as well.
    if (!manager && !(groupManager && groupCurrent)) {
        menu->addSeparator();
        addIgnorePair(menu, user);
        if (!groupCurrent)
            add(menu, "IDS_ENTER_HIS_ROOM", 1020, userGroup);
        return;
    }
    const bool outranks = myIdentity > m_roomLogic.getIdentity(user);
    if (outranks && manager)
        addIdentityMenu(menu, user);
    // Rank plays no part here: even a user of equal or higher identity can be put in the queue.
    if (groupCurrent && !m_micQueue.contains(user, true) && series)
        add(menu, "IDS_ADD_MICSERIES", 1026, user);
    menu->addSeparator();
    if (outranks)
        addPunishPair(menu, user, userGroup);
    addIgnorePair(menu, user);
    // A room manager may remove a lower-ranked user from any group, a group manager only from one
    // that is not a default group. The blacklist stays with the room manager.
    if (outranks && (manager || (groupManager && !m_roomLogic.isDefaultGroup(userGroup)))) {
        add(menu, "IDS_FKCK_ROOM", 1036, user, userGroup);
        if (manager)
            add(menu, "IDS_ADD_BLACKLIST", 1033, user, userGroup);
    }
    // Past the early return above, only a room manager can get here for a user of another group.
    // Command 1021 carries the group first and the user second, the reverse of 1036 and 1033.
    if (!groupCurrent) {
        add(menu, "IDS_ENTER_HIS_ROOM", 1020, userGroup);
        if (manager && outranks)
            add(menu, "IDS_DIVERT_TO_MYROOM", 1021, userGroup, user);
    }
}

void roomWidget::fillIdentityMenu(UIMenu *menu, uint64_t uid)
{
    const auto choices = identityChangeChoices(m_roomLogic.getIdentity(uid), m_roomLogic.getMyIdentity());
    for (const auto &choice : choices) {
        // A line is drawn above each choice of 50 or more unless the menu is still empty. Choices
        // 4, 60 and 128 would get lines above 60 and 128; 60 alone gets none.
        if (choice.first >= 50 && !menu->actions().isEmpty())
            menu->addSeparator();
        menu->addAction(new ZelAction(10000, choice.first, uid, choice.second, menu));
    }
}

void roomWidget::addIdentityMenu(UIMenu *menu, uint64_t uid)
{
    // The submenu is a child of the menu and goes with it. Running the outer menu also returns an
    // entry picked in here, so the openers need no extra handling.
    auto *identities = new UIMenu(menu);
    identities->setTitle(GetString(QStringLiteral("IDS_IDENTITY_MA")));
    fillIdentityMenu(identities, uid);
    menu->addMenu(identities);
}

// Speech and text are judged separately, and each shows just the one entry that reverses its
// present state. The group travels along as the second value.
void roomWidget::addPunishPair(UIMenu *menu, uint64_t uid, uint64_t groupId)
{
    if (m_roomLogic.isSpeakForbidden(uid))
        add(menu, "IDS_ALLOW_SPEAK", 1022, uid, groupId);
    else
        add(menu, "IDS_FORBIT_SPEAK", 1023, uid, groupId);
    if (m_roomLogic.isTextForbidden(uid))
        add(menu, "IDS_ALLOW_TEXT", 1024, uid, groupId);
    else
        add(menu, "IDS_FORBIT_TEXT", 1025, uid, groupId);
}

// Ignoring affects what the own user receives, so the callers add this pair without comparing
// ranks, and no group is sent.
void roomWidget::addIgnorePair(UIMenu *menu, uint64_t uid)
{
    if (m_roomLogic.isSpeakIgnored(uid))
        add(menu, "IDS_ALLOW_SPEAK_ACCECPT", 1015, uid);
    else
        add(menu, "IDS_IGNORE_SPEAK", 1016, uid);
    if (m_roomLogic.isTextIgnored(uid))
        add(menu, "IDS_FOCUS_TEXT", 1017, uid);
    else
        add(menu, "IDS_IGNORE_TEXT", 1018, uid);
}

uint64_t roomWidget::userTreeGroup(uint64_t uid) const
{
    if (!m_userTree || uid == 0)
        return 0;
    // A user without an item gives a null item, which userItemGroup answers with 0.
    return userItemGroup(m_userTree->findItem(("u" + std::to_string(uid)).c_str()));
}

void roomWidget::popupQueueMenu(_ZELTREEITEM *item)
{
    UIMenu menu(this);
    if (m_micQueue.contains(itemUserId(item), true))
        fillQueueUserMenu(&menu, item);
    else
        fillQueueSpeakerMenu(&menu, item);
    if (const ZelAction *chosen = run(menu))
        mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

void roomWidget::popupUserListMenu(_ZELTREEITEM *item)
{
    UIMenu menu(this);
    // Every row that is not a user gets the group menu, the tree's top row included.
    if (itemUserId(item) == 0)
        fillGroupMenu(&menu, item);
    else
        fillUserMenu(&menu, item, false);
    if (const ZelAction *chosen = run(menu))
        mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

void roomWidget::popupZoneMenu()
{
    UIMenu menu(this);
    fillZoneMenu(&menu);
    if (const ZelAction *chosen = run(menu))
        mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

void roomWidget::popupManagerMenu(_ZELTREEITEM *item)
{
    UIMenu menu(this);
    fillManagerUserMenu(&menu, item);
    if (const ZelAction *chosen = run(menu))
        mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

void roomWidget::Trigger_UserMenu(quint64 uid)
{
    // The user must still be in the group and already have an item in the tree: the item gives his group.
    UserRoomInfo record;
    // The record serves only as proof that the user can still be read; its contents are not used.
    if (!m_userTree || !readRoomUser(clientApp(), uid, &record))
        return;
    _ZELTREEITEM *item = m_userTree->findItem(("u" + std::to_string(uid)).c_str());
    if (!item)
        return;
    UIMenu menu(this);
    fillUserMenu(&menu, item, true);
    if (const ZelAction *chosen = run(menu))
        mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

void roomWidget::on_click_changemm()
{
    UIMenu menu(this);
    fillMicModeMenu(&menu);
    const ZelAction *chosen = run(menu);
    if (!chosen)
        return;
    // The panel is laid out for the chosen mode at once, before the command is handed on, without
    // waiting for the mode notice.
    setMicPanelLayout(int(chosen->lparam()));
    mi_trigger(chosen->menuId(), chosen->lparam(), chosen->rparam());
}

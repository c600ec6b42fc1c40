// The room view's members for its three trees: the user tree with the zone's groups and the group's users, the
// manager list and the microphone queue, and the notices and timers that keep them current. The bookkeeping they
// share (layouts, keys, order, counts, manager entries, waiting batches) is the room tree's (RoomTree).
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/privatechatmgr.h"
#include "engine/include/CurRoomInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/ElementHelpers.h"
#include "framework/GetString.h"
#include "framework/edBaseList.h"
#include "framework/wndManager.h"
#include "zelui/UIVTreeScene.h"

#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The group's users and the zone's groups are read in one block each; a count past this is a fault of the
// engine, and no buffer is sized from more.
constexpr uint32_t kMaxListCount = 65535;

// The voice pictures of the image list "room".
constexpr int kVoiceOff = 33;
constexpr int kVoiceOn = 34;
// Takes precedence over the other two pictures: refreash_usrmicstate shows it for a user who is
// barred or ignored, even while his voice is on.
constexpr int kVoiceBarred = 35;

// What the mic element takes on an update: its picture and its hint.
constexpr uint32_t kMicMask = edBase::UpdateAltText | edBase::UpdateValue;

} // namespace

// ---- Look-ups ----

_ZELTREEITEM *roomWidget::findGroupItem(uint64_t groupId)
{
    return m_tree.groupItem(groupId);
}

// The item belongs to the tree it was found in and must be updated through that tree. Callers that
// name no tree go on to update the result through m_userTree.
_ZELTREEITEM *roomWidget::findUserItem(uint64_t userId, UIVTreeScene *tree)
{
    return m_tree.userItem(userId, tree);
}

bool roomWidget::isGroupItem(const _ZELTREEITEM *item) const
{
    return RoomTree::isGroupItem(item);
}

uint64_t roomWidget::groupIdOfItem(const _ZELTREEITEM *item) const
{
    return m_tree.groupIdOfItem(item);
}

// A user's item answers with the id of the group above it. A null item gives 0, the same number by
// which findGroupItem finds the zone's top item, so a caller for whom the two cases differ must
// test the item itself.
uint64_t roomWidget::groupIdForItem(const _ZELTREEITEM *item) const
{
    if (!item)
        return 0;
    return isGroupItem(item) ? groupIdOfItem(item) : groupIdOfItem(item->parent);
}

uint64_t roomWidget::userIdOfItem(const _ZELTREEITEM *item) const
{
    return RoomTree::userIdOfItem(item);
}

// The result can be the marker TVI_LAST or TVI_FIRST instead of a real item. Test for both, as
// addGroupItem does, before passing it to a call that expects an item.
_ZELTREEITEM *roomWidget::firstUserItem(_ZELTREEITEM *groupItem) const
{
    return m_tree.firstUserItem(groupItem);
}

uint32_t roomWidget::countGroupUsers(_ZELTREEITEM *groupItem) const
{
    return m_tree.countGroupUsers(groupItem);
}

// Reads the group's record from the engine on each call. A record that cannot be read counts as
// flag not set. The same bit makes setGroupLabelStyle choose the "red.group" style.
bool roomWidget::groupHasFlag8(uint64_t groupId)
{
    GroupRecord record;
    return readGroup(clientApp(), groupId, &record)
        && (NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset) & 8) != 0;
}

// Tests the bit that also selects the locked pictures in updateGroupItemImages, so the two must
// change together. An unreadable record gives false, the same answer as an open group.
bool roomWidget::isGroupPasswordProtected(uint64_t groupId)
{
    GroupRecord record;
    return readGroup(clientApp(), groupId, &record)
        && (NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset) & 16) != 0;
}

// The level is the whole part of the square root of experience / 60, and at least 1. So 0 to 239
// give level 1, 240 gives 2 (240 / 60 = 4), and 6000 gives 10 (6000 / 60 = 100).
uint32_t roomWidget::levelFromExperience(uint32_t experience)
{
    const auto level = uint32_t(std::floor(std::sqrt(double(experience) / 60.0)));
    return qMax<uint32_t>(1, level);
}

// Each known identity owns a pair of picture numbers: the odd one for a gender other than 0, the
// next even one for gender 0. An identity outside the list gives an empty string, which the caller
// must expect.
QString roomWidget::MapIdFromIdenty(uint nIndentity, uint nGender)
{
    int picture = 0;
    switch (nIndentity) {
    case 128:
        picture = 1;
        break;
    case 16:
        picture = 3;
        break;
    case 8:
        picture = 5;
        break;
    case 6:
        picture = 7;
        break;
    case 4:
        picture = 9;
        break;
    default:
        return QString();
    }
    if (nGender == 0)
        ++picture;
    // The number is padded to two digits: identity 16 with gender 0 gives 3 + 1 = 4 and so
    // "1_04.png".
    return QStringLiteral("1_%1.png").arg(picture, 2, 10, QLatin1Char('0'));
}

// Collects one line per state that applies, up to four, and gives an empty string when none does.
// The bars come from the user's record, the ignore states from the engine, which is skipped when
// there is none. refreash_usrmicstate shows the result as the mic's hint.
QString roomWidget::userStatusText(uint64_t userId)
{
    RoomTree::User user;
    RoomTree::read(userId, &user);
    const uint32_t rights = user.rights;
    QStringList lines;
    if (rights & UserRoomInfo::kRightSpeechBarred)
        lines << GetString(QStringLiteral("IDS_STATUE_BEENFORBID_SPEAK"));
    if (rights & UserRoomInfo::kRightTextBarred)
        lines << GetString(QStringLiteral("IDS_STATUE_BEENFORBID_TEXT"));
    ZelAudioClientApp *engine = clientApp();
    if (engine && engine->isSpeakIgnored(userId))
        lines << GetString(QStringLiteral("IDS_STATUE_IGNORE_SPEAK"));
    if (engine && engine->isTextIgnored(userId))
        lines << GetString(QStringLiteral("IDS_STATUE_IGNORE_TEXT"));
    return lines.join(QStringLiteral("\r\n"));
}

// ---- Orders ----

bool roomWidget::compareUserItems(const _ZELTREEITEM *a, const _ZELTREEITEM *b) const
{
    // Without a user tree no item comes before another, so a sort using this test would see them
    // all as equal.
    return m_userTree && RoomTree::userBefore(a, b);
}

// Higher identity comes first; within one identity the smaller gender number does. Of two records
// with identity 16, the one with gender 0 precedes the one with gender 1. Records equal in both
// give false either way round, as a standard sort requires.
bool roomWidget::userRecordBefore(const UserRoomInfo &a, const UserRoomInfo &b)
{
    const RoomTree::User ua = RoomTree::decode(a);
    const RoomTree::User ub = RoomTree::decode(b);
    return ua.identity > ub.identity || (ua.identity == ub.identity && ua.gender < ub.gender);
}

// Looks at identity alone. Records that differ just in gender count as equal, so their order
// survives only a stable sort.
bool roomWidget::identityBefore(const UserRoomInfo &a, const UserRoomInfo &b)
{
    return RoomTree::decode(a).identity > RoomTree::decode(b).identity;
}

// ---- Items ----

void roomWidget::makeTopGroupElements(edBaseList *list)
{
    RoomTree::makeTopGroupElements(list);
}

void roomWidget::makeSubGroupElements(edBaseList *list)
{
    RoomTree::makeSubGroupElements(list);
}

void roomWidget::makeUserElements(edBaseList *list)
{
    RoomTree::makeUserElements(list);
}

void roomWidget::makeSubUserElements(edBaseList *list)
{
    RoomTree::makeSubUserElements(list);
}

void roomWidget::makeManagerElements(edBaseList *list)
{
    RoomTree::makeManagerElements(list);
}

void roomWidget::makeWaitingElements(edBaseList *list)
{
    // The second argument tells the two queue rows apart: false for a waiting user, true for a
    // speaker. rebuildMicQueueView chooses between them for each entry and fills in the position.
    RoomTree::makeQueueElements(list, false);
}

void roomWidget::makeSpeakerElements(edBaseList *list)
{
    RoomTree::makeQueueElements(list, true);
}

// The caller must have found the parent and ruled out a second item for the same group; neither is
// tested here. The pictures are set at once, because they depend on the lock, the app mode and the
// group the own user is in.
_ZELTREEITEM *roomWidget::insertGroupItem(const GroupRecord &record, _ZELTREEITEM *parent, _ZELTREEITEM *after)
{
    _ZELTREEITEM *item = m_tree.addGroup(record, parent, after);
    updateGroupItemImages(item);
    return item;
}

void roomWidget::loadGroupTree()
{
    if (!m_userTree)
        return;
    // A tree left from a room that was not cleaned up goes first. The ids stay: the zone entry has just set
    // them for the room being entered, and so do the chat's lines: they are this room's, shown since that entry.
    if (m_userTree->getChildCount(TVI_ROOT) != 0)
        releaseRoomState();
    // Runs ahead of the early returns below, so the status is reset even when the engine has no
    // room record or lists no groups.
    m_roomLogic.resetStatus();

    ZelAudioClientApp *engine = clientApp();
    CurRoomInfo room;
    // Zeroed so that a field the engine leaves unwritten reads as 0; a group count of 0 then ends
    // the load.
    std::memset(&room, 0, sizeof room);
    if (!engine || !engine->getCurRoomInfo(&room))
        return;
    const NoticeReader roomRecord(&room, int(sizeof room));
    const uint32_t count = qMin(roomRecord.value<uint32_t>(CurRoomInfo::kGroupCountOffset), kMaxListCount);
    if (count == 0)
        return;
    const uint32_t zoneId = roomRecord.value<uint32_t>(CurRoomInfo::kZoneIdOffset);
    m_roomLogic.setZoneId(zoneId);
    std::vector<GroupRecord> groups(count);
    // Records the engine does not fill keep group id 0, and the loop below passes over them.
    std::memset(groups.data(), 0, groups.size() * sizeof(GroupRecord));
    if (!engine->getGroupList(count, groups.data()))
        return;

    // Opened after the last early return, so that each beginUpdate here is matched by the
    // endUpdate at the end.
    m_userTree->beginUpdate();
    // The zone's own group is the tree's top item, named after the zone.
    m_tree.addRoot(roomRecord.text16(CurRoomInfo::kNameOffset, CurRoomInfo::kNameUnits));
    // One pass in the engine's order. At the start the top item is the sole parent that can be
    // found; each group inserted can then serve as parent to those after it.
    for (const GroupRecord &record : groups) {
        const NoticeReader r(&record, int(sizeof record));
        const uint64_t groupId = r.value<uint64_t>(GroupRecord::kGroupIdOffset);
        // Skips records of another zone, records without an id and the zone's own group, which the
        // top item already stands for. When an id is listed twice, the first record wins.
        if (r.value<uint32_t>(GroupRecord::kZoneIdOffset) != zoneId || groupId == 0 || groupId == zoneId
            || findGroupItem(groupId))
            continue;
        const uint64_t parentId = r.value<uint64_t>(GroupRecord::kParentIdOffset);
        _ZELTREEITEM *parent = findGroupItem(parentId);
        // A sub-group listed before its parent has nowhere to go.
        if (!parent)
            continue;
        // Appending keeps the engine's order among the groups of one parent. No users are in the
        // tree yet, so the rule that sub-groups stand ahead of users holds without further work.
        insertGroupItem(record, parent, TVI_LAST);
    }
    refreshGroupCounts();
    m_userTree->endUpdate();
}

// Returns null and changes nothing when there is no tree, the record cannot be read, the group
// already has an item or its parent has none. An insertAfterGroupId of 0 means that no neighbour
// is known.
_ZELTREEITEM *roomWidget::addGroupItem(uint64_t groupId, uint64_t insertAfterGroupId)
{
    GroupRecord record;
    if (!m_userTree || !readGroup(clientApp(), groupId, &record) || findGroupItem(groupId))
        return nullptr;
    const NoticeReader r(&record, int(sizeof record));
    _ZELTREEITEM *parent = findGroupItem(r.value<uint64_t>(GroupRecord::kParentIdOffset));
    if (!parent)
        return nullptr;
    _ZELTREEITEM *after = insertAfterGroupId ? findGroupItem(insertAfterGroupId) : nullptr;
    // The group the engine lists before the new one may sit under another parent: then it says nothing of the
    // new group's place here.
    if (after && m_userTree->getParent(after) != parent)
        after = nullptr;
    if (!after) {
        // Sub-groups stay ahead of the users: the new one goes after the last sub-group.
        _ZELTREEITEM *firstUser = firstUserItem(parent);
        // The two markers are not items, so getPrevSibling must not be asked about them. With
        // children A, B and user u1 the new group goes after B; with u1 alone there is no previous
        // sibling and it goes first.
        if (firstUser == TVI_LAST || firstUser == TVI_FIRST)
            after = TVI_LAST;
        else
            after = m_userTree->getPrevSibling(firstUser) ? m_userTree->getPrevSibling(firstUser) : TVI_FIRST;
    }
    m_userTree->beginUpdate();
    _ZELTREEITEM *item = insertGroupItem(record, parent, after);
    m_userTree->setItemState(parent, 1);
    m_userTree->endUpdate();
    return item;
}

// The guard compares items, not ids, so it holds for whatever id the look-up resolves to the top
// item. An unknown group is ignored.
void roomWidget::removeGroupItem(uint64_t groupId)
{
    _ZELTREEITEM *item = findGroupItem(groupId);
    // The zone's own group is never removed.
    if (!item || item == findGroupItem(0))
        return;
    m_userTree->beginUpdate();
    m_userTree->deleteItem(item);
    refreshGroupCounts();
    m_userTree->endUpdate();
}

// Goes through removeGroupItem and so shares its refusal to remove the top item.
void roomWidget::deleteGroupItem(uint64_t groupId)
{
    removeGroupItem(groupId);
}

// Applies the same bound as loadUserTree, so both work with the same count as long as
// groupUserCount does not change in between.
void roomWidget::prefetchUserList()
{
    m_tree.prefetchList(qMin(m_roomLogic.groupUserCount(), kMaxListCount));
}

// Reads the current group's users in one block, fills the tree from it, makes sure of the own user
// and then has counts and order brought up to date. The group items must exist by then, since
// users are placed under them.
void roomWidget::loadUserTree()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !m_userTree)
        return;
    const uint32_t users = m_roomLogic.groupUserCount();
    const uint32_t count = qMin(users, kMaxListCount);
    // Set before the return for an empty group, so that no mark from an earlier group remains.
    // With 70000 users 65535 are read and the group's id is noted as listed in part; with 300
    // users the mark is 0.
    m_tree.setListedInPart(users > count ? m_roomLogic.getGroupId() : 0);
    if (count == 0)
        return;
    // The tree keeps the list's buffer for the next room.
    UserRoomInfo *records = m_tree.listBuffer(count);
    // A failed read leaves the tree as it was, with no update opened.
    if (!records || !engine->getGroupUserList(count, records))
        return;
    m_userTree->beginUpdate();
    // Sorted once by the tree's own order; each record is read once for the item and the manager list.
    m_tree.fill(records, count);
    // A list cut at its bound may leave out the own user, wherever the engine put him in it; his entry is always
    // there.
    const uint64_t me = m_roomLogic.getMyUserId();
    if (me != 0 && !findUserItem(me))
        addUserById(me);
    // resortUserTree returns at once unless the sort flag is set, and the counts, the layout and
    // the app mode 2 displays would then be skipped. The manager flag takes effect at the next
    // rebuildManagerList.
    m_treeFlags |= kTreeNeedsSort | kTreeManagersStale;
    resortUserTree();
    m_userTree->endUpdate();
}

// Adds the item alone. Unlike addUserById it neither withdraws a pending departure nor tells the
// manager list, so a caller who needs those must see to them.
_ZELTREEITEM *roomWidget::addgroupusr(const UserRoomInfo &record, bool placeSorted)
{
    // Every user takes his place in his group's order; a group out of order is put in order first.
    Q_UNUSED(placeSorted);
    return m_tree.addUser(RoomTree::decode(record));
}

// Returns false and leaves tree and manager entries alone when the user's record cannot be read.
// The caller sets kTreeNeedsSort and calls resortUserTree afterwards, once for a whole batch.
bool roomWidget::addUserById(uint64_t userId)
{
    RoomTree::User user;
    if (!RoomTree::read(userId, &user))
        return false;
    // A user who left and came back before the leave batch ran is still on the waiting list.
    // Without this the batch would remove the item of a user who is present.
    m_tree.dropPendingLeaver(userId);
    m_tree.addUser(user);
    // The record read for the item serves the manager list too.
    if (m_tree.noteUser(user))
        m_treeFlags |= kTreeManagersStale;
    return true;
}

// The result of removeUser tells whether a manager entry went, not whether an item was found, so
// an ordinary user's departure does not cause the manager list to be rebuilt.
void roomWidget::deletegroupuser(uint64_t userId)
{
    if (m_tree.removeUser(userId))
        m_treeFlags |= kTreeManagersStale;
}

// Marks the manager list stale without asking whether a manager was among the users; at worst this
// costs one rebuild.
void roomWidget::removeUserItems(_ZELTREEITEM *groupItem)
{
    m_tree.removeUserItems(groupItem);
    m_treeFlags |= kTreeManagersStale;
}

// Brings the manager entry in line with the user's present record and leaves his item in the user
// tree alone. The list itself changes at the next rebuildManagerList.
void roomWidget::noteManager(uint64_t userId)
{
    RoomTree::User user;
    if (!RoomTree::read(userId, &user) || !m_tree.noteUser(user))
        return;
    m_treeFlags |= kTreeManagersStale;
}

// Callers set kTreeNeedsSort first; without it the call does nothing. Only the group whose id
// m_roomLogic holds is put in order, so a change of group must be stored there before this runs.
void roomWidget::resortUserTree()
{
    if (!(m_treeFlags & kTreeNeedsSort) || !m_userTree)
        return;
    m_treeFlags &= ~kTreeNeedsSort;
    _ZELTREEITEM *group = findGroupItem(m_roomLogic.getGroupId());
    // Sub-groups keep their place ahead of the users; a group known to be in order is not checked again.
    m_tree.orderGroup(group);
    refreshGroupCounts();
    m_userTree->relayout();
    // In app mode 2 the number is shown in two further places. Both get the same count, taken
    // after the sort, and keep their former number when the group has no item.
    if (m_roomLogic.get_appmode() == 2 && group) {
        const uint32_t count = countGroupUsers(group);
        m_videoLogic.refresh_group_num(count);
        m_videoTitle.refresh_online_fens(count);
    }
}

void roomWidget::updateGroupUserCount(_ZELTREEITEM *groupItem)
{
    m_tree.updateGroupCount(groupItem);
}

void roomWidget::refreshGroupCounts()
{
    m_tree.refreshGroupCounts();
}

// Gives all four slots of each picture set the same number: normal at offset 74, other at offset
// 84. The element is matched by its name, and m_userTree must have been tested by the caller, as
// updateGroupItemImages does.
void roomWidget::setItemButtonImages(_ZELTREEITEM *item, uint16_t normal, uint16_t other)
{
    edBase button;
    button.setName("default.button");
    button.setType(edBase::TypeButton);
    fillShort4(button, 74, normal, normal, normal, normal);
    fillShort4(button, 84, other, other, other, other);
    m_userTree->updateElement(item, &button, edBase::UpdateValue);
}

// The top item (id 0), a group whose record cannot be read and an app mode above 4 keep the
// pictures they have. The choice depends on the current group, so it must be made again when the
// own user moves; refreshGroupItems does that for all groups.
void roomWidget::updateGroupItemImages(_ZELTREEITEM *item)
{
    const uint64_t groupId = groupIdOfItem(item);
    GroupRecord record;
    if (!item || !m_userTree || groupId == 0 || !readGroup(clientApp(), groupId, &record))
        return;
    const NoticeReader r(&record, int(sizeof record));
    const uint32_t mode = r.value<uint32_t>(GroupRecord::kAppModeOffset);
    if (mode > 4)
        return;
    const bool locked = (r.value<uint8_t>(GroupRecord::kFlagsOffset) & 16) != 0;
    const bool current = groupId == m_roomLogic.getGroupId();
    // App modes 3 and 4 share the last column.
    const int column = mode >= 3 ? 3 : int(mode);
    // Pictures by case (current/other, open/locked) and app-mode column.
    static const uint16_t table[4][4][2] = {
        { { 16, 18 }, { 22, 22 }, { 26, 26 }, { 30, 30 } }, // current, not locked
        { { 20, 20 }, { 24, 24 }, { 28, 28 }, { 32, 32 } }, // current, locked
        { { 15, 17 }, { 21, 21 }, { 25, 25 }, { 29, 29 } }, // another, not locked
        { { 19, 19 }, { 23, 23 }, { 27, 27 }, { 31, 31 } }, // another, locked
    };
    // Current groups use rows 0 and 1, others rows 2 and 3, the locked one second. Another group
    // that is locked, in app mode 1, takes row 2 + 1 = 3 and column 1: picture 23 for both sets.
    const int row = (current ? 0 : 2) + (locked ? 1 : 0);
    uint16_t normal = table[row][column][0];
    uint16_t other = table[row][column][1];
    // A group of this kind with nothing under it shows picture 14 instead of the table's 15 and
    // 17. A newly inserted item has no children yet and so starts with 14; the choice is corrected
    // when the pictures are refreshed after children came in.
    if (row == 2 && column == 0 && m_userTree->getChildCount(item) == 0)
        normal = other = 14;
    setItemButtonImages(item, normal, other);
}

void roomWidget::refreshGroupItems()
{
    const std::vector<_ZELTREEITEM *> groups = m_tree.groupItems();
    if (groups.empty())
        return;
    m_userTree->beginUpdate();
    for (_ZELTREEITEM *group : groups) {
        updateGroupItemImages(group);
        updateGroupUserCount(group);
    }
    // A group the user has left keeps no mark: a marked group is the one he is in.
    _ZELTREEITEM *selected = m_userTree->selectedItem();
    _ZELTREEITEM *current = findGroupItem(m_roomLogic.getGroupId());
    // Moves the mark just when it sits on a group other than the current one. A selected user
    // keeps his selection.
    if (selected && current && selected != current && std::find(groups.begin(), groups.end(), selected) != groups.end())
        m_userTree->Select(current);
    m_userTree->endUpdate();
}

// Besides the group items this checks each listed user's band against his record in the engine,
// one read per user, which makes it costlier than refreshTreeView.
void roomWidget::refreshTreeItems()
{
    refreshGroupItems();
    if (!m_userTree)
        return;
    edBase band;
    band.setName("band");
    bool changed = false;
    for (_ZELTREEITEM *group : m_tree.groupItems()) {
        for (_ZELTREEITEM *child = m_userTree->getChild(group); child; child = m_userTree->getNextSibling(child)) {
            RoomTree::User user;
            // Children without a user id, such as sub-groups, are passed over here; a sub-group's
            // own users come up when the outer loop reaches that group.
            const uint64_t userId = RoomTree::userIdOfItem(child);
            if (userId == 0 || !RoomTree::read(userId, &user))
                continue;
            const int index = bandIndex(user.identity, user.gender != 0);
            const edBase *shown = m_userTree->getElement(child, "band");
            // Comparing first spares the update, and when no band differs the relayout at the end
            // as well.
            if (shown && shown->value() == index)
                continue;
            band.setValue(index);
            m_userTree->updateElement(child, &band, edBase::UpdateValue);
            changed = true;
        }
    }
    // One layout for the whole pass, however many items it touched.
    if (changed)
        m_userTree->relayout();
}

// Renews the groups' pictures and counts and repaints. The users' bands are not read again;
// refreshTreeItems does that.
void roomWidget::refreshTreeView()
{
    refreshGroupItems();
    if (m_userTree)
        m_userTree->update();
}

void roomWidget::onmsg_group_list_notify()
{
    _ZELTREEITEM *root = findGroupItem(0);
    if (!root)
        return;
    m_userTree->beginUpdate();
    // Sub-groups stand ahead of users, so the first item that is not a group ends the walk. The
    // inner loop relies on the same order, which addGroupItem keeps.
    for (_ZELTREEITEM *top = m_userTree->getChild(root); top && isGroupItem(top);
         top = m_userTree->getNextSibling(top)) {
        GroupRecord record;
        // A top group whose record cannot be read keeps its present style, whereas a child below
        // falls back to the plain one.
        if (readGroup(clientApp(), groupIdOfItem(top), &record))
            setGroupLabelStyle(
                top, NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset));
        for (_ZELTREEITEM *child = m_userTree->getChild(top); child && isGroupItem(child);
             child = m_userTree->getNextSibling(child)) {
            // A child whose record cannot be read shows the plain style.
            const bool read = readGroup(clientApp(), groupIdOfItem(child), &record);
            setGroupLabelStyle(
                child, read ? NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset) : 0);
        }
    }
    m_userTree->endUpdate();
}

// Bit 8 alone decides the style; other flags make no difference here. The shown element is copied
// first, so that replacing the style name leaves the rest of the label as it is.
void roomWidget::setGroupLabelStyle(_ZELTREEITEM *item, uint8_t flags)
{
    edBase style;
    style.setName("default.label");
    style.setText((flags & 8) ? "red.group" : "usr.group");
    edBase current;
    if (const edBase *label = m_userTree->getElement(item, "default.label"))
        current = *label;
    current.setText(style.text());
    // The value bytes carry the style; the shown name is kept.
    m_userTree->updateElement(item, &current, edBase::UpdateValue);
}

// The name comes from the record passed in, not from the engine. Pictures, flags and place in the
// tree stay as they are.
void roomWidget::ModifyGroupItem(const GroupRecord *record)
{
    if (!record || !m_userTree)
        return;
    const NoticeReader r(record, int(sizeof *record));
    const uint64_t groupId = r.value<uint64_t>(GroupRecord::kGroupIdOffset);
    if (groupId == m_roomLogic.getZoneId()) {
        CLogManager::Log_Main_Append(0, u"ModifyGroupItem: [remane root group name not allowed] ");
        return;
    }
    _ZELTREEITEM *item = findGroupItem(groupId);
    // Id 0 needs its own test, because findGroupItem(0) returns the top item instead of null and
    // the zone's name would be overwritten.
    if (!item || groupId == 0)
        return;
    // A rename relabels the item wherever it sits; no group is dropped for it.
    edBase label;
    label.setName("default.label");
    label.setWideText(r.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits).toStdU16String());
    m_userTree->updateElement(item, &label, edBase::UpdateWideText);
    m_userTree->relayout();
}

// Changes the picture in the user tree and the mic queue, not the order. After a rank change the
// user keeps his place until his group is sorted, and the manager list learns of it through
// noteManager.
void roomWidget::updateUserBand(uint64_t userId)
{
    RoomTree::User user;
    if (!RoomTree::read(userId, &user))
        return;
    edBase band;
    band.setName("band");
    band.setValue(bandIndex(user.identity, user.gender != 0));
    for (UIVTreeScene *tree : { m_userTree, m_queueTree }) {
        if (_ZELTREEITEM *item = findUserItem(userId, tree)) {
            tree->updateElement(item, &band, edBase::UpdateValue);
            tree->relayout();
        }
    }
}

// An experience of 0 means that the caller has no value, and the engine's record is read instead.
// A user without an item is left alone.
void roomWidget::updateUserLevel(uint64_t userId, uint64_t experience)
{
    uint32_t raw = uint32_t(experience);
    if (experience == 0) {
        RoomTree::User user;
        if (!RoomTree::read(userId, &user))
            return;
        // The record's level field holds experience, not a finished level; it goes through
        // levelFromExperience below just like a value passed in.
        raw = user.level;
    }
    _ZELTREEITEM *item = findUserItem(userId);
    if (!item)
        return;
    // A fresh set of user elements serves as a pattern: the level is put into it and the four
    // level elements are copied over by name. Name, band and mic of the shown item stay untouched.
    // The raw experience travels in the flags of "lev.bk".
    edBaseList fresh;
    makeUserElements(&fresh);
    fresh.setLevel(levelFromExperience(raw));
    fresh.setFlags("lev.bk", int(raw));
    for (const char *name : { "lev.bk", "num.100", "num.10", "num.1" }) {
        if (const edBase *from = fresh.find(name))
            m_userTree->updateElement(item, from, edBase::UpdateGeometry | edBase::UpdateValue | edBase::UpdateFlags);
    }
    m_userTree->relayout();
}

void roomWidget::on_location_me()
{
    locateUser(m_roomLogic.getMyUserId());
}

void roomWidget::locateUser(uint64_t userId)
{
    _ZELTREEITEM *item = findUserItem(userId);
    if (!item)
        return;
    m_userTree->beginUpdate();
    m_userTree->EnsureVisible(item);
    m_userTree->Select(item);
    m_userTree->endUpdate();
}

// ---- Users entering, leaving, speaking ----

void roomWidget::onmsg_user_enter_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || !m_userTree)
        return;
    m_userTree->beginUpdate();
    // The body is a packed row of 8-byte user ids. 24 bytes give 3 users; 20 bytes give 2, and the
    // incomplete rest is not read.
    const int count = notice.length() / int(sizeof(uint64_t));
    for (int i = 0; i < count; ++i) {
        const uint64_t userId = notice.value<uint64_t>(i * int(sizeof(uint64_t)) + UserEnterNotice::kUserIdOffset);
        privatechatmgr::instance()->friend_enter(userId);
        // Reads the user's record once, for his item and for the manager list.
        addUserById(userId);
    }
    // Set once after the loop, so a notice with many users costs one sort and one layout.
    m_treeFlags |= kTreeNeedsSort;
    resortUserTree();
    m_userTree->endUpdate();
}

void roomWidget::onmsg_user_leave_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0 && notice.length() >= UserLeaveNotice::kLength)
        m_tree.addPendingLeaver(notice.value<uint64_t>(UserLeaveNotice::kUserIdOffset));
    // The first departure starts the timer and later ones join its batch. Restarting it for each
    // would let a steady stream of departures put off the removal again and again.
    if (m_leaveBatchTimer == 0)
        m_leaveBatchTimer = startTimer(AppClock::interval(3000), Qt::CoarseTimer);
}

// A Qt timer repeats until it is killed, so it is stopped first; the zeroed id lets the next
// departure start a new one. Without a user tree the waiting ids are not taken and stay for a
// later run.
void roomWidget::runLeaveBatch()
{
    if (m_leaveBatchTimer != 0) {
        killTimer(m_leaveBatchTimer);
        m_leaveBatchTimer = 0;
    }
    if (!m_userTree)
        return;
    m_userTree->beginUpdate();
    // Taking the list also empties it. Users who came back in the meantime are no longer on it,
    // since addUserById dropped them.
    for (quint64 userId : m_tree.takePendingLeavers()) {
        // The manager list changes only when one of its entries left.
        deletegroupuser(userId);
        privatechatmgr::instance()->friend_leave(userId);
    }
    m_treeFlags |= kTreeNeedsSort;
    resortUserTree();
    m_userTree->endUpdate();
}

void roomWidget::onmsg_voice_on_notify(DataHead *data)
{
    // The id is read only from a notice without an error result and long enough to hold it; other
    // notices change nothing. The voice-off handler keeps the same rule.
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0 && notice.length() >= VoiceNotice::kMinLength)
        refreash_usrmicstate(notice.value<uint64_t>(VoiceNotice::kUserIdOffset), true);
}

void roomWidget::onmsg_voice_off_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0 && notice.length() >= VoiceNotice::kMinLength)
        refreash_usrmicstate(notice.value<uint64_t>(VoiceNotice::kUserIdOffset), false);
}

void roomWidget::refreash_usrmicstate(uint64_t uid, bool on)
{
    RoomTree::User user;
    RoomTree::read(uid, &user);
    const uint32_t rights = user.rights;
    ZelAudioClientApp *engine = clientApp();
    // Any one of the four states is enough, a text bar as much as a speech bar. A user with his
    // voice on who is barred from text alone therefore gets picture 35, not 34.
    const bool held = (rights & (UserRoomInfo::kRightSpeechBarred | UserRoomInfo::kRightTextBarred)) != 0
        || (engine && (engine->isTextIgnored(uid) || engine->isSpeakIgnored(uid)));
    edBase mic;
    mic.setName("mic");
    mic.setType(edBase::TypeImage);
    mic.setValue(held ? kVoiceBarred : (on ? kVoiceOn : kVoiceOff));
    mic.setAltText(userStatusText(uid).toStdU16String());

    if (_ZELTREEITEM *item = findUserItem(uid)) {
        m_userTree->updateElement(item, &mic, kMicMask);
        // A repaint is enough, since kMicMask changes picture and hint but no geometry.
        m_userTree->update();
    } else if (on) {
        // The voice may come before the user's item: it is tried again once the item had time to come.
        m_tree.addPendingMicState(uid);
        if (m_micStateTimer == 0)
            m_micStateTimer = startTimer(AppClock::interval(2000), Qt::CoarseTimer);
    }
    // Handled apart from the user tree, so a queue row is updated even when the user has no item
    // there yet.
    if (_ZELTREEITEM *item = findUserItem(uid, m_queueTree)) {
        m_queueTree->updateElement(item, &mic, kMicMask);
        m_queueTree->update();
    }
}

void roomWidget::retryMicStates()
{
    if (m_micStateTimer != 0) {
        killTimer(m_micStateTimer);
        m_micStateTimer = 0;
    }
    // Ids that still have no item are dropped: each is tried once more only.
    const QSet<quint64> pending = m_tree.takePendingMicStates();
    for (quint64 uid : pending) {
        // This test also keeps the retry from going round in circles: for a user without an item
        // refreash_usrmicstate would put the id back on the waiting list and start the timer
        // again.
        if (findUserItem(uid))
            refreash_usrmicstate(uid, true);
    }
}

// ---- Manager list and mic queue ----

void roomWidget::rebuildManagerList()
{
    // Changes merely set the flag, so any number of them costs one rebuild. Without a manager tree
    // the flag stays set and the list is built at a later call.
    if (!(m_treeFlags & kTreeManagersStale) || !m_managerTree)
        return;
    // The entries are kept by arrivals, departures and rank changes: nothing is read from the engine here.
    m_tree.rebuildManagerTree();
    m_treeFlags &= ~kTreeManagersStale;
}

void roomWidget::clearQueueView()
{
    if (!m_queueTree)
        return;
    // The position is saved only while rows are shown. A second clear of an empty view would
    // otherwise replace it with that of an empty list, and rebuildMicQueueView would have nothing
    // to return to.
    if (m_queueTree->getChildCount(TVI_ROOT) != 0 && m_ui.micqueue_listview)
        m_savedQueueScroll = m_ui.micqueue_listview->verticalScrollBar()->value();
    m_queueTree->deleteAllItems();
}

// Builds the whole view anew from m_micQueue, in queue order. kTreeQueueIncomplete is cleared
// first and set again when an entry's record cannot be read, so afterwards it tells whether rows
// are left out.
void roomWidget::rebuildMicQueueView()
{
    clearQueueView();
    m_treeFlags &= ~kTreeQueueIncomplete;
    if (!m_queueTree)
        return;
    m_queueTree->beginUpdate();
    int waiting = 0;
    const int size = m_micQueue.size();
    for (int i = 0; i < size; ++i) {
        const uint64_t id = m_micQueue.at(uint32_t(i));
        RoomTree::User user;
        if (!RoomTree::read(id, &user)) {
            m_treeFlags |= kTreeQueueIncomplete;
            continue;
        }
        edBaseList list;
        if (m_micQueue.contains(id, true)) {
            makeWaitingElements(&list);
            // Numbers count the waiting users shown, not queue places. After a speaker come B, C
            // and D; if C's record cannot be read, B gets "1." and D "2.".
            list.setWideText("pos", QStringLiteral("%1.").arg(++waiting));
        } else {
            makeSpeakerElements(&list);
            // The pointer from utf16() belongs to a temporary string and is valid only until this
            // statement ends, so it must not be moved into a variable of its own.
            list.setAltText("pos", reinterpret_cast<const char16_t *>(GetString(QStringLiteral("IDS_ONCHIP")).utf16()));
        }
        list.setName(0, QString::fromStdString(RoomTree::userKey(id)));
        list.setWideText("default.label", user.nickname);
        list.setValue("band", bandIndex(user.identity, user.gender != 0));
        const _ZELTREEITEM *userItem = findUserItem(id);
        const edBase *mic = userItem ? m_userTree->getElement(userItem, "mic") : nullptr;
        // The mic picture is carried over from the user tree, so a rebuild does not lose a voice
        // that is on. A user without an item there starts with the voice-off picture.
        list.setValue("mic", mic ? mic->value() : kVoiceOff);
        m_queueTree->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
    }
    m_queueTree->endUpdate();
    // Comes after the rows are in, because a scroll bar clamps a value to its present range and an
    // empty list would cut it down.
    if (m_savedQueueScroll != 0 && m_ui.micqueue_listview)
        m_ui.micqueue_listview->verticalScrollBar()->setValue(m_savedQueueScroll);
}

void roomWidget::onQueueChanged()
{
    rebuildMicQueueView();
}

// ---- Moves ----

void roomWidget::restoreDraggedUser()
{
    if (m_dragRestoreTimer != 0) {
        killTimer(m_dragRestoreTimer);
        m_dragRestoreTimer = 0;
    }
    // The property holds the id of the dragged user; unset or 0 means that there is nobody to put
    // back.
    const QVariant hop = property("drag.hop");
    if (hop.isValid() && hop.toULongLong() != 0 && m_userTree) {
        const uint64_t userId = hop.toULongLong();
        m_userTree->beginUpdate();
        // Removing and adding again places the user by the engine's record, whatever the tree
        // showed during the drag.
        deletegroupuser(userId);
        addUserById(userId);
        m_treeFlags |= kTreeNeedsSort;
        resortUserTree();
        m_userTree->endUpdate();
    }
    // Cleared in every case, so that a later call does not move the same user once more.
    setProperty("drag.hop", QVariant());
}

// newGroupId is used for the own user alone. Anyone else is placed by the record addUserById
// reads, so the engine must already know of the move when this is called.
void roomWidget::moveUserInTree(uint64_t userId, uint64_t newGroupId)
{
    if (!m_userTree)
        return;
    m_userTree->beginUpdate();
    deletegroupuser(userId);
    const bool me = userId != 0 && userId == m_roomLogic.getMyUserId();
    // The users of the group the own user leaves are no longer reported: their items go with him; the new
    // group's list follows.
    if (me && m_roomLogic.getGroupId() != newGroupId)
        removeUserItems(findGroupItem(m_roomLogic.getGroupId()));
    // Follows the clearing of the old group, so the own user's new item cannot be swept away with
    // the others.
    addUserById(userId);
    m_treeFlags |= kTreeNeedsSort;
    // The new id is stored after the old group was looked up by the former one, and before
    // resortUserTree, which sorts and counts the group stored there.
    if (me) {
        m_roomLogic.setGroupId(newGroupId);
        leaveGroupCleanup();
    }
    resortUserTree();
    m_userTree->endUpdate();
}

// ---- Another user's rooms ----

void roomWidget::onmsg_user_info_list_res(DataHead *data)
{
    // The user window needs two answers, this zone list and the user's record. Each has its flag,
    // and the window is opened here only if the record is already in; otherwise the list's flag
    // stays set.
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    if (notice.result() != 0) {
        // A failure without a text is passed over and leaves both flags as they are.
        if (notice.length() == 0)
            return;
        // Both flags go, so that half of a failed request is not paired with an answer to the next
        // one.
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
        // On failure the body is 16-bit text, hence half as many units as bytes. If nothing is
        // left after trimming, the general busy message is shown.
        QString text = notice.text16(0, notice.length() / 2).trimmed();
        if (text.isEmpty())
            text = GetString(QStringLiteral("IDS_SYSTEM_BUSY_TIP"));
        if (wndManager *manager = registry())
            manager->showMainMessageBox(text, QString(), 2, 0, false, 318, 143, QString(), QString());
        return;
    }
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    // The new list replaces the old one; without this the zones of the user asked for before would
    // remain in it.
    app->userZoneIds.clear();
    const int count = notice.length() / UserInfoListAnswer::kZoneIdSize;
    for (int i = 0; i < count; ++i)
        app->userZoneIds.push_back(notice.value<uint32_t>(i * UserInfoListAnswer::kZoneIdSize));
    m_viewFlags |= kViewUserListIn;
    if (m_viewFlags & kViewUserRecordIn) {
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
        // Without a stored record the id is 0, and the window is still opened with it.
        const uint64_t userId = app->curUserInfo
            ? NoticeReader(app->curUserInfo, int(sizeof(UserRecord))).value<uint64_t>(UserRecord::kUserIdOffset)
            : 0;
        if (wndManager *manager = registry())
            manager->createUserinfoWnd(0, userId);
    }
}

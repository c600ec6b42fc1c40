// The room's three trees: the user tree with the zone's groups and the group's users, the manager list and
// the microphone queue; their item layouts, look-ups, counts, badges and orders, and the notices and timers
// that keep them current.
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
#include <cstring>
#include <string>
#include <vector>

namespace {

// The group's users and the zone's groups are read in one block each; a count past this is a fault of the
// engine, and no buffer is sized from more.
constexpr uint32_t kMaxListCount = 65535;

constexpr int32_t N = edBase::kNotSet;

// The voice pictures of the image list "room".
constexpr int kVoiceOff = 33;
constexpr int kVoiceOn = 34;
constexpr int kVoiceBarred = 35;
// The picture of a speaker's position.
constexpr int kSpeakerMark = 94;

// What the mic element takes on an update: its picture and its hint.
constexpr uint32_t kMicMask = edBase::UpdateAltText | edBase::UpdateValue;

struct Geometry
{
    int32_t v[7];
};

edBase element(const char *name, uint8_t type, uint8_t mark, const Geometry &g)
{
    edBase e;
    e.setName(name);
    e.setType(type);
    e.setMark(mark);
    const int at[7] = { edBase::AtLayout, edBase::AtWidth, edBase::AtHeight, edBase::AtLeft, edBase::AtTop,
        edBase::AtRight, edBase::AtShift };
    for (int i = 0; i < 7; ++i)
        e.setI32(at[i], g.v[i]);
    return e;
}

edBase picture(const char *name, uint8_t mark, const Geometry &g, int image)
{
    edBase e = element(name, edBase::TypeImage, mark, g);
    e.setValue(image);
    return e;
}

edBase label(const char *name, uint8_t mark, const Geometry &g, const char *style)
{
    edBase e = element(name, edBase::TypeText, mark, g);
    e.setText(style);
    return e;
}

edBase itemElement(int32_t layout)
{
    edBase e;
    e.setName("item");
    e.setType(edBase::TypeItem);
    e.setI32(edBase::AtLayout, layout);
    return e;
}

void fillGroupElements(edBaseList *list, int32_t layout, int32_t buttonLeft, int32_t labelLeft, int32_t labelRight)
{
    list->clear();
    list->append(itemElement(layout));
    edBase button = element("default.button", edBase::TypeButton, 0, { { 34, 16, 16, buttonLeft, 5, N, N } });
    fillShort4(button, 74, 15, 15, 15, 15);
    fillShort4(button, 84, 17, 17, 17, 17);
    list->append(button);
    list->append(label("default.label", 0, { { 96, 200, 16, labelLeft, 7, labelRight, N } }, "usr.group"));
    list->append(label("usr.count", 0, { { 96, 30, 16, N, 7, 2, N } }, "red.right"));
}

void fillUserElements(edBaseList *list, int32_t micLeft, int32_t bandLeft, int32_t labelLeft)
{
    list->clear();
    list->append(itemElement(0));
    list->append(picture("mic", 0, { { 34, 16, 16, micLeft, 5, N, N } }, kVoiceOff));
    list->append(picture("band", 0, { { 2, 20, 20, bandLeft, 3, N, N } }, 8));
    list->append(label("default.label", 1, { { 4096, 43, 16, labelLeft, 7, N, 4 } }, "usr.group"));
    list->append(picture("lev.bk", 1, { { 96, 52, 15, 3, N, N, -1 } }, 36));
    list->append(picture("num.100", 1, { { 96, 8, 9, -41, N, N, -3 } }, 42));
    list->append(picture("num.10", 1, { { 96, 8, 9, 0, N, N, 0 } }, 43));
    list->append(picture("num.1", 1, { { 96, 8, 9, 0, N, N, 0 } }, 44));
}

void fillQueueElements(edBaseList *list, bool speaker)
{
    list->clear();
    list->append(itemElement(0));
    list->append(picture("mic", 0, { { 34, 16, 16, 7, 5, N, N } }, kVoiceOff));
    if (speaker)
        list->append(picture("pos", 1, { { 34, 16, 16, 24, 5, N, 4 } }, kSpeakerMark));
    else
        list->append(label("pos", 1, { { 4096, 21, 16, 27, 7, N, 4 } }, "usr.group"));
    list->append(picture("band", 1, { { 96, 20, 20, 2, N, N, 0 } }, 8));
    list->append(label("default.label", 1, { { 96, 200, 16, 6, N, N, 1 } }, "usr.group"));
}

std::string groupKey(uint64_t groupId)
{
    return "g" + std::to_string(groupId);
}

std::string userKey(uint64_t userId)
{
    return "u" + std::to_string(userId);
}

// The id of a key of the form letter + decimal digits; 0 for anything else.
uint64_t keyId(const std::string &key, char letter)
{
    if (key.size() < 2 || (key[0] != letter && key[0] != char(letter - 'a' + 'A')))
        return 0;
    uint64_t id = 0;
    for (size_t i = 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9' || id > (UINT64_MAX - 9) / 10)
            return 0;
        id = id * 10 + uint64_t(key[i] - '0');
    }
    return id;
}

struct RoomUser
{
    uint64_t userId;
    uint64_t groupId;
    QString nickname;
    uint32_t identity;
    uint32_t rights;
    uint32_t gender;
    uint32_t level;
};

RoomUser roomUser(const UserRoomInfo &record)
{
    const NoticeReader r(&record, int(sizeof record));
    return { r.value<uint64_t>(UserRoomInfo::kUserIdOffset), r.value<uint64_t>(UserRoomInfo::kGroupIdOffset),
        r.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits),
        r.value<uint32_t>(UserRoomInfo::kIdentityOffset), r.value<uint32_t>(UserRoomInfo::kRightsOffset),
        r.value<uint32_t>(UserRoomInfo::kGenderOffset), r.value<uint32_t>(UserRoomInfo::kLevelOffset) };
}

// The sort key of a user item: the band picture with the two genders of a role made equal, and the level.
struct UserKey
{
    int band;
    uint32_t level;
};

// The elements a user item is built with: the band at 2 and the level badge at 4; another layout is looked
// up by name.
UserKey userSortKey(const UIVTreeScene *tree, const _ZELTREEITEM *item)
{
    const edBase *band = nullptr;
    const edBase *level = nullptr;
    if (item->elements.size() > 4 && item->elements[2].nameIs("band") && item->elements[4].nameIs("lev.bk")) {
        band = &item->elements[2];
        level = &item->elements[4];
    } else {
        band = tree->getElement(item, "band");
        level = tree->getElement(item, "lev.bk");
    }
    const int index = band ? band->value() : 0;
    return { index % 2 == 0 ? index + 1 : index, level ? level->flags() : 0 };
}

} // namespace

// ---- Look-ups ----

_ZELTREEITEM *roomWidget::findGroupItem(uint64_t groupId)
{
    if (!m_userTree)
        return nullptr;
    if (groupId == 0 || groupId == m_roomLogic.getZoneId())
        return m_userTree->findItem("root");
    return m_userTree->findItem(groupKey(groupId).c_str());
}

_ZELTREEITEM *roomWidget::findUserItem(uint64_t userId, UIVTreeScene *tree)
{
    UIVTreeScene *scene = tree ? tree : m_userTree;
    return scene ? scene->findItem(userKey(userId).c_str()) : nullptr;
}

bool roomWidget::isGroupItem(const _ZELTREEITEM *item) const
{
    if (!item || item->elements.empty())
        return false;
    const std::string key = item->elements.front().name();
    return (!key.empty() && (key[0] == 'g' || key[0] == 'G')) || item->elements.front().nameIs("root");
}

uint64_t roomWidget::groupIdOfItem(const _ZELTREEITEM *item) const
{
    if (!item || item->elements.empty())
        return 0;
    if (item->elements.front().nameIs("root"))
        return m_roomLogic.getZoneId();
    return keyId(item->elements.front().name(), 'g');
}

uint64_t roomWidget::groupIdForItem(const _ZELTREEITEM *item) const
{
    if (!item)
        return 0;
    return isGroupItem(item) ? groupIdOfItem(item) : groupIdOfItem(item->parent);
}

uint64_t roomWidget::userIdOfItem(const _ZELTREEITEM *item) const
{
    if (!item || item->elements.empty() || isGroupItem(item))
        return 0;
    return keyId(item->elements.front().name(), 'u');
}

_ZELTREEITEM *roomWidget::firstUserItem(_ZELTREEITEM *groupItem) const
{
    if (!m_userTree || !groupItem)
        return TVI_LAST;
    _ZELTREEITEM *child = m_userTree->getChild(groupItem);
    if (!child)
        return TVI_LAST;
    for (; child; child = m_userTree->getNextSibling(child)) {
        if (!isGroupItem(child))
            return child;
    }
    return TVI_FIRST;
}

uint32_t roomWidget::countGroupUsers(_ZELTREEITEM *groupItem) const
{
    if (!m_userTree || !groupItem)
        return 0;
    // Sub-groups come first; their users count one level down.
    int count = m_userTree->getChildCount(groupItem);
    for (_ZELTREEITEM *child = m_userTree->getChild(groupItem); child && isGroupItem(child);
         child = m_userTree->getNextSibling(child))
        count += m_userTree->getChildCount(child) - 1;
    return uint32_t(qMax(0, count));
}

bool roomWidget::groupHasFlag8(uint64_t groupId)
{
    GroupRecord record;
    return readGroup(clientApp(), groupId, &record)
        && (NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset) & 8) != 0;
}

bool roomWidget::isGroupPasswordProtected(uint64_t groupId)
{
    GroupRecord record;
    return readGroup(clientApp(), groupId, &record)
        && (NoticeReader(&record, int(sizeof record)).value<uint8_t>(GroupRecord::kFlagsOffset) & 16) != 0;
}

uint32_t roomWidget::levelFromExperience(uint32_t experience)
{
    const auto level = uint32_t(std::floor(std::sqrt(double(experience) / 60.0)));
    return qMax<uint32_t>(1, level);
}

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
    return QStringLiteral("1_%1.png").arg(picture, 2, 10, QLatin1Char('0'));
}

QString roomWidget::userStatusText(uint64_t userId)
{
    UserRoomInfo record;
    const uint32_t rights = readRoomUser(clientApp(), userId, &record) ? roomUser(record).rights : 0;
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
    if (!a || !b || !m_userTree)
        return false;
    const UserKey ka = userSortKey(m_userTree, a);
    const UserKey kb = userSortKey(m_userTree, b);
    if (ka.band == kb.band)
        return ka.level > kb.level;
    return ka.band < kb.band;
}

bool roomWidget::userRecordBefore(const UserRoomInfo &a, const UserRoomInfo &b)
{
    const RoomUser ua = roomUser(a);
    const RoomUser ub = roomUser(b);
    return ua.identity > ub.identity || (ua.identity == ub.identity && ua.gender < ub.gender);
}

bool roomWidget::identityBefore(const UserRoomInfo &a, const UserRoomInfo &b)
{
    return roomUser(a).identity > roomUser(b).identity;
}

// ---- Items ----

void roomWidget::makeTopGroupElements(edBaseList *list)
{
    fillGroupElements(list, 0, 8, 30, 25);
}

void roomWidget::makeSubGroupElements(edBaseList *list)
{
    fillGroupElements(list, 8192, 28, 50, 15);
}

void roomWidget::makeUserElements(edBaseList *list)
{
    fillUserElements(list, 8, 25, 50);
}

void roomWidget::makeSubUserElements(edBaseList *list)
{
    fillUserElements(list, 28, 45, 70);
}

void roomWidget::makeManagerElements(edBaseList *list)
{
    list->clear();
    list->append(itemElement(0));
    list->append(picture("band", 0, { { 2, 20, 20, 25, 3, N, N } }, 8));
    list->append(label("default.label", 0, { { 96, 200, 16, 50, 7, 4, N } }, "usr.group"));
}

void roomWidget::makeWaitingElements(edBaseList *list)
{
    fillQueueElements(list, false);
}

void roomWidget::makeSpeakerElements(edBaseList *list)
{
    fillQueueElements(list, true);
}

_ZELTREEITEM *roomWidget::insertGroupItem(const GroupRecord &record, _ZELTREEITEM *parent, _ZELTREEITEM *after)
{
    const NoticeReader r(&record, int(sizeof record));
    // Every group sits under the zone's own item and takes the indented layout; only that item is a top one.
    edBaseList list;
    makeSubGroupElements(&list);
    list.setName(0, QString::fromStdString(groupKey(r.value<uint64_t>(GroupRecord::kGroupIdOffset))));
    list.setWideText("default.label", r.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits));
    if (r.value<uint8_t>(GroupRecord::kFlagsOffset) & 8)
        list.setText("default.label", "red.group");
    _ZELTREEITEM *item = m_userTree->insertItem(parent, after, list.data(), list.size());
    updateGroupItemImages(item);
    return item;
}

void roomWidget::loadGroupTree()
{
    if (!m_userTree)
        return;
    // A tree left from a room that was not cleaned up goes first. The ids stay: the zone entry has just set
    // them for the room being entered.
    if (m_userTree->getChildCount(TVI_ROOT) != 0)
        before_exit_release();
    m_roomLogic.resetStatus();

    ZelAudioClientApp *engine = clientApp();
    CurRoomInfo room;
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
    std::memset(groups.data(), 0, groups.size() * sizeof(GroupRecord));
    if (!engine->getGroupList(count, groups.data()))
        return;

    m_userTree->beginUpdate();
    // The zone's own group is the tree's top item, named after the zone.
    edBaseList rootList;
    makeTopGroupElements(&rootList);
    rootList.setName(0, QStringLiteral("root"));
    rootList.setWideText("default.label", roomRecord.text16(CurRoomInfo::kNameOffset, CurRoomInfo::kNameUnits));
    m_userTree->insertItem(TVI_ROOT, TVI_LAST, rootList.data(), rootList.size());
    for (const GroupRecord &record : groups) {
        const NoticeReader r(&record, int(sizeof record));
        const uint64_t groupId = r.value<uint64_t>(GroupRecord::kGroupIdOffset);
        if (r.value<uint32_t>(GroupRecord::kZoneIdOffset) != zoneId || groupId == 0 || groupId == zoneId
            || findGroupItem(groupId))
            continue;
        const uint64_t parentId = r.value<uint64_t>(GroupRecord::kParentIdOffset);
        _ZELTREEITEM *parent = findGroupItem(parentId);
        // A sub-group listed before its parent has nowhere to go.
        if (!parent)
            continue;
        insertGroupItem(record, parent, TVI_LAST);
    }
    refreshGroupCounts();
    m_userTree->endUpdate();
}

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
    if (!after) {
        // Sub-groups stay ahead of the users: the new one goes after the last sub-group.
        _ZELTREEITEM *firstUser = firstUserItem(parent);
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

void roomWidget::deleteGroupItem(uint64_t groupId)
{
    removeGroupItem(groupId);
}

void roomWidget::loadUserTree()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !m_userTree)
        return;
    const uint32_t count = qMin(m_roomLogic.groupUserCount(), kMaxListCount);
    std::vector<UserRoomInfo> records(count);
    if (count != 0)
        std::memset(records.data(), 0, records.size() * sizeof(UserRoomInfo));
    if (count == 0 || !engine->getGroupUserList(count, records.data()))
        return;
    std::stable_sort(records.begin(), records.end(), &roomWidget::userRecordBefore);
    m_userTree->beginUpdate();
    for (const UserRoomInfo &record : records) {
        addgroupusr(record, false);
        noteManager(roomUser(record).userId);
    }
    m_treeFlags |= kTreeNeedsSort;
    resortUserTree();
    m_userTree->endUpdate();
}

_ZELTREEITEM *roomWidget::addgroupusr(const UserRoomInfo &record, bool placeSorted)
{
    const RoomUser user = roomUser(record);
    if (!m_userTree || user.userId == 0 || findUserItem(user.userId))
        return nullptr;
    if (m_roomLogic.internal())
        CLogManager::Log_Main_Append(
            0, u"addgroupusr : uid-%I64u, name-%s gid-%I64u", user.userId, user.nickname, user.groupId);
    _ZELTREEITEM *parent = findGroupItem(user.groupId);
    // A user whose group has no item has no place in the tree.
    if (!parent)
        return nullptr;
    // Users of the zone's own group line up with its groups; users of a group are indented under it.
    edBaseList list;
    if (m_userTree->getParent(parent))
        makeSubUserElements(&list);
    else
        makeUserElements(&list);
    list.setName(0, QString::fromStdString(userKey(user.userId)));
    list.setWideText("default.label", user.nickname);
    list.setValue("band", bandIndex(user.identity, user.gender != 0));
    const bool barred = (user.rights & (UserRoomInfo::kRightSpeechBarred | UserRoomInfo::kRightTextBarred)) != 0;
    list.setValue("mic", barred ? kVoiceBarred : kVoiceOff);
    list.setLevel(levelFromExperience(user.level));
    list.setFlags("lev.bk", int(user.level));

    _ZELTREEITEM *after = TVI_LAST;
    if (placeSorted) {
        // A single newcomer goes where the order puts him, so a sorted group stays sorted without a sort.
        edBaseList probeList = list;
        _ZELTREEITEM probe;
        probe.elements = probeList.elements();
        _ZELTREEITEM *last = m_userTree->getLastChild(parent);
        while (last && !isGroupItem(last) && compareUserItems(&probe, last))
            last = m_userTree->getPrevSibling(last);
        if (last != m_userTree->getLastChild(parent))
            after = last ? last : TVI_FIRST;
    }
    _ZELTREEITEM *item = m_userTree->insertItem(parent, after, list.data(), list.size());
    if (item && user.userId == m_roomLogic.getMyUserId())
        m_userTree->setItemState(item, 1);
    return item;
}

bool roomWidget::addUserById(uint64_t userId)
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), userId, &record))
        return false;
    m_pendingLeavers.remove(userId);
    addgroupusr(record, true);
    return true;
}

void roomWidget::deletegroupuser(uint64_t userId)
{
    _ZELTREEITEM *item = findUserItem(userId);
    if (!item)
        return;
    if (m_roomLogic.internal())
        CLogManager::Log_Main_Append(0, u"deletegroupuser : uid-%I64u", userId);
    m_userTree->deleteItem(item);
}

void roomWidget::removeUserItems(_ZELTREEITEM *groupItem)
{
    if (!m_userTree || !groupItem)
        return;
    _ZELTREEITEM *child = m_userTree->getChild(groupItem);
    while (child) {
        _ZELTREEITEM *next = m_userTree->getNextSibling(child);
        if (!isGroupItem(child))
            m_userTree->deleteItem(child);
        child = next;
    }
}

void roomWidget::noteManager(uint64_t userId)
{
    if (!m_roomLogic.isManager(userId))
        return;
    m_managerIds.insert(userId);
    m_treeFlags |= kTreeManagersStale;
}

void roomWidget::resortUserTree()
{
    if (!(m_treeFlags & kTreeNeedsSort) || !m_userTree)
        return;
    m_treeFlags &= ~kTreeNeedsSort;
    _ZELTREEITEM *group = findGroupItem(m_roomLogic.getGroupId());
    if (group) {
        // Sub-groups keep their place ahead of the users; only the users are ordered.
        std::vector<_ZELTREEITEM *> users;
        users.reserve(size_t(m_userTree->getChildCount(group)));
        for (_ZELTREEITEM *child = m_userTree->getChild(group); child; child = m_userTree->getNextSibling(child)) {
            if (!isGroupItem(child))
                users.push_back(child);
        }
        auto less = [this](const _ZELTREEITEM *a, const _ZELTREEITEM *b) {
            const bool groupA = isGroupItem(a);
            const bool groupB = isGroupItem(b);
            if (groupA || groupB)
                return groupA && !groupB;
            return compareUserItems(a, b);
        };
        if (!std::is_sorted(users.begin(), users.end(), less))
            m_userTree->sortChildren(group, less);
    }
    refreshGroupCounts();
    m_userTree->relayout();
    if (m_roomLogic.get_appmode() == 2 && group) {
        const uint32_t count = countGroupUsers(group);
        m_videoLogic.refresh_group_num(int(count));
        m_videoTitle.refresh_online_fens(count);
    }
}

void roomWidget::updateGroupUserCount(_ZELTREEITEM *groupItem)
{
    if (!m_userTree || !groupItem)
        return;
    const uint32_t count = countGroupUsers(groupItem);
    edBase text;
    text.setName("usr.count");
    text.setWideText(count ? QString::number(count).toStdU16String() : std::u16string());
    m_userTree->updateElement(groupItem, &text, edBase::UpdateWideText);
}

void roomWidget::refreshGroupCounts()
{
    _ZELTREEITEM *root = findGroupItem(0);
    if (!root)
        return;
    // Only group items are visited: each group's sub-groups come first and the walk stops at its first user.
    std::vector<_ZELTREEITEM *> groups { root };
    for (size_t i = 0; i < groups.size(); ++i) {
        for (_ZELTREEITEM *child = m_userTree->getChild(groups[i]); child && isGroupItem(child);
             child = m_userTree->getNextSibling(child))
            groups.push_back(child);
        updateGroupUserCount(groups[i]);
    }
}

void roomWidget::setItemButtonImages(_ZELTREEITEM *item, uint16_t normal, uint16_t other)
{
    edBase button;
    button.setName("default.button");
    button.setType(edBase::TypeButton);
    fillShort4(button, 74, normal, normal, normal, normal);
    fillShort4(button, 84, other, other, other, other);
    m_userTree->updateElement(item, &button, edBase::UpdateValue);
}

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
    const int column = mode >= 3 ? 3 : int(mode);
    // Pictures by case (current/other, open/locked) and app-mode column.
    static const uint16_t table[4][4][2] = {
        { { 16, 18 }, { 22, 22 }, { 26, 26 }, { 30, 30 } }, // current, not locked
        { { 20, 20 }, { 24, 24 }, { 28, 28 }, { 32, 32 } }, // current, locked
        { { 15, 17 }, { 21, 21 }, { 25, 25 }, { 29, 29 } }, // another, not locked
        { { 19, 19 }, { 23, 23 }, { 27, 27 }, { 31, 31 } }, // another, locked
    };
    const int row = (current ? 0 : 2) + (locked ? 1 : 0);
    uint16_t normal = table[row][column][0];
    uint16_t other = table[row][column][1];
    if (row == 2 && column == 0 && m_userTree->getChildCount(item) == 0)
        normal = other = 14;
    setItemButtonImages(item, normal, other);
}

void roomWidget::refreshGroupItems()
{
    _ZELTREEITEM *root = findGroupItem(0);
    if (!root)
        return;
    m_userTree->beginUpdate();
    std::vector<_ZELTREEITEM *> groups { root };
    for (size_t i = 0; i < groups.size(); ++i) {
        for (_ZELTREEITEM *child = m_userTree->getChild(groups[i]); child && isGroupItem(child);
             child = m_userTree->getNextSibling(child))
            groups.push_back(child);
        updateGroupItemImages(groups[i]);
        updateGroupUserCount(groups[i]);
    }
    m_userTree->endUpdate();
}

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
    for (_ZELTREEITEM *top = m_userTree->getChild(root); top && isGroupItem(top);
         top = m_userTree->getNextSibling(top)) {
        GroupRecord record;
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
    if (!item || groupId == 0)
        return;
    // A rename relabels the item wherever it sits; no group is dropped for it.
    edBase label;
    label.setName("default.label");
    label.setWideText(r.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits).toStdU16String());
    m_userTree->updateElement(item, &label, edBase::UpdateWideText);
    m_userTree->relayout();
}

void roomWidget::updateUserBand(uint64_t userId)
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), userId, &record))
        return;
    const RoomUser user = roomUser(record);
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

void roomWidget::updateUserLevel(uint64_t userId, uint64_t experience)
{
    uint32_t raw = uint32_t(experience);
    if (experience == 0) {
        UserRoomInfo record;
        if (!readRoomUser(clientApp(), userId, &record))
            return;
        raw = roomUser(record).level;
    }
    _ZELTREEITEM *item = findUserItem(userId);
    if (!item)
        return;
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
    const int count = notice.length() / int(sizeof(uint64_t));
    for (int i = 0; i < count; ++i) {
        const uint64_t userId = notice.value<uint64_t>(i * int(sizeof(uint64_t)) + UserEnterNotice::kUserIdOffset);
        privatechatmgr::instance()->friend_enter(userId);
        addUserById(userId);
        noteManager(userId);
    }
    m_treeFlags |= kTreeNeedsSort;
    resortUserTree();
    m_userTree->endUpdate();
}

void roomWidget::onmsg_user_leave_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (!notice.isNull() && notice.result() == 0 && notice.length() >= UserLeaveNotice::kLength)
        m_pendingLeavers.insert(notice.value<uint64_t>(UserLeaveNotice::kUserIdOffset));
    if (m_leaveBatchTimer == 0)
        m_leaveBatchTimer = startTimer(AppClock::interval(3000), Qt::CoarseTimer);
}

void roomWidget::runLeaveBatch()
{
    if (m_leaveBatchTimer != 0) {
        killTimer(m_leaveBatchTimer);
        m_leaveBatchTimer = 0;
    }
    if (!m_userTree)
        return;
    m_userTree->beginUpdate();
    for (quint64 userId : qAsConst(m_pendingLeavers)) {
        deletegroupuser(userId);
        m_managerIds.remove(userId);
        m_treeFlags |= kTreeManagersStale;
        privatechatmgr::instance()->friend_leave(userId);
    }
    m_pendingLeavers.clear();
    m_treeFlags |= kTreeNeedsSort;
    resortUserTree();
    m_userTree->endUpdate();
}

void roomWidget::onmsg_voice_on_notify(DataHead *data)
{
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
    UserRoomInfo record;
    const bool known = readRoomUser(clientApp(), uid, &record);
    const uint32_t rights = known ? roomUser(record).rights : 0;
    ZelAudioClientApp *engine = clientApp();
    const bool held = (rights & (UserRoomInfo::kRightSpeechBarred | UserRoomInfo::kRightTextBarred)) != 0
        || (engine && (engine->isTextIgnored(uid) || engine->isSpeakIgnored(uid)));
    edBase mic;
    mic.setName("mic");
    mic.setType(edBase::TypeImage);
    mic.setValue(held ? kVoiceBarred : (on ? kVoiceOn : kVoiceOff));
    mic.setAltText(userStatusText(uid).toStdU16String());

    if (_ZELTREEITEM *item = findUserItem(uid)) {
        m_userTree->updateElement(item, &mic, kMicMask);
        m_userTree->update();
    } else if (on) {
        // The voice may come before the user's item: it is tried again once the item had time to come.
        m_pendingMicStates.insert(uid);
        if (m_micStateTimer == 0)
            m_micStateTimer = startTimer(AppClock::interval(2000), Qt::CoarseTimer);
    }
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
    const QSet<quint64> pending = m_pendingMicStates;
    m_pendingMicStates.clear();
    for (quint64 uid : pending) {
        if (findUserItem(uid))
            refreash_usrmicstate(uid, true);
    }
}

// ---- Manager list and mic queue ----

void roomWidget::rebuildManagerList()
{
    if (!(m_treeFlags & kTreeManagersStale) || !m_managerTree)
        return;
    m_managerTree->deleteAllItems();
    m_managerTree->beginUpdate();
    std::vector<UserRoomInfo> records;
    for (quint64 id : qAsConst(m_managerIds)) {
        UserRoomInfo record;
        if (readRoomUser(clientApp(), id, &record))
            records.push_back(record);
    }
    if (_ZELTREEITEM *group = findGroupItem(m_roomLogic.getGroupId())) {
        for (_ZELTREEITEM *child = m_userTree->getChild(group); child; child = m_userTree->getNextSibling(child)) {
            const uint64_t id = userIdOfItem(child);
            UserRoomInfo record;
            if (id == 0 || m_managerIds.contains(id) || !readRoomUser(clientApp(), id, &record))
                continue;
            const uint32_t identity = roomUser(record).identity;
            if (identity == 4 || identity == 5)
                records.push_back(record);
        }
    }
    std::stable_sort(records.begin(), records.end(), &roomWidget::identityBefore);
    QSet<uint64_t> seen;
    for (const UserRoomInfo &record : records) {
        const RoomUser user = roomUser(record);
        if (user.userId == 0 || seen.contains(user.userId))
            continue;
        seen.insert(user.userId);
        edBaseList list;
        makeManagerElements(&list);
        list.setName(0, QString::fromStdString(userKey(user.userId)));
        list.setWideText("default.label", user.nickname);
        list.setValue("band", bandIndex(user.identity, user.gender != 0));
        m_managerTree->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
    }
    m_managerTree->endUpdate();
    m_treeFlags &= ~kTreeManagersStale;
}

void roomWidget::clearQueueView()
{
    if (!m_queueTree)
        return;
    if (m_queueTree->getChildCount(TVI_ROOT) != 0 && m_ui.micqueue_listview)
        m_savedQueueScroll = m_ui.micqueue_listview->verticalScrollBar()->value();
    m_queueTree->deleteAllItems();
}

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
        UserRoomInfo record;
        if (!readRoomUser(clientApp(), id, &record)) {
            m_treeFlags |= kTreeQueueIncomplete;
            continue;
        }
        const RoomUser user = roomUser(record);
        edBaseList list;
        if (m_micQueue.contains(id, true)) {
            makeWaitingElements(&list);
            list.setWideText("pos", QStringLiteral("%1.").arg(++waiting));
        } else {
            makeSpeakerElements(&list);
            list.setAltText("pos", reinterpret_cast<const char16_t *>(GetString(QStringLiteral("IDS_ONCHIP")).utf16()));
        }
        list.setName(0, QString::fromStdString(userKey(id)));
        list.setWideText("default.label", user.nickname);
        list.setValue("band", bandIndex(user.identity, user.gender != 0));
        const _ZELTREEITEM *userItem = findUserItem(id);
        const edBase *mic = userItem ? m_userTree->getElement(userItem, "mic") : nullptr;
        list.setValue("mic", mic ? mic->value() : kVoiceOff);
        m_queueTree->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
    }
    m_queueTree->endUpdate();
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
    const QVariant hop = property("drag.hop");
    if (hop.isValid() && hop.toULongLong() != 0 && m_userTree) {
        const uint64_t userId = hop.toULongLong();
        m_userTree->beginUpdate();
        deletegroupuser(userId);
        addUserById(userId);
        m_treeFlags |= kTreeNeedsSort;
        resortUserTree();
        m_userTree->endUpdate();
    }
    setProperty("drag.hop", QVariant());
}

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
    addUserById(userId);
    m_treeFlags |= kTreeNeedsSort;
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
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    if (notice.result() != 0) {
        if (notice.length() == 0)
            return;
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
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
    app->userZoneIds.clear();
    const int count = notice.length() / UserInfoListAnswer::kZoneIdSize;
    for (int i = 0; i < count; ++i)
        app->userZoneIds.push_back(notice.value<uint32_t>(i * UserInfoListAnswer::kZoneIdSize));
    m_viewFlags |= kViewUserListIn;
    if (m_viewFlags & kViewUserRecordIn) {
        m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
        const uint64_t userId = app->curUserInfo
            ? NoticeReader(app->curUserInfo, int(sizeof(UserRecord))).value<uint64_t>(UserRecord::kUserIdOffset)
            : 0;
        if (wndManager *manager = registry())
            manager->createUserinfoWnd(0, userId);
    }
}

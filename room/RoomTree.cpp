// The room tree's bookkeeping: item layouts and keys, the user order the scene keeps, the group counts, the
// manager list kept by changes and the batches that wait.
#include "room/RoomTree.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/ElementHelpers.h"
#include "framework/edBaseList.h"
#include "room/roomLogic.h"
#include "room/roomWidget.h"
#include "zelui/ElementPainter.h"
#include "zelui/PagePool.h"
#include "zelui/UIVTreeScene.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t N = edBase::kNotSet;

// The voice pictures of the image list "room".
constexpr int kVoiceOff = 33;
constexpr int kVoiceBarred = 35;
// The picture of a speaker's position.
constexpr int kSpeakerMark = 94;
// The page pool's bytes a user item takes with its own elements, texts and index nodes (1,105 to 1,112 measured with
// 10,000 and 50,000 users), rounded up.
constexpr std::size_t kPoolBytesPerUser = 1152;
// A text element with this layout bit is as wide as its text.
constexpr int32_t kFitText = 0x1000;
// The group count's gap from the row's right edge, and the least room the group's name leaves it.
constexpr int32_t kCountRight = 2;
constexpr int32_t kCountGap = 4;
constexpr int32_t kTopGroupLabelRight = 25;
constexpr int32_t kSubGroupLabelRight = 15;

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
    // As wide as its number, however many digits a big room gives it.
    list->append(label("usr.count", 0, { { 96 | kFitText, 30, 16, N, 7, kCountRight, N } }, "red.right"));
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

// Where a user item's elements stand; another layout is looked up by name.
constexpr std::size_t kBandAt = 2;
constexpr std::size_t kLabelAt = 3;
constexpr std::size_t kLevelAt = 4;

// The element of a list built from the user layouts, at its place there or else by its name.
edBase *placedElement(edBaseList &list, std::size_t at, const char *name)
{
    if (at < std::size_t(list.size()) && list.at(int(at)).nameIs(name))
        return &list.at(int(at));
    return list.find(name);
}

// The user order's key of an item: the band picture with the two genders of a role made equal, and the
// experience kept in the level badge's flags.
struct UserKey
{
    int role;
    uint32_t experience;
};

UserKey userKeyOf(const _ZELTREEITEM *item)
{
    const edBase *band = nullptr;
    const edBase *level = nullptr;
    const edBaseVector &elements = item->elements;
    if (elements.size() > kLevelAt && elements[kBandAt].nameIs("band") && elements[kLevelAt].nameIs("lev.bk")) {
        band = &elements[kBandAt];
        level = &elements[kLevelAt];
    } else {
        for (const edBase &e : elements) {
            if (!band && e.nameIs("band"))
                band = &e;
            else if (!level && e.nameIs("lev.bk"))
                level = &e;
        }
    }
    const int index = band ? band->value() : 0;
    return { index % 2 == 0 ? index + 1 : index, level ? level->flags() : 0 };
}

// The id of a key of the form letter + decimal digits, read in place; 0 for anything else.
uint64_t keyId(const edBase &element, char letter)
{
    const char *key = reinterpret_cast<const char *>(element.bytes() + edBase::kNameOffset);
    if (key[0] != letter && key[0] != char(letter - 'a' + 'A'))
        return 0;
    uint64_t id = 0;
    int i = 1;
    for (; i < edBase::kNameSize && key[i] != '\0'; ++i) {
        if (key[i] < '0' || key[i] > '9' || id > (UINT64_MAX - 9) / 10)
            return 0;
        id = id * 10 + uint64_t(key[i] - '0');
    }
    return i > 1 ? id : 0;
}

} // namespace

RoomTree::User RoomTree::decode(const UserRoomInfo &record)
{
    const NoticeReader r(&record, int(sizeof record));
    User user;
    user.userId = r.value<uint64_t>(UserRoomInfo::kUserIdOffset);
    user.groupId = r.value<uint64_t>(UserRoomInfo::kGroupIdOffset);
    user.nickname = r.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    user.identity = r.value<uint32_t>(UserRoomInfo::kIdentityOffset);
    user.rights = r.value<uint32_t>(UserRoomInfo::kRightsOffset);
    user.gender = r.value<uint32_t>(UserRoomInfo::kGenderOffset);
    user.level = r.value<uint32_t>(UserRoomInfo::kLevelOffset);
    return user;
}

bool RoomTree::read(uint64_t userId, User *user)
{
    UserRoomInfo record;
    AudioApplication *app = AudioApplication::instance();
    const bool known = readRoomUser(app ? app->getClientApp() : nullptr, userId, &record);
    *user = known ? decode(record) : User();
    return known;
}

RoomTree::RoomTree(const roomLogic &logic)
    : m_logic(logic)
{ }

void RoomTree::setScenes(UIVTreeScene *users, UIVTreeScene *managers)
{
    m_users = users;
    m_managerScene = managers;
}

// ---- Item layouts ----

void RoomTree::makeTopGroupElements(edBaseList *list)
{
    fillGroupElements(list, 0, 8, 30, kTopGroupLabelRight);
}

void RoomTree::makeSubGroupElements(edBaseList *list)
{
    fillGroupElements(list, 8192, 28, 50, kSubGroupLabelRight);
}

void RoomTree::makeUserElements(edBaseList *list)
{
    fillUserElements(list, 8, 25, 50);
}

void RoomTree::makeSubUserElements(edBaseList *list)
{
    fillUserElements(list, 28, 45, 70);
}

void RoomTree::makeManagerElements(edBaseList *list)
{
    list->clear();
    list->append(itemElement(0));
    list->append(picture("band", 0, { { 2, 20, 20, 25, 3, N, N } }, 8));
    list->append(label("default.label", 0, { { 96, 200, 16, 50, 7, 4, N } }, "usr.group"));
}

void RoomTree::makeQueueElements(edBaseList *list, bool speaker)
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

std::string RoomTree::groupKey(uint64_t groupId)
{
    return "g" + std::to_string(groupId);
}

std::string RoomTree::userKey(uint64_t userId)
{
    return "u" + std::to_string(userId);
}

// ---- Look-ups ----

_ZELTREEITEM *RoomTree::groupItem(uint64_t groupId) const
{
    if (!m_users)
        return nullptr;
    if (groupId == 0 || groupId == m_logic.getZoneId())
        return m_users->findItem("root");
    return m_users->findItem(groupKey(groupId).c_str());
}

_ZELTREEITEM *RoomTree::userItem(uint64_t userId, UIVTreeScene *tree) const
{
    UIVTreeScene *scene = tree ? tree : m_users;
    return scene ? scene->findItem(userKey(userId).c_str()) : nullptr;
}

bool RoomTree::isGroupItem(const _ZELTREEITEM *item)
{
    if (!item || item->elements.empty())
        return false;
    // Asked for every comparison of the order: the key's first letter is read in place.
    const edBase &key = item->elements.front();
    const uint8_t first = key.bytes()[edBase::kNameOffset];
    return first == 'g' || first == 'G' || key.nameIs("root");
}

uint64_t RoomTree::groupIdOfItem(const _ZELTREEITEM *item) const
{
    if (!item || item->elements.empty())
        return 0;
    if (item->elements.front().nameIs("root"))
        return m_logic.getZoneId();
    return keyId(item->elements.front(), 'g');
}

uint64_t RoomTree::userIdOfItem(const _ZELTREEITEM *item)
{
    if (!item || item->elements.empty() || isGroupItem(item))
        return 0;
    return keyId(item->elements.front(), 'u');
}

_ZELTREEITEM *RoomTree::firstUserItem(_ZELTREEITEM *groupItem) const
{
    if (!m_users || !groupItem)
        return TVI_LAST;
    _ZELTREEITEM *child = m_users->getChild(groupItem);
    if (!child)
        return TVI_LAST;
    for (; child; child = m_users->getNextSibling(child)) {
        if (!isGroupItem(child))
            return child;
    }
    return TVI_FIRST;
}

uint32_t RoomTree::countGroupUsers(_ZELTREEITEM *groupItem) const
{
    if (!m_users || !groupItem)
        return 0;
    // Sub-groups come first; their users count one level down.
    int count = m_users->getChildCount(groupItem);
    for (_ZELTREEITEM *child = m_users->getChild(groupItem); child && isGroupItem(child);
         child = m_users->getNextSibling(child))
        count += m_users->getChildCount(child) - 1;
    // The group the engine listed in part counts the users it could not list too, in its own row and in its
    // parent's, so that a parent counts the same users as its groups.
    _ZELTREEITEM *partly
        = m_listedInPart != 0 && m_listedInPart == m_logic.getGroupId() ? this->groupItem(m_listedInPart) : nullptr;
    if (partly && (groupItem == partly || groupItem == partly->parent))
        count += int(unlistedUsers(partly));
    return uint32_t(qMax(0, count));
}

uint32_t RoomTree::unlistedUsers(_ZELTREEITEM *groupItem) const
{
    // The group's own user items follow its sub-groups.
    int items = m_users->getChildCount(groupItem);
    for (_ZELTREEITEM *child = m_users->getChild(groupItem); child && isGroupItem(child);
         child = m_users->getNextSibling(child))
        --items;
    const uint32_t listed = uint32_t(qMax(0, items));
    const uint32_t inGroup = m_logic.groupUserCount();
    return inGroup > listed ? inGroup - listed : 0;
}

// ---- Orders ----

bool RoomTree::userBefore(const _ZELTREEITEM *a, const _ZELTREEITEM *b)
{
    if (!a || !b)
        return false;
    const UserKey ka = userKeyOf(a);
    const UserKey kb = userKeyOf(b);
    if (ka.role == kb.role)
        return ka.experience > kb.experience;
    return ka.role < kb.role;
}

uint64_t RoomTree::childKey(const _ZELTREEITEM *item)
{
    if (isGroupItem(item))
        return 0;
    // Above every group: the role, then the experience from the most down.
    const UserKey key = userKeyOf(item);
    const uint64_t role = uint64_t(std::max(key.role, 0)) + 1;
    return (role << 32) | uint64_t(0xFFFFFFFFu - key.experience);
}

// ---- Groups ----

_ZELTREEITEM *RoomTree::addRoot(const QString &name)
{
    if (!m_users)
        return nullptr;
    edBaseList list;
    makeTopGroupElements(&list);
    list.setName(0, QStringLiteral("root"));
    list.setWideText("default.label", name);
    _ZELTREEITEM *item = m_users->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
    m_users->setChildOrder(item, &RoomTree::childKey);
    return item;
}

_ZELTREEITEM *RoomTree::addGroup(const GroupRecord &record, _ZELTREEITEM *parent, _ZELTREEITEM *after)
{
    if (!m_users)
        return nullptr;
    const NoticeReader r(&record, int(sizeof record));
    // Every group sits under the zone's own item and takes the indented layout; only that item is a top one.
    edBaseList list;
    makeSubGroupElements(&list);
    list.setName(0, QString::fromStdString(groupKey(r.value<uint64_t>(GroupRecord::kGroupIdOffset))));
    list.setWideText("default.label", r.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits));
    if (r.value<uint8_t>(GroupRecord::kFlagsOffset) & 8)
        list.setText("default.label", "red.group");
    _ZELTREEITEM *item = m_users->insertItem(parent, after, list.data(), list.size());
    if (item)
        m_users->setChildOrder(item, &RoomTree::childKey);
    return item;
}

void RoomTree::orderGroup(_ZELTREEITEM *groupItem)
{
    if (m_users && groupItem)
        m_users->orderChildren(groupItem);
}

void RoomTree::updateGroupCount(_ZELTREEITEM *groupItem)
{
    if (!m_users || !groupItem)
        return;
    const uint32_t count = countGroupUsers(groupItem);
    const std::u16string text = count ? QString::number(count).toStdU16String() : std::u16string();
    const edBase *shown = m_users->getElement(groupItem, "usr.count");
    if (shown && (shown->wideText() ? std::u16string(shown->wideText()) : std::u16string()) == text)
        return;
    edBase element;
    element.setName("usr.count");
    element.setWideText(text);
    m_users->updateElement(groupItem, &element, edBase::UpdateWideText);
    makeRoomForCount(groupItem);
}

void RoomTree::makeRoomForCount(_ZELTREEITEM *groupItem)
{
    const edBase *count = m_users->getElement(groupItem, "usr.count");
    const edBase *name = m_users->getElement(groupItem, "default.label");
    if (!count || !name || groupItem->elements.empty())
        return;
    // The name ends where the item's own layout says, or earlier, before a count wider than that leaves room for.
    const bool subGroup = groupItem->elements.front().i32(edBase::AtLayout) != 0;
    const int32_t layoutRight = subGroup ? kSubGroupLabelRight : kTopGroupLabelRight;
    const QString digits = count->wideText() ? QString::fromUtf16(count->wideText()) : QString();
    const int32_t countWidth
        = int32_t(std::ceil(QFontMetricsF(ElementPainter::textFont(*count)).horizontalAdvance(digits)));
    const int32_t right = std::max(layoutRight, kCountRight + countWidth + kCountGap);
    if (name->i32(edBase::AtRight) == right)
        return;
    edBase placed = *name;
    placed.setI32(edBase::AtRight, right);
    m_users->updateElement(groupItem, &placed, edBase::UpdateGeometry);
}

std::vector<_ZELTREEITEM *> RoomTree::groupItems() const
{
    _ZELTREEITEM *root = groupItem(0);
    if (!root)
        return {};
    // Only group items are visited: each group's sub-groups come first and the walk stops at its first user.
    std::vector<_ZELTREEITEM *> groups { root };
    for (size_t i = 0; i < groups.size(); ++i) {
        for (_ZELTREEITEM *child = m_users->getChild(groups[i]); child && isGroupItem(child);
             child = m_users->getNextSibling(child))
            groups.push_back(child);
    }
    return groups;
}

void RoomTree::refreshGroupCounts()
{
    for (_ZELTREEITEM *group : groupItems())
        updateGroupCount(group);
}

// ---- Users ----

_ZELTREEITEM *RoomTree::addUser(const User &user)
{
    return addUser(user, m_logic.getMyUserId(), groupItem(user.groupId));
}

const edBaseList &RoomTree::userLook(bool indented, int band, bool barred, uint32_t level)
{
    const uint64_t key
        = uint64_t(level) | (uint64_t(uint8_t(band)) << 32) | (uint64_t(barred) << 40) | (uint64_t(indented) << 41);
    const auto found = m_looks.find(key);
    if (found != m_looks.end())
        return found->second;
    edBaseList &list = m_looks[key];
    if (indented)
        makeSubUserElements(&list);
    else
        makeUserElements(&list);
    list.setValue("band", band);
    if (barred)
        list.setValue("mic", kVoiceBarred);
    list.setLevel(level);
    // Held as the scene holds its items' bytes, so its copies go in without a look-up.
    if (m_users)
        m_users->shareElements(list.data(), list.size());
    return list;
}

_ZELTREEITEM *RoomTree::addUser(const User &user, uint64_t myUserId, _ZELTREEITEM *parent)
{
    if (!m_users || user.userId == 0)
        return nullptr;
    const std::string key = userKey(user.userId);
    if (m_users->findItem(key.c_str()))
        return nullptr;
    if (m_logic.internal())
        CLogManager::Log_Main_Append(
            0, u"addgroupusr : uid-%I64u, name-%s gid-%I64u", user.userId, user.nickname, user.groupId);
    // A user whose group has no item has no place in the tree.
    if (!parent)
        return nullptr;
    // Users of the zone's own group line up with its groups; users of a group are indented under it. Users
    // who look alike share one prepared list: only the key, the name and the experience are each one's own.
    const bool barred = (user.rights & (UserRoomInfo::kRightSpeechBarred | UserRoomInfo::kRightTextBarred)) != 0;
    edBaseList list = userLook(m_users->getParent(parent) != nullptr,
        roomWidget::bandIndex(user.identity, user.gender != 0), barred, roomWidget::levelFromExperience(user.level));
    list.at(0).setName(key);
    if (edBase *label = placedElement(list, kLabelAt, "default.label"); label && !user.nickname.isNull())
        label->setWideText(reinterpret_cast<const char16_t *>(user.nickname.utf16()));
    if (edBase *level = placedElement(list, kLevelAt, "lev.bk"))
        level->setFlags(user.level);
    _ZELTREEITEM *item = m_users->insertItem(parent, TVI_SORT, list.take());
    if (item && user.userId == myUserId)
        m_users->setItemState(item, 1);
    return item;
}

UserRoomInfo *RoomTree::listBuffer(uint32_t count)
{
    const std::size_t bytes = std::size_t(count) * sizeof(UserRoomInfo);
    auto *records = static_cast<UserRoomInfo *>(m_listBuffer.reserve(bytes));
    if (!records)
        return nullptr;
    // The engine fills zeroed records: fresh pages are zero already, only what an earlier list wrote is cleared.
    std::memset(records, 0, std::min(bytes, m_listBuffer.written()));
    m_listBuffer.noteWritten(bytes);
    return records;
}

void RoomTree::prefetchList(uint32_t count)
{
    m_listBuffer.prefetch(std::size_t(count) * sizeof(UserRoomInfo));
    // The users' items, elements and index nodes come from the page pool; the items the tree holds now go back to
    // it before the list is added, and their slots serve the new ones.
    const uint32_t held = m_users ? uint32_t(m_users->itemCount()) : 0;
    if (count > held)
        PagePool::prepare(std::size_t(count - held) * kPoolBytesPerUser);
}

void RoomTree::fill(const UserRoomInfo *records, uint32_t count)
{
    // What the order needs of a record; the rest of it is read when the user's item is made.
    struct Entry
    {
        uint32_t at;
        int32_t role;
        uint32_t level;
        uint32_t identity;
        uint32_t gender;
    };
    auto *entries = static_cast<Entry *>(m_fillOrder.reserve(std::size_t(count) * sizeof(Entry)));
    if (!entries)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const NoticeReader r(&records[i], int(sizeof(UserRoomInfo)));
        Entry &entry = entries[i];
        entry.at = i;
        entry.level = r.value<uint32_t>(UserRoomInfo::kLevelOffset);
        entry.identity = r.value<uint32_t>(UserRoomInfo::kIdentityOffset);
        entry.gender = r.value<uint32_t>(UserRoomInfo::kGenderOffset);
        const int band = roomWidget::bandIndex(entry.identity, entry.gender != 0);
        entry.role = band % 2 == 0 ? band + 1 : band;
    }
    // The tree's order, and among its equals the engine's list ordered by identity, higher first, then by the
    // lower gender word, then as the engine listed them: one sort gives what ordering the list and then the tree
    // would.
    std::sort(entries, entries + count, [](const Entry &a, const Entry &b) {
        if (a.role != b.role)
            return a.role < b.role;
        if (a.level != b.level)
            return a.level > b.level;
        if (a.identity != b.identity)
            return a.identity > b.identity;
        if (a.gender != b.gender)
            return a.gender < b.gender;
        return a.at < b.at;
    });
    // The item indexes are sized once for the list and half as many again, so that neither the fill nor the
    // arrivals that follow it (a storm of them into a full room) grow them step by step.
    if (m_users) {
        const int listed = m_users->itemCount() + int(count);
        m_users->reserve(listed + listed / 2);
    }
    // The own id is asked of the engine once for the whole list, a group's item once for its run of users.
    const uint64_t myUserId = m_logic.getMyUserId();
    uint64_t groupId = 0;
    _ZELTREEITEM *parent = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const User user = decode(records[entries[i].at]);
        if (!parent || user.groupId != groupId) {
            groupId = user.groupId;
            parent = groupItem(groupId);
        }
        addUser(user, myUserId, parent);
        noteUser(user);
    }
}

bool RoomTree::removeUser(uint64_t userId)
{
    // Without his item the user is no longer listed either; an arrival that follows notes him again.
    const bool listed = forgetManager(userId);
    _ZELTREEITEM *item = userItem(userId);
    if (!item)
        return listed;
    if (m_logic.internal())
        CLogManager::Log_Main_Append(0, u"deletegroupuser : uid-%I64u", userId);
    m_users->deleteItem(item);
    return listed;
}

void RoomTree::removeUserItems(_ZELTREEITEM *groupItem)
{
    if (!m_users || !groupItem)
        return;
    _ZELTREEITEM *child = m_users->getChild(groupItem);
    while (child) {
        _ZELTREEITEM *next = m_users->getNextSibling(child);
        if (!isGroupItem(child)) {
            forgetManager(userIdOfItem(child));
            m_users->deleteItem(child);
        }
        child = next;
    }
}

// ---- Manager list ----

bool RoomTree::noteUser(const User &user)
{
    if (user.userId == 0)
        return false;
    // Identity 4 manages one group: he is listed while his item stands in the current one.
    bool listed = user.identity > 4;
    if (user.identity == 4) {
        const _ZELTREEITEM *item = userItem(user.userId);
        const _ZELTREEITEM *current = groupItem(m_logic.getGroupId());
        listed = item && current && m_users->getParent(item) == current;
    }
    if (!listed)
        return forgetManager(user.userId);
    const auto found = m_managers.find(user.userId);
    if (found != m_managers.end() && found->identity == user.identity && found->gender == user.gender
        && found->nickname == user.nickname)
        return false;
    Manager &entry = m_managers[user.userId];
    if (entry.noted == 0)
        entry.noted = ++m_notedCount;
    entry.identity = user.identity;
    entry.gender = user.gender;
    entry.nickname = user.nickname;
    return true;
}

bool RoomTree::forgetManager(uint64_t userId)
{
    return m_managers.remove(userId) != 0;
}

void RoomTree::rebuildManagerTree()
{
    if (!m_managerScene)
        return;
    m_managerScene->deleteAllItems();
    m_managerScene->beginUpdate();
    std::vector<std::pair<quint64, const Manager *>> sorted;
    sorted.reserve(std::size_t(m_managers.size()));
    for (auto at = m_managers.cbegin(); at != m_managers.cend(); ++at)
        sorted.emplace_back(at.key(), &at.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.second->identity != b.second->identity)
            return a.second->identity > b.second->identity;
        return a.second->noted < b.second->noted;
    });
    for (const auto &manager : sorted) {
        edBaseList list;
        makeManagerElements(&list);
        list.at(0).setName(userKey(manager.first));
        list.setWideText("default.label", manager.second->nickname);
        list.setValue("band", roomWidget::bandIndex(manager.second->identity, manager.second->gender != 0));
        m_managerScene->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
    }
    m_managerScene->endUpdate();
}

void RoomTree::clearManagers()
{
    m_managers.clear();
}

// ---- Batches ----

QSet<quint64> RoomTree::takePendingLeavers()
{
    QSet<quint64> taken;
    taken.swap(m_pendingLeavers);
    return taken;
}

QSet<quint64> RoomTree::takePendingMicStates()
{
    QSet<quint64> taken;
    taken.swap(m_pendingMicStates);
    return taken;
}

#pragma once

#include "framework/edBaseList.h"
#include "zelui/PageBuffer.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class UIVTreeScene;
class roomLogic;
struct GroupRecord;
struct UserRoomInfo;
struct _ZELTREEITEM;

// The bookkeeping of the room's user tree and manager list, as a model owns its rows: the items' layouts and
// keys, the users' order (kept by the scene's index, so an arrival costs the same in a group of 50 or 50,000),
// the group counts, the manager list kept by changes, and the leaves and voice marks waiting for their batch.
// The room view's members call it under their own names; it reads no more than the record it is handed.
class RoomTree
{
public:
    // A user as the tree shows him, decoded once from his record.
    struct User
    {
        uint64_t userId = 0;
        uint64_t groupId = 0;
        QString nickname;
        uint32_t identity = 0;
        uint32_t rights = 0;
        uint32_t gender = 0;
        uint32_t level = 0;
    };
    static User decode(const UserRoomInfo &record);
    // Reads the user's record from the engine; false (and an empty user) when the engine cannot give it.
    static bool read(uint64_t userId, User *user);

    explicit RoomTree(const roomLogic &logic);
    void setScenes(UIVTreeScene *users, UIVTreeScene *managers);

    // Item layouts.
    static void makeTopGroupElements(edBaseList *list);
    static void makeSubGroupElements(edBaseList *list);
    static void makeUserElements(edBaseList *list);
    static void makeSubUserElements(edBaseList *list);
    static void makeManagerElements(edBaseList *list);
    static void makeQueueElements(edBaseList *list, bool speaker);

    // Keys: "root" (the zone's own group), "g<id>", "u<id>".
    static std::string groupKey(uint64_t groupId);
    static std::string userKey(uint64_t userId);

    // Look-ups.
    _ZELTREEITEM *groupItem(uint64_t groupId) const;
    _ZELTREEITEM *userItem(uint64_t userId, UIVTreeScene *tree = nullptr) const;
    static bool isGroupItem(const _ZELTREEITEM *item);
    uint64_t groupIdOfItem(const _ZELTREEITEM *item) const;
    static uint64_t userIdOfItem(const _ZELTREEITEM *item);
    _ZELTREEITEM *firstUserItem(_ZELTREEITEM *groupItem) const;
    uint32_t countGroupUsers(_ZELTREEITEM *groupItem) const;

    // The user order: higher role first (the two genders of a role equal), then more experience.
    static bool userBefore(const _ZELTREEITEM *a, const _ZELTREEITEM *b);
    // The key of a group's children in their kept order: its sub-groups first, as they came, then its users in
    // the user order.
    static uint64_t childKey(const _ZELTREEITEM *item);

    // Groups: the zone's own group at the top, and a group under its parent; each keeps its children's order.
    _ZELTREEITEM *addRoot(const QString &name);
    _ZELTREEITEM *addGroup(const GroupRecord &record, _ZELTREEITEM *parent, _ZELTREEITEM *after);
    // Puts the group's children in order unless they are known to be in it.
    void orderGroup(_ZELTREEITEM *groupItem);
    // The "usr.count" text of the group item, touched only when the count changed.
    void updateGroupCount(_ZELTREEITEM *groupItem);
    void refreshGroupCounts();
    // The zone's own group and every group below it, parents before their sub-groups.
    std::vector<_ZELTREEITEM *> groupItems() const;

    // Users. The user's item at his place in his group's order; null when he has one or his group has none.
    _ZELTREEITEM *addUser(const User &user);
    // A buffer of `count` zeroed records for the engine's list of the group, kept for the next room; null when
    // no memory is left.
    UserRoomInfo *listBuffer(uint32_t count);
    // Brings the pages of a list of `count` records into memory meanwhile, for a list that is due.
    void prefetchList(uint32_t count);
    // The group's list: each record decoded once, sorted once by the tree's own order, added and noted for the
    // manager list.
    void fill(const UserRoomInfo *records, uint32_t count);
    // The group whose list the engine gave in part, as it holds more users than one list carries; 0: none. Its
    // row, and its parent's, count the users the engine has in it, not the items the tree holds.
    void setListedInPart(uint64_t groupId) { m_listedInPart = groupId; }
    // Removes the user's item and his manager entry; true when the manager list changed.
    bool removeUser(uint64_t userId);
    // Removes the group's own user items (its sub-groups stay).
    void removeUserItems(_ZELTREEITEM *groupItem);

    // The manager list, kept by changes: the current group's users of identity 4 and above. False when the
    // user's entry did not change.
    bool noteUser(const User &user);
    bool forgetManager(uint64_t userId);
    // Writes the manager tree from the entries, higher identity first, in the order they were noted.
    void rebuildManagerTree();
    void clearManagers();

    // Batches: leaves wait for the leave batch, voice marks for their user's item.
    void addPendingLeaver(uint64_t userId) { m_pendingLeavers.insert(userId); }
    bool dropPendingLeaver(uint64_t userId) { return m_pendingLeavers.remove(userId); }
    QSet<quint64> takePendingLeavers();
    void addPendingMicState(uint64_t userId) { m_pendingMicStates.insert(userId); }
    QSet<quint64> takePendingMicStates();
    void clearPendingLeavers() { m_pendingLeavers.clear(); }

private:
    // The group's name ends before its count, however wide the count has grown.
    void makeRoomForCount(_ZELTREEITEM *groupItem);
    // The users the engine has in the group beyond its user items.
    uint32_t unlistedUsers(_ZELTREEITEM *groupItem) const;
    // The user's item at his place under the group's item; the own user's item is marked.
    _ZELTREEITEM *addUser(const User &user, uint64_t myUserId, _ZELTREEITEM *parent);
    // The elements of a user item of one look (layout, band, voice mark and level badge), made once.
    const edBaseList &userLook(bool indented, int band, bool barred, uint32_t level);

    struct Manager
    {
        uint32_t identity = 0;
        uint32_t gender = 0;
        QString nickname;
        uint64_t noted = 0;
    };

    const roomLogic &m_logic;
    uint64_t m_listedInPart = 0;
    UIVTreeScene *m_users = nullptr;
    UIVTreeScene *m_managerScene = nullptr;
    QHash<quint64, Manager> m_managers;
    uint64_t m_notedCount = 0;
    QSet<quint64> m_pendingLeavers;
    QSet<quint64> m_pendingMicStates;
    std::unordered_map<uint64_t, edBaseList> m_looks;
    // The engine's list and the fill's order of it, kept from one room to the next.
    PageBuffer m_listBuffer;
    PageBuffer m_fillOrder;
};

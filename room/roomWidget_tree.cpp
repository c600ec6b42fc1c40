// The room's trees as far as the room view's construction and dispatcher need them: the current group and
// its users.
#include "room/roomWidget.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "zelui/UIVTreeScene.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The group's users are read in one block; a count past any real group is a fault of the engine.
constexpr uint32_t kMaxGroupUsers = 65535;

// An item's elements: the key, then its label.
std::vector<edBase> itemElements(const std::string &key, const QString &label)
{
    std::vector<edBase> elements(2);
    elements[0].setName(key);
    elements[0].setType(edBase::TypeItem);
    elements[1].setName("default.label");
    elements[1].setType(edBase::TypeText);
    elements[1].setWideText(label.toStdU16String());
    return elements;
}

} // namespace

void roomWidget::loadGroupTree()
{
    if (m_userTree)
        m_userTree->deleteAllItems();
}

void roomWidget::loadUserTree()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !m_userTree)
        return;
    const uint32_t count = qMin(engine->getGroupUserCount(), kMaxGroupUsers);
    std::vector<UserRoomInfo> records(count);
    if (count != 0) {
        std::memset(records.data(), 0, records.size() * sizeof(UserRoomInfo));
        if (!engine->getGroupUserList(count, records.data()))
            return;
    }
    const uint64_t groupId = m_roomLogic.getGroupId();
    m_userTree->beginUpdate();
    m_userTree->deleteAllItems();
    const std::vector<edBase> group = itemElements("g" + std::to_string(groupId), m_roomLogic.getGroupName(groupId));
    _ZELTREEITEM *groupItem = m_userTree->insertItem(nullptr, TVI_LAST, group.data(), int(group.size()));
    for (const UserRoomInfo &record : records) {
        const NoticeReader reader(&record, int(sizeof record));
        const uint64_t uid = reader.value<uint64_t>(UserRoomInfo::kUserIdOffset);
        QString name = reader.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
        if (name.isEmpty())
            name = QString::number(uid);
        const std::vector<edBase> user = itemElements("u" + std::to_string(uid), name);
        m_userTree->insertItem(groupItem, TVI_LAST, user.data(), int(user.size()));
    }
    m_userTree->endUpdate();
}

void roomWidget::refreshTreeItems()
{ }

void roomWidget::refreshTreeView()
{
    refreshTreeItems();
    if (m_userTree)
        m_userTree->update();
}

void roomWidget::rebuildMicQueueView()
{
    m_treeFlags &= ~kTreeQueueIncomplete;
}

_ZELTREEITEM *roomWidget::findGroupItem(uint64_t groupId)
{
    if (!m_userTree)
        return nullptr;
    return m_userTree->findItem(("g" + std::to_string(groupId)).c_str());
}

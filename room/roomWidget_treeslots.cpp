// The room's tree notifications (menus, double-clicks, dragging users between groups), the expand button,
// the group-change slots and the slots of the room view's page contract that do nothing.
#include "room/roomWidget.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/treeNotifyData.h"

#include <QPushButton>

namespace {

constexpr uint32_t kGroupManager = 4;
// How long a dragged user may take to arrive in his new group.
constexpr int kDragTimeoutMs = 15000;

bool named(const treeNotifyData *data, const char *name)
{
    return data->name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isRootItem(const _ZELTREEITEM *item)
{
    return item && !item->elements.empty() && item->elements.front().name() == "root";
}

} // namespace

void roomWidget::on_usrlist_notify(treeNotifyData *data)
{
    if (!data || !data->item)
        return;
    switch (data->kind) {
    case treeNotifyData::KindDoubleClick: {
        // User items carry no group: nothing is entered for them. The top row is the room's own group.
        const uint64_t group = RoomTree::isGroupItem(data->item) ? groupIdOfItem(data->item) : 0;
        if (group == 0)
            return;
        if (group == m_roomLogic.getGroupId()) {
            if (m_userTree)
                m_userTree->expand(data->item, UITreeView::TVE_TOGGLE);
        } else {
            enterGroup(group, false);
        }
        return;
    }
    case treeNotifyData::KindMouseCommand:
        if (named(data, "rclick"))
            popupUserListMenu(data->item);
        return;
    case treeNotifyData::KindDragQuery:
        if (named(data, "dragable"))
            answerDragable(data);
        else if (named(data, "acceptable"))
            data->result = (itemGroupId(data->item) != 0 || isRootItem(data->item)) ? 1 : 0;
        else if (named(data, "candrop"))
            dropUser(data->item, data->item2);
        return;
    default:
        return;
    }
}

void roomWidget::answerDragable(treeNotifyData *data)
{
    const uint64_t user = itemUserId(data->item);
    if (user == 0 || m_roomLogic.getMyIdentity() <= kGroupManager)
        return;
    if (user == m_roomLogic.getMyUserId())
        return;
    data->result = 1;
    // An item whose group is not the one the engine records for the user is on its way elsewhere.
    if (userItemGroup(data->item) != m_roomLogic.getUserGroupId(user))
        data->result = 0;
}

void roomWidget::dropUser(_ZELTREEITEM *target, _ZELTREEITEM *dragged)
{
    ZelAudioClientApp *engine = clientApp();
    const uint64_t to = itemGroupId(target);
    const uint64_t user = itemUserId(dragged);
    // A user the engine cannot read has no group to move from; the root is no group to move to.
    const uint64_t from = m_roomLogic.getUserGroupId(user);
    if (!engine || user == 0 || from == 0 || to == 0 || to == from)
        return;
    setProperty("drag.hop", QVariant::fromValue<qulonglong>(user));
    restartTimer(m_dragRestoreTimer, kDragTimeoutMs, Qt::CoarseTimer);
    refreshGroupItems();
    refreshGroupCounts();
    engine->moveUsers(m_roomLogic.getZoneId(), from, to, m_roomLogic.getMyUserId(), user, 2);
}

void roomWidget::on_queuelist_notify(treeNotifyData *data)
{
    if (data && data->item && data->kind == treeNotifyData::KindMouseCommand && named(data, "rclick"))
        popupQueueMenu(data->item);
}

void roomWidget::on_mgrlist_notify(treeNotifyData *data)
{
    if (data && data->item && data->kind == treeNotifyData::KindMouseCommand && named(data, "rclick"))
        popupManagerMenu(data->item);
}

void roomWidget::on_expandcollpase_usrlist()
{
    expandCollapseAll();
}

void roomWidget::change_group(uint64_t groupid)
{
    if (groupid != 0)
        enterGroup(groupid, false);
}

void roomWidget::change_group1(qlonglong groupid)
{
    change_group(uint64_t(groupid));
}

void roomWidget::setToolTips()
{
    m_ui.mgr_location->setToolTip(QStringLiteral("定位自己"));
    m_ui.mgr_expand_mgrlist->setToolTip(QStringLiteral("管理员"));
    m_ui.mgr_expand_usrlist->setToolTip(GetString(QStringLiteral("IDS_ALL_UNEXPAND")));
}

void roomWidget::showUserInfoList(bool show)
{
    QWidget *panel = m_ui.leftmainwidget;
    if (m_roomLogic.get_appmode() != 2) {
        panel->show();
        return;
    }
    panel->setVisible(show);
    if (show)
        m_viewFlags |= kViewUserPanelShown;
    else
        m_viewFlags &= ~kViewUserPanelShown;
    emit show_palybar(!show);
}

void roomWidget::showUserInfoList()
{
    showUserInfoList(m_ui.leftmainwidget->isHidden());
}

QWidget *roomWidget::get_webview()
{
    return m_ui.bottomView;
}

void roomWidget::get_micqueue_mgr()
{ }

void roomWidget::test_enterroom()
{ }

void roomWidget::test_creategame()
{ }

void roomWidget::test_joingame()
{ }

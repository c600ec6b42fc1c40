// The room's menu actions: each chosen entry becomes an engine operation, a window request, a link or a
// clipboard text. Rights are the engine's to check; an entry only offered for a real group never sends group 0.
#include "room/roomWidget.h"

#include "chat/privatechatmgr.h"

#include "app/AudioApplication.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/fades_widget.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"
#include "zelui/UIVTreeScene.h"

#include <QPushButton>

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kGroupManager = 4;
// Identity choices from 50 on take the identity away: the new identity is the code less 50.
constexpr uint kDemotionBase = 50;
// A punishment's duration: until it is lifted.
constexpr uint32_t kNoEnd = uint32_t(-1);
// Seconds the copied-link tip stays.
constexpr int kTipSeconds = 3;

// The operation code of a mic-queue menu entry.
uint8_t micQueueCode(uint menuItem)
{
    switch (menuItem) {
    case 1026:
        return 7; // put the user into the queue
    case 1027:
        return 3; // clear the queue
    case 1028:
        return 1; // add mic time
    case 1029:
        return 2; // remove from the queue
    case 1030:
        return 4; // move up
    case 1031:
        return 5; // move down
    case 1032:
        return 6; // move to the second place
    default:
        return 0;
    }
}

// The punishment kind of a bar entry.
int32_t punishKind(uint menuItem)
{
    switch (menuItem) {
    case 1022:
        return 5; // allow speech
    case 1023:
        return 4; // forbid speech
    case 1024:
        return 7; // allow text
    default:
        return 6; // forbid text
    }
}

} // namespace

QString roomWidget::roomUserName(uint64_t uid) const
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), uid, &record))
        return QString();
    return NoticeReader(&record, int(sizeof record))
        .text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
}

QString roomWidget::groupLink(uint64_t groupId) const
{
    // The group's name is text inside markup: it is escaped, so a name cannot add attributes or elements.
    return QStringLiteral("<a zid=\"%1\" gid=\"%2\" type=\"jump\" href=\"ghop\">%3</a> ")
        .arg(m_roomLogic.getZoneId())
        .arg(groupId)
        .arg(htmlEscape(m_roomLogic.getGroupName(groupId)));
}

void roomWidget::copyGroupLink(uint64_t groupId)
{
    if (groupId == 0)
        return;
    AudioApplication::setClipboardText(groupLink(groupId), nullptr);
    _ZELTREEITEM *item = findGroupItem(groupId);
    if (!item || !m_userTree || !m_userTree->view())
        return;
    QGraphicsView *view = m_userTree->view();
    const QRect rect = m_userTree->GetItemRect(item);
    const QRect global(view->viewport()->mapToGlobal(view->mapFromScene(rect.topLeft())), rect.size());
    new fades_widget(GetString(QStringLiteral("IDS_COPY_OK")), global, kTipSeconds);
}

void roomWidget::insertGroupLink(uint64_t groupId)
{
    if (groupId == 0)
        return;
    emit addlink(m_roomLogic.getGroupName(groupId), QStringLiteral("ghop"), QVariant::fromValue<qulonglong>(groupId));
}

void roomWidget::expandCollapseAll()
{
    if (!m_userTree)
        return;
    m_userTree->beginUpdate();
    if (m_treeFlags & kTreeExpanded) {
        m_userTree->CollapseAll();
        m_ui.mgr_expand_usrlist->setToolTip(GetString(QStringLiteral("IDS_ALL_EXPAND")));
    } else {
        m_userTree->ExpandAll();
        m_ui.mgr_expand_usrlist->setToolTip(GetString(QStringLiteral("IDS_ALL_UNEXPAND")));
    }
    m_userTree->endUpdate();
    m_userTree->relayout();
    m_userTree->update();
    m_treeFlags ^= kTreeExpanded;
}

void roomWidget::deleteGroup(uint64_t groupId)
{
    wndManager *windows = registry();
    ZelAudioClientApp *engine = clientApp();
    if (!windows || !engine || groupId == 0)
        return;
    if (m_roomLogic.isDefaultGroup(groupId)) {
        windows->showMainMessageBox(GetString(QStringLiteral("IDS_CANCEL_DEFAULT_ROOM")), QString(), 2, 0, false, 318,
            143, QString(), QString());
        return;
    }
    const int answer = windows->showMainMessageBox(GetString(QStringLiteral("IDS_QUERY_DEL_GROUP")),
        GetString(QStringLiteral("IDS_HALL")), 0, 1, false, 318, 143, QString(), QString());
    if (answer == 1)
        engine->deleteGroup(m_roomLogic.getZoneId(), groupId, 0);
}

void roomWidget::showGroupInfo(uint64_t groupId)
{
    wndManager *windows = registry();
    if (!windows || groupId == 0)
        return;
    const uint32_t zone = m_roomLogic.getZoneId();
    // The settings are offered where the engine takes them: a group manager's right covers only the group he is
    // in, not its neighbours, whose settings would be refused at every save.
    if (m_roomLogic.isGroupManager(groupId))
        windows->showGroupinfosetWnd(zone, groupId, m_roomLogic.getMyUserId());
    else
        windows->showGroupinfoWnd(zone, groupId);
}

void roomWidget::setIdentity(uint64_t uid, uint code)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || uid == 0)
        return;
    const uint32_t identity = code < kDemotionBase ? code : code - kDemotionBase;
    const uint32_t current = m_roomLogic.getIdentity(uid);
    const bool groupScope = (current == kGroupManager && identity == 1) || (current <= 1 && identity == kGroupManager);
    uint64_t scope = m_roomLogic.getZoneId();
    if (groupScope) {
        // A group manager's rank belongs to the top-level group of the user's item.
        const _ZELTREEITEM *item = m_userTree ? m_userTree->findItem(("u" + std::to_string(uid)).c_str()) : nullptr;
        scope = userItemGroup(item);
        if (item && item->parent && itemGroupId(item->parent->parent) != 0)
            scope = itemGroupId(item->parent->parent);
        if (scope == 0)
            return;
    }
    // A refusal for too many holders of that rank names the rank asked for.
    setProperty("modi.hisband2", identity);
    engine->setUserIdentity(m_roomLogic.getZoneId(), scope, m_roomLogic.getMyUserId(), uid, identity);
}

void roomWidget::mi_trigger(uint menuitem, qulonglong lp, qulonglong rp)
{
    ZelAudioClientApp *engine = clientApp();
    wndManager *windows = registry();
    const uint32_t zone = m_roomLogic.getZoneId();
    const uint64_t group = m_roomLogic.getGroupId();
    const uint64_t me = m_roomLogic.getMyUserId();
    switch (menuitem) {
    case 1001:
        expandCollapseAll();
        break;
    case 1003:
        if (windows && lp != 0)
            windows->showCreategroupWnd(lp, rp, zone);
        break;
    case 1005:
        if (IMainWnd *main = windows ? windows->mainWndInterface() : nullptr)
            main->showZoneInfo();
        break;
    case 1006:
        if (lp == 0)
            break;
        if (lp == me) {
            if (windows)
                windows->createUserinfoWnd(0, lp);
        } else if (engine) {
            engine->reqUserInfo(lp);
            engine->reqUserInfoList(lp);
        }
        break;
    case 1007:
    case 1020:
        if (lp != 0)
            enterGroup(lp, false);
        break;
    case 1008:
        deleteGroup(lp);
        break;
    case 1009:
        if (engine && lp != 0)
            engine->setDefaultGroup(zone, lp, me);
        break;
    case 1013:
        if (engine && lp != 0)
            engine->moveUsers(zone, lp, group, me, rp, 1);
        break;
    case 1015:
    case 1016:
    case 1017:
    case 1018:
        if (!engine || lp == 0)
            break;
        if (menuitem == 1015)
            engine->unignoreSpeak(lp);
        else if (menuitem == 1016)
            engine->ignoreSpeak(lp);
        else if (menuitem == 1017)
            engine->unignoreText(lp);
        else
            engine->ignoreText(lp);
        refreash_usrmicstate(lp, false);
        break;
    case 1021:
        if (engine && lp != 0 && rp != 0)
            engine->moveUsers(zone, lp, group, me, rp, 2);
        break;
    case 1022:
    case 1023:
    case 1024:
    case 1025:
        if (engine && lp != 0 && rp != 0)
            engine->punishUser(zone, rp, me, lp, punishKind(menuitem), kNoEnd, 0, nullptr);
        break;
    case 1026:
    case 1027:
    case 1028:
    case 1029:
    case 1030:
    case 1031:
    case 1032:
        if (engine)
            engine->operateMicQueue(zone, group, me, lp, micQueueCode(menuitem));
        break;
    case 1033:
        if (windows && lp != 0 && rp != 0)
            windows->showAddblackWnd(zone, rp, me, lp, roomUserName(lp));
        break;
    case 1036:
        if (windows && lp != 0 && rp != 0)
            windows->showKickuserWnd(zone, rp, me, lp, roomUserName(lp));
        break;
    case 1038: {
        const QString name = getUserName(lp);
        if (!name.isEmpty())
            AudioApplication::setClipboardText(name, parentWidget());
        break;
    }
    case 1041:
        insertGroupLink(lp);
        break;
    case 1044:
        locateUser(lp);
        break;
    case 1100:
        showGroupInfo(lp);
        break;
    case 10000:
        setIdentity(rp, uint(lp));
        break;
    case 10001:
        if (engine)
            engine->setMicMode(zone, group, me, m_roomLogic.getMicMode(), uint32_t(lp));
        break;
    case 10002:
        if (engine && lp != 0)
            engine->reqSysInfo(lp);
        break;
    case 10003:
        privatechatmgr::instance()->talkwith(lp);
        break;
    case 10004:
        if (IMainWnd *main = windows && lp != 0 ? windows->mainWndInterface() : nullptr)
            main->showRoomBroadcastWnd(zone, lp, m_roomLogic.getGroupName(lp));
        break;
    case 10005:
        copyGroupLink(lp);
        break;
    default:
        break;
    }
}

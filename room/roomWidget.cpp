#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "zelui/MaskWidget.h"
#include "zelui/TextEscapes.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelImageList.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimerEvent>

#include <cstring>

namespace {

// The width the floating user panel is reported with: its column less the separator line beside it.
constexpr int kFloatingPanelWidth = 259;

} // namespace

roomWidget::roomWidget(QWidget *parent)
    : QWidget(parent)
{
    CLogManager::Log_Main_Append(0, u"roomWidget.");
    setObjectName(QStringLiteral("room.view"));
    setupUi();
    m_roomLogic.setRoomView(this);
    m_micQueue.setParent(this);
    initTreeViews();
    m_tree.setScenes(m_userTree, m_managerTree);
    m_treeFlags &= ~(kTreeNeedsSort | kTreeManagersStale | kTreeQueueIncomplete);
    m_viewFlags |= kViewUserPanelShown;
    m_micQueue.setCallback(this);
    m_treeFlags |= kTreeExpanded;
    m_viewFlags &= ~(kViewUserRecordIn | kViewUserListIn);
    m_videoLogic.setMyUserId(m_roomLogic.getMyUserId());
    m_videoLogic.setParent(this);
    m_proxy.setRoomWidget(this);
    initConnections();
    CLogManager::Log_Main_Append(0, u"roomWidget finish.");
}

roomWidget::~roomWidget()
{
    removeTalkHook();
    releaseImageLists();
    if (m_speedTest)
        m_speedTest->deleteLater();
    m_micQueue.setCallback(nullptr);
    // Each tree is a child of its view and so outlives it; it stops watching the view while the view is whole.
    for (UIVTreeScene *tree : { m_userTree, m_queueTree, m_managerTree }) {
        if (tree)
            tree->SetView(nullptr);
    }
}

ZelAudioClientApp *roomWidget::clientApp()
{
    return ::clientApp();
}

void roomWidget::setParentWnd(QWidget *parent)
{
    setParent(parent);
    // Floating, the user panel covers the main window's left edge rather than only the room view's.
    if (m_ui.leftmainwidget)
        m_ui.leftmainwidget->setOuterWnd(parent);
}

QRect roomWidget::floatUserlistView(QString name)
{
    if (name != QLatin1String("leftmainwidget") || !m_ui.leftmainwidget)
        return QRect();
    const QWidget *panel = m_ui.leftmainwidget;
    return QRect(panel->mapToGlobal(QPoint(0, 0)), QSize(kFloatingPanelWidth, panel->height()));
}

void roomWidget::onImageData(int unused1, int unused2, const uchar *bytes, int size, int width, int height)
{
    Q_UNUSED(unused1)
    Q_UNUSED(unused2)
    // The painter copies size bytes: a frame without bytes or with a negative measure is dropped.
    if (!bytes || size <= 0 || width <= 0 || height <= 0)
        return;
    // The receivers only read the frame; the signal's parameter type is the plug-ins' contract.
    emit postimagedata(const_cast<quint8 *>(bytes), uint(size), uint(width), uint(height));
}

ZelImageList *roomWidget::getImageList(const QString &name)
{
    auto it = m_imageLists.constFind(name);
    if (it != m_imageLists.constEnd())
        return it.value();
    ZelImageList *list = CreateImageList();
    m_imageLists.insert(name, list);
    return list;
}

void roomWidget::releaseImageLists()
{
    for (ZelImageList *list : qAsConst(m_imageLists))
        ReleaseImageList(list);
    m_imageLists.clear();
}

bool roomWidget::isMicCardRoom()
{
    const uint mode = m_roomLogic.get_appmode();
    return mode == 0 || mode == 3;
}

void roomWidget::subscribe(uint64_t uid, bool on)
{
    CLogManager::Log_Main_Append(0, u"roomWidget::subscribe, uid=%I64u, on=%d.", uid, on ? 1 : 0);
    m_anchorTicker.subscribeAnchor(uid, on);
}

QString roomWidget::getUserName(uint64_t uid) const
{
    UserRoomInfo record;
    if (!readRoomUser(clientApp(), uid, &record))
        return QString::number(uid);
    const QString name
        = NoticeReader(&record, int(sizeof record)).text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    return name.isEmpty() ? QString::number(uid) : name;
}

QString roomWidget::identityName(uint32_t identity)
{
    static const QMap<uint32_t, const char *> keys { { 0, "IDS_IDENTITY_VT" }, { 1, "IDS_IDENTITY_GT" },
        { 2, "IDS_IDENTITY_VIP" }, { 4, "IDS_IDENTITY_CA" }, { 6, "IDS_IDENTITY_MA_ALL" }, { 8, "IDS_IDENTITY_VP" },
        { 16, "IDS_IDENTITY_OW" }, { 128, "IDS_IDENTITY_SUPPER" } };
    const char *key = keys.value(identity, nullptr);
    return key ? GetString(QLatin1String(key)) : QString();
}

void roomWidget::changeRoleHeadPic(quint64 anchorId)
{
    // The ticker page reloads the anchor's picture when told the role header again.
    m_anchorTicker.setRoleHeader(anchorId);
}

void roomWidget::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id != 0 && id == m_noticeRequestTimer) {
        killTimer(id);
        m_noticeRequestTimer = 0;
        m_notice.reqnoticeinfo(1, m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
        return;
    }
    if (id != 0 && id == m_treeRefreshTimer) {
        killTimer(id);
        m_treeRefreshTimer = 0;
        rebuildManagerList();
        return;
    }
    if (id != 0 && id == m_userCountTimer) {
        refreshMemberCount();
        resortUserTree();
        rebuildManagerList();
        return;
    }
    if (id != 0 && id == m_leaveBatchTimer) {
        runLeaveBatch();
        return;
    }
    if (id != 0 && id == m_micStateTimer) {
        retryMicStates();
        return;
    }
    if (id != 0 && id == m_dragRestoreTimer) {
        restoreDraggedUser();
        return;
    }
    if (id != 0 && id == m_divertTimer) {
        onDivertTimer();
        return;
    }
    if (id != 0 && id == m_micLevelTimer) {
        m_roomLogic.refreshDeviceLevel(roomLogic::kMicrophone);
        return;
    }
    if (id != 0 && id == m_speakerLevelTimer) {
        m_roomLogic.refreshDeviceLevel(roomLogic::kSpeaker);
        return;
    }
    // An id the view does not hold belongs to nothing any more: it would repeat for ever.
    killTimer(id);
}

void roomWidget::restartTimer(int &timerId, int interval, Qt::TimerType type)
{
    if (timerId != 0)
        killTimer(timerId);
    timerId = startTimer(AppClock::interval(interval), type);
}

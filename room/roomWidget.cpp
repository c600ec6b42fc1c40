#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/IMainWnd.h"
#include "zelui/TextEscapes.h"
#include "zelui/ZelImageList.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A stored key name longer than this is not a key name; the engine fills the name buffer to the length it
// reports, so the buffer is never sized from a value beyond it.
constexpr int32_t kMaxHotkeyNameBytes = 1024;

QString userName(const NoticeReader &record, uint64_t uid)
{
    const QString name = record.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits);
    return name.isEmpty() ? QString::number(uid) : name;
}

} // namespace

roomWidget::roomWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("room.view"));
    m_roomLogic.setRoomView(this);
    m_micQueue.setParent(this);
}

roomWidget::~roomWidget()
{
    for (ZelImageList *list : qAsConst(m_imageLists))
        ReleaseImageList(list);
    m_imageLists.clear();
}

ZelAudioClientApp *roomWidget::clientApp()
{
    return ::clientApp();
}

void roomWidget::setParentWnd(QWidget *parent)
{
    setParent(parent);
}

void roomWidget::initWebViews()
{
    if (m_userList)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_userList = new QListWidget(this);
    m_userList->setObjectName(QStringLiteral("userlist"));
    layout->addWidget(m_userList);
    showUserInfoList();
}

void roomWidget::initAfterLogin()
{
    m_roomLogic.loadMusicPlayerChoice();
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    const int32_t nameLength = engine->getHotkeyNameLen();
    if (nameLength < 0 || nameLength > kMaxHotkeyNameBytes) {
        CLogManager::Log_Main_Append(0, u"roomWidget::initAfterLogin, bad hotkey name length %d.", nameLength);
        return;
    }
    std::vector<char> name(size_t(nameLength) + 1, '\0');
    int32_t mode = 0;
    int32_t code = 0;
    if (!engine->getHotkey(&mode, &code, name.data()))
        return;
    engine->applyHotkey(mode, code);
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

void roomWidget::subscribe(uint64_t uid, bool on)
{
    CLogManager::Log_Main_Append(0, u"roomWidget::subscribe, uid=%I64u, on=%d.", uid, on ? 1 : 0);
    m_videoTick.subscribeAnchor(uid, on);
}

void roomWidget::updateSaveButtons()
{
    if (!m_headBar)
        return;
    auto *save = m_headBar->findChild<QWidget *>(QStringLiteral("savezone"));
    auto *saved = m_headBar->findChild<QWidget *>(QStringLiteral("savedzone"));
    if (!save || !saved)
        return;
    const bool isSaved = m_roomLogic.isZoneSaved();
    saved->setVisible(isSaved);
    save->setVisible(!isSaved);
}

void roomWidget::refreshMemberCount()
{
    if (!m_headBar)
        return;
    if (auto *members = m_headBar->findChild<QLabel *>(QStringLiteral("members")))
        members->setText(QString::number(m_roomLogic.groupUserCount()));
}

void roomWidget::refreshZoneTitle()
{
    if (!m_headBar)
        return;
    auto *label = m_headBar->findChild<QLabel *>(QStringLiteral("head_zonename"));
    if (!label)
        return;
    const QString name = m_roomLogic.getZoneName();
    // The head bar's own face for the name, at 12 points.
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    const QFontMetrics metrics(font);
    label->setFixedHeight(metrics.height());
    if (QWidget *strip = label->parentWidget(); strip && strip != m_headBar)
        strip->setFixedHeight(metrics.height() + 4);
    // The label keeps between 50 and 195 pixels; the name is cut only when it needs more.
    const int width = std::clamp(metrics.horizontalAdvance(name) + 2, 50, 195);
    label->setFixedWidth(width);
    label->setText(metrics.elidedText(name, Qt::ElideRight, width));
    label->setToolTip(escapeAngleBrackets(name));
}

void roomWidget::clearHeadBar()
{
    if (!m_headBar)
        return;
    if (auto *label = m_headBar->findChild<QLabel *>(QStringLiteral("head_zonename"))) {
        label->clear();
        label->setToolTip(QString());
    }
    for (const char *name : { "airlinktip", "signintip", "savedzone" }) {
        if (auto *widget = m_headBar->findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    }
    if (auto *save = m_headBar->findChild<QWidget *>(QStringLiteral("savezone")))
        save->show();
    m_headBar->hide();
}

QString roomWidget::getUserName(uint64_t uid) const
{
    ZelAudioClientApp *engine = clientApp();
    UserRoomInfo record;
    std::memset(&record, 0, sizeof record);
    if (!engine || !engine->getGroupUserInfo(uid, &record))
        return QString::number(uid);
    return userName(NoticeReader(&record, int(sizeof record)), uid);
}

uint roomWidget::in_zoneid()
{
    emit exit_fullscreen_player();
    return m_roomLogic.getZoneId();
}

void roomWidget::changeRoleHeadPic(quint64 anchorId)
{
    Q_UNUSED(anchorId)
}

void roomWidget::on_exit2hall()
{
    CLogManager::Log_Main_Append(0, u"roomWidget::on_exit2hall, zone=%u.", m_roomLogic.getZoneId());
    before_exit_release();
    m_roomLogic.exit_room();
    clearHeadBar();
    showHallOfParent();
}

void roomWidget::before_exit_release()
{
    emit exit_fullscreen_player();
    if (m_userList)
        m_userList->clear();
    m_micQueue.reset();
}

void roomWidget::updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname)
{
    m_keyType = keytype;
    m_keyCode = keycode;
    m_keyName = keyname;
}

void roomWidget::showUserInfoList()
{
    if (m_userList)
        m_userList->setVisible(m_userListShown);
}

void roomWidget::loadUserTree()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !m_userList)
        return;
    const uint32_t count = engine->getGroupUserCount();
    if (count == 0) {
        m_userList->clear();
        return;
    }
    // The group's users are read in one block; a count past any real group is a fault of the engine.
    constexpr uint32_t kMaxGroupUsers = 65535;
    const uint32_t wanted = qMin(count, kMaxGroupUsers);
    std::vector<UserRoomInfo> records(wanted);
    std::memset(records.data(), 0, records.size() * sizeof(UserRoomInfo));
    if (!engine->getGroupUserList(wanted, records.data()))
        return;
    m_userList->clear();
    for (const UserRoomInfo &record : records) {
        const NoticeReader reader(&record, int(sizeof record));
        const uint64_t uid = reader.value<uint64_t>(UserRoomInfo::kUserIdOffset);
        auto *item = new QListWidgetItem(userName(reader, uid), m_userList);
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(uid));
    }
}

void roomWidget::showHallOfParent()
{
    // The main window lives above the room; only a parent that is one is asked for the hall state.
    if (auto *main = dynamic_cast<IMainWnd *>(parentWidget()))
        main->showhall();
}

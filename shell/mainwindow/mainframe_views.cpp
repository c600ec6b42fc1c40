// The hall and room states of the window and the title bar buttons that switch between them.
#include "shell/mainwindow/mainframe.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "shell/mainwindow/ImageButton.h"
#include "shell/mainwindow/headWidget.h"
#include "shell/popups/broadcastmgr.h"
#include "zelui/ElementPainter.h"
#include "zelui/UIButton.h"
#include "zelui/edBase.h"
#include "zelui/treeNotifyData.h"

#include <QPushButton>

#include <algorithm>

namespace {

// The least width of the button that leads back to the room.
constexpr int kReturnRoomWidth = 120;

} // namespace

// Creates the two return buttons and connects the title bar and the hall. Both buttons start
// hidden at nearly the same spot in the upper left corner; showroom and showhall decide which is
// seen and never show both together.
void mainframe::initTitleBar()
{
    if (QWidget *title = getTitleWidget())
        title->installEventFilter(this);

    m_return2hall = new QPushButton(this);
    m_return2hall->setObjectName(QStringLiteral("return2hall"));
    m_return2hall->setMinimumSize(15, 21);
    m_return2hall->setMaximumSize(15, 21);
    m_return2hall->setGeometry(16, 15, 15, 21);
    m_return2hall->setProperty("ontoolbar", true);
    // A click on the button must not take the keyboard away from the widget the user was typing
    // in.
    m_return2hall->setFocusPolicy(Qt::NoFocus);
    m_return2hall->hide();
    AudioApplication *app = AudioApplication::instance();
    if (app)
        m_return2hall->setToolTip(app->GetString(QStringLiteral("BACK_TO_HALL")));
    m_return2hall->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/client/room_return_normal.png) 0 0 no-repeat;}"
                       "QPushButton:hover{border-image:url(:/client/room_return_hover.png) 0 0 no-repeat;}"
                       "QPushButton:pressed{border-image:url(:/client/room_return_down.png) 0 0 no-repeat;}"));

    auto *return2room = new UIButton(this);
    return2room->SetImageList(m_roomView.getImageList(QStringLiteral("room")));
    return2room->setObjectName(QStringLiteral("return2room"));
    // Equal least and greatest widths fix the button's size, so fitReturnRoomButton has to move
    // both limits when the label needs more room.
    return2room->setMinimumSize(kReturnRoomWidth, 20);
    return2room->setMaximumSize(kReturnRoomWidth, 20);
    return2room->setGeometry(15, 15, kReturnRoomWidth, 20);
    return2room->setProperty("ontoolbar", true);
    return2room->setFocusPolicy(Qt::NoFocus);
    return2room->hide();
    initReturnRoomItem(return2room);
    m_return2room = return2room;

    connect(m_headToolBar.feedbackButton(), &QPushButton::clicked, this, &mainframe::onclick_feedback);
    // Queued because onclick_dropdown blocks in the menu's own event loop: the button finishes
    // handling its click first, and the menu opens afterwards.
    connect(
        m_headToolBar.settingButton(), &QPushButton::clicked, this, &mainframe::onclick_dropdown, Qt::QueuedConnection);
    connect(m_headToolBar.logoutButton(), &QPushButton::clicked, this, &mainframe::on_logoutRoom);
    connect(m_headToolBar.clothesButton(), &QPushButton::clicked, this, &mainframe::on_audioKemClothes);
    connect(m_return2hall, &QPushButton::clicked, this, &mainframe::onclick_2hall);
    connect(return2room, &UIButton::clicked, this, &mainframe::onclick_2room);
    connect(return2room, &UIButton::triggerNotify, this, &mainframe::on_backroom_notify);

    // The hall reaches the room view and this window through its signals; a signal's answer is the slot's.
    connect(&m_hallView, &hallWidget::current_zone, &m_roomView, &roomWidget::in_zoneid, Qt::DirectConnection);
    // A direct connection runs the slot inside the emit, so its return value is there when the
    // emit returns. A queued one would discard it.
    connect(&m_hallView, &hallWidget::current_group, &m_roomView, &roomWidget::in_groupid, Qt::DirectConnection);
    connect(&m_hallView, &hallWidget::show_room, this, &mainframe::showroom);
    connect(&m_hallView, &hallWidget::room_release, &m_roomView, &roomWidget::on_exit2hall);
    connect(&m_hallView, &hallWidget::changeRoleHeadPic, &m_roomView, &roomWidget::changeRoleHeadPic);
    connect(&m_hallView, &hallWidget::roleId, &m_roomView, &roomWidget::roleId, Qt::DirectConnection);
    connect(&m_hallView, &hallWidget::quitroomquery, this, &mainframe::quitroomquery, Qt::DirectConnection);
}

// Gives the button a single item made of three elements: the item itself, the back picture and the
// text. The names set here are the keys other methods use: setReturnRoomId finds the text by
// "g100" and "default.label", and on_backroom_notify compares the names of clicked elements.
void mainframe::initReturnRoomItem(UIButton *button)
{
    edBase elements[3];
    edBase &item = elements[0];
    item.setName("item");
    item.setType(edBase::TypeItem);
    // Replaces the name "item" set above with "g100", which setReturnRoomId builds in the same
    // way; the two must stay alike.
    item.setName(QStringLiteral("g%1").arg(100).toStdString());

    edBase &back = elements[1];
    back.setName("back.btn");
    back.setType(edBase::TypeButton);
    // The seven numbers go into consecutive 32-bit fields from AtLayout on, four bytes apart: the
    // third, 21, lands at AtLayout + 8.
    const int backGeometry[] = { 34, 20, 21, 1, 0, -1000, -1000 };
    for (int i = 0; i < 7; ++i)
        back.setI32(edBase::AtLayout + 4 * i, backGeometry[i]);
    back.setU8(72, 1);
    // Normal, hover, pressed and disabled pictures of the "room" image list, twice.
    const uint16_t images[] = { 91, 92, 93, 91 };
    // Each picture number takes two bytes, so the first set fills offsets 74 to 81 and the second
    // 84 to 91. For i = 1, picture 92 is written at 76 and at 86.
    for (int i = 0; i < 4; ++i) {
        back.setU16(74 + 2 * i, images[i]);
        back.setU16(84 + 2 * i, images[i]);
    }

    edBase &label = elements[2];
    label.setName("default.label");
    label.setType(edBase::TypeStateText);
    const int labelGeometry[] = { 4192, 200, 16, 21, 4, 4, -1000 };
    for (int i = 0; i < 7; ++i)
        label.setI32(edBase::AtLayout + 4 * i, labelGeometry[i]);
    label.setU8(76, 1);
    // Four text fields of 32 bytes lie back to back: 77 + 32 = 109, then 141, then 173. Changing
    // one length means moving the offsets that follow.
    label.setTextAt(77, 32, "back.normal");
    label.setTextAt(109, 32, "white");
    label.setTextAt(141, 32, "back.down");
    label.setTextAt(173, 32, "white");
    // setReturnRoomId overwrites this text with the label for the current zone.
    label.setWideText(u"10080");

    button->SubItem_InsertItem(button->SubItem_Count(), elements, 3);
    button->Layout();
}

void mainframe::onclick_2hall()
{
    showhall();
}

void mainframe::onclick_2room()
{
    showroom();
}

// Handles clicks that the button reports for one of its elements. The picture and the text both
// lead back to the room, but only with mark 1; other notifications are ignored. The button's
// ordinary clicked signal goes through onclick_2room instead.
void mainframe::on_backroom_notify(treeNotifyData *notify)
{
    if (!notify || notify->kind != treeNotifyData::KindElementClick || !notify->element)
        return;
    const edBase &element = *notify->element;
    if ((element.nameIs("back.btn") || element.nameIs("default.label")) && element.mark() == 1)
        showroom();
}

// Switches the window to the room state; showhall is its counterpart. Whatever one of them shows
// or hides, the other has to set as well, or a button of the wrong state stays visible.
void mainframe::showroom()
{
    // A negative y puts the icon above the top edge and leaves the corner to the return button.
    // showhall moves it back to (15, 8) only when the user is in no room.
    setWindowIconPt(QPoint(15, -50));
    m_return2room->hide();
    m_hallView.hide();
    m_roomView.show();
    m_headToolBar.logoutButton()->show();
    m_return2hall->show();
    m_roomHead->show();
    emit showExitRB(true);
    update();
    // The room view's own stored choice of its user list.
    m_roomView.showUserInfoList((m_roomView.viewFlags() & roomWidget::kViewUserPanelShown) != 0);
}

void mainframe::on_logoutRoom()
{
    // The question is asked only of a user who is on the microphone or queued for it; others leave
    // at once. Any answer but 1 keeps the user in the room.
    if (isOnMicOrQueued() && askMain("IDS_ONMIC_EXIT", "IDS_TIPS", 0, 1) != 1)
        return;
    CLogManager::Log_Main_Append(0, u"mainframe::on_logoutRoom");
    m_roomHead->hide();
    emit showExitRB(false);
    // The room view leaves and then asks for the hall state.
    m_roomView.on_exit2hall();
}

void mainframe::showhall()
{
    m_roomView.hide();
    m_hallView.show();
    m_return2hall->hide();
    m_headToolBar.logoutButton()->hide();
    // Going to the hall does not leave the room. While the user is still in one, the button back
    // to it takes the corner and the icon stays away; otherwise the button goes and the icon
    // returns.
    if (m_roomView.isInRoom()) {
        m_return2room->show();
        m_roomHead->hide();
    } else {
        m_return2room->hide();
        setWindowIconPt(QPoint(15, 8));
    }
    emit showExitRB(false);
    m_hallView.refreshOnShow();
    update();
}

// Writes the current zone id into the return button's label and then refits the button, because
// the new text may have another width.
void mainframe::setReturnRoomId()
{
    auto *button = qobject_cast<UIButton *>(m_return2room);
    if (!button)
        return;
    // The bundle's text carries one number placeholder; it is filled without handing the text to a printf.
    QString label = GetString(QStringLiteral("IDS_RETURN_ROOMID"));
    const QString zone = QString::number(m_roomView.in_zoneid());
    // Either spelling of the placeholder is accepted: with zone 10080, "Room %u" and "Room %d"
    // both become "Room 10080". A text without a placeholder stays as it is.
    for (const char *placeholder : { "%u", "%d" })
        label.replace(QLatin1String(placeholder), zone);
    // This element carries just a name and a text; the UpdateWideText flag asks for the text alone
    // to be taken over from it.
    edBase element;
    element.setName("default.label");
    element.setWideText(label.toStdU16String());
    button->SubItem_SetSubItem(QStringLiteral("g%1").arg(100).toLatin1().constData(), &element, edBase::UpdateWideText);
    fitReturnRoomButton(button);
}

void mainframe::fitReturnRoomButton(UIButton *button)
{
    // The label takes its text's width; the button grows with it, so a long zone id is never cut.
    const edBaseVector *elements = button->SubItem_Elements(0);
    if (!elements)
        return;
    // The elements are laid out in an area 10000 wide rather than in the button's present width,
    // so that an earlier, narrower size does not limit the measurement.
    const QVector<QRect> rects = ElementPainter::layout(*elements, QRect(0, 0, 10000, button->height()));
    int needed = 0;
    for (int i = 0; i < rects.size(); ++i) {
        const edBase &each = (*elements)[std::size_t(i)];
        // QRect::right() is the last pixel inside, hence the 1 added. An element from x = 34 with
        // width 100 has right() 133; with a right margin of 4 it needs 133 + 1 + 4 = 138, so the
        // button becomes 138 wide. A margin that is not set counts as 0, and empty rectangles are
        // skipped.
        const int right = each.i32(edBase::AtRight);
        if (!rects[i].isEmpty())
            needed = std::max(needed, rects[i].right() + 1 + (right == edBase::kNotSet ? 0 : right));
    }
    // Short labels keep the usual 120; only a larger need widens the button.
    const int width = std::max(kReturnRoomWidth, needed);
    // Both limits are moved before the resize, which would otherwise be held to the old fixed
    // width. The final Layout places the elements in the new size.
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
    button->resize(width, button->height());
    button->Layout();
}

void mainframe::showZoneInfo()
{
    // Without a room head the request is dropped.
    if (m_roomHead)
        m_roomHead->on_click_zonename();
}

void mainframe::showRoomBroadcastWnd(uint32_t zoneId, uint64_t groupId, const QString &groupName)
{
    broadcastmgr::instance()->showRoomBroadcastWnd(zoneId, groupId, groupName);
}

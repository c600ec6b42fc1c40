// The room window's layout: every pane, list, page view and input box, built once by the constructor.
#include "room/roomWidget.h"

#include "framework/ExpandBtn.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "live/vedioStageWidget.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIRichEdit.h"

#include <QFrame>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The left column's one width. The mic band, both splitters, the lists and the panel around them
// are fixed to it, and kRightPaneMinWidth subtracts it: 952 - 260 - 1 = 691. A new value here
// moves the right pane's minimum with it.
constexpr int kLeftWidth = 260;
// The notice, the mic card and the white block share this height, so showing one of them in place
// of another leaves the chat below at the same top edge.
constexpr int kPaneHeight = 246;
constexpr QSize kRoomMinimum(952, 648);
// The right pane as narrow as the smallest room leaves it, beside the left pane and its 1-pixel separator: the
// notice and the mic card keep their links (the notice's Edit, Save and Cancel at its right edge) inside it.
constexpr int kRightPaneMinWidth = kRoomMinimum.width() - kLeftWidth - 1;

// The two text styles of the mic band and the user-list header.
const char kText13Style[] = "*{\n  font-size: 13px;\n  font-family: \"Microsoft YaHei\";\n  color: rgb(70, 141, 195);\n"
                            "  line-height: 1.846;\n  position: absolute;\n  left: 11px;\n  top: 80.854px;\n"
                            "  z-index: 190;\n}";
const char kText12Style[]
    = "*{\n  font-size: 12px;\n  font-family: \"Microsoft YaHei\";\n  color: rgb(123, 135, 153);\n"
      "  line-height: 2;\n  position: absolute;\n  left: 136px;\n  top: 80.711px;\n"
      "  z-index: 225;\n}";
// sizeof counts the closing zero of the literal, hence the - 1. Any edit that changes a style's
// length stops the build until the number here is changed too.
static_assert(sizeof kText13Style - 1 == 176, "the 13-pixel style is 176 characters");
static_assert(sizeof kText12Style - 1 == 174, "the 12-pixel style is 174 characters");

// The line is a plain child at its parent's top edge, in no layout, so it takes no room from the
// widgets laid out there. It is 281 wide while its parents are 260: a child is clipped to its
// parent, so the last 21 pixels are cut and the line reaches both edges.
QLabel *separator(QWidget *parent, const char *style)
{
    auto *line = new QLabel(parent);
    line->setGeometry(0, 0, 281, 1);
    line->setStyleSheet(QLatin1String(style));
    return line;
}

// The room's buttons, lists and bar are worked with the mouse: a click on them leaves the keyboard with the box
// the user types in.
void leaveTheKeys(QWidget *widget)
{
    // NoFocus also takes the widget out of the Tab order. Mouse clicks still reach it, and code
    // can still give it the focus with setFocus.
    widget->setFocusPolicy(Qt::NoFocus);
}

// The button belongs to its parent and gets no size here: the caller fixes the size and puts it
// into a layout. The object name is what style sheets and findChild can address it by.
QPushButton *flatButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    leaveTheKeys(button);
    return button;
}

// Shared by the manager and the user list, which differ in name, parent and background only. The
// width is fixed after the Expanding policy is set, so only the height is left for the splitter or
// layout to change.
QGraphicsView *treeView(QWidget *parent, const char *name, const char *style)
{
    auto *view = new QGraphicsView(parent);
    view->setObjectName(QLatin1String(name));
    leaveTheKeys(view);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->setFixedWidth(kLeftWidth);
    view->setStyleSheet(QLatin1String(style));
    return view;
}

// Both arguments after the type may be left out with nullptr. A view without a parent gets one
// when the layout it is added to is set on a widget, so the caller must add it to a layout that
// ends up on one. A null name leaves the view without an object name.
cusWebCtrl *pageView(QWidget *parent, const char *name)
{
    auto *view = new cusWebCtrl(parent);
    if (name)
        view->setObjectName(QLatin1String(name));
    view->setContentsMargins(0, 0, 0, 0);
    return view;
}

// The box is a child of a page view and in no layout, so it floats over the page and moves with
// it. The geometry is only a start: nothing resizes the box along with its page, so whoever shows
// it has to place it first.
UIRichEdit *inputBox(QWidget *parent, const char *name, int limit, const char *style)
{
    auto *box = new UIRichEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(10, 10, 100, 22);
    box->limit_text(limit);
    box->setStyleSheet(QLatin1String(style));
    return box;
}

} // namespace

// Works through m_ui from the inside out. Several layouts are filled before they have a widget:
// leftlayout goes to leftmainwidget, RightView to rightmainwidget and ClientLayoutH to clientArea,
// and only at that setLayout do the widgets added so far become children there. The order of the
// addWidget calls is the order on the screen. It must run once only, since a widget that already
// has a layout refuses a second one.
void roomWidget::setupUi()
{
    RoomWidgets &ui = m_ui;

    // 1-2. The view and its root.
    setMinimumSize(kRoomMinimum);
    // Given this, the layout is installed on the view at once. Root and the hidden stage are added
    // to it near the end of the method.
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    ui.Root = new QWidget(this);
    ui.Root->setObjectName(QStringLiteral("Root"));
    ui.Root->setStyleSheet(QStringLiteral("QWidget#Root{background-color:transparent;}"));
    auto *mainLayoutV = new QVBoxLayout(ui.Root);
    mainLayoutV->setObjectName(QStringLiteral("MainLayoutV"));
    mainLayoutV->setSpacing(0);
    mainLayoutV->setContentsMargins(0, 0, 0, 0);

    // 3-5. The left pane's layouts.
    auto *leftlayout = new QVBoxLayout;
    leftlayout->setObjectName(QStringLiteral("leftlayout"));
    // Has no parent yet. It gets one when leftlayout, which holds it, is set on leftmainwidget.
    ui.leftmainlayout = new QSplitter(Qt::Vertical);
    ui.leftmainlayout->setObjectName(QStringLiteral("leftmainlayout"));
    ui.leftmainlayout->setFixedWidth(kLeftWidth);
    // A drag on the handle stops at a pane's minimum height instead of closing the pane, so the
    // mic queue never shrinks below its 70 pixels by dragging.
    ui.leftmainlayout->setChildrenCollapsible(false);
    ui.leftmainlayout->setHandleWidth(0);
    ui.leftmainlayout->setContentsMargins(0, 0, 0, 0);
    ui.leftmainlayout->setGeometry(0, 0, kLeftWidth, 552);
    ui.leftmainlayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The row of panes from left to right: left panel, separator, expand strip, right pane, game
    // panel. Hidden members keep their place in the row but take no width, so panes can be shown
    // and hidden without rebuilding it.
    ui.ClientLayoutH = new QHBoxLayout;
    ui.ClientLayoutH->setObjectName(QStringLiteral("ClientLayoutH"));
    ui.ClientLayoutH->setSpacing(0);
    ui.ClientLayoutH->setContentsMargins(0, 0, 0, 0);

    // 6. The mic band.
    ui.micwidget = new QWidget;
    ui.micwidget->setObjectName(QStringLiteral("micwidget"));
    ui.micwidget->setGeometry(0, 0, kLeftWidth, 40);
    ui.micwidget->setFixedSize(kLeftWidth, 40);
    ui.micwidget->setStyleSheet(
        QStringLiteral("background-color: rgb(251, 255, 255);border-color: rgb(255, 255, 255);"));
    auto *micLayout = new QHBoxLayout(ui.micwidget);
    micLayout->setContentsMargins(5, 0, 0, 0);
    micLayout->setSpacing(4);
    separator(ui.micwidget, "background-color: rgb(227, 238, 238);border-color: rgb(227, 238, 238);");
    ui.micband = new QWidget(ui.micwidget);
    ui.micband->setObjectName(QStringLiteral("micband"));
    ui.micband->setFixedHeight(40);
    ui.micband->setMinimumWidth(0);
    // 16777215 is Qt's largest widget size and means no upper limit. With the minimum of 0, the
    // layout may give the band any width, while its height stays 40.
    ui.micband->setMaximumWidth(16777215);
    ui.micband->setStyleSheet(QStringLiteral("background-color: rgb(251, 255, 255);border-color: rgb(251, 255, 255);"));
    micLayout->addWidget(ui.micband);
    ui.mcb_mode = new QLabel(ui.micwidget);
    ui.mcb_mode->setObjectName(QStringLiteral("mcb_mode"));
    ui.mcb_mode->setStyleSheet(QLatin1String(kText13Style));
    micLayout->addWidget(ui.mcb_mode);
    ui.mcb_dropdown = flatButton(ui.micwidget, "mcb_dropdown");
    ui.mcb_dropdown->move(71, 15);
    ui.mcb_dropdown->setFixedSize(8, 8);
    micLayout->addWidget(ui.mcb_dropdown);
    ui.mcb_time = new QLabel(ui.micwidget);
    ui.mcb_time->setObjectName(QStringLiteral("mcb_time"));
    ui.mcb_time->setGeometry(80, 5, 42, 0);
    ui.mcb_time->setAlignment(Qt::AlignCenter);
    ui.mcb_time->setStyleSheet(QLatin1String(kText12Style));
    micLayout->addWidget(ui.mcb_time);
    // Takes the spare width between the time and the buttons, which keeps the button group at the
    // band's right end.
    micLayout->addStretch();
    auto *buttonGroup = new QWidget(ui.micwidget);
    buttonGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    buttonGroup->setMinimumWidth(125);
    buttonGroup->setMaximumWidth(150);
    buttonGroup->setFixedHeight(40);
    auto *groupLayout = new QHBoxLayout(buttonGroup);
    groupLayout->setContentsMargins(0, 13, 8, 0);
    groupLayout->setSpacing(7);
    groupLayout->addStretch();
    // Four slots with two buttons each. Both buttons of a slot lie at its top left corner, with no
    // layout between them, so they cover the same spot and one is meant to be seen at a time.
    for (int i = 0; i < 4; ++i) {
        auto *opera = new QWidget(buttonGroup);
        opera->setObjectName(QStringLiteral("mic_opera%1").arg(i + 1));
        // The first three slots have one fixed width; the last may grow from 32 to 40 pixels.
        if (i < 3) {
            opera->setFixedWidth(32);
        } else {
            opera->setMinimumWidth(32);
            opera->setMaximumWidth(40);
        }
        opera->setStyleSheet(QStringLiteral(" border: 0px solid #32435E;"));
        for (int j = 0; j < 2; ++j) {
            auto *button = new QPushButton(opera);
            button->setFlat(true);
            leaveTheKeys(button);
            if (i == 0)
                button->setGeometry(0, 0, 32, 0);
            // The second button of each slot starts hidden. An explicit hide lasts when the parent
            // is shown, so it appears only after a show or setVisible call of its own.
            if (j == 1)
                button->hide();
            // The flat array holds the slots' pairs one after another: the first button of slot i
            // is at 2 * i and the second right after it. For the third slot, i = 2, these are 4
            // and 5. Code that uses micButtons relies on this order.
            ui.micButtons[2 * i + j] = button;
        }
        ui.mic_opera[i] = opera;
        groupLayout->addWidget(opera);
    }
    micLayout->addWidget(buttonGroup);

    // 7-8. The left pane: the band, then the splitter with the mic queue first.
    leftlayout->addWidget(ui.micwidget);
    leftlayout->addWidget(ui.leftmainlayout);
    ui.micqueue_listview = new QGraphicsView;
    ui.micqueue_listview->setObjectName(QStringLiteral("micqueue_listview"));
    leaveTheKeys(ui.micqueue_listview);
    ui.micqueue_listview->setStyleSheet(QStringLiteral("background-color: rgb(251, 255, 255);"));
    ui.micqueue_listview->setFixedWidth(kLeftWidth);
    // Between this and the maximum below, the queue's height can run from 70 to 300 pixels,
    // whatever the splitter is given.
    ui.micqueue_listview->setMinimumHeight(70);
    ui.micqueue_listview->setMaximumHeight(300);
    // The first widget added becomes pane 0 of the splitter. The stretch factors set further down
    // count on this order.
    ui.leftmainlayout->addWidget(ui.micqueue_listview);

    // 9. The left container: the user-list header, then the manager and user lists.
    auto *leftContainer = new QWidget;
    leftContainer->setFixedWidth(kLeftWidth);
    leftContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *containerLayout = new QVBoxLayout(leftContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    auto *header = new QWidget(leftContainer);
    header->setObjectName(QStringLiteral("leftviewwidget"));
    header->setGeometry(0, 0, kLeftWidth, 41);
    header->setFixedSize(kLeftWidth, 41);
    header->setStyleSheet(QStringLiteral("background-color:#F5FBFB;"));
    header->setStyleSheet(QStringLiteral(
        "QWidget#leftviewwidget{background-color: rgb(251, 255, 255);border-color: rgb(251, 255, 255);}"));
    // The same kind of line as on the mic band, here at the header's top edge, in grey.
    separator(header, "QLabel{background-color: #bebebe;border-color: #bebebe;}");
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setSpacing(16);
    headerLayout->setContentsMargins(10, 12, 8, 12);
    ui.currentZoneClients = new QLabel(header);
    ui.currentZoneClients->setObjectName(QStringLiteral("currentZoneClients"));
    ui.currentZoneClients->setStyleSheet(QLatin1String(kText13Style));
    headerLayout->addWidget(ui.currentZoneClients);
    headerLayout->addStretch();
    auto *buttonBox = new QWidget(header);
    // The size is exactly what the three buttons need: 3 * 16 for the buttons and 2 * 16 for the
    // gaps make 80, and 16 plus the bottom margin of 2 makes 18. Another button or another spacing
    // needs a new size here.
    buttonBox->setFixedSize(80, 18);
    auto *boxLayout = new QHBoxLayout(buttonBox);
    boxLayout->setSpacing(16);
    boxLayout->setContentsMargins(0, 0, 0, 2);
    // Each pair holds the address of a member of m_ui and the object name for it, so writing
    // through slot fills the member itself. The order in the list is the order of the buttons from
    // left to right.
    for (auto [slot, name] :
        { std::pair { &ui.mgr_location, "mgr_location" }, std::pair { &ui.mgr_expand_mgrlist, "mgr_expand_mgrlist" },
            std::pair { &ui.mgr_expand_usrlist, "mgr_expand_usrlist" } }) {
        *slot = flatButton(buttonBox, name);
        (*slot)->setFixedSize(16, 16);
        boxLayout->addWidget(*slot);
    }
    headerLayout->addWidget(buttonBox);
    containerLayout->addWidget(header);

    // The lower splitter, nested in the second pane of leftmainlayout: managers above, users
    // below.
    auto *vl_usr = new QSplitter(Qt::Vertical, leftContainer);
    vl_usr->setObjectName(QStringLiteral("vl_usr"));
    vl_usr->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    vl_usr->setContentsMargins(0, 0, 0, 0);
    vl_usr->setChildrenCollapsible(false);
    // One pixel of handle shows as a thin line between the two lists, unlike the outer splitter,
    // whose handle has no width.
    vl_usr->setHandleWidth(1);
    vl_usr->setFixedWidth(kLeftWidth);
    // Caption and manager list share this panel, so hiding the panel takes both away and leaves
    // the whole splitter to the user list.
    ui.managerPanel = new QWidget;
    ui.managerPanel->setFixedWidth(kLeftWidth);
    ui.managerPanel->setMinimumSize(300, 100);
    // The cap of 200 holds however far the handle is dragged, so the manager list cannot crowd out
    // the user list.
    ui.managerPanel->setMaximumSize(16777215, 200);
    auto *managerLayout = new QVBoxLayout(ui.managerPanel);
    managerLayout->setContentsMargins(0, 0, 0, 0);
    managerLayout->setSpacing(0);
    // The text means "online manager list". The spaces in front of it serve as its indent.
    auto *managerCaption = new QLabel(QStringLiteral("    -在线管理员列表"), ui.managerPanel);
    managerCaption->setStyleSheet(QStringLiteral(
        " QLabel{font-size: 12px;font-family: \"Microsoft YaHei\";color: rgb( 147, 147, 147 );background-color: "
        "rgb(251, 255, 255);line-height: 2;position: absolute;left: 30px;top: 225.711px;z-index: 196;}"));
    managerLayout->addWidget(managerCaption);
    ui.mgr_listview = treeView(ui.managerPanel, "mgr_listview", "background-color:#FBFFFF;");
    managerLayout->addWidget(ui.mgr_listview);
    vl_usr->addWidget(ui.managerPanel);
    ui.usr_listview = treeView(vl_usr, "usr_listview", "background-color: rgb(251, 255, 255);");
    // Settles the user list as pane 1, after the manager panel, as the sizes and stretch factors
    // below expect.
    vl_usr->addWidget(ui.usr_listview);
    // Sizes go by pane index, so both panes must be in the splitter by now. They are a starting
    // split, managers 100 and users 422; the splitter fits them to the height it really has.
    vl_usr->setSizes({ 100, 422 });
    vl_usr->setStretchFactor(0, 0);
    // With 0 for the managers and 1 for the users, a taller window gives its extra height to the
    // user list.
    vl_usr->setStretchFactor(1, 1);
    containerLayout->addWidget(vl_usr);

    // 10. The container under the mic queue.
    ui.leftmainlayout->addWidget(leftContainer);
    ui.leftmainlayout->setFixedWidth(kLeftWidth);
    // A stretch factor for a pane that does not exist yet is ignored, so this has to follow both
    // addWidget calls. The mic queue keeps its height and the container below takes the growth.
    ui.leftmainlayout->setStretchFactor(0, 0);
    ui.leftmainlayout->setStretchFactor(1, 1);
    leftlayout->setSpacing(0);

    // 11. The left panel, with its collapse button.
    ui.leftmainwidget = new MaskWidget(this);
    ui.leftmainwidget->setObjectName(QStringLiteral("leftmainwidget"));
    // From here on the mic band and the splitter are children of the panel, and hiding the panel
    // hides the whole left side.
    ui.leftmainwidget->setLayout(leftlayout);
    leftlayout->setContentsMargins(0, 0, 0, 0);
    ui.leftmainwidget->setFixedWidth(kLeftWidth);
    ui.ClientLayoutH->addWidget(ui.leftmainwidget);
    ui.collpase_gameview_btn = new ExpandBtn(ui.leftmainwidget);
    ui.collpase_gameview_btn->setObjectName(QStringLiteral("collpase_gameview_btn"));
    leaveTheKeys(ui.collpase_gameview_btn);
    ui.collpase_gameview_btn->setGeometry(0, 0, 10, 100);
    ui.collpase_gameview_btn->setExpanded(true);
    // The button is in no layout and lies over the band and the lists, its siblings, so it has to
    // be on top of them to be seen and clicked.
    ui.collpase_gameview_btn->raise();
    // This button and the expand strip both start hidden, so the room opens with the left pane in
    // view and no way shown to close it until other code shows the button.
    ui.collpase_gameview_btn->hide();

    // 12-13. The separator and the hidden expand strip.
    ui.vSeparator = new QLabel(ui.Root);
    // This is the 1 pixel that kRightPaneMinWidth subtracts; the two must change together.
    ui.vSeparator->setFixedWidth(1);
    ui.vSeparator->setStyleSheet(QStringLiteral("background-color:rgb(233,239,239);border-color:rgb(233,239,239);"));
    ui.ClientLayoutH->addWidget(ui.vSeparator);
    // As wide as the button inside it, 10 pixels. It stands next to the separator, so with the
    // left panel hidden it is at the left edge of the row but for that one pixel.
    ui.expandStrip = new QWidget(ui.Root);
    ui.expandStrip->setFixedWidth(10);
    ui.expandStrip->setStyleSheet(QStringLiteral("background-color:rgb(20,20,20);border-color:rgb(233,239,239);"));
    ui.ClientLayoutH->addWidget(ui.expandStrip);
    ui.expandStrip->hide();
    // The room view keeps each of the two open-and-close buttons at the middle of its holder's height.
    ui.expandStrip->installEventFilter(this);
    ui.leftmainwidget->installEventFilter(this);
    // The strip's event filter is already installed, and adding a child sends the strip an event.
    // So eventFilter can run before this member is assigned and must not count on it for every
    // event.
    ui.expand_gameview_btn = new ExpandBtn(ui.expandStrip);
    ui.expand_gameview_btn->setObjectName(QStringLiteral("expand_gameview_btn"));
    leaveTheKeys(ui.expand_gameview_btn);
    ui.expand_gameview_btn->setGeometry(0, 240, 10, 100);
    // The opposite of the collapse button's state: that one sits on the open panel, this one on
    // the strip that stands in for the closed one.
    ui.expand_gameview_btn->setExpanded(false);

    // 14. The right pane: notice, mic card, white block, line and the room chat.
    ui.RightView = new QVBoxLayout;
    ui.RightView->setObjectName(QStringLiteral("RightView"));
    ui.RightView->setContentsMargins(0, 0, 0, 0);
    ui.RightView->setSpacing(0);
    for (auto [slot, name] :
        { std::pair { &ui.noticeview, "noticeview" }, std::pair { &ui.micardview, "micardview" } }) {
        *slot = pageView(nullptr, name);
        (*slot)->setFixedHeight(kPaneHeight);
        (*slot)->setMinimumWidth(kRightPaneMinWidth);
        (*slot)->setStyleSheet(QStringLiteral("QWebView{background-color:rgb(255,255,255);}"));
        // The notice and the card are read and worked with the mouse; the notice is edited in a box of its own.
        leaveTheKeys(*slot);
        // Added in the order notice, then card, so both lie above the white block and the chat.
        ui.RightView->addWidget(*slot);
    }
    // White in spite of its name, and as high as the notice and the card, so it can fill their
    // place.
    ui.BlackWidget = new QWidget;
    ui.BlackWidget->setObjectName(QStringLiteral("BlackWidget"));
    ui.BlackWidget->setContentsMargins(0, 0, 0, 0);
    ui.BlackWidget->setFixedHeight(kPaneHeight);
    ui.BlackWidget->setStyleSheet(QStringLiteral("QWidget#BlackWidget{background-color:rgb(255,255,255);}"));
    ui.RightView->addWidget(ui.BlackWidget);
    ui.frameVLine = new QFrame;
    ui.frameVLine->setObjectName(QStringLiteral("frameVLine"));
    // A horizontal line in spite of the V in the name. It divides the upper panes from the chat.
    ui.frameVLine->setFrameShape(QFrame::HLine);
    ui.frameVLine->setFrameShadow(QFrame::Plain);
    ui.frameVLine->setFixedHeight(1);
    ui.frameVLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.frameVLine->setStyleSheet(
        QStringLiteral("QFrame{background-color: rgb(201, 201, 201);border:0px solid black; }"));
    ui.RightView->addWidget(ui.frameVLine);
    // The one member of the right pane without a fixed height, so it takes all that the panes
    // above leave. It keeps its focus policy, unlike the notice and the card, because the user
    // types in the chat page.
    ui.InterView = pageView(nullptr, "InterView");
    // A base size sets no limit and no starting size here; the layout alone decides how large the
    // view is.
    ui.InterView->setBaseSize(763, 484);
    ui.InterView->setStyleSheet(QStringLiteral("QWebView{background-color:#F1F5F5;}"));
    ui.InterView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.RightView->addWidget(ui.InterView);
    ui.chat_inputBox = inputBox(ui.InterView, "chat_inputBox", 256,
        "QWidget#chat_inputBox{background-color:white;border:1px solid rgb(180,180,180); }");
    ui.chat_inputBox->syn_font(true);
    // The chat page takes its input in its own box; this one stays the page's "inputbox" object, out of sight,
    // so that it never covers the chat lines.
    ui.chat_inputBox->hide();

    // 15. The right pane's widget.
    ui.rightmainwidget = new QWidget(ui.Root);
    ui.rightmainwidget->setObjectName(QStringLiteral("rightmainwidget"));
    ui.rightmainwidget->setBaseSize(712, 684);
    // RightView has been filled without a widget. This makes the notice, the card, the white
    // block, the line and the chat children of the right pane.
    ui.rightmainwidget->setLayout(ui.RightView);
    ui.rightmainwidget->setContentsMargins(0, 0, 0, 0);
    ui.rightmainwidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.rightmainwidget->setStyleSheet(QStringLiteral("QWidget#rightmainwidget{background-color:rgb(227,238,238);}"));
    ui.ClientLayoutH->addWidget(ui.rightmainwidget);

    // 16. The game panel: the anchor view over the game chat.
    ui.gamePanel = new QWidget(ui.Root);
    ui.gamePanel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    ui.gamePanel->setContentsMargins(0, 0, 0, 0);
    ui.gamePanel->setFixedWidth(310);
    auto *gameLayout = new QVBoxLayout(ui.gamePanel);
    gameLayout->setContentsMargins(0, 0, 0, 0);
    gameLayout->setSpacing(0);
    ui.anchorView = pageView(ui.gamePanel, nullptr);
    // The card keeps 120 pixels at the top and the game chat takes the rest of the panel's height.
    ui.anchorView->setFixedHeight(120);
    // The anchor's card has a button only.
    leaveTheKeys(ui.anchorView);
    gameLayout->addWidget(ui.anchorView);
    ui.gameChatView = pageView(ui.gamePanel, nullptr);
    gameLayout->addWidget(ui.gameChatView);
    ui.gameplay_inputBox = inputBox(ui.gameChatView, "gameplay_inputBox", 256,
        "QWidget#gameplay_inputBox{background-color:white;border:1px solid rgb(180,180,180); }");
    ui.gameplay_inputBox->syn_font(true);
    // Out of sight like the room chat's box, which is built the same way with the same limit of
    // 256.
    ui.gameplay_inputBox->hide();
    ui.ClientLayoutH->addWidget(ui.gamePanel);
    ui.RightView->setSpacing(0);

    // 17. The panes' row in the root, a widget of its own: floating, the user panel covers this row only and
    // leaves the bottom bar below it free.
    ui.clientArea = new QWidget(ui.Root);
    ui.clientArea->setObjectName(QStringLiteral("clientArea"));
    ui.clientArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Moves the panes under clientArea: the left panel was created as a child of the view itself,
    // the others as children of Root. The pointers in m_ui and the installed event filters stay
    // valid through the change of parent.
    ui.clientArea->setLayout(ui.ClientLayoutH);
    mainLayoutV->addWidget(ui.clientArea);

    // 18. The level ribbon and the bottom bar.
    ui.bottomView = pageView(nullptr, nullptr);
    ui.bottomView->setStyleSheet(QStringLiteral(" border: 1px solid #32435E;   "));
    // With the 3 pixels of the ribbon and no spacing, the bottom group is 39 high. At the smallest
    // room height of 648 that leaves 609 for the row of panes.
    ui.bottomView->setFixedHeight(36);
    // The bar's page has buttons only.
    leaveTheKeys(ui.bottomView);
    ui.ribbonback = new QWidget;
    ui.ribbonback->setObjectName(QStringLiteral("ribbonback"));
    // In no layout, so nothing widens the ribbon with its holder: it stays 401 wide until code
    // resizes it.
    ui.volRibbon = new QWidget(ui.ribbonback);
    ui.volRibbon->setObjectName(QStringLiteral("volRibbon"));
    ui.volRibbon->setGeometry(0, 0, 401, 3);
    ui.volRibbon->setFixedHeight(3);
    ui.volRibbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.volRibbon->setStyleSheet(
        QStringLiteral("QWidget#volRibbon{bbackground-color:rgba(255,255,255,255);background-image: "
                       "url(:/client/volribbon.png);border-radius:1px;}"));
    ui.ribbonback->setStyleSheet(
        QStringLiteral("QWidget#ribbonback{background-color:rgba(255,255,255,0);border-radius:2px;}"));
    ui.ribbonback->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.ribbonback->setFixedHeight(3);
    auto *bottomGroup = new QWidget(ui.Root);
    bottomGroup->setObjectName(QStringLiteral("bottomWidgetGroup"));
    bottomGroup->setContentsMargins(0, 0, 0, 0);
    bottomGroup->setStyleSheet(QStringLiteral("QWidget#bottomWidgetGroup{background-color:rgba(232,232,232,0);}"));
    auto *bottomLayout = new QVBoxLayout(bottomGroup);
    bottomLayout->setSpacing(0);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(ui.ribbonback);
    bottomLayout->addWidget(ui.bottomView);
    mainLayoutV->addWidget(bottomGroup);

    // 19-20. The hidden stage under everything.
    ui.stage_vedio = new vedioStageWidget(this);
    ui.stage_vedio->setObjectName(QStringLiteral("stage_vedio"));
    // Hidden, the stage takes no room in the outer layout and Root fills the view. It is a sibling
    // of Root, so it can be shown with Root hidden.
    ui.stage_vedio->hide();
    verticalLayout->addWidget(ui.Root);
    verticalLayout->addWidget(ui.stage_vedio);

    // 21. The notice's input box over its page, hidden until the notice is edited.
    ui.notice_inputBox = inputBox(ui.noticeview, "notice_inputBox", 3000,
        "QWidget#notice_inputBox{background-color:white;border:0px solid rgb(180,180,180); }");
    ui.notice_inputBox->set_send_mode(1);
    ui.notice_inputBox->hide();

    // 22. Tool tips.
    setToolTips();
}

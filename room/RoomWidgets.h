#pragma once

class ExpandBtn;
class MaskWidget;
class QFrame;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class QWidget;
class UIRichEdit;
class cusWebCtrl;
class vedioStageWidget;

// Every widget of the room window, as the room view's layout builder creates them, in the builder's order.
// The widgets belong to the room view (Qt parents); this only points at them.
struct RoomWidgets
{
    QSplitter *leftmainlayout = nullptr;
    QHBoxLayout *ClientLayoutH = nullptr;
    MaskWidget *leftmainwidget = nullptr;
    QWidget *rightmainwidget = nullptr;
    QWidget *micwidget = nullptr;
    QWidget *Root = nullptr;
    QLabel *vSeparator = nullptr;
    QLabel *currentZoneClients = nullptr;
    QPushButton *mgr_location = nullptr;
    QPushButton *mgr_expand_mgrlist = nullptr;
    QPushButton *mgr_expand_usrlist = nullptr;
    QGraphicsView *mgr_listview = nullptr;
    QWidget *micband = nullptr;
    QLabel *mcb_mode = nullptr;
    QPushButton *mcb_dropdown = nullptr;
    QLabel *mcb_time = nullptr;
    QWidget *mic_opera[4] = {};
    // Two per "mic_opera" widget, the first of a pair before the second.
    QPushButton *micButtons[8] = {};
    QGraphicsView *micqueue_listview = nullptr;
    // Not set by the builder.
    QWidget *unused = nullptr;
    QGraphicsView *usr_listview = nullptr;
    QWidget *BlackWidget = nullptr;
    cusWebCtrl *noticeview = nullptr;
    cusWebCtrl *micardview = nullptr;
    cusWebCtrl *InterView = nullptr;
    UIRichEdit *chat_inputBox = nullptr;
    cusWebCtrl *bottomView = nullptr;
    QFrame *frameVLine = nullptr;
    QWidget *volRibbon = nullptr;
    QWidget *ribbonback = nullptr;
    cusWebCtrl *gameChatView = nullptr;
    UIRichEdit *gameplay_inputBox = nullptr;
    cusWebCtrl *anchorView = nullptr;
    QWidget *gamePanel = nullptr;
    QWidget *managerPanel = nullptr;
    vedioStageWidget *stage_vedio = nullptr;
    QVBoxLayout *RightView = nullptr;
    UIRichEdit *notice_inputBox = nullptr;
    QWidget *expandStrip = nullptr;
    ExpandBtn *expand_gameview_btn = nullptr;
    ExpandBtn *collpase_gameview_btn = nullptr;
    // The panes' row: the parent of the user panel, docked or floating.
    QWidget *clientArea = nullptr;
};

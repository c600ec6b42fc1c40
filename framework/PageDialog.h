#pragma once

#include <QSize>
#include <QString>
#include <QUrl>
#include <Qt>

#include <functional>

class QRect;
class QWnd;
class UIRichEdit;
class basic_logic;
class cusWebCtrl;

// How one page window is built; every page window of the client fills one and hands it to PageDialog::setup.
struct PageDialogSettings
{
    // The page's name below "webres", without ".html"; an empty name loads nothing (the window loads later).
    QString page;
    // The name the page finds the page object under; empty adds none.
    QString scriptName;
    // The caption: the text when given, else the string-bundle text of the key.
    QString caption;
    QString captionKey;
    // The window's fixed size.
    QSize size;
    Qt::WindowFlags flags = Qt::WindowFlags(0x2800);
    // Room above the view for the title bar that the window draws; the login window uses 35.
    int topMargin = 30;
    // Scripts and plug-ins on, with the process's plug-in factory (pages that embed plug-ins).
    bool plugins = false;
    // Run each time the view has its page objects in place (cusWebCtrl::webPrepared), for as long as the window
    // lives; empty runs nothing.
    std::function<void()> webPrepared;
};

// The one way the client's page windows are put together: a layout "verticalLayout" with the view "webView",
// the window flags, the title bar, the style sheet "data/audio.qs", the caption, a fixed size, the page object
// added to the view, and the page loaded from the application directory's "webres" folder.
class PageDialog
{
public:
    // Window flags: frameless with the system menu; the same with a minimise button; the tool window of the
    // message box and the notices built like it; the main window.
    static constexpr int kDialog = 0x2800;
    static constexpr int kDialogWithMinimise = 0x6800;
    static constexpr int kToolDialog = 0x280b;
    static constexpr int kMainWindow = 0xe800;

    // Builds the window in the client's page-window order and returns its view (a child of the window). The
    // page object's view is set to it. The window must not have a layout yet.
    static cusWebCtrl *setup(QWnd *window, basic_logic *logic, const PageDialogSettings &settings);

    // A chat window beside the room (a private chat, the room broadcast): minimisable, plug-ins on, white behind
    // the page, and the window itself the page object windowObject. webPrepared as in the settings.
    static cusWebCtrl *setupChatWindow(QWnd *window, basic_logic *logic, const QSize &size,
        const QString &windowObject, std::function<void()> webPrepared);
    // The chat input box laid over a chat page at geometry, with a border of so many pixels; the page finds it
    // as "inputbox".
    static UIRichEdit *addInputBox(cusWebCtrl *view, const QRect &geometry, int border);

    // The local file URL of a page of the "webres" folder.
    static QUrl pageUrl(const QString &page);
    // The style sheet every page window applies.
    static QString styleSheetPath();
};

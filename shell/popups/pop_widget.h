#pragma once

#include "shell/popups/SysPopInfo.h"
#include "zelui/QWnd.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>

class QCloseEvent;
class QPropertyAnimation;
class QScreen;
class cusWebCtrl;

// One system pop-up message on screen: a small frameless window with a page, stacked at the bottom right of
// the main window's screen or centred on it, that counts its display time down once a second, pauses while the mouse is
// over it and closes itself. A text message shows in the local page "message.html", which reaches this
// window as "poplogic"; an address is loaded only when it is an http or https address, and such a page gets
// no page object and no plug-ins. The window deletes itself, with its message, when it closes, and tells the
// pop-up manager.
class pop_widget : public QWnd
{
    Q_OBJECT

public:
    enum State { Built = 0, Appearing = 1, Shown = 2, Closing = 3 };

    explicit pop_widget(std::shared_ptr<SysPopInfo> info, QWidget *parent = nullptr);
    ~pop_widget() override;

    // Moves the window to its place in the stack: its bottom the message's stack offset above the bottom of
    // its screen's available area, its right edge at that area's last column.
    void moveToStack();
    // The window goes to the screen (the main window's now) and takes its place there, centred or stacked; on the
    // screen it stands on already, it stays.
    void standOn(QScreen *screen);

    const SysPopInfo &info() const { return *m_info; }
    int state() const { return m_state; }
    bool isHovered() const { return m_hover; }
    // The running countdown timer, 0 when none.
    int countdownTimerId() const { return m_countdownId; }
    cusWebCtrl *webView() const { return m_view; }
    // Whether the window loads its content as a web address (otherwise it shows it as text).
    bool loadsAddress() const { return m_loadsAddress; }

public slots:
    // Places the window (centred or stacked), starts the countdown and shows it.
    void show();
    void closeEvent(QCloseEvent *e) override;
    void on_webcompleted();
    // Slides the window down off the screen, then closes it.
    void closeAnimation();
    // Closes the window (dropping a running slide first).
    void clearAll();
    // The caption: seven blanks and the text.
    void setCaption(QString strcaption);
    // The message's content as text.
    QVariant getInfo();
    void granduallypopfinish();

protected:
    void timerEvent(QTimerEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    // A pop-up stays where the manager puts it: it cannot be dragged.
    void mousePressEvent(QMouseEvent *e) override;

private:
    // Centred on its screen's area, or at its place in the stack there.
    void place();
    void startCountdown();
    void stopCountdown();
    bool cursorInside() const;
    // The screen the window opened on, and its available area.
    QScreen *ownScreen();
    QRect screenArea();

    int m_state = Built;
    bool m_hover = false;
    cusWebCtrl *m_view = nullptr;
    std::shared_ptr<SysPopInfo> m_info;
    QPointer<QPropertyAnimation> m_animation;
    int m_countdownId = 0;
    QPointer<QScreen> m_screen;
    bool m_loadsAddress = false;
    bool m_closeReported = false;
};

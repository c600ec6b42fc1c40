#pragma once

#include "zelui/QWnd.h"

#include <QString>
#include <QVariant>

class cusWebCtrl;

// The popup of unread items: a small frameless window near the main window's bottom-right corner with the page
// "messageNonRead.html", which reaches it as "unreadmsg" to list, open and drop the items. It hides when it
// loses the focus and when nothing is left; it cannot be moved with the mouse. The unread-message manager
// makes it once; it lives as long as the main window, its parent.
class unreadmsg_widget : public QWnd
{
    Q_OBJECT

public:
    static constexpr int kWidth = 258;
    static constexpr int kHeight = 170;

    explicit unreadmsg_widget(QWidget *parent = nullptr);

    cusWebCtrl *webView() const { return m_view; }
    // Evaluates the script in the popup's page.
    void callPage(const QString &script);

public slots:
    void on_webcompleted();
    // Shows the popup, activates it and gives it the keyboard focus.
    void show();
    void setCaption(QString caption);
    // The JSON list of unread items.
    QVariant getunreadmsg();
    // The page's types: 1 a private item, 2 a broadcast item.
    void deleteonemsg(int type, qulonglong id);
    void showonemsg(int type, qulonglong id);
    void clearallmsg();
    void showallmsg();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The manager's type of a page type; -1 for any other.
    static int managerType(int pageType);
    void hideWhenEmpty();

    cusWebCtrl *m_view = nullptr;
};

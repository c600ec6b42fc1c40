#pragma once

#include "framework/cusWebCtrl.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

namespace halvi::test {

// Drives one web view the way a user and the client do: load a page of the application directory's
// "webres" folder, wait for it and for its page objects, evaluate script in it, click its elements and read
// what the page received from the client. It works on a view of its own or on a window's view.
class PageHarness : public QObject
{
    Q_OBJECT

public:
    // A harness on a new view of its own, 800 x 600.
    PageHarness();
    // A harness on a window's view; the view is not owned.
    explicit PageHarness(cusWebCtrl *view);
    ~PageHarness() override;

    cusWebCtrl *view() const { return m_view; }

    // The local file URL of a page below "webres" (a name without ".html", or a relative path with it).
    static QUrl pageUrl(const QString &page);

    // Loads through cusWebCtrl::loadUrl and waits for the load to end; false on failure or time-out.
    bool load(const QString &page, int timeoutMs = 10000);
    bool loadUrl(const QUrl &url, bool force = false, int timeoutMs = 10000);
    // Waits until the view shows its current URL, fully loaded, and takes page calls at once (for views that
    // their window loads).
    bool waitLoaded(int timeoutMs = 10000);
    // Waits until the script's value is true.
    bool waitFor(const QString &condition, int timeoutMs = 5000);

    // The script's result in the main frame.
    QVariant eval(const QString &script);
    // The text content of the first element that matches the CSS selector; a null text when none does.
    QString text(const QString &selector);
    // Whether the first element that matches is shown (laid out with a size, not hidden).
    bool isShown(const QString &selector);
    // A real mouse click at the centre of the first element that matches; false when there is none.
    bool click(const QString &selector);
    // The same click as a hand gives it: the press goes through the application as the window system's does, so
    // that the widget under it takes the keyboard by its focus rule before the page hears of the press.
    bool handClick(const QString &selector);
    // Types the text into the first element that matches as a user does: a click into it, Ctrl+A over what it
    // held, then one key press a character (an empty text clears it); false when there is no such element.
    bool type(const QString &selector, const QString &text);

    // Wraps the page's global function so that every call's arguments are kept; the function still runs.
    // Called again on the same page it starts a new record; call it again after the page reloads.
    bool record(const QString &function);
    // The argument lists of the recorded calls, oldest first.
    QVariantList calls(const QString &function);

    // How many times the view emitted webPrepared and loadFinished since the harness was made.
    int preparedCount() const { return m_prepared; }
    int finishedCount() const { return m_finished; }

private:
    void watch();
    // The centre of the first element that matches, in the view, once laid out; none when there is none.
    std::optional<QPoint> centreOf(const QString &selector);

    std::unique_ptr<cusWebCtrl> m_ownView;
    QPointer<cusWebCtrl> m_view;
    int m_prepared = 0;
    int m_finished = 0;
    bool m_lastLoadOk = false;
};

} // namespace halvi::test

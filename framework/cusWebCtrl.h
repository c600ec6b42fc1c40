#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebView>

#include <functional>

class PageCallArgs;
class ZelVoWebPage;

// The web view of every page window. It keeps the window's page objects by script name and adds all of them
// again each time the page's script window is cleared, so a page that reloads or navigates always finds its
// objects, and it is the one way the client calls into a page (EnvalueJs, callPageFunction), in order.
//
// Only the client's own pages, local files below the application directory's "webres" folder, get the page
// objects, webPrepared and plug-ins: any other document in the view (a remote page, a local file elsewhere)
// gets none of them.
//
// A view that is being destroyed emits nothing, whatever load it stops: a window's slots connected to its view, and
// a subclass's own, never run while the window or the subclass goes.
class cusWebCtrl : public QWebView
{
    Q_OBJECT

public:
    explicit cusWebCtrl(QWidget *parent = nullptr);
    ~cusWebCtrl() override;

    // Enters the object under the script name, replacing an earlier object of that name. It reaches the page
    // the next time the page's window object is cleared, that is on the next load.
    void addJsObject(const QString &name, QObject *object);
    // Loads a valid URL that differs from the one loaded last, or any valid URL when forced; otherwise nothing.
    void loadUrl(const QUrl &url, bool force = false);
    // What a caller that needs the page's answer is handed once its call has been made.
    using PageAnswer = std::function<void(const QVariant &)>;

    // Every call into the page goes one road. A call made while the page is still loading (or before any page
    // was asked for) would reach a page without its functions and be lost: it waits instead, in order with all
    // the others, and is made once the page has loaded; those made before the first loadUrl wait for the page it
    // loads. Calls still waiting when the window loads another page were meant for the page it no longer shows
    // and are dropped, and the main log counts them; past 2000 waiting calls the oldest go.
    //
    // Evaluates the script in the main frame. The value returned is the script's only when the call could be
    // made at once; a call that waits returns an invalid value, which says nothing of the page. A caller that
    // reads the answer asks with a receiver instead. The caller puts every value into the script text through
    // jsString.
    QVariant EnvalueJs(const QString &script);
    // The same call, whose answer is handed to the function when the call is made: at once (before this
    // returns) when the page is ready, otherwise once it has loaded. No answer comes for a call that is
    // dropped, nor once the receiver is gone.
    void EnvalueJs(const QString &script, QObject *receiver, PageAnswer answer);
    // Calls the page's script function (a plain name) with the texts as its string arguments, on the same road
    // and with the same value as EnvalueJs. The texts go in as values, never as script text: the script is the
    // same for every call of the function, which is how a call made for every chat line should be made.
    QVariant callPageFunction(const QString &function, const QStringList &args);
    void callPageFunction(const QString &function, const QStringList &args, QObject *receiver, PageAnswer answer);
    // The page has loaded and no call waits: a call now is made at once.
    bool pageReady() const;
    // How many calls wait for the page to load.
    int waitingCalls() const { return m_waitingCalls.size(); }

    // The URL last loaded through loadUrl.
    QUrl currentUrl() const { return m_currentUrl; }

    // The folder of the client's own pages.
    static QString webresFolder();
    // True for a local file below webresFolder() (symbolic links and ".." resolved first).
    static bool isLocalPage(const QUrl &url);

signals:
    // The page objects are in the page's window; emitted once per cleared window object of a local page.
    void webPrepared();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void webLoadCompleteed();
    void documentCommitted(const QUrl &url);
    void pageLoadStarted();
    void pageLoadFinished(bool ok);

private:
    // The log line of a call in debug mode shows the call as written, arguments and all.
    QVariant evaluate(const QString &script, const QString &shown);
    QVariant callNow(const QString &function, const QStringList &args);
    // Drops the waiting calls, with a line in the main log that says why.
    void dropWaitingCalls(const char16_t *why);

    // One call into the page: script text as it is, or a page function with its texts.
    struct PageCall
    {
        bool isFunction = false;
        QString script;
        QString function;
        QStringList args;
        PageAnswer answer;
        // The answer goes only while the receiver lives, when one was given.
        bool guarded = false;
        QPointer<QObject> receiver;
    };

    // Makes the call at once when the page is ready, otherwise puts it behind the waiting ones.
    QVariant place(PageCall call);
    QVariant make(const PageCall &call);

    QPointer<ZelVoWebPage> m_page;
    // Local pages only: the arguments of the page function call being made.
    PageCallArgs *m_callArgs = nullptr;
    // Not owned: the objects belong to their window, which may outlive a page load but not the view.
    QMap<QString, QPointer<QObject>> m_objects;
    QUrl m_currentUrl;
    // While a document that is not ours is shown, plug-ins are off and the window's own choice waits here.
    bool m_pluginsHeld = false;
    bool m_pluginsWanted = false;
    // The document in the view has finished loading and no other load has started since.
    bool m_pageLoaded = false;
    QList<PageCall> m_waitingCalls;
    bool m_waitingOverflowed = false;
};

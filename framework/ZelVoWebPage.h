#pragma once

#include <QString>
#include <QWebPage>

// The web page of every cusWebCtrl: script console messages go to the main log in the debug-style mode, script
// alerts become message boxes that do not block, and links that ask for a new window open in the desktop's
// browser or, for the program's own action links, become a pending action URL for the main window.
class ZelVoWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit ZelVoWebPage(QObject *parent = nullptr);

    // The action URL a link text stands for ("url=zelaudio:" followed by the link from "//action=" on, at most
    // 1023 characters), or an empty text when the link is not one of the program's action links.
    static QString actionUrlFromLink(const QString &link);

protected:
    void javaScriptConsoleMessage(const QString &message, int lineNumber, const QString &sourceID) override;
    void javaScriptAlert(QWebFrame *frame, const QString &msg) override;
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    // A notice over the page's window that does not block.
    void showNotice(const QString &text);
};

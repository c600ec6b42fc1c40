#pragma once

#include "framework/SelfWnd.h"

#include <QString>

class cusWebCtrl;

// The sign-in window, registered as "singinWidget": the platform's sign-in web page at the address its
// caller gives. The page is remote, so it gets no page object and no plug-in, and links that open a new
// window go to the desktop's browser.
class singinWidget : public SelfWnd
{
    Q_OBJECT

public:
    explicit singinWidget(QWidget *parent = nullptr);
    ~singinWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    // Loads the web address (http or https) unless it is the one shown; any other address is refused and
    // logged, and the window keeps what it shows.
    bool setUrl(const QString &url);

    cusWebCtrl *webView() const { return m_webView; }

private:
    cusWebCtrl *m_webView = nullptr;
};

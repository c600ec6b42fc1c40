#pragma once

#include "framework/SelfWnd.h"

#include <QString>

class cusWebCtrl;

// The streaming-software prompt before the own video is published: the page "obsalert" with the dialog itself as
// its page object "obsconfirm". It deletes itself when closed and says so (finished) with the option chosen, 0
// when the user closed or cancelled it.
class obstipWidget : public SelfWnd
{
    Q_OBJECT

public:
    explicit obstipWidget(QWidget *parent = nullptr);
    ~obstipWidget() override;

    void onServerMsg(uint code, DataHead *data) override;
    uint option() const { return m_option; }
    cusWebCtrl *view() const { return m_view; }

public slots:
    // Stores the option; option 1 with saveit asks the engine not to prompt again. Closes the dialog.
    void btn_apply(uint option, bool saveit);
    void btn_cancel();
    QString get_link_address();

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    uint m_option = 0;
    cusWebCtrl *m_view = nullptr;
    bool m_finished = false;
};

#pragma once

#include "dialogs/pws_logic.h"
#include "framework/IInputpassWnd.h"
#include "framework/SelfWnd.h"

#include <cstdint>
#include <memory>

class IOstraApp;
class cusWebCtrl;
class wndManager;

// The room-password dialog "inputpassWidget": the page "roomInputPass" with its page object "inputpass". It
// owns the page object, deletes itself when closed and takes every engine answer through the registry.
class inputpassWidget : public SelfWnd, public IInputpassWnd
{
    Q_OBJECT

public:
    inputpassWidget(pws_logic *logic, QWidget *parent = nullptr);
    ~inputpassWidget() override;

    // A new dialog for the zone and group, registered, modal and shown.
    static inputpassWidget *open(wndManager &registry, uint32_t zoneId, uint64_t groupId);
    // A new dialog for a game plug-in's team, registered over the old entry without deleting it, modal and
    // shown; the password goes to the plug-in's application object.
    static inputpassWidget *openForTeam(wndManager &registry, const QString &teamName, int teamId, IOstraApp *app);

    void onServerMsg(uint code, DataHead *data) override;
    void on_pass_result(int a, int b) override;

    pws_logic *logic() const { return m_logic.get(); }
    cusWebCtrl *webView() const { return m_webView; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<pws_logic> m_logic;
    cusWebCtrl *m_webView = nullptr;
};

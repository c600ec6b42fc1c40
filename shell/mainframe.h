#pragma once

#include "framework/SelfWnd.h"

#include <QString>

#include <cstdint>

class QVBoxLayout;

// The client's main window, registered as "MainWidget": created hidden at start-up, shown by the login window
// once the user is signed in. It will hold the hall and the room views; for now it offers what the login
// window and the talk-mode dialog call of it.
class mainframe : public SelfWnd
{
    Q_OBJECT

public:
    explicit mainframe(QWidget *parent = nullptr);
    ~mainframe() override;

    void onServerMsg(uint code, DataHead *data) override;

    // The set-up after a login, run by the login window when it hands over to this window.
    void loadHallInfo();
    // Whether loadHallInfo has run.
    bool hallLoaded() const { return m_hallLoaded; }

public slots:
    // Shows the window normally and raises it once the hall is ready; false, and nothing happens, before.
    bool open_mainwnd();
    // A talk-mode change from the talk-mode dialog: it only concerns a room, so it is dropped while no room
    // view is shown.
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);

private:
    void setupUi();

    QVBoxLayout *m_mainLayout = nullptr;
    bool m_hallLoaded = false;
};

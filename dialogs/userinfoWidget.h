#pragma once

#include "dialogs/userinfoLogic.h"
#include "framework/SelfWnd.h"

#include <cstdint>

class cusWebCtrl;

// The frames the dialog's video plug-in paints: the plug-in binds the signal of the dialog's child "room.view",
// as it does in the room.
class UserinfoFrames : public QObject
{
    Q_OBJECT

public:
    explicit UserinfoFrames(QObject *parent);

signals:
    void postimagedata(quint8 *data, quint32 size, quint32 width, quint32 height);
    void exit_fullscreen_player();
};

// The account dialog "userinfoWidget": the page "userSet" for the own account, "TaSettings" for another user, with
// the page object "userinfo". Created hidden, it shows itself once its page is ready; closing hides it.
class userinfoWidget : public SelfWnd
{
    Q_OBJECT

public:
    // The page to open on (0 information, 2 settings, 3 audio) and the user.
    userinfoWidget(int showIndex, uint64_t userId, QWidget *parent = nullptr);
    ~userinfoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;
    void onImageData(uint unused1, uint unused2, const uchar *data, uint size, uint width, uint height) override;

    userinfoLogic *logic() { return &m_logic; }
    cusWebCtrl *webView() const { return m_webView; }
    uint64_t userId() const { return m_userId; }

public slots:
    // The devices the microphone test found, by name and by index: the page hears of them, then they are stored.
    void update_audio_dev(QString strin, QString strout);
    void update_audio_dev(int in, int out);
    bool close();
    void on_webcompleted();
    // The video plug-in's window, by handle.
    void setplayer_qwidget(qulonglong widget);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    userinfoLogic m_logic;
    cusWebCtrl *m_webView = nullptr;
    UserinfoFrames *m_frames = nullptr;
    const uint64_t m_userId;
};

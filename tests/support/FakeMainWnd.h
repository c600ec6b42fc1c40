#pragma once

#include "framework/IMainWnd.h"
#include "framework/SelfWnd.h"

#include <QList>
#include <QPair>

namespace halvi::test {

// A window that stands in for the main window ("MainWidget"): each request does nothing and answers 0 or
// false; a suite overrides the requests it records.
class FakeMainWnd : public SelfWnd, public IMainWnd
{
public:
    explicit FakeMainWnd(QWidget *parent = nullptr)
        : SelfWnd(parent)
    { }

    void onServerMsg(uint, DataHead *) override { }

    bool open_mainwnd() override { return false; }
    int execWebProtocal() override { return 0; }
    void showhall() override { }
    void on_logoutRoom() override { }
    void updatekeymode(uint32_t, uint32_t, QString) override { }
    void entergroup(uint64_t, uint64_t) override { }
    void change_audio_volume(int, int) override { }
    void showZoneInfo() override { }
    void showRoomBroadcastWnd(uint32_t, uint64_t, const QString &) override { }
    void checkUpdate(int) override { }
    void setUpdating(bool) override { }
    void quitWithoutQuestion() override { }
};

// A main window that records the groups it is asked to enter.
class GroupEntryRecorder : public FakeMainWnd
{
    Q_OBJECT

public:
    explicit GroupEntryRecorder(QWidget *parent = nullptr)
        : FakeMainWnd(parent)
    { }

    QList<QPair<quint64, quint64>> entered;

    void entergroup(uint64_t zid, uint64_t gid) override { entered.append({ zid, gid }); }
};

} // namespace halvi::test

#pragma once

// The world the dialog suites run in. The own account ("demo", 10001) manages room 1001 (identity 5), is a
// visitor in room 1002 and a group manager (4) of group 1003001 in room 1003; room 1004 asks a password.

#include "app/AudioApplication.h"
#include "dialogs/userinfoWidget.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/CZoneRecord.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "shell/mainwindow/mainframe.h"
#include "support/EngineFixture.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstring>
#include <memory>

namespace dialogtest {

constexpr uint32_t kManaged = 1001;
constexpr uint64_t kManagedSub = 1001001;
constexpr uint64_t kManagedLocked = 1001002;
constexpr uint64_t kManagedFull = 1001003;
constexpr uint32_t kVisited = 1002;
constexpr uint64_t kVisitedSub = 1002001;
constexpr uint64_t kVisitedLocked = 1002002;
constexpr uint32_t kGroupManaged = 1003;
constexpr uint64_t kOwnGroup = 1003001;
constexpr uint64_t kOtherGroup = 1003002;
constexpr uint32_t kClub = 1004;
constexpr uint64_t kMe = 10001;
constexpr uint64_t kMira = 20001; // no rank anywhere; her profile filled in
constexpr uint64_t kJonas = 20002; // group manager (4) in 1001
constexpr uint64_t kKaito = 20003; // room manager (5) in 1001, like the own user

using halvi::test::EngineFixture;

// The own identity in room 1001 is 5 unless another is given.
inline QString world(uint32_t ownIdentity = 5)
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "livePaceMs": 0,
        "filteredWords": ["darn"],
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1}
        ],
        "users": [
            {"userId": 20001, "account": "mira", "nickname": "Mira", "sex": 0, "age": 24, "experience": 860,
             "signature": "Singing on Fridays.", "location": "Porto", "birthDate": "2001-09-30",
             "popularity": 140, "charm": 52},
            {"userId": 20002, "nickname": "Jonas"},
            {"userId": 20003, "nickname": "Kaito"}
        ],
        "zones": [
            {"zoneId": 1001, "serverId": 11, "name": "Lobby", "welcome": "Hello", "cardFormat": "[name]",
             "mode": 1, "pictureExtension": "png", "experience": 4200,
             "managers": [{"userId": 10001, "identity": %1}, {"userId": 20002, "identity": 4},
                          {"userId": 20003, "identity": 5}],
             "groups": [
                {"groupId": 1001, "name": "Lobby", "default": true, "users": [20001, 20002, 20003]},
                {"groupId": 1001001, "name": "Music", "micTime": 300, "users": []},
                {"groupId": 1001002, "name": "Quiet", "password": "quiet", "users": []},
                {"groupId": 1001003, "name": "Full", "membersOnly": true, "userLimit": 20, "micTime": 120,
                 "chatRules": [1, 9, 0, 0, 1, 2, 0, 0, 0, 1, 30], "users": []}
             ]},
            {"zoneId": 1002, "serverId": 12, "name": "Visited", "welcome": "Hi",
             "groups": [
                {"groupId": 1002, "name": "Visited", "default": true, "users": [20001]},
                {"groupId": 1002001, "name": "Corner", "users": []},
                {"groupId": 1002002, "name": "Locked", "password": "s3cr3tpw", "users": []}
             ]},
            {"zoneId": 1003, "serverId": 13, "name": "Groups",
             "managers": [{"userId": 10001, "identity": 4}],
             "groups": [
                {"groupId": 1003, "name": "Groups", "users": [20001]},
                {"groupId": 1003001, "name": "Mine", "default": true, "users": []},
                {"groupId": 1003002, "name": "Theirs", "users": []}
             ]},
            {"zoneId": 1004, "serverId": 14, "name": "Club", "password": "club123",
             "groups": [{"groupId": 1004, "name": "Club", "default": true, "users": []}]}
        ]
    })")
        .arg(ownIdentity);
}

inline ZelAudioClientApp *client()
{
    return AudioApplication::instance()->getClientApp();
}

inline wndManager &registry()
{
    return *AudioApplication::instance()->getWndManager();
}

// Signs in to the world and enters the zone (group 0: its default group) as the hall does; false on failure.
inline bool enterZone(uint32_t zoneId, uint64_t groupId = 0, uint32_t ownIdentity = 5)
{
    if (!EngineFixture::signedIn(world(ownIdentity)))
        return false;
    CZoneRecord zone;
    zone.fetch(client(), zoneId);
    return client()->enterZone(zone.serverId(), zoneId, groupId, nullptr, 0) && EngineFixture::waitIdle();
}

inline CZoneRecord zoneRecord(uint32_t zoneId)
{
    CZoneRecord zone;
    zone.fetch(client(), zoneId);
    return zone;
}

inline GroupRecord groupRecord(uint64_t groupId)
{
    GroupRecord group;
    std::memset(&group, 0, sizeof group);
    client()->getGroupInfo(groupId, &group);
    return group;
}

// The window registered under the name, as its class; null when none or another class is.
template <typename Window> Window *registered(const char *name)
{
    return qobject_cast<Window *>(registry().getWnd(QString::fromLatin1(name)));
}

// A harness on a dialog's view once its page is loaded and parsed, recording the calls of the page functions
// named; null when the page never loaded.
inline std::unique_ptr<halvi::test::PageHarness> loadedPage(cusWebCtrl *view, const QStringList &recorded = {})
{
    auto page = std::make_unique<halvi::test::PageHarness>(view);
    if (!page->waitLoaded() || !page->waitFor(QStringLiteral("document.readyState === 'complete'")))
        return nullptr;
    for (const QString &function : recorded)
        page->record(function);
    return page;
}

// Opens another user's account dialog as the room's user menu does: the engine is asked for his record and his
// rooms, and the main window's room view opens the dialog once both arrived. Null when it did not open.
inline userinfoWidget *openOtherUserInfo(uint64_t userId)
{
    if (!registry().getWnd(QStringLiteral("MainWidget")))
        registry().replaceWnd<mainframe>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
    client()->reqUserInfo(userId);
    client()->reqUserInfoList(userId);
    if (!EngineFixture::waitIdle())
        return nullptr;
    auto *dialog = registered<userinfoWidget>("userinfoWidget");
    return dialog && dialog->userId() == userId ? dialog : nullptr;
}

// What every dialog suite does after a test: no box, no dialog, the engine quiet.
inline bool closeEverything()
{
    halvi::test::closeBoxes();
    registry().removeAllWnd();
    return EngineFixture::waitIdle();
}

// Stands for the main window: registered first, it keeps every notice code the engine sent with its result.
class NoticeRecorder : public SelfWnd
{
public:
    void onServerMsg(uint code, DataHead *data) override
    {
        notices.append(qMakePair(code, NoticeReader(data).result()));
    }
    bool got(uint code, int32_t result) const { return notices.contains(qMakePair(code, result)); }
    bool gotCode(uint code) const
    {
        for (const auto &notice : notices) {
            if (notice.first == code)
                return true;
        }
        return false;
    }

    QList<QPair<uint, int32_t>> notices;
};

} // namespace dialogtest

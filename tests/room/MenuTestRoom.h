#pragma once

// A room view in a zone whose ranks, mic mode and default group each test chooses, with a user tree of known
// shape, and the entries of a built menu as a comparable text.

#include "RoomTestWorld.h"

#include "framework/SelfWnd.h"
#include "framework/ZelAction.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "support/FakeMainWnd.h"
#include "zelui/UIMenu.h"
#include "zelui/UIVTreeScene.h"

#include <QStringList>

#include <string>
#include <vector>

namespace menutest {

using namespace roomtest;

constexpr uint64_t kNook = 70201; // a subgroup of the side group
constexpr uint64_t kGuest = 10003;
constexpr uint64_t kOmar = 20005; // in the zone's own group, under the tree's root

struct Ranks
{
    uint32_t me = 6;
    uint32_t mira = 0;
    uint32_t jonas = 4;
    uint8_t micMode = 3;
    bool sideIsDefault = false; // else the lobby is the default group
    uint64_t account = kMe;
    // How many group managers (4) the zone may have; 0: no limit.
    uint32_t groupManagerLimit = 0;
};

// Zone 7: its own group (7: Omar), the lobby (701: Mira, Jonas, the own user), the side group (702: Lena) and
// its subgroup (70201: Kaito). The guest account ("guest", 10003) is a visitor.
inline QString menuWorld(const Ranks &ranks)
{
    QStringList managers;
    auto manager = [&](uint64_t id, uint32_t identity) {
        if (identity != 0)
            managers << QStringLiteral("{\"userId\": %1, \"identity\": %2}").arg(id).arg(identity);
    };
    manager(kMe, ranks.me);
    manager(kMira, ranks.mira);
    manager(kJonas, ranks.jonas);
    const QString lobbyUsers
        = ranks.account == kMe ? QStringLiteral("20001, 20002") : QStringLiteral("20001, 20002, 10001");
    return QStringLiteral(R"({
        "answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"},
            {"account": "guest", "password": "guest123", "userId": 10003, "nickname": "Visitor"}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira"}, {"userId": 20002, "nickname": "Jonas"},
            {"userId": 20003, "nickname": "Kaito"}, {"userId": 20004, "nickname": "Lena"},
            {"userId": 20005, "nickname": "Omar"}
        ],
        "zones": [
            {"zoneId": 7, "serverId": 17, "name": "Seventh", "managers": [%1], "identityLimits": {%6},
             "groups": [
                {"groupId": 7, "name": "Seventh", "users": [20005]},
                {"groupId": 701, "name": "Lobby", "default": %2, "micMode": %4, "users": [%5]},
                {"groupId": 702, "name": "Side", "default": %3, "users": [20004]},
                {"groupId": 70201, "parentId": 702, "name": "Nook", "users": [20003]}
             ]}
        ]
    })")
        .arg(managers.join(QStringLiteral(", ")),
            ranks.sideIsDefault ? QStringLiteral("false") : QStringLiteral("true"),
            ranks.sideIsDefault ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(ranks.micMode)
        .arg(
            lobbyUsers, ranks.groupManagerLimit ? QStringLiteral("\"4\": %1").arg(ranks.groupManagerLimit) : QString());
}

// Stands for the main window: registered, so the engine's answers reach the room view.
class MenuHost : public halvi::test::FakeMainWnd
{
public:
    explicit MenuHost(bool withPages = false)
    {
        room.setParentWnd(this);
        if (withPages)
            room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }

    roomWidget room { nullptr };
};

inline _ZELTREEITEM *addItem(UIVTreeScene *tree, _ZELTREEITEM *parent, const std::string &key)
{
    edBase element;
    element.setName(key);
    element.setType(edBase::TypeItem);
    return tree->insertItem(parent, TVI_LAST, &element, 1);
}

// The zone's tree as the room shows it: the root (the zone's own group), the groups with their users, the
// subgroup below its group, and the users of the zone's own group under the root.
inline void buildTree(roomWidget &room)
{
    UIVTreeScene *tree = room.userTree();
    tree->beginUpdate();
    tree->deleteAllItems();
    _ZELTREEITEM *root = addItem(tree, nullptr, "root");
    _ZELTREEITEM *lobby = addItem(tree, root, "g701");
    addItem(tree, lobby, "u20001");
    addItem(tree, lobby, "u20002");
    addItem(tree, lobby, "u10001");
    addItem(tree, lobby, "u10003");
    _ZELTREEITEM *side = addItem(tree, root, "g702");
    addItem(tree, side, "u20004");
    _ZELTREEITEM *nook = addItem(tree, side, "g70201");
    addItem(tree, nook, "u20003");
    addItem(tree, root, "u20005");
    tree->endUpdate();
}

// Loads the world, signs the account in, registers a host and enters the zone's default group; the tree gets
// its known shape. Null when any step failed.
inline MenuHost *enterRoom(const Ranks &ranks, bool withPages = false)
{
    ISimControl *engine = EngineFixture::loadWorld(menuWorld(ranks));
    ZelAudioClientApp *engineApp = clientApp();
    const bool signedIn = ranks.account == kGuest
        ? engine && engineApp->login(0, 5, u"guest", 8, "guest123", 0, 0) == 0 && EngineFixture::waitIdle()
        : engine && EngineFixture::signIn();
    if (!signedIn)
        return nullptr;
    auto *host = new MenuHost(withPages);
    AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MenuHost"), host);
    if (!enterZone())
        return nullptr;
    // The lobby is the group the tests stand in, also when it is not the one a zone entry lands in.
    if (ranks.sideIsDefault && !(clientApp()->enterGroup(kLobby, nullptr, 0) && EngineFixture::waitIdle()))
        return nullptr;
    buildTree(host->room);
    engine->clearCallLog();
    return host;
}

inline void leaveRoom()
{
    EngineFixture::waitIdle();
    AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("MenuHost"), true);
}

inline _ZELTREEITEM *item(roomWidget &room, const char *key)
{
    return room.userTree()->findItem(key);
}

// The menu's entries in order: "id:lparam:rparam", "-" for a separator, a submenu's entries in brackets.
inline QString entries(const QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            list << QStringLiteral("-");
        else if (action->menu())
            list << QStringLiteral("[%1]").arg(entries(action->menu()));
        else if (auto *entry = qobject_cast<ZelAction *>(action))
            list << QStringLiteral("%1:%2:%3").arg(entry->menuId()).arg(entry->lparam()).arg(entry->rparam());
    }
    return list.join(QLatin1Char(' '));
}

} // namespace menutest

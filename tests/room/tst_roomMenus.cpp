// The room's context menus: for each builder, what the own user is offered by rank, group, mic mode and queue
// place, entry by entry with its command and values.
#include "support/AppTestMain.h"

#include "MenuTestRoom.h"

#include "app/AudioApplication.h"
#include "framework/GetString.h"

#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

using namespace menutest;

namespace {

// This is the user whose id 20001 stands in the expected texts of the identity menu.
constexpr uint64_t kU = kMira;

} // namespace

// The expected texts list a menu's entries in order, each as command:value:value. A "-" is a
// separator and brackets hold the entries of a submenu. In "1023:20001:701" the values are the
// user and the user's group, and an unused value is 0. The order matters, since the whole text is
// compared.
class tst_roomMenus : public QObject
{
    Q_OBJECT

    MenuHost *m_host = nullptr;

    // Enters the lobby with the ranks given; the tree has its known shape.
    roomWidget *enter(const Ranks &ranks)
    {
        // The room is a part of the host, so the returned pointer is valid only until leaveRoom in
        // cleanup. It is null when entering failed, and each test has to check that first.
        m_host = enterRoom(ranks);
        return m_host ? &m_host->room : nullptr;
    }

private slots:
    void cleanup()
    {
        // The picker may refer to variables of a test that has ended, so it goes before the room
        // is taken down.
        UIMenu::setPicker({});
        leaveRoom();
        m_host = nullptr;
    }

    void userMenu_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<uint>("mira");
        QTest::addColumn<int>("micMode");
        QTest::addColumn<bool>("sideIsDefault");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("fromChat");
        QTest::addColumn<QString>("expected");

        // Rank 6 against rank 0 offers the longest menu. The submenu holds the ranks that may be
        // given, 1 and 4, both below the own rank of 6.
        QTest::newRow("manager outranks a visitor, series mode")
            << 6u << 0u << 3 << false << "u20001" << false
            << "10003:20001:0 1006:20001:0 1038:20001:0 [10000:1:20001 10000:4:20001] 1026:20001:0 - "
               "1023:20001:701 1025:20001:701 1016:20001:0 1018:20001:0 1036:20001:701 1033:20001:701";
        // The only difference from the row before is 1044, placed after 1038 and before the
        // submenu.
        QTest::newRow("from the chat adds locating")
            << 6u << 0u << 3 << false << "u20001" << true
            << "10003:20001:0 1006:20001:0 1038:20001:0 1044:20001:0 [10000:1:20001 10000:4:20001] 1026:20001:0 - "
               "1023:20001:701 1025:20001:701 1016:20001:0 1018:20001:0 1036:20001:701 1033:20001:701";
        // The own rank must be higher than the other user's, not just equal: with 6 against 6 the
        // submenu and 1023, 1025, 1036 and 1033 are gone, while 1016 and 1018 stay.
        QTest::newRow("equal ranks: no rank, bars, kick or black list")
            << 6u << 6u << 3 << false << "u20001" << false
            << "10003:20001:0 1006:20001:0 1038:20001:0 1026:20001:0 - 1016:20001:0 1018:20001:0";
        QTest::newRow("free mode: no queueing")
            << 6u << 0u << 1 << false << "u20001" << false
            << "10003:20001:0 1006:20001:0 1038:20001:0 [10000:1:20001 10000:4:20001] - "
               "1023:20001:701 1025:20001:701 1016:20001:0 1018:20001:0 1036:20001:701 1033:20001:701";
        QTest::newRow("visitor") << 0u << 0u << 3 << false << "u20001" << false
                                 << "10003:20001:0 1006:20001:0 1038:20001:0 - 1016:20001:0 1018:20001:0";
        // Rank 4 gets 1023 and 1025 but no submenu, and neither 1036 nor 1033. The next row
        // changes only which group is the default one, and 1036 appears; 1033 still needs a higher
        // rank.
        QTest::newRow("group manager in the default group: bars but no kick")
            << 4u << 0u << 3 << false << "u20001" << false
            << "10003:20001:0 1006:20001:0 1038:20001:0 1026:20001:0 - 1023:20001:701 1025:20001:701 "
               "1016:20001:0 1018:20001:0";
        QTest::newRow("group manager elsewhere than the default group may kick")
            << 4u << 0u << 3 << true << "u20001" << false
            << "10003:20001:0 1006:20001:0 1038:20001:0 1026:20001:0 - 1023:20001:701 1025:20001:701 "
               "1016:20001:0 1018:20001:0 1036:20001:701";
        // User 20004 is in group 702, so the group values change from 701 to 702. Series mode is
        // on, yet 1026 is missing for a user of another group, and 1020 and 1021 are added at the
        // end.
        QTest::newRow("a user of another group")
            << 6u << 0u << 3 << false << "u20004" << false
            << "10003:20004:0 1006:20004:0 1038:20004:0 [10000:1:20004 10000:4:20004] - 1023:20004:702 "
               "1025:20004:702 1016:20004:0 1018:20004:0 1036:20004:702 1033:20004:702 1020:702:0 1021:702:20004";
        QTest::newRow("a visitor on a user of another group")
            << 0u << 0u << 3 << false << "u20004" << false
            << "10003:20004:0 1006:20004:0 1038:20004:0 - 1016:20004:0 1018:20004:0 1020:702:0";
        // The own user gets neither 10003 nor the part after the separator. 1026 depends on the
        // mode here too: it is there in mode 3 and gone in mode 1 in the next row.
        QTest::newRow("the own user, manager in series mode")
            << 6u << 0u << 3 << false << "u10001" << false << "1006:10001:0 1038:10001:0 1026:10001:0";
        QTest::newRow("the own user from the chat, free mode")
            << 6u << 0u << 1 << false << "u10001" << true << "1006:10001:0 1038:10001:0 1044:10001:0";
        QTest::newRow("the system rank sees system information first")
            << 128u << 0u << 1 << false << "u10001" << false << "10002:10001:0 1006:10001:0 1038:10001:0";
    }

    void userMenu()
    {
        QFETCH(uint, me);
        QFETCH(uint, mira);
        QFETCH(int, micMode);
        QFETCH(bool, sideIsDefault);
        QFETCH(QString, user);
        QFETCH(bool, fromChat);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.me = me;
        ranks.mira = mira;
        ranks.micMode = uint8_t(micMode);
        ranks.sideIsDefault = sideIsDefault;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        // Tree items are found by a key: "u" and the user's id, "g" and the group's id. The keys
        // are plain ASCII, so Latin-1 loses nothing.
        room.fillUserMenu(&menu, item(room, user.toLatin1().constData()), fromChat);
        QCOMPARE(entries(&menu), expected);
    }

    // The entries name no sex: Mira is a woman, and the same texts serve every user.
    void userMenuTextsFitEverybody()
    {
        Ranks ranks;
        ranks.me = 6;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        UIMenu menu;
        entered->fillUserMenu(&menu, item(*entered, "u20001"), true);
        QStringList texts;
        for (QAction *action : menu.actions()) {
            // An entry with a submenu is replaced by the entries inside it, so their texts are
            // tested too, but the submenu's own title is not.
            for (QAction *each : action->menu() ? action->menu()->actions() : QList<QAction *> { action })
                texts.append(each->text());
        }
        // The word boundaries keep words such as "this" or "the" from matching because "his" or
        // "he" is inside them.
        const QRegularExpression gendered(
            QStringLiteral("\\b(his|her|him|he|she)\\b"), QRegularExpression::CaseInsensitiveOption);
        QCOMPARE(texts.filter(gendered), QStringList());
        // An empty menu would pass the check above, so two texts that have to be there are looked
        // for as well.
        QVERIFY(texts.contains(QStringLiteral("Mute voice")));
        QVERIFY(texts.contains(QStringLiteral("Hide chat")));
    }

    void groupMenu_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");
        // For the current group 1007 and 1041 are missing. Command 1003 appears twice with
        // different values: once with the zone 7 and the group, once with the group alone.
        QTest::newRow("manager, current default group")
            << 6u << "g701"
            << "1100:701:0 10005:701:0 10004:701:0 1001:0:0 - 1003:7:701 1003:701:0 1008:701:0";
        QTest::newRow("manager, another top-level group with users below")
            << 6u << "g702"
            << "1007:702:0 1100:702:0 1041:702:0 10005:702:0 10004:702:0 1001:0:0 - 1003:7:702 1003:702:0 "
               "1008:702:0 1009:702:0 1013:702:0";
        // A subgroup loses both 1003 entries, which a top-level group has, but keeps 1008, 1009
        // and 1013.
        QTest::newRow("manager, a subgroup")
            << 6u << "g70201"
            << "1007:70201:0 1100:70201:0 1041:70201:0 10005:70201:0 10004:70201:0 1001:0:0 - 1008:70201:0 "
               "1009:70201:0 1013:70201:0";
        // The top row is the room's own group, whose id is the zone's (7): its entries name that group.
        QTest::newRow("manager, the top row is the room's own group")
            << 6u << "root"
            << "1007:7:0 1100:7:0 1041:7:0 10005:7:0 10004:7:0 1001:0:0 - 1008:7:0 1009:7:0 1013:7:0";
        // Without a manager's rank there is no part after the separator, and the order differs:
        // 1007 follows 1001 here, while it comes first for a manager.
        QTest::newRow("visitor, another group") << 0u << "g702"
                                                << "1100:702:0 1001:0:0 1007:702:0 10005:702:0";
        QTest::newRow("visitor, the current group") << 0u << "g701"
                                                    << "1100:701:0 1001:0:0 10005:701:0";
        // Rank 4 adds only 1041 to what a visitor gets for the same group.
        QTest::newRow("group manager, another group") << 4u << "g702"
                                                      << "1100:702:0 1041:702:0 1001:0:0 1007:702:0 10005:702:0";
    }

    void groupMenu()
    {
        QFETCH(uint, me);
        QFETCH(QString, group);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.me = me;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        room.fillGroupMenu(&menu, item(room, group.toLatin1().constData()));
        QCOMPARE(entries(&menu), expected);
    }

    // The expand entry names what it will do.
    void groupMenuExpandEntryFollowsTheTree()
    {
        roomWidget *entered = enter(Ranks());
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu expanded;
        room.fillGroupMenu(&expanded, item(room, "g701"));
        // The entry is found by its place: a manager's menu for g701 begins with 1100, 10005,
        // 10004 and 1001, so 1001 has index 3. New entries before it, or other default ranks,
        // would move it.
        QCOMPARE(expanded.actions().at(3)->text(), GetString(QStringLiteral("IDS_ALL_UNEXPAND_ROOM")));
        // Running the entry's own command collapses the tree and clears the flag. A second menu is
        // then filled, because the text is chosen while filling.
        room.mi_trigger(1001, 0, 0);
        QVERIFY(!(room.treeFlags() & roomWidget::kTreeExpanded));
        UIMenu collapsed;
        room.fillGroupMenu(&collapsed, item(room, "g701"));
        QCOMPARE(collapsed.actions().at(3)->text(), GetString(QStringLiteral("IDS_ALL_EXPAND_ROOM")));
    }

    void zoneMenu()
    {
        roomWidget *entered = enter(Ranks());
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        room.fillZoneMenu(&menu);
        // 1005 and 1003 carry the zone's id 7, while 1001 works on the whole tree and carries
        // nothing.
        QCOMPARE(entries(&menu), QStringLiteral("1005:7:0 1001:0:0 1003:7:0"));
    }

    void queueUserMenu_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("expected");
        // The queue: Mira, Jonas, Lena, Kaito.
        QTest::newRow("first") << 6u << 0 << "1006:20001:0 1044:20001:0 1028:20001:0 1029:20001:0 1027:0:0";
        // The place decides the last entries: 1028 is there for the first user only, 1030 and 1032
        // from the third place on, and 1031 for those between the first and the last. The third of
        // four users therefore has all three of the latter.
        QTest::newRow("second") << 6u << 1 << "1006:20002:0 1044:20002:0 1029:20002:0 1027:0:0 1031:20002:0";
        QTest::newRow("third")
            << 6u << 2 << "1006:20004:0 1044:20004:0 1029:20004:0 1027:0:0 1030:20004:0 1032:20004:0 1031:20004:0";
        QTest::newRow("last") << 6u << 3 << "1006:20003:0 1044:20003:0 1029:20003:0 1027:0:0 1030:20003:0 1032:20003:0";
        // Rank 3 sees only the two entries that leave the queue as it is, although the user stands
        // in the third place.
        QTest::newRow("rank 3 may not operate") << 3u << 2 << "1006:20004:0 1044:20004:0";
        QTest::newRow("system rank") << 128u << 3
                                     << "10002:20003:0 1006:20003:0 1044:20003:0 1029:20003:0 1027:0:0 1030:20003:0 "
                                        "1032:20003:0";
    }

    void queueUserMenu()
    {
        QFETCH(uint, me);
        QFETCH(int, place);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.me = me;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        // The expected ids follow this order: 20001, 20002, 20004, 20003. Lena stands before
        // Kaito, so ids and places do not rise together and a menu that mixed them up would fail.
        const uint64_t queue[] = { kMira, kJonas, kLena, kKaito };
        room.getMicQueue()->setQueue(queue, 4);
        // The menu gets an item from a tree of its own with nothing but the user's key, so the
        // place has to be looked up in the room's queue.
        UIVTreeScene queueTree;
        _ZELTREEITEM *entry = addItem(&queueTree, nullptr, "u" + std::to_string(queue[place]));
        UIMenu menu;
        room.fillQueueUserMenu(&menu, entry);
        QCOMPARE(entries(&menu), expected);
    }

    void queueSpeakerMenu_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        // 1044 is offered only for another user, and it stands before 1038, not after it as in the
        // user menu.
        QTest::newRow("another user") << "u20001"
                                      << "10003:20001:0 1006:20001:0 1044:20001:0 1038:20001:0";
        QTest::newRow("the own user") << "u10001"
                                      << "1006:10001:0 1038:10001:0";
    }

    void queueSpeakerMenu()
    {
        QFETCH(QString, user);
        QFETCH(QString, expected);
        roomWidget *entered = enter(Ranks());
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        room.fillQueueSpeakerMenu(&menu, item(room, user.toLatin1().constData()));
        QCOMPARE(entries(&menu), expected);
    }

    void micModeMenu_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        // The first value is the mode to change to. The current mode is left out, and mode 2 is
        // never offered, so a room in that mode can only leave it.
        QTest::newRow("free") << 1 << "10001:3:0";
        QTest::newRow("chain offers both") << 2 << "10001:1:0 10001:3:0";
        QTest::newRow("series") << 3 << "10001:1:0";
    }

    void micModeMenu()
    {
        QFETCH(int, mode);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.micMode = uint8_t(mode);
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        room.fillMicModeMenu(&menu);
        QCOMPARE(entries(&menu), expected);
    }

    void managerMenu_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the own user") << 6u << "u10001"
                                      << "1006:10001:0 1038:10001:0";
        // The target Jonas has rank 4, so rank 6 gets the submenu, here with the single choice 51,
        // and the bars 1023 and 1025. Unlike in the user menu, 1036 and 1033 are missing.
        QTest::newRow("outranked group manager")
            << 6u << "u20002"
            << "10003:20002:0 1006:20002:0 1038:20002:0 1044:20002:0 [10000:51:20002] - 1023:20002:701 "
               "1025:20002:701 1016:20002:0 1018:20002:0";
        // Rank 4 against rank 4 is not higher, so the submenu and the bars are left out, as for
        // equal ranks in the user menu.
        QTest::newRow("equal rank: the ignore pair only")
            << 4u << "u20002"
            << "10003:20002:0 1006:20002:0 1038:20002:0 1044:20002:0 - 1016:20002:0 1018:20002:0";
        QTest::newRow("system rank") << 128u << "u10001"
                                     << "10002:10001:0 1006:10001:0 1038:10001:0";
    }

    void managerMenu()
    {
        QFETCH(uint, me);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.me = me;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        // The manager list is a tree of its own, so the item is made here instead of being taken
        // from the room's user tree.
        UIVTreeScene managers;
        UIMenu menu;
        room.fillManagerUserMenu(&menu, addItem(&managers, nullptr, user.toStdString()));
        QCOMPARE(entries(&menu), expected);
    }

    void identityMenu_data()
    {
        QTest::addColumn<uint>("me");
        QTest::addColumn<uint>("target");
        QTest::addColumn<QString>("expected");
        // The first value is the rank to give: above the target's present one and below the own,
        // so 4, 6 and 8 for an owner (16) on a member (1). After the separator comes one more
        // choice that depends on the target's rank: 50 for rank 1, 51 for rank 6.
        QTest::newRow("member by an owner")
            << 16u << 1u << "10000:4:20001 10000:6:20001 10000:8:20001 - 10000:50:20001";
        QTest::newRow("room manager by the system") << 128u << 6u << "10000:8:20001 10000:16:20001 - 10000:51:20001";
        // With rank 16 there is no higher rank to offer, so 56 stands alone and without a
        // separator.
        QTest::newRow("owner by the system") << 128u << 16u << "10000:56:20001";
        // A visitor has no rank to lose, so only 1 and 4 are offered and nothing follows them.
        QTest::newRow("visitor by a room manager") << 6u << 0u << "10000:1:20001 10000:4:20001";
    }

    void identityMenu()
    {
        QFETCH(uint, me);
        QFETCH(uint, target);
        QFETCH(QString, expected);
        Ranks ranks;
        ranks.me = me;
        ranks.mira = target;
        roomWidget *entered = enter(ranks);
        QVERIFY(entered);
        roomWidget &room = *entered;
        UIMenu menu;
        room.fillIdentityMenu(&menu, kU);
        QCOMPARE(entries(&menu), expected);
        // The arguments are the target's rank first and the own rank second. Comparing the last
        // text ties the menu to this list, which the command values alone do not do.
        const auto choices = room.identityChangeChoices(target, me);
        QCOMPARE(menu.actions().last()->text(), choices.last().second);
    }

    // The chat's user menu needs the user in the group and in the tree; the user's group comes from the item.
    void chatUserMenuNeedsTheUsersItem()
    {
        roomWidget *entered = enter(Ranks());
        QVERIFY(entered);
        roomWidget &room = *entered;
        QStringList chosen;
        // The picker notes what the menu holds and returns null, so no command is run and the room
        // stays as it is between the calls.
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &) -> QAction * {
            chosen << entries(menu);
            return nullptr;
        });
        room.Trigger_UserMenu(kNobodyHere);
        QVERIFY(chosen.isEmpty());
        // In the group, but not yet in the tree.
        room.userTree()->deleteItem(item(room, "u20001"));
        room.Trigger_UserMenu(kMira);
        QVERIFY(chosen.isEmpty());
        // Jonas is in the group and in the tree. His menu shows that the picker works, so the
        // empty results before it mean that no menu was opened.
        room.Trigger_UserMenu(kJonas);
        // The picker refers to the local list, so it is removed before a failing comparison can
        // end the test.
        UIMenu::setPicker({});
        QCOMPARE(chosen.size(), 1);
        // 1044 is the entry that only the chat's version of the user menu adds, so it tells that
        // the menu was filled for the chat.
        QVERIFY(chosen.first().contains(QStringLiteral("1044:20002:0")));
    }

private:
    static constexpr uint64_t kNobodyHere = 20004; // in another group: the engine does not list him here
};

HALVI_APP_TEST_MAIN(tst_roomMenus)
#include "tst_roomMenus.moc"

// The room's user tree against the simulated engine: the groups and users a zone entry builds, their order,
// badges and counts; users entering and leaving in batches; voice marks; and the look-ups, orders and
// pictures the tree's items are made of.
#include "support/AppTestMain.h"
#include "support/MainLog.h"
#include "support/TestClock.h"

#include "RoomTestWorld.h"

#include "engine/include/ByteWriter.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/SelfWnd.h"
#include "framework/edBaseList.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "zelui/ElementPainter.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelImageList.h"

#include <QFontMetricsF>

#include <QtTest>

#include <cstring>
#include <memory>

using namespace roomtest;
using halvi::test::TestClock;

namespace {

constexpr uint64_t kBob = 20006; // a man without rank, listed before Mira
constexpr uint64_t kLate = 20007; // in no group at first

// Stands for the main window: registered, so the engine's answers reach the room view through it.
class TreeHost : public SelfWnd
{
public:
    TreeHost() { room.setParentWnd(this); }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }

    roomWidget room { nullptr };
};

// The room world with nested groups: a sub-group of the side group, one listed before its parent (skipped),
// and two users of one rank differing only by gender.
QString nestedWorld()
{
    QString json = world();
    json.replace(QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}"),
        QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}, {\"userId\": 20006, \"nickname\": \"Bob\"},"
                       " {\"userId\": 20007, \"nickname\": \"Late\"}"));
    json.replace(
        QStringLiteral("\"users\": [20001, 20002, 20003]"), QStringLiteral("\"users\": [20006, 20001, 20002, 20003]"));
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 7031, \"name\": \"Early\", \"parentId\": 703},"
                       " {\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                       " {\"groupId\": 7021, \"name\": \"Corner\", \"parentId\": 702},"
                       " {\"groupId\": 703, \"name\": \"Third\"}"));
    return json;
}

QString text(const edBase *element)
{
    return element && element->wideText() ? QString::fromStdU16String(element->wideText()) : QString();
}

UserRoomInfo userRecord(uint32_t identity, uint32_t gender)
{
    UserRoomInfo record;
    std::memset(&record, 0, sizeof record);
    ByteWriter w(&record, int(sizeof record));
    w.u32(UserRoomInfo::kIdentityOffset, identity);
    w.u32(UserRoomInfo::kGenderOffset, gender);
    return record;
}

// The room world with a crowd of users of its own in the lobby, after its three.
QString crowdWorld(int crowd)
{
    QString users;
    QString ids;
    for (int i = 0; i < crowd; ++i) {
        const int id = 300000 + i;
        users += QStringLiteral("{\"userId\": %1, \"nickname\": \"U%1\"},").arg(id);
        ids += QStringLiteral(",%1").arg(id);
    }
    QString json = world();
    json.replace(QStringLiteral("\"users\": [\n"), QStringLiteral("\"users\": [\n") + users);
    json.replace(QStringLiteral("\"users\": [20001, 20002, 20003]"),
        QStringLiteral("\"users\": [20001, 20002, 20003%1]").arg(ids));
    return json;
}

} // namespace

class tst_roomTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void cleanup()
    {
        QVERIFY(EngineFixture::waitIdle());
        if (m_host)
            AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("TreeHost"), true);
        m_host = nullptr;
        m_clock.reset();
    }

    // The zone entry lists the zone's groups under its own group, then the group's users, ranked.
    void entryBuildsTheTree_data()
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<QStringList>("groups"); // "parent>child", in the tree's order under each parent
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("users"); // the lobby's children in order
        QTest::addColumn<QString>("lobbyCount");

        QTest::newRow("flat") << world() << QStringList { "root>g701", "root>g702" } << QStringList()
                              << QStringList { "u10001", "u20002", "u20003", "u20001" } << QStringLiteral("4");
        QTest::newRow("nested") << nestedWorld() << QStringList { "root>g702", "root>g703", "root>g701", "g702>g7021" }
                                << QStringList { "g7031" }
                                << QStringList { "u10001", "u20002", "u20003", "u20001", "u20006" }
                                << QStringLiteral("5");
    }

    void entryBuildsTheTree()
    {
        QFETCH(QString, world);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, users);
        QFETCH(QString, lobbyCount);
        start(world);
        UIVTreeScene *tree = room().userTree();

        _ZELTREEITEM *root = tree->findItem("root");
        QVERIFY(root);
        QCOMPARE(text(tree->getElement(root, "default.label")), QStringLiteral("Seventh"));
        QCOMPARE(room().findGroupItem(0), root);
        QCOMPARE(room().findGroupItem(kZone), root);
        for (const QString &pair : groups) {
            const QStringList keys = pair.split(QLatin1Char('>'));
            _ZELTREEITEM *child = tree->findItem(keys[1].toLatin1().constData());
            QVERIFY2(child, qPrintable(pair));
            QCOMPARE(tree->getParent(child), tree->findItem(keys[0].toLatin1().constData()));
        }
        for (const QString &key : absent)
            QVERIFY2(!tree->findItem(key.toLatin1().constData()), qPrintable(key));

        _ZELTREEITEM *lobby = room().findGroupItem(kLobby);
        QCOMPARE(text(tree->getElement(lobby, "default.label")), QStringLiteral("Lobby"));
        // The default group carries flag 8: its label takes the red style.
        QCOMPARE(QString::fromStdString(tree->getElement(lobby, "default.label")->text()), QStringLiteral("red.group"));
        QCOMPARE(QString::fromStdString(tree->getElement(room().findGroupItem(kSide), "default.label")->text()),
            QStringLiteral("usr.group"));

        QStringList order;
        for (_ZELTREEITEM *child = tree->getChild(lobby); child; child = tree->getNextSibling(child))
            order << QString::fromStdString(tree->getItemName(child));
        QCOMPARE(order, users);
        QCOMPARE(tree->getItemState(room().findUserItem(kMe)), 1u);
        QCOMPARE(tree->getItemState(room().findUserItem(kMira)), 0u);
        QCOMPARE(text(tree->getElement(lobby, "usr.count")), lobbyCount);
        QCOMPARE(text(tree->getElement(room().findUserItem(kMira), "default.label")), QStringLiteral("Mira"));
    }

    // Leaves within the batch interval go in one batch; a user who comes back before it keeps his item.
    void leavesAreBatched()
    {
        start(world());
        m_clock->setSpeedUp(3);
        QVERIFY(m_engine->simUserLeave(kMira));
        QVERIFY(m_engine->simUserLeave(kJonas));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(room().findUserItem(kMira));
        QVERIFY(room().findUserItem(kJonas));
        QTRY_VERIFY(!room().findUserItem(kMira));
        QVERIFY(!room().findUserItem(kJonas));

        QVERIFY(m_engine->simUserLeave(kKaito));
        QVERIFY(m_engine->simUserEnter(kMira));
        QVERIFY(m_engine->simUserLeave(kMira));
        QVERIFY(m_engine->simUserEnter(kMira));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().findUserItem(kKaito));
        QVERIFY(room().findUserItem(kMira));
        QCOMPARE(text(room().userTree()->getElement(room().findGroupItem(kLobby), "usr.count")), QStringLiteral("2"));
    }

    // The manager list is kept by changes: the room's managers and the lobby's group manager, higher identity
    // first, then in the order they were noted; a rank change, a departure and an arrival each touch their own
    // entry, and neither a departure of somebody unlisted nor writing the list reads the group from the engine.
    void managerListKeptByChanges()
    {
        start(nestedWorld());
        m_clock->setSpeedUp(3);
        room().rebuildManagerList();
        QCOMPARE(managers(), (QStringList { "u10001", "u20003", "u20002" }));

        QVERIFY(clientApp()->setUserIdentity(kZone, kLobby, kMe, kMira, 5));
        QVERIFY(EngineFixture::waitIdle());
        QCoreApplication::processEvents();
        room().rebuildManagerList();
        QCOMPARE(managers(), (QStringList { "u10001", "u20003", "u20001", "u20002" }));

        m_engine->clearCallLog();
        QVERIFY(m_engine->simUserLeave(kBob));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().findUserItem(kBob));
        room().rebuildManagerList();
        QCOMPARE(EngineFixture::calls(QStringLiteral("getGroupUserInfo")).size(), 0);

        QVERIFY(m_engine->simUserLeave(kKaito));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().findUserItem(kKaito));
        room().rebuildManagerList();
        QCOMPARE(managers(), (QStringList { "u10001", "u20001", "u20002" }));
        QVERIFY(m_engine->simUserEnter(kKaito));
        QVERIFY(EngineFixture::waitIdle());
        QCoreApplication::processEvents();
        room().rebuildManagerList();
        QCOMPARE(managers(), (QStringList { "u10001", "u20001", "u20003", "u20002" }));
        QCOMPARE(EngineFixture::calls(QStringLiteral("getGroupUserInfo")).size(), 1);
    }

    // A voice that comes before its user's item shows once the item comes; a stop for such a user is dropped.
    void voiceBeforeTheItem_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("picture");
        QTest::newRow("on") << true << 34;
        QTest::newRow("off") << false << 33;
    }

    void voiceBeforeTheItem()
    {
        QFETCH(bool, on);
        QFETCH(int, picture);
        start(nestedWorld());
        m_clock->setSpeedUp(4);
        EngineFixture::inject(zelsim::voiceNotice(on, kZone, kLobby, kLate));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(m_engine->simUserEnter(kLate));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(room().findUserItem(kLate));
        QTRY_COMPARE(room().userTree()->getElement(room().findUserItem(kLate), "mic")->value(), picture);
    }

    // Barred text shows the barred mark whether the voice is on or off.
    void barredTextShowsBarred()
    {
        start(world());
        QVERIFY(clientApp()->punishUser(kZone, kLobby, kMe, kMira, 6, 0, 0, ""));
        QVERIFY(EngineFixture::waitIdle());
        for (bool on : { true, false }) {
            EngineFixture::inject(zelsim::voiceNotice(on, kZone, kLobby, kMira));
            QVERIFY(EngineFixture::waitIdle());
            const edBase *mic = room().userTree()->getElement(room().findUserItem(kMira), "mic");
            QCOMPARE(mic->value(), 35);
            QVERIFY(text(mic).isEmpty());
            QVERIFY(mic->altText() && !QString::fromStdU16String(mic->altText()).isEmpty());
        }
    }

    void mapIdFromIdenty_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<uint>("gender");
        QTest::addColumn<QString>("file");
        QTest::newRow("16 man") << 16u << 1u << QStringLiteral("1_03.png");
        QTest::newRow("16 woman") << 16u << 0u << QStringLiteral("1_04.png");
        QTest::newRow("128 woman") << 128u << 0u << QStringLiteral("1_02.png");
        QTest::newRow("4 man") << 4u << 7u << QStringLiteral("1_09.png");
        QTest::newRow("2 woman") << 2u << 0u << QString();
        QTest::newRow("1 man") << 1u << 1u << QString();
    }

    void mapIdFromIdenty()
    {
        QFETCH(uint, identity);
        QFETCH(uint, gender);
        QFETCH(QString, file);
        roomWidget room;
        QCOMPARE(room.MapIdFromIdenty(identity, gender), file);
    }

    void levels_data()
    {
        QTest::addColumn<uint>("experience");
        QTest::addColumn<uint>("level");
        QTest::newRow("0") << 0u << 1u;
        QTest::newRow("239") << 239u << 1u;
        QTest::newRow("240") << 240u << 2u;
        QTest::newRow("540") << 540u << 3u;
        QTest::newRow("top of 32 bits") << 0xffffffffu << 8460u;
    }

    void levels()
    {
        QFETCH(uint, experience);
        QFETCH(uint, level);
        QCOMPARE(roomWidget::levelFromExperience(experience), level);
    }

    void bandIndex_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<bool>("gender");
        QTest::addColumn<int>("index");
        const uint identities[] = { 128, 16, 8, 6, 4, 1 };
        for (int i = 0; i < 6; ++i) {
            QTest::addRow("%u man", identities[i]) << identities[i] << true << 2 * i;
            QTest::addRow("%u woman", identities[i]) << identities[i] << false << 2 * i + 1;
        }
        QTest::newRow("2") << 2u << true << 12;
        QTest::newRow("3 woman") << 3u << false << 13;
    }

    void bandIndex()
    {
        QFETCH(uint, identity);
        QFETCH(bool, gender);
        QFETCH(int, index);
        QCOMPARE(roomWidget::bandIndex(identity, gender), index);
    }

    // Two sub-groups of 3 and 2 users and 4 users of its own: 9.
    void countGroupUsers()
    {
        roomWidget room;
        UIVTreeScene *tree = room.userTree();
        auto add = [&](_ZELTREEITEM *parent, const QString &key, bool user) {
            edBaseList list;
            if (user)
                room.makeUserElements(&list);
            else
                room.makeSubGroupElements(&list);
            list.setName(0, key);
            return tree->insertItem(parent, TVI_LAST, list.data(), list.size());
        };
        _ZELTREEITEM *group = add(TVI_ROOT, QStringLiteral("g1"), false);
        _ZELTREEITEM *a = add(group, QStringLiteral("g2"), false);
        _ZELTREEITEM *b = add(group, QStringLiteral("g3"), false);
        for (int i = 0; i < 3; ++i)
            add(a, QStringLiteral("u%1").arg(100 + i), true);
        for (int i = 0; i < 2; ++i)
            add(b, QStringLiteral("u%1").arg(200 + i), true);
        for (int i = 0; i < 4; ++i)
            add(group, QStringLiteral("u%1").arg(300 + i), true);
        QCOMPARE(room.countGroupUsers(group), 9u);
        QCOMPARE(room.firstUserItem(group), tree->findItem("u300"));
        QCOMPARE(room.firstUserItem(tree->findItem("u300")), TVI_LAST);
        QCOMPARE(room.groupIdOfItem(b), quint64(3));
        QCOMPARE(room.userIdOfItem(tree->findItem("u201")), quint64(201));
        QCOMPARE(room.userIdOfItem(b), quint64(0));
        QCOMPARE(room.groupIdForItem(tree->findItem("u201")), quint64(3));
    }

    // A big room's count is shown whole, the group's name ending before it; a small one leaves the name its room.
    void groupCountShownWhole_data()
    {
        QTest::addColumn<bool>("subGroup");
        QTest::addColumn<int>("users");
        QTest::newRow("top group of 10005") << false << 10005;
        QTest::newRow("sub-group of 10005") << true << 10005;
        QTest::newRow("top group of 7") << false << 7;
    }

    void groupCountShownWhole()
    {
        QFETCH(bool, subGroup);
        QFETCH(int, users);
        roomWidget room;
        UIVTreeScene *tree = room.userTree();
        edBaseList look;
        if (subGroup)
            room.makeSubGroupElements(&look);
        else
            room.makeTopGroupElements(&look);
        look.setName(0, QStringLiteral("g1"));
        // A long name, as long as the row allows.
        edBase *name = look.find("default.label");
        name->setWideText(u"A group with a rather long name");
        _ZELTREEITEM *group = tree->insertItem(TVI_ROOT, TVI_LAST, look.data(), look.size());
        edBaseList user;
        room.makeUserElements(&user);
        tree->beginUpdate();
        for (int i = 0; i < users; ++i) {
            user.setName(0, QStringLiteral("u%1").arg(100000 + i));
            tree->insertItem(group, TVI_LAST, user.data(), user.size());
        }
        tree->endUpdate();
        room.updateGroupUserCount(group);

        const edBase *count = tree->getElement(group, "usr.count");
        QCOMPARE(text(count), QString::number(users));
        const QVector<QRect> rects
            = ElementPainter::layout(group->elements, QRect(0, 0, 250, 24), ElementPainter::TreeRow);
        int countAt = -1;
        int nameAt = -1;
        for (int i = 0; i < int(group->elements.size()); ++i) {
            if (group->elements[std::size_t(i)].nameIs("usr.count"))
                countAt = i;
            else if (group->elements[std::size_t(i)].nameIs("default.label"))
                nameAt = i;
        }
        QVERIFY(countAt >= 0 && nameAt >= 0);
        const QRect countRect = rects[countAt];
        const qreal needed = QFontMetricsF(ElementPainter::textFont(*count)).horizontalAdvance(text(count));
        QVERIFY2(countRect.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(countRect.width()).arg(needed)));
        QVERIFY(countRect.right() < 250);
        QVERIFY2(rects[nameAt].right() < countRect.left(),
            qPrintable(QStringLiteral("name to %1, count from %2").arg(rects[nameAt].right()).arg(countRect.left())));
        if (users < 10)
            QCOMPARE(tree->getElement(group, "default.label")->i32(edBase::AtRight), subGroup ? 15 : 25);
    }

    // A group of more users than one list of the engine carries (65,535): the tree holds what the list gave and
    // always the own user, whom the engine lists last; the group's row counts every user of the group, as the head
    // bar does, and the zone's row counts the same users as its groups.
    void groupLargerThanOneListCountsEveryUser_data()
    {
        QTest::addColumn<int>("inGroup");
        QTest::addColumn<bool>("listedWhole");
        QTest::newRow("one full list") << 65535 << true;
        QTest::newRow("one full list and the own user") << 65536 << true;
        QTest::newRow("a crowd") << 70004 << false;
    }
    void groupLargerThanOneListCountsEveryUser()
    {
        QFETCH(int, inGroup);
        QFETCH(bool, listedWhole);
        // The lobby's three users and the own user come with the crowd.
        start(crowdWorld(inGroup - 4));
        QCOMPARE(clientApp()->getGroupUserCount(), uint32_t(inGroup));
        UIVTreeScene *tree = room().userTree();
        _ZELTREEITEM *lobby = room().findGroupItem(kLobby);
        QVERIFY(lobby);
        QCOMPARE(tree->getChildCount(lobby) == inGroup, listedWhole);
        QCOMPARE(text(tree->getElement(lobby, "usr.count")), QString::number(inGroup));
        QCOMPARE(room().countGroupUsers(lobby), uint32_t(inGroup));
        // Only the own group's users are listed: the zone's row counts those.
        _ZELTREEITEM *zone = room().findGroupItem(0);
        QVERIFY(zone && zone != lobby);
        QCOMPARE(text(tree->getElement(zone, "usr.count")), QString::number(inGroup));

        _ZELTREEITEM *me = room().findUserItem(kMe);
        QVERIFY(me);
        QCOMPARE(me->parent, lobby);
        tree->Select(nullptr);
        room().on_location_me();
        QCOMPARE(tree->selectedItem(), me);
    }

    // A big group's list, which the engine writes on its own thread while its notice waits, is the list the room
    // fills from: nothing the room asks of the engine on the notice changes what the list was written from.
    void aBigGroupFillsFromTheListWrittenAhead()
    {
        const int crowd = 1500;
        const int before = EngineFixture::engine()->groupListsTakenAhead();
        start(crowdWorld(crowd));
        QCOMPARE(m_engine->groupListsTakenAhead() - before, 1);
        _ZELTREEITEM *lobby = room().findGroupItem(kLobby);
        QVERIFY(lobby);
        QCOMPARE(room().userTree()->getChildCount(lobby), crowd + 4);
        QCOMPARE(text(room().userTree()->getElement(room().findUserItem(300000 + crowd - 1), "default.label")),
            QStringLiteral("U%1").arg(300000 + crowd - 1));
    }

    // Roles that differ only by gender rank by experience; otherwise the higher role comes first.
    void userOrder_data()
    {
        QTest::addColumn<int>("bandA");
        QTest::addColumn<uint>("levelA");
        QTest::addColumn<int>("bandB");
        QTest::addColumn<uint>("levelB");
        QTest::addColumn<bool>("aFirst");
        QTest::newRow("gender pair, more experience") << 8 << 500u << 9 << 100u << true;
        QTest::newRow("gender pair, less experience") << 9 << 100u << 8 << 500u << false;
        QTest::newRow("same role, more experience") << 12 << 900u << 12 << 10u << true;
        QTest::newRow("higher role, less experience") << 2 << 1u << 8 << 9000u << true;
        QTest::newRow("lower role") << 13 << 9000u << 3 << 1u << false;
    }

    void userOrder()
    {
        QFETCH(int, bandA);
        QFETCH(uint, levelA);
        QFETCH(int, bandB);
        QFETCH(uint, levelB);
        QFETCH(bool, aFirst);
        roomWidget room;
        auto item = [&](int band, uint level) {
            edBaseList list;
            room.makeUserElements(&list);
            list.setValue("band", band);
            list.setFlags("lev.bk", int(level));
            auto made = std::make_unique<_ZELTREEITEM>();
            made->elements = list.elements();
            return made;
        };
        const auto a = item(bandA, levelA);
        const auto b = item(bandB, levelB);
        QCOMPARE(room.compareUserItems(a.get(), b.get()), aFirst);
        QVERIFY(!room.compareUserItems(a.get(), nullptr));
    }

    void recordOrders()
    {
        const UserRoomInfo high = userRecord(8, 1);
        const UserRoomInfo lowWoman = userRecord(0, 0);
        const UserRoomInfo lowMan = userRecord(0, 1);
        QVERIFY(roomWidget::userRecordBefore(high, lowWoman));
        QVERIFY(roomWidget::userRecordBefore(lowWoman, lowMan));
        QVERIFY(!roomWidget::userRecordBefore(lowMan, lowWoman));
        QVERIFY(!roomWidget::identityBefore(lowWoman, lowMan));
        QVERIFY(roomWidget::identityBefore(high, lowMan));
    }

    // The group button's two pictures by app mode, lock and whether the group is the current one.
    void groupButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("children");
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("other");
        const int cells[4][4][2] = { { { 16, 18 }, { 22, 22 }, { 26, 26 }, { 30, 30 } },
            { { 20, 20 }, { 24, 24 }, { 28, 28 }, { 32, 32 } }, { { 15, 17 }, { 21, 21 }, { 25, 25 }, { 29, 29 } },
            { { 19, 19 }, { 23, 23 }, { 27, 27 }, { 31, 31 } } };
        for (int mode = 0; mode <= 4; ++mode) {
            for (int row = 0; row < 4; ++row) {
                const bool current = row < 2;
                const bool locked = row % 2 == 1;
                const int column = mode >= 3 ? 3 : mode;
                QTest::addRow("mode %d %s %s", mode, current ? "current" : "other", locked ? "locked" : "open")
                    << mode << locked << current << true << cells[row][column][0] << cells[row][column][1];
            }
        }
        QTest::newRow("mode 0 other open empty") << 0 << false << false << false << 14 << 14;
    }

    void groupButtons()
    {
        QFETCH(int, mode);
        QFETCH(bool, locked);
        QFETCH(bool, current);
        QFETCH(bool, children);
        QFETCH(int, normal);
        QFETCH(int, other);
        QString json = world();
        json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
            QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004], \"appMode\": %1%2}")
                .arg(mode)
                .arg(locked ? QStringLiteral(", \"password\": \"pw\"") : QString()));
        start(json);
        UIVTreeScene *tree = room().userTree();
        _ZELTREEITEM *side = room().findGroupItem(kSide);
        if (children) {
            edBaseList list;
            room().makeSubGroupElements(&list);
            list.setName(0, QStringLiteral("g999"));
            tree->insertItem(side, TVI_LAST, list.data(), list.size());
        }
        room().getRoomLogic()->setGroupId(current ? kSide : kLobby);
        room().updateGroupItemImages(side);
        const edBase *button = tree->getElement(side, "default.button");
        QCOMPARE(int(button->u16(74)), normal);
        QCOMPARE(int(button->u16(80)), normal);
        QCOMPARE(int(button->u16(84)), other);
        QCOMPARE(int(button->u16(90)), other);
    }

    // The zone's own group keeps its name and is only logged; a sub-group is relabelled where it sits.
    void renames()
    {
        start(nestedWorld());
        UIVTreeScene *tree = room().userTree();
        GroupRecord record;
        std::memset(&record, 0, sizeof record);
        ByteWriter w(&record, int(sizeof record));
        w.u64(GroupRecord::kGroupIdOffset, kZone);
        w.text16Field(GroupRecord::kNameOffset, QStringLiteral("Renamed"), GroupRecord::kNameUnits);
        room().ModifyGroupItem(&record);
        QCOMPARE(text(tree->getElement(tree->findItem("root"), "default.label")), QStringLiteral("Seventh"));
        QVERIFY(
            halvi::test::mainLog().contains(QStringLiteral("ModifyGroupItem: [remane root group name not allowed]")));

        w.u64(GroupRecord::kGroupIdOffset, 7021);
        room().ModifyGroupItem(&record);
        QVERIFY(tree->findItem("g7021"));
        QCOMPARE(text(tree->getElement(tree->findItem("g7021"), "default.label")), QStringLiteral("Renamed"));
    }

    // The engine's answer to a group entry refreshes every item: a user item showing a rank its user's record
    // does not give shows the record's rank again.
    void enteringAGroupRefreshesUserItems()
    {
        start(world());
        UIVTreeScene *tree = room().userTree();
        const int rank = tree->getElement(room().findUserItem(kKaito), "band")->value();
        edBase stale;
        stale.setName("band");
        stale.setValue(rank + 1);
        tree->updateElement(room().findUserItem(kKaito), &stale, edBase::UpdateValue);
        EngineFixture::inject(zelsim::enterGroupNotice(kZone, kMe, kLobby));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(tree->getElement(room().findUserItem(kKaito), "band")->value(), rank);
    }

    // The user clicked another group and then came back to his own by other means (a menu, a link): the tree marks
    // the group he is in, not the one he left; a marked user stays marked.
    void markedGroupFollowsTheEntry()
    {
        start(world());
        UIVTreeScene *tree = room().userTree();
        tree->Select(room().findGroupItem(kSide));
        EngineFixture::inject(zelsim::enterGroupNotice(kZone, kMe, kLobby));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(tree->selectedItem(), room().findGroupItem(kLobby));

        tree->Select(room().findUserItem(kKaito));
        EngineFixture::inject(zelsim::enterGroupNotice(kZone, kMe, kLobby));
        QVERIFY(EngineFixture::waitIdle());
        QTest::qWait(50);
        QCOMPARE(tree->selectedItem(), room().findUserItem(kKaito));
    }

    // A manager renames a sub-group: the engine reports the change and the tree relabels the group where it sits.
    // Without the right the engine refuses the rename and the label stays.
    void renameThroughTheEngine_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("label");
        QTest::newRow("manager") << true << QStringLiteral("Quiet corner");
        QTest::newRow("no right") << false << QStringLiteral("Corner");
    }

    void renameThroughTheEngine()
    {
        QFETCH(bool, manager);
        QFETCH(QString, label);
        QString json = nestedWorld();
        if (!manager)
            json.replace(QStringLiteral("{\"userId\": 10001, \"identity\": 6}, "), QString());
        start(json);
        UIVTreeScene *tree = room().userTree();
        QCOMPARE(text(tree->getElement(tree->findItem("g7021"), "default.label")), QStringLiteral("Corner"));
        const QString name = QStringLiteral("Quiet corner");
        QVERIFY(clientApp()->setGroupProperty(
            kZone, 7021, kMe, 12, reinterpret_cast<const char16_t *>(name.utf16()), int32_t(name.size())));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(text(tree->getElement(tree->findItem("g7021"), "default.label")), label);
    }

    // The list "room": 95 pictures in their fixed order, each one of ours and readable.
    void roomImageList()
    {
        ZelImageList *list = CreateImageList();
        roomWidget::fillRoomImageList(list, QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images"));
        QCOMPARE(list->count(), 95);
        QVERIFY(list->entry(10)->file.endsWith(QStringLiteral("role/1_13.png")));
        QCOMPARE(list->entry(10)->name, QStringLiteral("role.09"));
        QCOMPARE(list->entry(14)->name, QStringLiteral("exp.none"));
        QCOMPARE(list->entry(14)->source, QRect(QPoint(16, 0), QPoint(31, 15)));
        QCOMPARE(list->entry(32)->source, QRect(QPoint(304, 0), QPoint(319, 15)));
        QCOMPARE(list->entry(35)->name, QStringLiteral("voice.disable"));
        QCOMPARE(list->entry(38)->second, QRect(QPoint(17, 3), QPoint(47, 5)));
        QCOMPARE(list->entry(38)->count, 3);
        QCOMPARE(list->entry(59)->name, QStringLiteral("g.08"));
        QCOMPARE(list->entry(59)->source, QRect(QPoint(64, 0), QPoint(71, 8)));
        QCOMPARE(list->entry(94)->file, QStringLiteral(":/client/chipined.png"));
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(!list->pixmap(i).isNull(), qPrintable(list->entry(i)->file));
        ReleaseImageList(list);
    }

    // An empty voice group that is not the user's shows "exp.none": a picture of its own as large as the other
    // groups' arrows, not a dot.
    void emptyVoiceGroupPicture()
    {
        ZelImageList *list = CreateImageList();
        roomWidget::fillRoomImageList(list, QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images"));
        QCOMPARE(list->entry(14)->name, QStringLiteral("exp.none"));
        const auto drawnBox = [list](int index) {
            const QImage picture = list->pixmap(index).toImage();
            QRect box;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (qAlpha(picture.pixel(x, y)) > 128)
                        box |= QRect(x, y, 1, 1);
                }
            }
            return box;
        };
        const QRect none = drawnBox(14);
        const QRect arrow = drawnBox(15);
        ReleaseImageList(list);
        QVERIFY(!arrow.isEmpty());
        QCOMPARE(none.size(), arrow.size());
    }

private:
    // Signs in and enters the zone; the own user's item is there.
    void start(const QString &json)
    {
        m_engine = EngineFixture::loadWorld(json);
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_clock = std::make_unique<TestClock>();
        m_host = new TreeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("TreeHost"), m_host);
        QVERIFY(enterZone());
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
        QVERIFY(room().findUserItem(kMe));
    }

    roomWidget &room() { return m_host->room; }

    QStringList managers()
    {
        QStringList keys;
        UIVTreeScene *tree = room().managerTree();
        for (_ZELTREEITEM *item = tree->getChild(TVI_ROOT); item; item = tree->getNextSibling(item))
            keys << QString::fromStdString(tree->getItemName(item));
        return keys;
    }

    ISimControl *m_engine = nullptr;
    TreeHost *m_host = nullptr;
    std::unique_ptr<TestClock> m_clock;
};

HALVI_APP_TEST_MAIN(tst_roomTree)
#include "tst_roomTree.moc"

// The simulated engine checks every right of the room dialogs itself, whatever the pages offer: a visitor
// cannot change a room, a group or create a sub-room, a group manager changes only his own group, and
// punishments need a higher rank; refused, nothing changes.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/OpenBoxes.h"

#include "app/CLogManager.h"
#include "dialogs/addblackWidget.h"
#include "dialogs/creategroupWidget.h"
#include "dialogs/groupinfosetWidget.h"
#include "dialogs/kickuserWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/UserRoomInfo.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"

#include <QtTest>

using namespace dialogtest;

namespace {

// Replaces a page function once the dialog's page is loaded.
bool setPageFunction(cusWebCtrl *view, const QString &function, const QString &result)
{
    // The page's own scripts define the function while they load, so a replacement made earlier
    // would be overwritten. The wait for readyState "complete" comes first, and a page that does
    // not get there in time gives false.
    if (!QTest::qWaitFor([view] { return view->EnvalueJs(QStringLiteral("document.readyState")).toString()
                                      == QLatin1String("complete"); }))
        return false;
    // Both texts go into the script as they are, so the result must be a valid JavaScript
    // expression. The two-argument arg() fills them in one pass, so a percent sign inside the
    // result is not taken for a placeholder.
    view->EnvalueJs(QStringLiteral("window.%1 = function () { return %2; }").arg(function, result));
    return true;
}

// The answer is whether the engine finds a record for the user; the record itself is thrown away.
bool inRoom(uint64_t userId)
{
    UserRoomInfo record;
    return client()->getGroupUserInfo(userId, &record);
}

} // namespace

class tst_dialogRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    // Qt Test calls this after each data row too, also when a failed check has left the test
    // function half way. That is why closing is done here and not at the end of the tests.
    void cleanup()
    {
        QVERIFY(closeEverything());
    }

    // A visitor's room save is refused with the failure box; a manager saves from the hall, outside the room.
    void roomSettings_data()
    {
        QTest::addColumn<uint>("zone");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("visitor") << uint(kVisited) << false;
        QTest::newRow("manager in the hall") << uint(kManaged) << true;
    }

    // Both rows only sign in and do not enter the room, so the outcome depends on the user's right
    // in the zone and not on being present. The name 'Taken' from the replaced page function
    // should reach the engine's zone record in the manager's row and leave it alone in the
    // visitor's.
    void roomSettings()
    {
        QFETCH(uint, zone);
        QFETCH(bool, allowed);
        QVERIFY(EngineFixture::signedIn(world()));
        // The recorder stands in the registry under the main window's name and collects the
        // notices checked below. It has to be there before the click, or the answer to the save
        // would be missed.
        auto *recorder = new NoticeRecorder;
        registry().registerWnd(QStringLiteral("MainWidget"), recorder);
        const QString before = zoneRecord(zone).name();
        registry().showZoneinfosetWnd(zone, zone);
        auto *dialog = registered<zoneinfosetWidget>("zoneinfosetWidget");
        QVERIFY(setPageFunction(dialog->webView(), QStringLiteral("send_room_info"),
            QStringLiteral("{zonename: 'Taken', cardformat: '', roommode: 0, zonewelcome: ''}")));
        dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        // gotCode shows that an answer came at all. Without it, the visitor's expected false from
        // got(..., 0) would also be met by no answer whatsoever.
        QVERIFY(recorder->gotCode(C_ALTER_ROOMINFO_MSG));
        QCOMPARE(recorder->got(C_ALTER_ROOMINFO_MSG, 0), allowed);
        QCOMPARE(zoneRecord(zone).name(), allowed ? QStringLiteral("Taken") : before);
        if (!allowed) {
            QVERIFY(halvi::test::waitForBox());
            QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("CHG_ROOM_DATA_FAILURE")) });
        }
    }

    // Group changes: a visitor's and a group manager's of another group are refused (4009), a group manager's
    // in his own group is carried out (117).
    void groupSettings_data()
    {
        QTest::addColumn<uint>("zone");
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("visitor") << uint(kVisited) << qulonglong(kVisitedSub) << false;
        QTest::newRow("group manager, other group") << uint(kGroupManaged) << qulonglong(kOtherGroup) << false;
        // The counterpart to the row above: same zone, same user, another group. If both were
        // refused, the test would say nothing about group rights.
        QTest::newRow("group manager, own group") << uint(kGroupManaged) << qulonglong(kOwnGroup) << true;
    }

    void groupSettings()
    {
        QFETCH(uint, zone);
        QFETCH(qulonglong, group);
        QFETCH(bool, allowed);
        QVERIFY(enterZone(zone));
        auto *recorder = new NoticeRecorder;
        registry().registerWnd(QStringLiteral("MainWidget"), recorder);
        // The record is copied before the dialog acts and its mic time read from the raw bytes by
        // offset, so the refused rows have a value to compare with afterwards.
        const GroupRecord original = groupRecord(group);
        const uint32_t before = NoticeReader(&original, int(sizeof original)).value<uint32_t>(GroupRecord::kMicTimeOffset);
        registry().showGroupinfosetWnd(zone, group, kMe);
        auto *dialog = registered<groupinfosetWidget>("groupinfosetWidget");
        // The group's present name is handed back unchanged, which leaves the mic time and the
        // chat rule as the changes to save.
        const QVariantMap shown = dialog->logic()->get_child_room_info().toMap();
        // 777 lies above the dialog's floor of 100 seconds and the name is the group's own, so the
        // dialog's input checks let the save through and the decision falls to the engine.
        QString page = QStringLiteral("{groupname: '%1', default_mictime: 777, b_limit_textsend: 1, "
                                      "limit_textsend_time: 5}")
                           .arg(shown.value(QStringLiteral("groupname")).toString());
        QVERIFY(setPageFunction(dialog->webView(), QStringLiteral("send_group_info"), page));
        dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        const GroupRecord after = groupRecord(group);
        const uint32_t micTime = NoticeReader(&after, int(sizeof after)).value<uint32_t>(GroupRecord::kMicTimeOffset);
        // The two outcomes use different notices. A change that is carried out brings the modify
        // notice with result 0 and no operation notice; a refused one brings an operation notice
        // with another result and no modify notice.
        if (allowed) {
            QVERIFY(recorder->got(C_GROUP_MODIFY_NOTIFY, 0));
            QVERIFY(!recorder->gotCode(C_OPERATE_MSG));
            QCOMPARE(micTime, 777u);
        } else {
            QVERIFY(recorder->gotCode(C_OPERATE_MSG));
            QVERIFY(!recorder->got(C_OPERATE_MSG, 0));
            QVERIFY(!recorder->gotCode(C_GROUP_MODIFY_NOTIFY));
            QCOMPARE(micTime, before);
        }
    }

    // A visitor's new sub-room is refused and none appears.
    void visitorCannotCreateSubRoom()
    {
        // The name is filled in and the password is off, so the dialog has no reason of its own to
        // hold the request back and the refusal must come from the engine.
        QVERIFY(enterZone(kVisited));
        auto *recorder = new NoticeRecorder;
        registry().registerWnd(QStringLiteral("MainWidget"), recorder);
        registry().showCreategroupWnd(kVisited, 0, kVisited);
        auto *dialog = registered<creategroupWidget>("creategroupWidget");
        QVERIFY(setPageFunction(dialog->webView(), QStringLiteral("send_group_info"),
            QStringLiteral("{groupname: 'Mine', b_set_password: 0, password_content: '', group_type: 0}")));
        dialog->logic()->btn_creategroup_click();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(recorder->gotCode(C_CREATE_GROUP_NOTIFY));
        QVERIFY(!recorder->got(C_CREATE_GROUP_NOTIFY, 0));
        GroupRecord groups[8];
        // Zeroed first, so that slots getGroupList leaves unfilled read as empty names and not as
        // stray bytes; the loop below looks at all eight.
        std::memset(groups, 0, sizeof groups);
        QVERIFY(client()->getGroupList(8, groups));
        for (const GroupRecord &g : groups)
            QVERIFY(NoticeReader(&g, int(sizeof g)).text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits)
                != QStringLiteral("Mine"));
    }

    // Punishments need a higher rank than the target's and the right for their kind; refused, the target stays.
    void punishments_data()
    {
        // The identity is handed to enterZone, and choice is the object the replaced page function
        // returns. Its fields depend on the dialog: kicktime, kickcause and kickstring for a kick,
        // stoptype and stopstring for the black list.
        QTest::addColumn<uint>("zone");
        QTest::addColumn<uint>("identity");
        QTest::addColumn<qulonglong>("target");
        QTest::addColumn<bool>("blackList");
        QTest::addColumn<QString>("choice");
        QTest::newRow("visitor's kick") << uint(kVisited) << 5u << qulonglong(kMira) << false
                                        << "{kicktime: 5, kickcause: 0, kickstring: ''}";
        QTest::newRow("group manager's zone kick") << uint(kManaged) << 4u << qulonglong(kMira) << false
                                                   << "{kicktime: 5, kickcause: 1, kickstring: ''}";
        QTest::newRow("equal's black list") << uint(kManaged) << 5u << qulonglong(kKaito) << true
                                            << "{stoptype: 0, stopstring: ''}";
    }

    void punishments()
    {
        QFETCH(uint, zone);
        QFETCH(uint, identity);
        QFETCH(qulonglong, target);
        QFETCH(bool, blackList);
        QFETCH(QString, choice);
        QVERIFY(enterZone(zone, 0, identity));
        auto *recorder = new NoticeRecorder;
        registry().registerWnd(QStringLiteral("MainWidget"), recorder);
        // Checked beforehand so that a target missing from the start is reported here and not
        // mistaken for one who was removed by the punishment.
        QVERIFY(inRoom(target));
        cusWebCtrl *view = nullptr;
        // The two dialogs are different classes, hence the repeated steps, but both pages name
        // their function send_kick_info.
        if (blackList) {
            registry().showAddblackWnd(zone, zone, kMe, target, QString());
            auto *dialog = registered<addblackWidget>("addblackWidget");
            view = dialog->webView();
            QVERIFY(setPageFunction(view, QStringLiteral("send_kick_info"), choice));
            dialog->logic()->btn_ok_click();
        } else {
            registry().showKickuserWnd(zone, zone, kMe, target, QString());
            auto *dialog = registered<kickuserWidget>("kickuserWidget");
            view = dialog->webView();
            QVERIFY(setPageFunction(view, QStringLiteral("send_kick_info"), choice));
            dialog->logic()->btn_ok_click();
        }
        QVERIFY(EngineFixture::waitIdle());
        // Exactly one request must have reached the engine. This shows that the engine turned the
        // punishment down and the dialog did not hold it back.
        QCOMPARE(EngineFixture::calls(QStringLiteral("punishUser")).size(), 1);
        QVERIFY(recorder->gotCode(C_OPERATE_MSG));
        QVERIFY(!recorder->got(C_OPERATE_MSG, 0));
        QVERIFY(inRoom(target));
    }
};

HALVI_DIALOG_TEST_MAIN(tst_dialogRights)
#include "tst_dialogRights.moc"

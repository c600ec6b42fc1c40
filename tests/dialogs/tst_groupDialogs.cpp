// The sub-room dialogs: the group map for the information and the settings page, saving a group's settings
// property by property in their order (the mic-time floor, the main group's name, the password switch, the chat
// rules behind their switches) and creating a sub-room.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "app/CLogManager.h"
#include "dialogs/GroupPageFields.h"
#include "dialogs/creategroupWidget.h"
#include "dialogs/groupinfoWidget.h"
#include "dialogs/groupinfosetWidget.h"
#include "framework/GetString.h"

#include <QPointer>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

// The group calls the engine logged, in order.
QStringList groupCalls()
{
    // The log holds other engine calls as well. An entry such as
    // "ZelAudioClientApp::setGroupProperty(1001, ...)" is kept without its prefix, as
    // "setGroupProperty(1001, ...)", while a call whose name starts with neither setGroup nor
    // createGroup is left out.
    const QString engine = QStringLiteral("ZelAudioClientApp::");
    QStringList calls;
    for (const QString &call : EngineFixture::engine()->callLog()) {
        const QString operation = call.mid(engine.size());
        if (call.startsWith(engine)
            && (operation.startsWith(QLatin1String("setGroup")) || operation.startsWith(QLatin1String("createGroup"))))
            calls.append(operation);
    }
    return calls;
}

// The settings page of the group as it stands, with the changes of the row.
QString pageScript(const QString &changes)
{
    // The defaults describe the group kManagedSub as it stands, so an empty change list sends
    // nothing. The changes become an object literal whose fields are copied over the defaults;
    // "default_mictime: 100" replaces 300 and leaves the rest. Rows for another group must give
    // its own name where a rename is not wanted.
    return QStringLiteral("window.send_group_info = function () { var info = {groupname: 'Music', "
                          "default_mictime: 300, use_max_player: 0, max_player: 0, open_to_member: 0, "
                          "b_set_password: 0, set_password_content: '', b_limit_textsend: 0, limit_textsend_time: 0, "
                          "b_block_guest_chat: 0, b_block_chat_identify: 0, b_block_guest_userlink: 0, "
                          "b_block_userlink_identity: 0, b_guest_onlyuse_specialfont: 0, "
                          "b_setguest_chattime_afterenter: 0, time_guestchat_afterenter: 0, "
                          "b_limit_guestchat_len: 0, limit_guestchat_len: 0}; var c = {%1}; "
                          "for (var k in c) info[k] = c[k]; return info; }")
        .arg(changes);
}

// The settings dialog of the group, opened as the room's menu opens it, and a harness on its page once loaded;
// the harness is null when the dialog or its page did not come.
std::unique_ptr<PageHarness> openSettings(uint64_t groupId, groupinfosetWidget **dialog)
{
    // The dialog is looked up in the registry after it is shown, and the caller's pointer is set
    // in either case, to null when there is none. Scripts may replace page functions only once the
    // harness is back, because the page has loaded by then.
    registry().showGroupinfosetWnd(kManaged, groupId, kMe);
    *dialog = registered<groupinfosetWidget>("groupinfosetWidget");
    return *dialog ? loadedPage((*dialog)->webView()) : nullptr;
}

} // namespace

class tst_groupDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    // Entering the room may log engine calls of its own. The log is cleared after it, so
    // groupCalls() starts from nothing in each row.
    void init()
    {
        QVERIFY(enterZone(kManaged));
        EngineFixture::engine()->clearCallLog();
    }

    void cleanup() { QVERIFY(closeEverything()); }

    // The information page gets the flags as their bits, the settings page as 0 or 1; the password never.
    void groupMap()
    {
        registry().showGroupinfoWnd(kManaged, kManagedFull);
        const QVariantMap info = registered<groupinfoWidget>("groupinfoWidget")->logic()->get_child_room_info().toMap();
        QCOMPARE(info.value(QStringLiteral("groupname")).toString(), QStringLiteral("Full"));
        // The information page sees the raw bits, 4 for open_to_member and 32 for use_max_player.
        // The settings page below gets 1 for the same two, as its check boxes need, and a save
        // turns them back into 4 and 32.
        QCOMPARE(info.value(QStringLiteral("open_to_member")).toUInt(), 4u);
        QCOMPARE(info.value(QStringLiteral("use_max_player")).toUInt(), 32u);
        QCOMPARE(info.value(QStringLiteral("max_player")).toUInt(), 20u);
        QCOMPARE(info.value(QStringLiteral("default_mictime")).toUInt(), 120u);
        QCOMPARE(info.value(QStringLiteral("limit_textsend_time")).toInt(), 9);
        QCOMPARE(info.value(QStringLiteral("limit_guestchat_len")).toInt(), 30);
        // Only the settings map carries rootgroup; it is false below because this is not the
        // room's main group.
        QVERIFY(!info.contains(QStringLiteral("rootgroup")));

        registry().showGroupinfosetWnd(kManaged, kManagedFull, kMe);
        const QVariantMap settings
            = registered<groupinfosetWidget>("groupinfosetWidget")->logic()->get_child_room_info().toMap();
        QCOMPARE(settings.value(QStringLiteral("open_to_member")).toUInt(), 1u);
        QCOMPARE(settings.value(QStringLiteral("use_max_player")).toUInt(), 1u);
        QCOMPARE(settings.value(QStringLiteral("b_set_password")).toUInt(), 0u);
        QCOMPARE(settings.value(QStringLiteral("rootgroup")).toBool(), false);

        registry().showGroupinfosetWnd(kManaged, kManagedLocked, kMe);
        const QVariantMap locked
            = registered<groupinfosetWidget>("groupinfosetWidget")->logic()->get_child_room_info().toMap();
        // The page learns that a password is set but not its text. All values are searched, not
        // just the password's key, so the text cannot slip out under another name. The comparison
        // minds case, so the group's name 'Quiet' does not trip it.
        QCOMPARE(locked.value(QStringLiteral("b_set_password")).toUInt(), 1u);
        for (const QVariant &value : locked)
            QVERIFY(value.toString() != QStringLiteral("quiet"));

        // The main group carries the room's name.
        registry().showGroupinfoWnd(kManaged, kManaged);
        // The main group has the room's own id, which is why kManaged is passed for both.
        QCOMPARE(registered<groupinfoWidget>("groupinfoWidget")
                     ->logic()
                     ->get_child_room_info()
                     .toMap()
                     .value(QStringLiteral("groupname")),
            QVariant(QStringLiteral("Lobby")));
    }

    void save_data()
    {
        QTest::addColumn<qulonglong>("group");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QStringList>("calls");
        // The log's form of a property change: room, group, user, then property number, value and
        // length in bytes. The rows use property 12 for the name, 6 for the mic time, 3 for a
        // flag, 7 for the user limit and 8 for the password. "12, \"Jazz\", 4" is thus a name of
        // four bytes.
        const QString p = QStringLiteral("setGroupProperty(1001, %1, 10001, %2)");
        const QString music = QString::number(kManagedSub);

        QTest::newRow("no change") << qulonglong(kManagedSub) << QString() << QStringList();
        // The name and the user limit are valid changes, and the name would be sent before the mic
        // time. An empty list therefore shows that the checks run before the first request, not
        // step by step.
        QTest::newRow("mic time 99 blocks everything")
            << qulonglong(kManagedSub) << "default_mictime: 99, groupname: 'Other', max_player: 5" << QStringList();
        // The floor itself is accepted: 99 is refused above, 100 goes out.
        QTest::newRow("mic time 100") << qulonglong(kManagedSub) << "default_mictime: 100"
                                      << QStringList { p.arg(music, "6, 100, 4") };
        QTest::newRow("main group keeps its name") << qulonglong(kManaged) << "groupname: 'Renamed'" << QStringList();
        // Switching the password on for a group that has none needs a text. The valid new name
        // beside it must not be sent either.
        QTest::newRow("password on without text blocks everything")
            << qulonglong(kManagedSub) << "b_set_password: 1, groupname: 'Other'" << QStringList();
        // The group already has a password, so an empty field means that it stays as it is and is
        // no error, unlike in the row above.
        QTest::newRow("password kept on, no new text")
            << qulonglong(kManagedLocked) << "groupname: 'Quiet', b_set_password: 1" << QStringList();
        // The flag, 16, goes out before the text. The log masks the password, but its length of 4
        // still shows that 'pass' was sent.
        QTest::newRow("password on with text")
            << qulonglong(kManagedSub) << "b_set_password: 1, set_password_content: 'pass'"
            << QStringList { p.arg(music, "3, 16, 4"), p.arg(music, "8, ***, 4") };
        // The flag is already set and is not sent again; the new text goes alone, with the length
        // 3 of 'new'.
        QTest::newRow("password kept, text again")
            << qulonglong(kManagedLocked) << "groupname: 'Quiet', b_set_password: 1, set_password_content: 'new'"
            << QStringList { p.arg(QString::number(kManagedLocked), "8, ***, 3") };
        // A number whose switch is off counts as no change, so the 9 is dropped.
        QTest::newRow("rule behind its switch off")
            << qulonglong(kManagedSub) << "b_limit_textsend: 0, limit_textsend_time: 9" << QStringList();
        // The chat rules travel together in one setGroupSettings call as eleven numbers. The first
        // two are the switch and its number, 1 and 9; the others stay 0.
        QTest::newRow("rule behind its switch on")
            << qulonglong(kManagedSub) << "b_limit_textsend: 1, limit_textsend_time: 9"
            << QStringList {
                   QStringLiteral("setGroupSettings(1001, %1, 10001, \"1 9 0 0 0 0 0 0 0 0 0\")").arg(music)
               };
        // The changes are written in the reverse of the order expected, so the order of the calls
        // must come from the dialog and not from the page's object. Each flag goes as its own bit:
        // the last call carries 4, not 36, although 32 was sent just before.
        QTest::newRow("step order")
            << qulonglong(kManagedSub)
            << "open_to_member: 1, max_player: 8, use_max_player: 1, default_mictime: 200, groupname: 'Jazz'"
            << QStringList { p.arg(music, "12, \"Jazz\", 4"), p.arg(music, "6, 200, 4"), p.arg(music, "3, 32, 4"),
                   p.arg(music, "7, 8, 4"), p.arg(music, "3, 4, 4") };
    }

    void save()
    {
        QFETCH(qulonglong, group);
        QFETCH(QString, changes);
        QFETCH(QStringList, calls);
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(group, &dialog);
        QVERIFY(page);
        // Replacing the page function bypasses the fields of the page, so these rows test the
        // dialog's side of the save alone.
        page->eval(pageScript(changes));
        dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        // The whole list is compared, so an extra call or a changed order fails the row as much as
        // a missing call does.
        QCOMPARE(groupCalls(), calls);
        // The rows that expect a box are recognised by the start of their names. Renaming such a
        // row without changing the text here would drop its box check without any failure.
        if (QString(QTest::currentDataTag()).startsWith(QLatin1String("mic time 99"))) {
            QVERIFY(halvi::test::waitForBox());
            QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("DEFAULT_MICSEQ_MINSECS")) });
        }
        if (QString(QTest::currentDataTag()).startsWith(QLatin1String("password on without text"))) {
            QVERIFY(halvi::test::waitForBox());
            QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_GROUP_PASSWORD_EMPTY")) });
        }
    }

    // OK on a refused save keeps the dialog and what was typed; the box says why.
    void okRefusedKeepsDialog_data()
    {
        // The second column is the key of the message, which the test resolves with GetString, so
        // the rows do not depend on the wording.
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("text");
        QTest::newRow("mic time") << "default_mictime: 50"
                                  << "DEFAULT_MICSEQ_MINSECS";
        QTest::newRow("password without text") << "b_set_password: 1"
                                               << "IDS_GROUP_PASSWORD_EMPTY";
    }

    void okRefusedKeepsDialog()
    {
        QFETCH(QString, changes);
        QFETCH(QString, text);
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(kManagedSub, &dialog);
        QVERIFY(page);
        page->eval(pageScript(changes));
        dialog->logic()->btn_ok_click(1);
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(text) });
        QVERIFY(dialog->isVisible());
        // The box by itself does not prove that nothing was sent. Waiting for the engine gives a
        // request made beside it time to show up in the log.
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(groupCalls(), QStringList());
        halvi::test::closeBoxes();
    }

    // A number that does not fit its 32-bit field is refused with a box naming it: nothing is sent, and OK keeps
    // the dialog open with what was typed.
    void numbersThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("user limit past 32 bits") << "max_player: 99999999999, use_max_player: 1"
                                                 << "GROUP_USER_LIMIT_RANGE";
        QTest::newRow("negative user limit") << "max_player: -1"
                                             << "GROUP_USER_LIMIT_RANGE";
        QTest::newRow("user limit not whole") << "max_player: 2.5"
                                              << "GROUP_USER_LIMIT_RANGE";
        // 4294967296 is 2 to the 32nd, the first number too large for the field. Cut down to 32
        // bits it would become 0.
        QTest::newRow("mic time past 32 bits") << "default_mictime: 4294967296"
                                               << "GROUP_MIC_TIME_RANGE";
        // The chat rules have a lower limit than the properties: 2147483648 is one more than the
        // largest signed 32-bit number.
        QTest::newRow("rule past 31 bits") << "b_limit_textsend: 1, limit_textsend_time: 2147483648"
                                           << "GROUP_RULE_NUMBER_RANGE";
        // An empty refusal marks the row whose save must go through.
        QTest::newRow("largest user limit fits") << "max_player: 4294967295" << QString();
    }
    void numbersThatDoNotFitAreRefused()
    {
        QFETCH(QString, changes);
        QFETCH(QString, refusal);
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(kManagedSub, &dialog);
        QVERIFY(page);
        // The dialog must have been on screen before the click. Otherwise the check that the
        // accepted row closes it would also pass for a dialog that was not shown at all.
        QTRY_VERIFY(dialog->isVisible());
        page->eval(pageScript(changes));
        dialog->logic()->btn_ok_click(1);
        QVERIFY(EngineFixture::waitIdle());
        if (refusal.isEmpty()) {
            // The log prints the value as a signed number, so 4294967295, with all 32 bits set,
            // appears as -1.
            QCOMPARE(groupCalls(),
                QStringList { QStringLiteral("setGroupProperty(1001, %1, 10001, 7, -1, 4)").arg(kManagedSub) });
            QVERIFY(!dialog->isVisible());
            return;
        }
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(refusal) });
        QCOMPARE(groupCalls(), QStringList());
        QVERIFY(dialog->isVisible());
    }

    // What a user types into the settings page that cannot be saved is refused by OK and by Apply alike, with a
    // box saying what is wanted; the dialog stays open with the typing and nothing at all reaches the engine.
    void typedInputRefused_data()
    {
        // Unlike the rows above, these type into the real fields and press the real buttons, so
        // the page's own send_group_info and its handling of bad text are tested as well.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        const QString micTime = QStringLiteral("GROUP_MIC_TIME_RANGE");
        const QString userLimit = QStringLiteral("GROUP_USER_LIMIT_RANGE");
        QTest::newRow("letters as the mic time, OK") << "default_mictime"
                                                     << "abc"
                                                     << "btnOk" << micTime;
        QTest::newRow("letters as the mic time, Apply") << "default_mictime"
                                                        << "abc"
                                                        << "btnApply" << micTime;
        QTest::newRow("mic time left empty") << "default_mictime" << QString() << "btnOk" << micTime;
        // 150.5 is above the floor of 100, so the fraction is the one reason to refuse it.
        QTest::newRow("mic time with a fraction") << "default_mictime"
                                                  << "150.5"
                                                  << "btnOk" << micTime;
        // A whole number that fits the field but lies under the floor gets the message about the
        // minimum, not the one about the range.
        QTest::newRow("mic time below the floor") << "default_mictime"
                                                  << "99"
                                                  << "btnOk"
                                                  << "DEFAULT_MICSEQ_MINSECS";
        QTest::newRow("letters as the user limit") << "max_player"
                                                   << "many"
                                                   << "btnOk" << userLimit;
        QTest::newRow("user limit past the engine's") << "max_player"
                                                      << "4294967296"
                                                      << "btnApply" << userLimit;
        QTest::newRow("letters as a chat rule's number") << "limit_textsend_time"
                                                         << "x"
                                                         << "btnOk"
                                                         << "GROUP_RULE_NUMBER_RANGE";
        QTest::newRow("name emptied, OK") << "groupname" << QString() << "btnOk"
                                          << "IDS_GROUP_NAME_EMPTY";
        QTest::newRow("name emptied, Apply") << "groupname" << QString() << "btnApply"
                                             << "IDS_GROUP_NAME_EMPTY";
        // Blanks count as no name, though the field is not empty.
        QTest::newRow("name of blanks") << "groupname"
                                        << "   "
                                        << "btnApply"
                                        << "IDS_GROUP_NAME_EMPTY";
    }

    void typedInputRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(kManagedFull, &dialog);
        QVERIFY(page);
        QTRY_VERIFY(dialog->isVisible());
        // Another change beside the bad one, which must not go either.
        const bool renames = field != QLatin1String("groupname");
        // Skipped when the name is the field under test, since the bad text would then replace the
        // good one and there would be no second change.
        if (renames)
            QVERIFY(page->type(QStringLiteral("#groupname"), QStringLiteral("Renamed")));
        QVERIFY(page->type(QLatin1Char('#') + field, typed));
        const QString valueOf = QStringLiteral("document.getElementById('%1').value");
        // Read back from the field and not taken from the row: a number input reports an empty
        // value for letters such as "abc", so the typed text is no reliable measure of what has to
        // stay.
        const QString shown = page->eval(valueOf.arg(field)).toString();
        QVERIFY(page->click(QLatin1Char('#') + button));
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(refusal) });
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(groupCalls(), QStringList());
        QVERIFY(dialog->isVisible());
        // The dialog must not reset the refused field to the group's saved value; the good change
        // beside it has to stay as well.
        QCOMPARE(page->eval(valueOf.arg(field)).toString(), shown);
        if (renames)
            QCOMPARE(page->eval(valueOf.arg(QStringLiteral("groupname"))).toString(), QStringLiteral("Renamed"));
        // The engine's side is asked once more. The log shows that no request went out, and this
        // shows that the group still has its name.
        QCOMPARE(GroupPageFields(kManaged, kManagedFull).name(), QStringLiteral("Full"));
    }

    // The user limit's field shows the whole number the engine keeps, up to the largest its field takes: no digit
    // is hidden behind the field's edge or its spin buttons.
    void userLimitShownWhole_data()
    {
        QTest::addColumn<uint>("limit");
        QTest::newRow("eight digits") << 99999999u;
        QTest::newRow("largest") << 4294967295u;
    }

    void userLimitShownWhole()
    {
        QFETCH(uint, limit);
        // The limit is set straight in the engine, as four little-endian bytes for property 7:
        // 99999999 is 0x05F5E0FF and goes as FF E0 F5 05. It has to be in place before the dialog
        // opens, because the page is filled from the group on loading.
        uint8_t value[4];
        qToLittleEndian<quint32>(limit, value);
        QVERIFY(client()->setGroupProperty(kManaged, kManagedFull, kMe, 7, value, 4));
        QVERIFY(EngineFixture::waitIdle());
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(kManagedFull, &dialog);
        QVERIFY(page);
        QTRY_VERIFY(dialog->isVisible());
        // The largest limit must show as 4294967295; a signed conversion on the way to the page
        // would show -1.
        QCOMPARE(page->eval(QStringLiteral("document.getElementById('max_player').value")).toString(),
            QString::number(limit));
        // The digits' width in the field's font against the room its text has: the field's scroll width while it
        // is empty is that room, inside its padding and beside its spin buttons.
        const QVariantMap measure
            = page->eval(
                      QStringLiteral(
                          "(function () { var f = document.getElementById('max_player'); var s = getComputedStyle(f);"
                          " var c = document.createElement('canvas').getContext('2d'); c.font = s.fontSize + ' ' + "
                          "s.fontFamily;"
                          " var typed = f.value; f.value = ''; var room = f.scrollWidth; f.value = typed;"
                          " return {digits: c.measureText(typed).width, room: room}; })()"))
                  .toMap();
        // A failed script gives an empty map and both widths become 0. The test below asks for
        // more than 0 digits, as 0 against 0 would otherwise pass.
        const double digits = measure.value(QStringLiteral("digits")).toDouble();
        const double room = measure.value(QStringLiteral("room")).toDouble();
        QVERIFY2(digits > 0 && digits <= room,
            qPrintable(QStringLiteral("%1 px of digits, %2 px of room").arg(digits).arg(room)));
    }

    // The saved values reach the engine's group: the new name, the password that now guards it.
    void savedSettingsTakeEffect()
    {
        groupinfosetWidget *dialog = nullptr;
        const auto page = openSettings(kManagedSub, &dialog);
        QVERIFY(page);
        page->eval(pageScript(QStringLiteral("groupname: 'Jazz', b_set_password: 1, set_password_content: 'pw'")));
        dialog->logic()->btn_ok_click(1);
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(!dialog->isVisible());
        // Read from the engine's record and not from the call log, so this covers what the engine
        // made of the requests. The password's flag is tested as a bit because the same field
        // holds the group's other flags.
        const GroupRecord record = groupRecord(kManagedSub);
        const NoticeReader fields(&record, int(sizeof record));
        QCOMPARE(fields.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits), QStringLiteral("Jazz"));
        QVERIFY(fields.value<uint32_t>(GroupRecord::kFlagsOffset) & GroupRecord::kFlagPassword);
    }

    // The create dialog sends the page's sub-room as typed, with the password only when it is switched on,
    // and closes; a page without the function closes it without a request.
    void createSubRoom_data()
    {
        // The expected call shows what each page field becomes. The markup in the name arrives
        // untouched, 1001001 is the group the dialog was opened on, and the group type 2 follows
        // as the fifth argument.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("with password")
            << "window.send_group_info = function () { return {groupname: '<b>Jazz</b>', b_set_password: 1, "
               "password_content: 'pw', group_type: 2}; }"
            << QStringList { QStringLiteral("createGroup(\"<b>Jazz</b>\", 1001, 1001001, 0, 2, ***, 0)") };
        // The page still hands over 'pw', but with the switch off the dialog sends an empty
        // password.
        QTest::newRow("password switched off")
            << "window.send_group_info = function () { return {groupname: 'Jazz', b_set_password: 0, "
               "password_content: 'pw', group_type: 0}; }"
            << QStringList { QStringLiteral("createGroup(\"Jazz\", 1001, 1001001, 0, 0, \"\", 0)") };
        QTest::newRow("no page function") << "window.send_group_info = undefined" << QStringList();
    }

    // A name of blanks, or a password switched on without one, is refused in the dialog: nothing is asked of the
    // engine, a box says why and the dialog stays with what was typed.
    void createSubRoomRefused_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty name") << "window.send_group_info = function () { return {groupname: '', "
                                       "b_set_password: 0, password_content: '', group_type: 0}; }"
                                    << "IDS_GROUP_NAME_EMPTY";
        QTest::newRow("blank name") << "window.send_group_info = function () { return {groupname: '  ', "
                                       "b_set_password: 0, password_content: '', group_type: 0}; }"
                                    << "IDS_GROUP_NAME_EMPTY";
        // The name is valid here, so the missing password alone must stop the request.
        QTest::newRow("password on, none typed")
            << "window.send_group_info = function () { return {groupname: 'Jazz', b_set_password: 1, "
               "password_content: '', group_type: 0}; }"
            << "IDS_GROUP_PASSWORD_EMPTY";
    }

    void createSubRoomRefused()
    {
        QFETCH(QString, script);
        QFETCH(QString, text);
        registry().showCreategroupWnd(kManagedSub, 0, kManaged);
        // A closed dialog may be deleted. The QPointer then turns null, and the last check fails
        // cleanly where a plain pointer would dangle.
        QPointer<creategroupWidget> dialog = registered<creategroupWidget>("creategroupWidget");
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(script);
        dialog->logic()->btn_creategroup_click();
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(text) });
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(groupCalls(), QStringList());
        QVERIFY(dialog && dialog->isVisible());
        halvi::test::closeBoxes();
    }

    // "Create a subgroup" on a group makes a child of that group, listed among its sub-groups.
    void createdSubRoomIsAChild()
    {
        registry().showCreategroupWnd(kManagedSub, 0, kManaged);
        QPointer<creategroupWidget> dialog = registered<creategroupWidget>("creategroupWidget");
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        page->eval(QStringLiteral("window.send_group_info = function () { return {groupname: 'Child', "
                                  "b_set_password: 0, password_content: '', group_type: 0}; }"));
        dialog->logic()->btn_creategroup_click();
        QVERIFY(EngineFixture::waitIdle());
        bool found = false;
        // The dialog does not report the new group's id, so the child is searched for by name
        // among the nine ids after kManagedFull.
        for (uint64_t id = kManagedFull + 1; id < kManagedFull + 10 && !found; ++id) {
            const GroupRecord record = groupRecord(id);
            const NoticeReader fields(&record, int(sizeof record));
            if (fields.text16(GroupRecord::kNameOffset, GroupRecord::kNameUnits) != QLatin1String("Child"))
                continue;
            found = true;
            // The parent must be the group the dialog was opened on, not the room's main group.
            QCOMPARE(fields.value<uint64_t>(GroupRecord::kParentIdOffset), kManagedSub);
        }
        // Without this check the test would pass when no group of that name was found, since the
        // comparison in the loop would not have run.
        QVERIFY(found);
    }

    void createSubRoom()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, calls);
        registry().showCreategroupWnd(kManagedSub, 0, kManaged);
        QPointer<creategroupWidget> dialog = registered<creategroupWidget>("creategroupWidget");
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        // Run once the page has loaded, so that its own function is already there to be replaced
        // or, in the last row, taken away.
        page->eval(script);
        dialog->logic()->btn_creategroup_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(groupCalls(), calls);
        QVERIFY(!dialog->isVisible());
    }
};

HALVI_DIALOG_TEST_MAIN(tst_groupDialogs)
#include "tst_groupDialogs.moc"

// The kick-out and black-list dialogs: the page's choice becomes one punishUser call (kinds, seconds and the
// reason cut to whole characters within 127 bytes), a choice that makes no sense sends nothing, and the kick
// page shows the zone and group choices by the operator's identity.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/PageHarness.h"

#include "app/CLogManager.h"
#include "dialogs/addblackWidget.h"
#include "dialogs/kickuserWidget.h"
#include "framework/GetString.h"
#include "support/OpenBoxes.h"

#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

// Builds the start of a logged punishUser call, up to and including the separator before the
// reason. The length is the reason's size in UTF-8 bytes, not its characters. With kind 1, 600
// seconds and length 0 the text ends in "1, 600, 0, ", which is the form punishCalls() returns, so
// the two can be compared directly.
QString punish(int kind, qulonglong seconds, int length)
{
    return QStringLiteral("(1001, 1001, 10001, 20001, %1, %2, %3, ").arg(kind).arg(seconds).arg(length);
}

// The punishUser calls, each cut before its reason.
QStringList punishCalls()
{
    QStringList calls;
    for (const QString &call : EngineFixture::calls(QStringLiteral("punishUser"))) {
        // The reason is the last argument, so the last separator marks where it begins. This holds
        // only while no row uses a reason that itself contains a comma and a space.
        const int reason = call.lastIndexOf(QStringLiteral(", "));
        // The extra 2 keeps the separator, matching the end of what punish() builds.
        calls.append(call.left(reason + 2));
    }
    return calls;
}

} // namespace

class tst_punishDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        // The zone must be entered before the log is cleared, so that each row starts in a room
        // with an empty call log.
        QVERIFY(enterZone(kManaged));
        EngineFixture::engine()->clearCallLog();
    }

    // Qt Test runs this after every row, failed ones included, so the dialogs and boxes that
    // refused rows leave open are removed here and don't reach the next row.
    void cleanup()
    {
        halvi::test::closeBoxes();
        registry().removeAllWnd();
        QVERIFY(EngineFixture::waitIdle());
    }

    void kick_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("calls");
        // Cause 0 is sent as kind 1 and the minutes as seconds: 10 * 60 = 600.
        QTest::newRow("group, 10 minutes")
            << "{kicktime: 10, kickcause: 0, kickstring: ''}" << QStringList { punish(1, 600, 0) };
        // Cause 1 is sent as kind 3; "spam" takes 4 bytes.
        QTest::newRow("zone") << "{kicktime: 1, kickcause: 1, kickstring: 'spam'}" << QStringList { punish(3, 60, 4) };
        QTest::newRow("other cause") << "{kicktime: 10, kickcause: 2, kickstring: ''}" << QStringList();
        QTest::newRow("no choice") << "undefined" << QStringList();
        QTest::newRow("negative minutes") << "{kicktime: -1, kickcause: 0, kickstring: ''}" << QStringList();
        QTest::newRow("no minutes") << "{kicktime: null, kickcause: 0, kickstring: ''}" << QStringList();
        QTest::newRow("part of a minute") << "{kicktime: 1.5, kickcause: 1, kickstring: ''}" << QStringList();
        // 71582788 * 60 = 4294967280, which is 15 below the largest 32-bit unsigned value.
        QTest::newRow("longest minutes") << "{kicktime: 71582788, kickcause: 0, kickstring: ''}"
                                         << QStringList { punish(1, 4294967280ull, 0) };
        // One minute more gives 4294967340, which would wrap to 44 seconds in 32 bits.
        QTest::newRow("seconds would wrap") << "{kicktime: 71582789, kickcause: 0, kickstring: ''}" << QStringList();
        QTest::newRow("127-byte reason")
            << QStringLiteral("{kicktime: 1, kickcause: 0, kickstring: '%1'}").arg(QString(127, QLatin1Char('r')))
            << QStringList { punish(1, 60, 127) };
        // Each of the 64 characters takes two bytes in UTF-8, 128 in all. A cut at byte 127 would
        // split the last one, so 63 characters remain, which is 126 bytes.
        QTest::newRow("multi-byte reason cut at a character")
            << QStringLiteral("{kicktime: 1, kickcause: 0, kickstring: '%1'}").arg(QString(64, QChar(0x00e9)))
            << QStringList { punish(1, 60, 126) };
    }

    void kick()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, calls);
        registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QStringLiteral("Mira"));
        auto *dialog = qobject_cast<kickuserWidget *>(registry().getWnd(QStringLiteral("kickuserWidget")));
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        QCOMPARE(page->text(QStringLiteral("#user")), QStringLiteral("Mira"));
        // The row's text is pasted in as script source, so "undefined" becomes the value and not a
        // string. The page's function has to be replaced before the click handler runs, because
        // the handler takes its choice from it.
        page->eval(QStringLiteral("window.send_kick_info = function () { return %1; }").arg(choice));
        dialog->logic()->btn_ok_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(punishCalls(), calls);
        // Minutes that are no whole number, or too many, are refused with the reason; the dialog keeps them.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // These tags must match the row names in kick_data() exactly. "other cause" and "no
        // choice" also send nothing, but they are left out because there the dialog closes without
        // a box.
        const QStringList refusedRows { QStringLiteral("negative minutes"), QStringLiteral("no minutes"),
            QStringLiteral("part of a minute"), QStringLiteral("seconds would wrap") };
        QCOMPARE(dialog->isVisible(), refusedRows.contains(tag));
        if (dialog->isVisible()) {
            QVERIFY(halvi::test::waitForBox());
            QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("KICK_MINUTES_RANGE")) });
        }
    }

    // Letters typed into the minutes give the client no minutes: nobody is kicked for 0 minutes.
    void kickMinutesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kicked");
        QTest::newRow("letters") << "ten" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("digits") << "15" << true;
    }
    void kickMinutesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kicked);
        registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QStringLiteral("Mira"));
        auto *dialog = qobject_cast<kickuserWidget *>(registry().getWnd(QStringLiteral("kickuserWidget")));
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        // Unlike kick(), this leaves the page's own send_kick_info in place, so the page's reading
        // of the field is tested too. The trailing 0 makes the script evaluate to a plain number.
        page->eval(QStringLiteral("document.getElementById('minutes').value = '%1'; 0").arg(typed));
        dialog->logic()->btn_ok_click();
        QVERIFY(EngineFixture::waitIdle());
        // 15 typed minutes become 900 seconds, and the page's untouched choices give kind 1 with
        // an empty reason.
        QCOMPARE(punishCalls(), kicked ? QStringList { punish(1, 900, 0) } : QStringList());
        QCOMPARE(dialog->isVisible(), !kicked);
    }

    void blackList_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("calls");
        // Types 0 to 2 differ only in their seconds: 86400 is 24 hours, 604800 is seven times
        // that, and the third is the largest 32-bit unsigned value.
        QTest::newRow("a day") << "{stoptype: 0, stopstring: ''}" << QStringList { punish(2, 86400, 0) };
        QTest::newRow("a week") << "{stoptype: 1, stopstring: ''}" << QStringList { punish(2, 604800, 0) };
        QTest::newRow("for ever") << "{stoptype: 2, stopstring: ''}" << QStringList { punish(2, 0xFFFFFFFFull, 0) };
        QTest::newRow("address, no reason") << "{stoptype: 3, stopstring: ''}" << QStringList { punish(8, 86400, 0) };
        // With a reason, type 3 sends two calls, kind 8 and then kind 2, both for a day. The lists
        // are compared in order, so swapping the calls would fail the row.
        QTest::newRow("address with reason")
            << "{stoptype: 3, stopstring: 'why'}" << QStringList { punish(8, 86400, 3), punish(2, 86400, 3) };
        QTest::newRow("other type") << "{stoptype: 7, stopstring: ''}" << QStringList { punish(2, 0, 0) };
        QTest::newRow("no choice") << "undefined" << QStringList();
    }

    void blackList()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, calls);
        registry().showAddblackWnd(kManaged, kManaged, kMe, kMira, QString());
        auto *dialog = qobject_cast<addblackWidget *>(registry().getWnd(QStringLiteral("addblackWidget")));
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        // Without a name given, the dialog finds it in the room.
        QCOMPARE(page->text(QStringLiteral("#user")), QStringLiteral("Mira"));
        page->eval(QStringLiteral("window.send_kick_info = function () { return %1; }").arg(choice));
        dialog->logic()->btn_ok_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(punishCalls(), calls);
    }

    // The kick page offers the group to identities 4 and above and the zone to 6 and above.
    void choicesByIdentity_data()
    {
        QTest::addColumn<uint>("identity");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("zone");
        for (uint identity : { 0u, 1u, 2u })
            QTest::addRow("identity %u", identity) << identity << false << false;
        // The suffix keeps the value a uint like its column, since Qt Test checks the type of the
        // data streamed into a row.
        QTest::addRow("identity 4") << 4u << true << false;
        for (uint identity : { 6u, 8u, 16u, 128u })
            QTest::addRow("identity %u", identity) << identity << true << true;
    }

    void choicesByIdentity()
    {
        QFETCH(uint, identity);
        QFETCH(bool, group);
        QFETCH(bool, zone);
        // Enters the zone again over the entry made in init(), this time with the row's identity.
        // This has to come before the dialog is opened and asked for its choices.
        QVERIFY(enterZone(kManaged, 0, identity));
        registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QString());
        auto *dialog = qobject_cast<kickuserWidget *>(registry().getWnd(QStringLiteral("kickuserWidget")));
        // Asks the logic object directly for what it offers the page, so this test needs no loaded
        // page.
        const QVariantMap info = dialog->logic()->get_user_info().toMap();
        QCOMPARE(info.value(QStringLiteral("username")).toString(), QStringLiteral("Mira"));
        QCOMPARE(info.value(QStringLiteral("groupdisplay")).toBool(), group);
        QCOMPARE(info.value(QStringLiteral("zonedisplay")).toBool(), zone);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_punishDialogs)
#include "tst_punishDialogs.moc"

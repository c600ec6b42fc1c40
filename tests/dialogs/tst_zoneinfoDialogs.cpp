// The room information and room settings dialogs: the room map, saving the room's settings (only what
// changed, filtered and cut to the engine's fields), the ticket, the picture dialog, how the hall and the head
// bar choose and re-use them, the engine's answers reaching hidden dialogs and the web sign-in.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "app/CLogManager.h"
#include "dialogs/WebAutoLogin.h"
#include "dialogs/zoneinfoWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/PeerPicture.h"
#include "shell/hall/hallLogic.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

zoneinfosetWidget *openSettings(uint32_t zoneId = kManaged)
{
    registry().showZoneinfosetWnd(zoneId, zoneId);
    return registered<zoneinfosetWidget>("zoneinfosetWidget");
}

} // namespace

class tst_zoneinfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init() { QVERIFY(EngineFixture::signedIn(world())); }

    void cleanup()
    {
        halvi::test::closeBoxes();
        registry().removeAllWnd();
        registry().showChangeimgWnd.setFactory({});
        QVERIFY(EngineFixture::waitIdle());
    }

    // The map's values are all strings; only the settings dialog gives the mode; the picture path is the
    // application directory's room picture of the zone.
    void roomMap()
    {
        registry().showZoneinfoWnd(kManaged, kManaged);
        auto *info = registered<zoneinfoWidget>("zoneinfoWidget");
        QVERIFY(info);
        const QVariantMap map = info->logic()->get_room_info().toMap();
        QCOMPARE(map.value(QStringLiteral("zoneid")), QVariant(QStringLiteral("1001")));
        QCOMPARE(map.value(QStringLiteral("zonename")), QVariant(QStringLiteral("Lobby")));
        QCOMPARE(map.value(QStringLiteral("zonewelcome")), QVariant(QStringLiteral("Hello")));
        QCOMPARE(map.value(QStringLiteral("cardformat")), QVariant(QStringLiteral("[name]")));
        QCOMPARE(map.value(QStringLiteral("zoneexp")), QVariant(QStringLiteral("4200")));
        // The room's picture is the client's copy of it, once made; the page shows its default until then.
        const QString picture = map.value(QStringLiteral("zoneimg")).toString();
        QVERIFY2(picture.isEmpty() || picture.startsWith(PeerPicture::folder() + '/'), qPrintable(picture));
        QTRY_VERIFY(info->logic()
                        ->get_room_info()
                        .toMap()
                        .value(QStringLiteral("zoneimg"))
                        .toString()
                        .startsWith(PeerPicture::folder() + '/'));
        QVERIFY(!map.contains(QStringLiteral("roommode")));
        for (const QVariant &value : map)
            QCOMPARE(value.type(), QVariant::String);

        const QVariantMap settings = openSettings()->logic()->get_room_info().toMap();
        QCOMPARE(settings.value(QStringLiteral("roommode")), QVariant(QStringLiteral("1")));
    }

    // What the page sends is compared with the room: only changes are saved, the default welcome text never.
    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("welcome");
        QTest::addColumn<QString>("call");

        QTest::newRow("no change") << "Lobby"
                                   << "[name]" << 1 << "Hello" << QString();
        QTest::newRow("only the mode") << "Lobby"
                                       << "[name]" << 3 << "Hello"
                                       << R"((1001, 4, 0, "Lobby", "[name]", 3, "Hello"))";
        QTest::newRow("default welcome") << "Lobby"
                                         << "[name]" << 1 << "Welcome to the room!" << QString();
        QTest::newRow("welcome and card") << "Lobby"
                                          << "<b>" << 1 << "Good darn day"
                                          << R"((1001, 10, 0, "Lobby", "<b>", 1, "Good **** day"))";
    }

    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, card);
        QFETCH(int, mode);
        QFETCH(QString, welcome);
        QFETCH(QString, call);
        zoneinfosetWidget *dialog = openSettings();
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView(), { QStringLiteral("on_show_loading") });
        QVERIFY(page);
        page->eval(QStringLiteral("window.send_room_info = function () { return %1; }")
                       .arg(QStringLiteral("{zonename: '%1', cardformat: '%2', roommode: %3, zonewelcome: '%4'}")
                                .arg(name, card)
                                .arg(mode)
                                .arg(welcome)));
        EngineFixture::engine()->clearCallLog();
        dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(
            EngineFixture::calls(QStringLiteral("setZoneInfo")), call.isEmpty() ? QStringList() : QStringList { call });
        // The loading state ends at once without a change, with the engine's answer otherwise.
        QTRY_COMPARE(page->calls(QStringLiteral("on_show_loading")),
            (QVariantList { QVariantList { QStringLiteral("1") }, QVariantList { QStringLiteral("0") } }));
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // A room without a name is refused in the dialog, by Apply and by OK alike: nothing reaches the engine, a
    // box says why, and the dialog stays open with what was typed.
    void emptyNameIsRefusedHere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byOk");
        QTest::newRow("empty, Apply") << QString() << false;
        QTest::newRow("spaces, Apply") << QStringLiteral("   ") << false;
        QTest::newRow("empty, OK") << QString() << true;
    }

    void emptyNameIsRefusedHere()
    {
        QFETCH(QString, name);
        QFETCH(bool, byOk);
        QPointer<zoneinfosetWidget> dialog = openSettings();
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView(), { QStringLiteral("on_show_loading") });
        QVERIFY(page);
        page->eval(QStringLiteral("window.send_room_info = function () { return {zonename: '%1', cardformat: "
                                  "'[name]', roommode: 1, zonewelcome: 'Changed'}; }")
                       .arg(name));
        EngineFixture::engine()->clearCallLog();
        if (byOk)
            dialog->logic()->btn_ok_click(1);
        else
            dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("setZoneInfo")), QStringList());
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("ROOM_NAME_EMPTY")) });
        QVERIFY(dialog);
        QCOMPARE(registered<zoneinfosetWidget>("zoneinfosetWidget"), dialog.data());
        QCOMPARE(
            page->calls(QStringLiteral("on_show_loading")).constLast(), QVariant(QVariantList { QStringLiteral("0") }));
    }

    // The welcome text's limit shows where the text is typed: its length beside the limit, which typing stops at,
    // so that a text pasted past it is seen to stop there; the text the field holds is saved whole.
    void welcomeCountShowsTheLimit()
    {
        zoneinfosetWidget *dialog = openSettings();
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(page->isShown(QStringLiteral("#welcomeCount")));
        QCOMPARE(page->text(QStringLiteral("#welcomeCount")), QStringLiteral("5 / 255"));
        QVERIFY(page->type(QStringLiteral("#welcome"), QString(300, QLatin1Char('w'))));
        QCOMPARE(page->text(QStringLiteral("#welcomeCount")), QStringLiteral("255 / 255"));
        QVERIFY(page->click(QStringLiteral("#btnApply")));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(zoneRecord(kManaged).welcome(), QString(255, QLatin1Char('w')));
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // Bad input in the settings page, typed or arrived past the field's limit, is refused by OK and by Apply
    // alike with a box that says what is wrong: nothing reaches the engine and the dialog stays open with it.
    void badInputRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("name emptied, OK") << "name" << QString() << true << "btnOk"
                                          << "ROOM_NAME_EMPTY";
        QTest::newRow("name of blanks, Apply") << "name"
                                               << "   " << true << "btnApply"
                                               << "ROOM_NAME_EMPTY";
        QTest::newRow("300 characters of welcome, OK")
            << "welcome" << QString(300, QLatin1Char('w')) << false << "btnOk"
            << "ROOM_WELCOME_TOO_LONG";
        QTest::newRow("300 characters of welcome, Apply")
            << "welcome" << QString(300, QLatin1Char('w')) << false << "btnApply"
            << "ROOM_WELCOME_TOO_LONG";
        QTest::newRow("200 emoji of welcome") << "welcome" << emoji.repeated(200) << false << "btnOk"
                                              << "ROOM_WELCOME_TOO_LONG";
    }

    void badInputRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, typed);
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        QPointer<zoneinfosetWidget> dialog = openSettings();
        QVERIFY(dialog);
        const auto page = loadedPage(dialog->webView());
        QVERIFY(page);
        QTRY_VERIFY(dialog->isVisible());
        // A change beside the bad one, which must not go either.
        QVERIFY(page->type(QStringLiteral("#card"), QStringLiteral("[id]")));
        const QString selector = QLatin1Char('#') + field;
        const QString valueOf = QStringLiteral("document.querySelector('%1').value").arg(selector);
        if (typed)
            QVERIFY(page->type(selector, text));
        else
            page->eval(QStringLiteral("%1 = '%2'").arg(valueOf, text));
        QCOMPARE(page->eval(valueOf).toString(), text);
        EngineFixture::engine()->clearCallLog();
        QVERIFY(page->click(QLatin1Char('#') + button));
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(refusal) });
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("setZoneInfo")), QStringList());
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(page->eval(valueOf).toString(), text);
        QCOMPARE(zoneRecord(kManaged).cardFormat(), QStringLiteral("[name]"));
    }

    // A long name is filtered and cut to the engine's 127 units, never inside a character.
    void longNameIsFilteredAndCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        const QString darn = QStringLiteral("darn") + QString(196, QLatin1Char('x'));
        QTest::newRow("200 characters") << darn << QStringLiteral("****") + QString(123, QLatin1Char('x'));
        const QString pair
            = QString(126, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
        QTest::newRow("pair at the bound") << pair << QString(126, QLatin1Char('a'));
    }

    void longNameIsFilteredAndCut()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        zoneinfosetWidget *dialog = openSettings();
        const auto page = loadedPage(dialog->webView(), {});
        QVERIFY(page);
        page->eval(QStringLiteral("window.send_room_info = function () { return {zonename: '%1', cardformat: "
                                  "'[name]', roommode: 1, zonewelcome: 'Hello'}; }")
                       .arg(name));
        dialog->logic()->btn_apply_click();
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(zoneRecord(kManaged).name(), saved);
    }

    // The ticket: the invitation, the room id, the outside address and the own ticket page with number 0.
    void ticketText()
    {
        registry().showZoneinfoWnd(kManaged, kManaged);
        registered<zoneinfoWidget>("zoneinfoWidget")->logic()->get_airplane_address();
        const QString text = QApplication::clipboard()->text();
        const QString expected = GetString(QStringLiteral("IDS_FLY_TIP1")) + QStringLiteral("(ID:1001")
            + GetString(QStringLiteral("IDS_FLY_TIP2")) + QLatin1Char(' ');
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        QVERIFY(text.contains(GetString(QStringLiteral("IDS_OUTSIDE_ADDRESS"))));
        QVERIFY(text.endsWith(QStringLiteral("/live/ticket-10001-1001-0.html")));
    }

    // The picture button asks for the room picture dialog of the zone.
    void pictureButtonOpensThePictureDialog()
    {
        QList<QList<qulonglong>> asked;
        registry().showChangeimgWnd.setFactory([&asked](int kind, uint32_t zone, uint64_t user) -> changeimgWidget * {
            asked.append({ qulonglong(kind), zone, user });
            return nullptr;
        });
        zoneinfosetWidget *dialog = openSettings();
        const auto page = loadedPage(dialog->webView(), {});
        QVERIFY(page);
        QVERIFY(page->click(QStringLiteral("#btnImage")));
        QTRY_COMPARE(asked, (QList<QList<qulonglong>> { { 1, 1001, 0 } }));
    }

    // The hall opens the settings for roles above 4 and the information otherwise; a visible dialog of the
    // same zone comes to the front instead of a new one, another zone replaces it.
    void hallChoosesAndReusesTheDialog()
    {
        hallLogic hall;
        hall.show_view_roominfo(kManaged, kManaged);
        QPointer<zoneinfosetWidget> settings = registered<zoneinfosetWidget>("zoneinfosetWidget");
        QVERIFY(settings);
        QVERIFY(settings->isVisible());
        hall.show_view_roominfo(kGroupManaged, kGroupManaged);
        QPointer<zoneinfoWidget> info = registered<zoneinfoWidget>("zoneinfoWidget");
        QVERIFY(info);

        hall.show_view_roominfo(kGroupManaged, 0);
        QCOMPARE(registered<zoneinfoWidget>("zoneinfoWidget"), info.data());
        hall.show_view_roominfo(kVisited, kVisited);
        QTRY_VERIFY(info.isNull());
        QVERIFY(registered<zoneinfoWidget>("zoneinfoWidget"));

        // A closed dialog is replaced, even for the same zone.
        settings->close();
        hall.show_view_roominfo(kManaged, kManaged);
        QTRY_VERIFY(settings.isNull());
        QVERIFY(registered<zoneinfosetWidget>("zoneinfosetWidget"));
    }

    // A save answer reaches a hidden dialog's page; a failure shows a box even then. An unsave failure shows a
    // box only from the active dialog.
    void collectAnswersReachHiddenDialogs()
    {
        registry().showZoneinfoWnd(kManaged, kManaged);
        auto *info = registered<zoneinfoWidget>("zoneinfoWidget");
        const auto page = loadedPage(info->webView(), { QStringLiteral("on_collect_room_res") });
        QVERIFY(page);
        info->close();
        QVERIFY(!info->isVisible());

        EngineFixture::inject(zelsim::resultAnswer(C_COLLECT_ZONE_MSG, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(page->calls(QStringLiteral("on_collect_room_res")),
            (QVariantList { QVariant(QVariantList { QStringLiteral("0"), QString() }) }));

        EngineFixture::inject(zelsim::resultAnswer(C_UNCOLLECT_ZONE_MSG, 5));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QVERIFY(halvi::test::openBoxes().isEmpty());

        EngineFixture::inject(zelsim::resultAnswer(C_COLLECT_ZONE_MSG, 5));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("ADD_SUBSCRIBELIST_FAILURE")) });
    }

    // Saving and unsaving through the page reach the engine for the own user and come back to the page.
    void collectThroughThePage()
    {
        registry().showZoneinfoWnd(kManaged, kManaged);
        auto *info = registered<zoneinfoWidget>("zoneinfoWidget");
        const auto page = loadedPage(info->webView(), {});
        QVERIFY(page);
        QVERIFY(!info->logic()->is_collected_room().toBool());
        QVERIFY(page->click(QStringLiteral("#btnCollect")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveZone")), QStringList { QStringLiteral("(10001, 1001)") });
        QTRY_VERIFY(info->logic()->is_collected_room().toBool());
        QTRY_VERIFY(page->isShown(QStringLiteral("#btnUncollect")));
    }

    // A new picture of the dialog's room goes to the page as the client's copy of it; another room's is not this
    // dialog's.
    void roomPictureAnswer()
    {
        zoneinfosetWidget *dialog = openSettings();
        const auto page = loadedPage(dialog->webView(), { QStringLiteral("on_update_roomimg_res") });
        QVERIFY(page);
        auto pictureNotice = [](uint32_t zoneId) {
            zelsim::SimNotice notice(C_ROOM_IMAGE_MSG, 0);
            notice.data().u32(0, zoneId);
            return notice;
        };
        EngineFixture::inject(pictureNotice(kVisited));
        EngineFixture::inject(pictureNotice(kManaged));
        QVERIFY(EngineFixture::waitIdle());
        // The client's copy of this room's picture, once made.
        const QString source
            = QCoreApplication::applicationDirPath() + QStringLiteral("/img/room/%1.png").arg(kManaged);
        QString copy;
        QTRY_VERIFY((copy = PeerPicture::instance()->shown(source, PeerPicture::kCardBox, QString(), nullptr, {}))
                        .startsWith(PeerPicture::folder() + '/'));
        const auto lastShown = [&page] {
            const QVariantList calls = page->calls(QStringLiteral("on_update_roomimg_res"));
            return calls.isEmpty() ? QStringLiteral("none") : calls.constLast().toList().value(0).toString();
        };
        QTRY_COMPARE(lastShown(), copy);
        // Every answer is this room's picture, or the page's default while the copy was made (the copy made for
        // the dialog's opening may come too): the other room's picture never.
        for (const QVariant &call : page->calls(QStringLiteral("on_update_roomimg_res"))) {
            const QString shown = call.toList().value(0).toString();
            QVERIFY2(shown.isEmpty() || shown == copy, qPrintable(shown));
        }
    }

    // The page asks for the manager page's sign-in; the answer goes to the page, which is asked again every
    // 100 ms until it takes it. An answer nobody asked for is dropped.
    void webSignIn()
    {
        zoneinfosetWidget *dialog = openSettings();
        const auto page = loadedPage(dialog->webView(), { QStringLiteral("on_autologin_darklistsetting") });
        QVERIFY(page);
        page->eval(QStringLiteral("window.asked = 0; var shown = on_autologin_mgrsetting; "
                                  "window.on_autologin_mgrsetting = function () { shown(); return ++asked >= 3; }"));
        EngineFixture::inject(zelsim::webAutoLoginAnswer(0, 3, QStringLiteral("https://example.invalid/x")));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        QCOMPARE(page->eval(QStringLiteral("asked")).toInt(), 0);
        QVERIFY(dialog->logic()->get_automgr().isEmpty());

        dialog->logic()->autologin_mgrreq(QStringLiteral("https://gate.halvi.example/plat/room/manage?zoneid=1001"));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("reqWebAutoLogin")).size(), 1);
        QTRY_COMPARE(page->eval(QStringLiteral("asked")).toInt(), 3);
        QTRY_COMPARE(dialog->logic()->webLogin().retryTimerId(), 0);
        QVERIFY(dialog->logic()->get_automgr().startsWith(QStringLiteral("https://gate.halvi.example/")));
        QVERIFY(page->isShown(QStringLiteral("#mgrOpen")));
        QCOMPARE(page->calls(QStringLiteral("on_autologin_darklistsetting")).size(), 2);
        halvi::test::settleWindows();
        QCOMPARE(page->eval(QStringLiteral("asked")).toInt(), 3);
    }

    // A page that never takes the address is asked at most 50 times more.
    void webSignInRetriesStop()
    {
        halvi::test::TestClock clock;
        clock.setSpeedUp(20);
        zoneinfosetWidget *dialog = openSettings();
        const auto page = loadedPage(dialog->webView(), {});
        QVERIFY(page);
        page->eval(QStringLiteral(
            "window.asked = 0; window.on_autologin_mgrsetting = function () { ++asked; return false; }"));
        dialog->logic()->autologin_mgrreq(QStringLiteral("https://gate.halvi.example/plat/room/manage"));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(dialog->logic()->webLogin().retryTimerId() != 0);
        QTRY_COMPARE(dialog->logic()->webLogin().retryTimerId(), 0);
        QCOMPARE(page->eval(QStringLiteral("asked")).toInt(), 1 + WebAutoLogin::kMaxRetries);
    }
};

HALVI_DIALOG_TEST_MAIN(tst_zoneinfoDialogs)
#include "tst_zoneinfoDialogs.moc"

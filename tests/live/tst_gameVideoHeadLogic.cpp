// The live-video title on the simulated engine: its page (the group's name in Base64, the online count, the
// delay), its refresh every 5000 ms while a shown live-video room is in front, and renaming the group from it.
// The video background's picture and caption places.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/InternalMode.h"
#include "support/MainLog.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/cusWebCtrl.h"
#include "live/IVideoTitleHost.h"
#include "live/gameVideoHeadLogic.h"
#include "live/vediobackground.h"

#include <QFontMetricsF>
#include <QtTest>

using halvi::test::EngineFixture;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

// The demo account manages group 7001 of zone 7; 7 is the zone's top group.
const char kWorld[] = R"({"answerDelayMs": 0, "livePaceMs": 0,
    "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
    "zones": [{"zoneId": 7, "serverId": 17, "name": "Seventh",
        "managers": [{"userId": 10001, "identity": 16}],
        "groups": [{"groupId": 7, "name": "Seventh", "appMode": 2, "default": true},
                   {"groupId": 7001, "name": "Studio", "appMode": 2}]}]})";

// The room as the title sees it: the values a row sets.
class TitleRoom : public IVideoTitleHost
{
public:
    uint32_t titleZoneId() override { return zone; }
    uint64_t titleGroupId() override { return group; }
    QString titleGroupName() override { return name; }
    uint titleAppMode() override { return mode; }
    uint64_t titleMyUserId() override { return 10001; }
    uint titleOnlineCount() override { return online; }
    bool titleRoomShown() override { return shown; }
    bool titleMayRename() override { return mayRename; }

    uint32_t zone = 7;
    uint64_t group = 7001;
    QString name = QStringLiteral("Studio");
    uint mode = 2;
    uint online = 3;
    bool shown = true;
    bool mayRename = true;
};

} // namespace

class tst_gameVideoHeadLogic : public QObject
{
    Q_OBJECT

private:
    QStringList renames() const { return EngineFixture::calls(QStringLiteral("setGroupProperty")); }

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init() { QVERIFY(EngineFixture::signedIn(QLatin1String(kWorld))); }

    // Without its views the title does nothing and answers empty values.
    void nothingBeforeTheRoomGivesItsViews()
    {
        gameVideoHeadLogic title;
        QCOMPARE(title.groupName(), QString());
        QCOMPARE(title.groupOnlineFens(), 0u);
        title.setGroupName(QStringLiteral("Other"));
        title.refresh_group_name(QStringLiteral("x"));
        title.clear();
        QVERIFY(renames().isEmpty());
    }

    // The page shows what the room and the engine say, the name decoded from Base64 and kept as text.
    void titlePage()
    {
        TitleRoom room;
        room.name = QStringLiteral("<b>Studio</b> 直播");
        gameVideoHeadLogic title;
        PageHarness page;
        page.view()->addJsObject(QStringLiteral("videotitle"), &title);
        title.setViews(page.view(), &room);
        connect(page.view(), &QWebView::loadFinished, &title, &gameVideoHeadLogic::loadFinished);
        QVERIFY(page.load(QStringLiteral("gameVideoTitle")));
        QTRY_COMPARE(page.text(QStringLiteral("#groupname")), room.name);
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#groupname b').length")).toInt(), 0);
        QCOMPARE(page.text(QStringLiteral("#online")), QStringLiteral("3"));
        QVERIFY(title.refreshTimerId() != 0);
        QVERIFY(page.record(QStringLiteral("refresh_group_name")));
        title.refresh_group_name(QStringLiteral("Jam \"night\""));
        const QVariantList calls = page.calls(QStringLiteral("refresh_group_name"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().toList().value(0).toString(),
            AudioApplication::base64Encode(QStringLiteral("Jam \"night\"")));
        QCOMPARE(page.text(QStringLiteral("#groupname")), QStringLiteral("Jam \"night\""));
        title.refresh_online_fens(12);
        QCOMPARE(page.text(QStringLiteral("#online")), QStringLiteral("12"));
        // The engine's delay moves between two reads, so the page is compared with what the call handed it.
        QVERIFY(page.record(QStringLiteral("refresh_network_delay")));
        title.refresh_network_delay();
        const QVariantList delays = page.calls(QStringLiteral("refresh_network_delay"));
        QCOMPARE(delays.size(), 1);
        const QVariant delay = delays.first().toList().value(0);
        QVERIFY(delay.canConvert<double>() && delay.type() != QVariant::String);
        QCOMPARE(page.text(QStringLiteral("#delay")), QString::number(delay.toUInt()));
        title.reset_network_delay();
        QCOMPARE(page.text(QStringLiteral("#delay")), QStringLiteral("0"));
    }

    // The room's calls as the scripts the title page runs: the name's Base64 and the count quoted, the delay not.
    void scriptTexts()
    {
        halvi::test::InternalMode internal(true);
        TitleRoom room;
        gameVideoHeadLogic title;
        PageHarness page;
        page.view()->addJsObject(QStringLiteral("videotitle"), &title);
        title.setViews(page.view(), &room);
        QVERIFY(page.load(QStringLiteral("gameVideoTitle")));
        const int from = halvi::test::mainLog().size();
        title.refresh_group_name(QStringLiteral("Jam night"));
        title.refresh_online_fens(4000000000u);
        title.reset_network_delay();
        title.clear();
        const QStringList expected { QStringLiteral("refresh_group_name(\"SmFtIG5pZ2h0\")"),
            QStringLiteral("refresh_online_fens(\"4000000000\")"), QStringLiteral("refresh_network_delay(0)"),
            QStringLiteral("clear()") };
        QTRY_COMPARE(halvi::test::evaluatedScripts(from), expected);
    }

    // The delay goes to the page unquoted, every 5000 ms, only while a shown live-video room is in front.
    void delayRefresh_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("live video, shown") << 2u << true << true;
        QTest::newRow("room hidden") << 2u << false << false;
        QTest::newRow("not live video") << 1u << true << false;
    }

    void delayRefresh()
    {
        QFETCH(uint, mode);
        QFETCH(bool, shown);
        QFETCH(bool, pushed);
        TestClock clock;
        clock.setSpeedUp(100);
        TitleRoom room;
        room.mode = mode;
        room.shown = shown;
        gameVideoHeadLogic title;
        PageHarness page;
        page.view()->addJsObject(QStringLiteral("videotitle"), &title);
        title.setViews(page.view(), &room);
        QVERIFY(page.load(QStringLiteral("gameVideoTitle")));
        title.loadFinished(true);
        const int timer = title.refreshTimerId();
        // A second load keeps the one timer.
        title.loadFinished(true);
        QCOMPARE(title.refreshTimerId(), timer);
        QVERIFY(page.record(QStringLiteral("refresh_network_delay")));
        if (pushed) {
            QTRY_VERIFY(!page.calls(QStringLiteral("refresh_network_delay")).isEmpty());
            const QVariant value = page.calls(QStringLiteral("refresh_network_delay")).first().toList().value(0);
            QCOMPARE(value.userType(), int(QMetaType::Double));
        } else {
            QTest::qWait(200);
            QVERIFY(page.calls(QStringLiteral("refresh_network_delay")).isEmpty());
        }
    }

    // Renaming from the title: never the zone's top group, never to the same name, at most 1023 units whole.
    void rename_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length"); // -1: nothing sent
        QTest::newRow("new name") << quint64(7001) << "Jam night" << 9;
        QTest::newRow("same name") << quint64(7001) << "Studio" << -1;
        QTest::newRow("top group") << quint64(7) << "Jam night" << -1;
        QTest::newRow("2000 characters") << quint64(7001) << QString(2000, 'n') << 1023;
        QTest::newRow("a pair across the bound")
            << quint64(7001) << QString(1022, 'n') + QStringLiteral("\U0001F600") << 1022;
    }

    void rename()
    {
        QFETCH(quint64, group);
        QFETCH(QString, name);
        QFETCH(int, length);
        TitleRoom room;
        room.group = group;
        gameVideoHeadLogic title;
        title.setViews(nullptr, &room);
        title.setGroupName(name);
        QVERIFY(EngineFixture::waitIdle());
        const QStringList calls = renames();
        QCOMPARE(calls.size(), length < 0 ? 0 : 1);
        if (length < 0)
            return;
        QVERIFY2(calls.first().startsWith(QStringLiteral("(7, 7001, 10001, 12, ")), qPrintable(calls.first()));
        QVERIFY2(calls.first().endsWith(QStringLiteral(", %1)").arg(length)), qPrintable(calls.first()));
    }

    // The background centres its picture 100 pixels above the middle and its caption under it, in white on black.
    void backgroundPlaces()
    {
        vediobackground background;
        background.resize(640, 480);
        QCOMPARE(background.tip(), QStringLiteral("正在加载..."));
        const QPoint picture = background.picturePlace();
        QCOMPARE(picture, QPoint((640 - 120) / 2, (480 - 120) / 2 - 100));
        const int tw = int(QFontMetricsF(vediobackground::captionFont()).horizontalAdvance(background.tip()));
        QCOMPARE(background.captionPlace(), QPoint((640 - tw) / 2, picture.y() + 120));

        // A caption wider than the widget starts left of it.
        background.updatetip(QString(400, 'W'));
        QVERIFY(background.captionPlace().x() < 0);
        QImage shot(background.size(), QImage::Format_RGB32);
        background.render(&shot);
        QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::black));
    }
};

HALVI_APP_TEST_MAIN(tst_gameVideoHeadLogic)
#include "tst_gameVideoHeadLogic.moc"

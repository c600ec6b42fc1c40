// The anchor ticker's page object on the simulated engine's second object: the follow state and count it asks
// for, following and unfollowing the current anchor, the anchor's information from the room, and the ticker
// page that shows it as text.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/InternalMode.h"
#include "support/MainLog.h"
#include "support/MessageServerLogin.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/cusWebCtrl.h"
#include "live/videotick_logic.h"
#include "shell/mainwindow/GateLoginRecordBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cstring>

using halvi::test::EngineFixture;
using halvi::test::messageServerLogin;
using halvi::test::PageHarness;

namespace {

constexpr quint64 kAnchor = 20003;

// The demo account in a live room whose anchor has 128 followers.
const char kWorld[] = R"({"answerDelayMs": 0, "livePaceMs": 0,
    "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
    "users": [{"userId": 20003, "nickname": "Kaito"}],
    "zones": [{"zoneId": 1003, "serverId": 13, "name": "Live stage",
        "groups": [{"groupId": 1003, "name": "Live stage", "appMode": 2, "default": true, "users": [20003]}]}],
    "anchors": [{"userId": 20003, "zoneId": 1003, "groupId": 1003, "followers": 128}]})";

QStringList secondCalls(const QString &operation)
{
    return EngineFixture::engine()->callLog().filter(QStringLiteral("ZelAudioApp::") + operation);
}

} // namespace

class tst_anchorTicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init() { QVERIFY(EngineFixture::signedIn(QLatin1String(kWorld))); }

    // The follow state and count hold only when the engine's call succeeds, even when it filled them.
    void orderStatus()
    {
        videotick_logic ticker;
        ticker.setRoleHeader(kAnchor);
        // Not logged in to the message server: the call fails after filling the count.
        QCOMPARE(ticker.getAnchorOrderNums(), 0ull);
        QVERIFY(!ticker.getSelfOrderStatus());
        QCOMPARE(secondCalls(QStringLiteral("getOrderStatus")).size(), 2);

        QVERIFY(messageServerLogin());
        QCOMPARE(ticker.getAnchorOrderNums(), 128ull);
        QVERIFY(!ticker.getSelfOrderStatus());
        ticker.setOrder(true);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(secondCalls(QStringLiteral("msgsrvSubscribe")),
            QStringList { QStringLiteral("ZelAudioApp::msgsrvSubscribe(20003)") });
        QVERIFY(ticker.getSelfOrderStatus());
        QCOMPARE(ticker.getAnchorOrderNums(), 129ull);
        ticker.setOrder(false);
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(!ticker.getSelfOrderStatus());
        QCOMPARE(ticker.getAnchorOrderNums(), 128ull);
    }

    // A refused follow or unfollow is logged; the page learns the state from the notices.
    void refusedFollowIsLogged_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::newRow("follow") << true << "msgsrvSubscribe"
                                << "gate_msgsrv_subscribe failed!";
        QTest::newRow("unfollow") << false << "msgsrvUnsubscribe"
                                  << "gate_msgsrv_unsubscribe failed!";
    }

    void refusedFollowIsLogged()
    {
        QFETCH(bool, on);
        QFETCH(QString, operation);
        QFETCH(QString, line);
        QVERIFY(messageServerLogin());
        videotick_logic ticker;
        ticker.setRoleHeader(kAnchor);
        const int before = halvi::test::mainLog().count(line);
        EngineFixture::engine()->failNextCall(QStringLiteral("ZelAudioApp::") + operation, 5);
        ticker.setOrder(on);
        QTRY_COMPARE(halvi::test::mainLog().count(line), before + 1);
        ticker.setOrder(on);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(halvi::test::mainLog().count(line), before + 1);
    }

    // The room fills the anchor's information when the page asks for it.
    void roleInfoAsksTheRoom()
    {
        videotick_logic ticker;
        QVariantMap asked;
        connect(&ticker, &videotick_logic::on_get_anchor_info, this, [&asked](QMap<QString, QVariant> &info) {
            asked = info;
            info.insert(QStringLiteral("userid"), kAnchor);
            info.insert(QStringLiteral("username"), QStringLiteral("Kaito"));
        });
        const QVariantMap info = ticker.roleInfo().toMap();
        QVERIFY(asked.isEmpty());
        QCOMPARE(info.value(QStringLiteral("userid")).toULongLong(), kAnchor);
        QCOMPARE(info.value(QStringLiteral("username")).toString(), QStringLiteral("Kaito"));
    }

    // Each call is one script in the ticker page, a blank after its opening parenthesis and its value quoted,
    // except the leave button's; numbers in decimal, 64-bit ones unsigned.
    void scriptTexts()
    {
        halvi::test::InternalMode internal(true);
        videotick_logic ticker;
        PageHarness page;
        // The size the room gives the ticker: the live-video chat column's width, 120 pixels high.
        page.view()->resize(310, 120);
        page.view()->addJsObject(QStringLiteral("roletick"), &ticker);
        ticker.view = page.view();
        QVERIFY(page.load(QStringLiteral("gameVideoAnchor")));
        const QString info = QStringLiteral("%7B%22userid%22%3A20003%2C%22username%22%3A%22Kaito%22%7D");
        QVERIFY(page.record(QStringLiteral("setanchorinfo")));
        const int from = halvi::test::mainLog().size();
        ticker.setFlowerNums(18446744073709551615ull);
        ticker.setRoleHeader(kAnchor);
        ticker.setAnchorOrderNums(129);
        ticker.setSelfOrderStatus(1);
        ticker.exitRoomBtnStatus();
        ticker.setAnchorInfo(info);
        const QStringList expected { QStringLiteral("flowerNumsChanged( \"18446744073709551615\")"),
            QStringLiteral("roleHeaderChanged( \"20003\")"), QStringLiteral("setAnchorOrderNums( \"129\")"),
            QStringLiteral("setSelfOrderStatus( \"1\")"), QStringLiteral("exitRoomBtnStatus()"),
            // The script escaper writes "%" as an escape; the page still gets the text as it was.
            QStringLiteral("setanchorinfo( \"\\u00257B\\u002522userid\\u002522\\u00253A20003\\u00252C"
                           "\\u002522username\\u002522\\u00253A\\u002522Kaito\\u002522\\u00257D\")") };
        QTRY_COMPARE(halvi::test::evaluatedScripts(from), expected);
        const QVariantList calls = page.calls(QStringLiteral("setanchorinfo"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().toList(), QVariantList { info });
        QCOMPARE(ticker.roleHeader(), kAnchor);
        QCOMPARE(page.text(QStringLiteral("#name")), QStringLiteral("Kaito"));
    }

    // The ticker page shows the anchor's information as text and follows through the page object.
    void tickerPage()
    {
        QVERIFY(messageServerLogin());
        videotick_logic ticker;
        ticker.setRoleHeader(kAnchor);
        PageHarness page;
        // The size the room gives the ticker: the live-video chat column's width, 120 pixels high.
        page.view()->resize(310, 120);
        page.view()->addJsObject(QStringLiteral("roletick"), &ticker);
        ticker.view = page.view();
        QVERIFY(page.load(QStringLiteral("gameVideoAnchor")));
        QVERIFY(page.waitFor(QStringLiteral("document.readyState === 'complete'")));
        QJsonObject info;
        info.insert(QStringLiteral("userid"), double(kAnchor));
        info.insert(QStringLiteral("username"), QStringLiteral("<b>Kaito</b>"));
        info.insert(QStringLiteral("flowernums"), 12);
        info.insert(QStringLiteral("subscribenums"), 128);
        info.insert(QStringLiteral("subscribebtn"), 0);
        info.insert(QStringLiteral("subscribeenable"), true);
        info.insert(QStringLiteral("image"), QStringLiteral("/nowhere/img/user/20003.png"));
        const QString encoded = QString::fromLatin1(
            QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact))));
        page.eval(QStringLiteral("setanchorinfo( \"%1\")").arg(encoded));
        QCOMPARE(page.text(QStringLiteral("#name")), QStringLiteral("<b>Kaito</b>"));
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#anchor b#name, #name b').length")).toInt(), 0);
        QCOMPARE(page.text(QStringLiteral("#flowers")), QStringLiteral("12"));
        QCOMPARE(page.text(QStringLiteral("#followers")), QStringLiteral("128"));
        QVERIFY(page.isShown(QStringLiteral("#anchor")));
        QCOMPARE(page.text(QStringLiteral("#follow")), QStringLiteral("Follow"));
        // A picture that is not there leaves the default one showing, never a broken picture; everything fits.
        QCOMPARE(page.eval(QStringLiteral("document.querySelectorAll('#anchor img').length")).toInt(), 0);
        const QString pictures
            = page.eval(QStringLiteral("getComputedStyle(document.getElementById('picture')).backgroundImage"))
                  .toString();
        QVERIFY2(pictures.contains(QStringLiteral("/nowhere/img/user/20003.png"))
                && pictures.contains(QStringLiteral("images/hall/pic.png")),
            qPrintable(pictures));
        QVERIFY(page.eval(QStringLiteral("(function () { var b = document.querySelector('.pane-body'); return "
                                         "b.scrollHeight <= b.clientHeight && document.body.scrollHeight <= "
                                         "window.innerHeight; })()"))
                    .toBool());
        QVERIFY(page.isShown(QStringLiteral("#follow")));

        QVERIFY(page.click(QStringLiteral("#follow")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(secondCalls(QStringLiteral("msgsrvSubscribe")),
            QStringList { QStringLiteral("ZelAudioApp::msgsrvSubscribe(20003)") });
        page.eval(QStringLiteral("setSelfOrderStatus( \"1\")"));
        page.eval(QStringLiteral("setAnchorOrderNums( \"129\")"));
        QCOMPARE(page.text(QStringLiteral("#follow")), QStringLiteral("Following"));
        QCOMPARE(page.text(QStringLiteral("#followers")), QStringLiteral("129"));
        page.eval(QStringLiteral("roleHeaderChanged( \"0\")"));
        QTRY_VERIFY(!page.isShown(QStringLiteral("#anchor")));
        QVERIFY(page.isShown(QStringLiteral("#noanchor")));
    }
};

HALVI_APP_TEST_MAIN(tst_anchorTicker)
#include "tst_anchorTicker.moc"

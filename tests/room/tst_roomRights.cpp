// What the room does when an operator changes a group's mic or a user's identity: the bottom bar, the mode's
// right lines, the mic panel and the notice page's edit right, on the simulated engine.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include "ChatTipLines.h"
#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr int kMicTime = 120;

// The room world with the lobby in the timed (series) mode.
QString rightsWorld()
{
    QString json = world();
    json.replace(QStringLiteral("\"name\": \"Lobby\", \"default\": true"),
        QStringLiteral("\"name\": \"Lobby\", \"default\": true, \"micMode\": 3, \"micTime\": %1").arg(kMicTime));
    return json;
}

bool ready(PageHarness &page)
{
    return page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'"));
}

// The information lines the chat page received.
} // namespace

class tst_roomRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        QVERIFY(EngineFixture::loadWorld(rightsWorld()));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("RightsHost"), m_host);
        QVERIFY(enterZone());
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        m_notice = std::make_unique<PageHarness>(room().widgets().noticeview);
        m_bottom = std::make_unique<PageHarness>(room().widgets().bottomView);
        QVERIFY(ready(*m_chat));
        QVERIFY(ready(*m_notice));
        QVERIFY(ready(*m_bottom));
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        QVERIFY(m_notice->record(QStringLiteral("on_set_notice_auth")));
        QVERIFY(m_bottom->record(QStringLiteral("notify_mic_mode")));
        // A marker only the mic panel's refresh undoes: the own user manages the zone, so it shows the list.
        room().widgets().mcb_dropdown->hide();
        EngineFixture::engine()->clearCallLog();
    }

    void cleanup()
    {
        m_chat.reset();
        m_notice.reset();
        m_bottom.reset();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("RightsHost"), true);
    }

    // A mode notice lays out the bottom bar and the panel and says what the group's mic allows now; the
    // panel follows even when the group's mic record cannot be read.
    void micModeNotice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("bottomCalls");

        const QString series = GetString(QStringLiteral("IDS_SERIES_MIC")).replace(QLatin1String("%d"), "120");
        const QString closed = GetString(QStringLiteral("IDS_UNALLOW_MIC"));
        const QString opened = GetString(QStringLiteral("IDS_ALLOW_MIC"));
        QTest::newRow("mode notice") << "notice" << QStringList { series } << 1;
        QTest::newRow("mic forbidden by the manager") << "forbid" << QStringList { closed } << 1;
        QTest::newRow("forbidden, then opened again") << "forbid open" << QStringList { closed, opened } << 2;
        QTest::newRow("mic record unreadable") << "unreadable" << QStringList {} << 0;
    }

    void micModeNotice()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, lines);
        QFETCH(int, bottomCalls);
        if (action == QLatin1String("unreadable")) {
            EngineFixture::engine()->failNextCall(QStringLiteral("getGroupMicInfo"), 0);
            EngineFixture::inject(zelsim::micModeNotice());
        } else if (action == QLatin1String("notice")) {
            EngineFixture::inject(zelsim::micModeNotice());
        } else {
            for (const QString &step : action.split(QLatin1Char(' '))) {
                if (step == QLatin1String("forbid"))
                    room().on_forbid();
                else
                    room().on_unforbid();
                QVERIFY(EngineFixture::waitIdle());
            }
        }
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().widgets().mcb_dropdown->isHidden());
        QCOMPARE(chatTipLines(*m_chat), lines);
        QCOMPARE(m_bottom->calls(QStringLiteral("notify_mic_mode")).size(), bottomCalls);
    }

    // An identity change refreshes the mic panel; the own user's notice page hears of it only when the
    // change crossed the edit right's line (between 2 and 4), and a room-wide change that does not concern the
    // user's standing is ignored.
    void identityChange_data()
    {
        QTest::addColumn<quint64>("user");
        QTest::addColumn<bool>("roomWide");
        QTest::addColumn<int>("oldIdentity");
        QTest::addColumn<int>("newIdentity");
        QTest::addColumn<bool>("panelRefreshed");
        QTest::addColumn<bool>("authTold");

        QTest::newRow("me, 2 to 4") << quint64(kMe) << false << 2 << 4 << true << true;
        QTest::newRow("me, 6 to 0") << quint64(kMe) << false << 6 << 0 << true << true;
        QTest::newRow("me, 3 to 5") << quint64(kMe) << false << 3 << 5 << true << false;
        QTest::newRow("me, 2 to 3") << quint64(kMe) << false << 2 << 3 << true << false;
        QTest::newRow("me, 4 to 6") << quint64(kMe) << false << 4 << 6 << true << false;
        QTest::newRow("me, room-wide, 1 to 6") << quint64(kMe) << true << 1 << 6 << true << true;
        QTest::newRow("another user, 2 to 4") << quint64(kMira) << false << 2 << 4 << true << false;
        QTest::newRow("room-wide from 4 of a guest") << quint64(kMira) << true << 4 << 0 << false << false;
    }

    void identityChange()
    {
        QFETCH(quint64, user);
        QFETCH(bool, roomWide);
        QFETCH(int, oldIdentity);
        QFETCH(int, newIdentity);
        QFETCH(bool, panelRefreshed);
        QFETCH(bool, authTold);
        zelsim::IdentityChangeFields change;
        change.zoneId = kZone;
        change.groupId = roomWide ? kZone : kLobby;
        change.userId = user;
        change.oldIdentity = uint16_t(oldIdentity);
        change.newIdentity = uint16_t(newIdentity);
        change.operatorId = kKaito;
        EngineFixture::inject(zelsim::identityChangedNotice(change));
        QVERIFY(EngineFixture::waitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(!room().widgets().mcb_dropdown->isHidden(), panelRefreshed);
        // The page is told the right the engine now gives: the own user still manages the zone here.
        const QVariantList told = m_notice->calls(QStringLiteral("on_set_notice_auth"));
        QCOMPARE(told, authTold ? QVariantList { QVariant(QVariantList { true }) } : QVariantList {});
    }

private:
    roomWidget &room() { return m_host->room; }
    NoticeHost *m_host = nullptr;
    std::unique_ptr<PageHarness> m_chat;
    std::unique_ptr<PageHarness> m_notice;
    std::unique_ptr<PageHarness> m_bottom;
};

HALVI_APP_TEST_MAIN(tst_roomRights)
#include "tst_roomRights.moc"

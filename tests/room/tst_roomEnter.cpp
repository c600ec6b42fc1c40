// Entering and leaving a room, as the room view takes the engine's answers: the zone and group entries, the
// layout of each app mode, the entry and welcome lines, being moved, put out or asked for a password, and
// the clean-up of leaving.
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "ChatTipLines.h"
#include "RoomTestWorld.h"

#include "engine/include/ByteWriter.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/cusWebCtrl.h"
#include "framework/edBaseList.h"
#include "framework/wndManager.h"
#include "live/vedioStageWidget.h"
#include "room/roomWidget.h"
#include "zelui/MaskWidget.h"
#include "zelui/UIVTreeScene.h"

#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kModeGroup = 710; // groups 710 to 716 have app modes 0 to 6

// The room world with an entry text and one group of each app mode.
QString enterWorld()
{
    QString json = world();
    json.replace(QStringLiteral("\"name\": \"Seventh\","),
        QStringLiteral("\"name\": \"Seventh\", \"entryText\": \"Mind the step\","));
    QString groups;
    for (int mode = 0; mode <= 6; ++mode)
        groups
            += QStringLiteral(", {\"groupId\": %1, \"name\": \"Mode%2\", \"appMode\": %2}").arg(710 + mode).arg(mode);
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}") + groups);
    return json;
}

// Stands for the main window: it passes the notices on and counts the hall requests.
class EnterHost : public halvi::test::FakeMainWnd
{
public:
    EnterHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }
    void showhall() override { ++halls; }

    roomWidget room { nullptr };
    int halls = 0;
};

QByteArray enterGroupBlock(int32_t result, uint64_t groupId, int length)
{
    zelsim::SimNotice notice = zelsim::enterGroupNotice(kZone, kMe, groupId);
    notice.setResult(result).cut(length);
    return notice.toBlock();
}

} // namespace

class tst_roomEnter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        m_engine = EngineFixture::loadWorld(enterWorld());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_host = new EnterHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("MainWidget"), m_host);
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(m_chat->waitLoaded());
        QVERIFY(m_chat->waitFor(QStringLiteral("document.readyState === 'complete'")));
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        QVERIFY(enterZone());
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
        AudioApplication::instance()->enterGroupType = -1;
        m_engine->clearCallLog();
    }

    void cleanup()
    {
        halvi::test::closeBoxes();
        m_chat.reset();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("MainWidget"), true);
        m_host = nullptr;
    }

    // The zone entry shows the entry text, and each group entry the welcome line with the group's name.
    void entryAndWelcomeLines()
    {
        const QStringList lines = chatTipLines(*m_chat);
        QCOMPARE(lines.count(QStringLiteral("Mind the step")), 1);
        QCOMPARE(lines.count(QStringLiteral("Welcome to Lobby.")), 1);
        QVERIFY(clientApp()->enterGroup(kSide, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(chatTipLines(*m_chat).count(QStringLiteral("Welcome to Side.")), 1);
        QCOMPARE(chatTipLines(*m_chat).count(QStringLiteral("Mind the step")), 1);
    }

    // The zone's group list comes after the group entry: the entry text and the welcome line it found on the
    // page are still shown once the entry is complete.
    void entryLinesStayShown()
    {
        const QString shown = m_chat->text(QStringLiteral("#messages"));
        QVERIFY2(shown.contains(QStringLiteral("Mind the step")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Welcome to Lobby.")), qPrintable(shown));
    }

    // A zone entered from inside another (a link): the lines of the room before go, the new room's entry text
    // and welcome line stay.
    void nextZoneEntryClearsTheRoomBefore()
    {
        room().Chat_AppendText(QStringLiteral("Line of the room before"), 1);
        QTRY_VERIFY(m_chat->text(QStringLiteral("#messages")).contains(QStringLiteral("Line of the room before")));
        QVERIFY(enterZone());
        const QString shown = m_chat->text(QStringLiteral("#messages"));
        QVERIFY2(!shown.contains(QStringLiteral("Line of the room before")), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("Mind the step")), 1);
        QCOMPARE(shown.count(QStringLiteral("Welcome to Lobby.")), 1);
    }

    // A broadcast said while the room first loads, at the fastest pace: the room view is new, its chat page still
    // loads, and the broadcast comes after the zone entry's answer, before the group entry's. It shows once the
    // page is there.
    void broadcastDuringAFirstLoad()
    {
        EnterHost fresh;
        PageHarness chat(fresh.room.widgets().InterView);
        const auto deliver = [&fresh](zelsim::SimNotice notice) {
            QByteArray block = notice.toBlock();
            fresh.onServerMsg(notice.code(), reinterpret_cast<DataHead *>(block.data()));
        };
        deliver(zelsim::enterZoneNotice(kZone, 17, kLobby, kMe));
        deliver(zelsim::roomBroadcastNotice(kMira, kZone, QStringLiteral("Open stage at nine")));
        deliver(zelsim::enterGroupNotice(kZone, kMe, kLobby));

        QVERIFY(chat.waitLoaded());
        QVERIFY(chat.waitFor(QStringLiteral("document.readyState === 'complete'")));
        QTRY_COMPARE(
            chat.text(QStringLiteral("#messages .broadcast")), QStringLiteral("Room broadcast:Open stage at nine"));
        // The group entry's lines come after it, and take nothing away.
        const QString shown = chat.text(QStringLiteral("#messages"));
        QVERIFY2(shown.contains(QStringLiteral("Mind the step")) && shown.contains(QStringLiteral("Welcome to Lobby.")),
            qPrintable(shown));
    }

    // An entry from a jump shows no welcome line, and the mark is cleared after it.
    void jumpEntryHasNoWelcome()
    {
        AudioApplication::instance()->enterGroupType = 2;
        QVERIFY(clientApp()->enterGroup(kSide, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kSide));
        QCOMPARE(chatTipLines(*m_chat).count(QStringLiteral("Welcome to Side.")), 0);
        QCOMPARE(AudioApplication::instance()->enterGroupType, -1);
    }

    void zoneEntryAnswers_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("password asked") << int(GATE_ERROR_ENTER_NEED_PASS_WORD) << false;
        QTest::newRow("cookie") << int(GATE_RES_ERROR_COOKIE) << false;
        QTest::newRow("other failure") << int(0x80000001) << true;
    }

    void zoneEntryAnswers()
    {
        QFETCH(int, result);
        QFETCH(bool, leaves);
        EngineFixture::inject(zelsim::enterZoneRefusal(kZone, result));
        QVERIFY(EngineFixture::waitIdle());
        QCoreApplication::processEvents();
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), leaves ? 1 : 0);
        QCOMPARE(m_host->halls, leaves ? 1 : 0);
        QCOMPARE(room().getRoomLogic()->getZoneId(), leaves ? 0u : kZone);
        QCOMPARE(room().userTree()->getChildCount(TVI_ROOT), leaves ? 0 : 1);
    }

    // A black-listed entry is shown, and the room is still laid out for the notice's group.
    void blackListedEntryStillLaysOut()
    {
        room().widgets().InterView->hide();
        EngineFixture::inject(C_ENTER_GROUP_MSG, enterGroupBlock(GATE_ERROR_ID_IN_BLACK, kSide, 56));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { QStringLiteral("Your account is on this room's black list: you cannot enter it.") });
        QCOMPARE(room().in_groupid(), qulonglong(kSide));
        QVERIFY(!room().widgets().InterView->isHidden());
    }

    // A group entry without its group: no layout and no welcome; the queue view stays; the jump mark clears.
    void shortEntryNotice()
    {
        edBaseList list;
        room().makeWaitingElements(&list);
        list.setName(0, QStringLiteral("u20001"));
        room().queueTree()->insertItem(TVI_ROOT, TVI_LAST, list.data(), list.size());
        room().widgets().InterView->hide();
        AudioApplication::instance()->enterGroupType = 1;
        const int welcomes = chatTipLines(*m_chat).size();
        EngineFixture::inject(C_ENTER_GROUP_MSG, enterGroupBlock(0, kSide, 40));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(AudioApplication::instance()->enterGroupType, -1);
        QCOMPARE(room().in_groupid(), qulonglong(kLobby));
        QVERIFY(room().widgets().InterView->isHidden());
        QCOMPARE(chatTipLines(*m_chat).size(), welcomes);
        QVERIFY(room().queueTree()->findItem("u20001"));
    }

    // Each app mode lays the room out its own way.
    void appModeLayouts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown"); // notice, blank, video, stage
        for (int mode : { 0, 1, 5 })
            QTest::addRow("mode %d", mode) << mode << QStringLiteral("notice");
        for (int mode : { 3, 4 })
            QTest::addRow("mode %d", mode) << mode << QStringLiteral("blank");
        QTest::newRow("mode 2") << 2 << QStringLiteral("video");
        QTest::newRow("mode 6") << 6 << QStringLiteral("stage");
    }

    void appModeLayouts()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QVERIFY(clientApp()->enterGroup(kModeGroup + uint64_t(mode), nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kModeGroup + uint64_t(mode)));
        const RoomWidgets &ui = room().widgets();
        // Shown once the room is: what the layout leaves visible under the room view.
        auto visible = [this](QWidget *widget) { return widget->isVisibleTo(&room()); };
        QCOMPARE(visible(ui.noticeview), shown == QLatin1String("notice"));
        QCOMPARE(visible(ui.BlackWidget), shown == QLatin1String("blank"));
        QCOMPARE(visible(ui.gamePanel), shown == QLatin1String("video"));
        QCOMPARE(visible(ui.stage_vedio), shown == QLatin1String("stage"));
        QCOMPARE(ui.leftmainwidget->isFloating(), shown == QLatin1String("video"));
        auto *video = room().findChild<QWidget *>(QStringLiteral("play_view"));
        QVERIFY(video);
        QCOMPARE(visible(video), shown == QLatin1String("video"));
        QCOMPARE(visible(ui.InterView), shown == QLatin1String("notice") || shown == QLatin1String("blank"));
    }

    // Each group shows its own panes whatever group came before it: a stage hides the room's container, and the
    // live or chat group after it shows it again; the live group shows the strip that opens the user list even
    // while the room view is not on the screen yet.
    void eachGroupAfterAStage_data()
    {
        QTest::addColumn<QList<int>>("modes");
        QTest::newRow("stage, live, chat") << QList<int> { 6, 2, 1 };
        QTest::newRow("live, stage, live") << QList<int> { 2, 6, 2 };
        QTest::newRow("stage, chat, live") << QList<int> { 6, 1, 2 };
    }

    void eachGroupAfterAStage()
    {
        QFETCH(QList<int>, modes);
        QVERIFY(!room().isVisible());
        const QStringList stage { QStringLiteral("stage") };
        const QStringList live { QStringLiteral("room"), QStringLiteral("bottom bar"), QStringLiteral("video"),
            QStringLiteral("video chat"), QStringLiteral("user list strip") };
        const QStringList chat { QStringLiteral("room"), QStringLiteral("bottom bar"), QStringLiteral("user list"),
            QStringLiteral("notice"), QStringLiteral("chat") };
        for (int mode : modes) {
            const uint64_t group = kModeGroup + uint64_t(mode);
            QVERIFY(clientApp()->enterGroup(group, nullptr, 0));
            QVERIFY(EngineFixture::waitIdle());
            QTRY_COMPARE(room().in_groupid(), qulonglong(group));
            QCOMPARE(shownPanes().join(QLatin1String(", ")),
                (mode == 6          ? stage
                        : mode == 2 ? live
                                    : chat)
                    .join(QLatin1String(", ")));
        }
    }

    // Entered while the room view is still hidden, as at a first entry, a live-video group's user list floats
    // over the panes' row: once the room shows, the list opens at its full size, from the row's top to its
    // bottom and so above the bottom bar, each time it is opened.
    void floatingUserListCoversThePanesRow()
    {
        QVERIFY(!room().isVisible());
        QVERIFY(clientApp()->enterGroup(kModeGroup + 2, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kModeGroup + 2));
        m_host->resize(1024, 768);
        room().setGeometry(1, 46, 1022, 721);
        m_host->show();
        room().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        const RoomWidgets &ui = room().widgets();
        const auto inRoom
            = [this](const QWidget *widget) { return QRect(widget->mapTo(&room(), QPoint(0, 0)), widget->size()); };
        for (int round = 1; round <= 2; ++round) {
            room().showUserInfoList(true);
            QVERIFY(ui.leftmainwidget->isVisible());
            // The right column spans the panes' row.
            const QRect row = inRoom(ui.rightmainwidget);
            QTRY_COMPARE(inRoom(ui.leftmainwidget), QRect(0, row.top(), 260, row.height()));
            QVERIFY(row.height() > 600);
            QVERIFY(inRoom(ui.leftmainwidget).bottom() < inRoom(ui.bottomView).top());
            room().showUserInfoList(false);
            QVERIFY(!ui.leftmainwidget->isVisible());
        }
    }

    // A stage group loads the stage page into the stage view and starts the guests' wait there; the room's
    // tip lines go to that page while the group is a stage.
    void stageEntry()
    {
        halvi::test::TestClock clock;
        clock.setTicks(70000);
        QVERIFY(clientApp()->enterGroup(kModeGroup + 6, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kModeGroup + 6));
        vedioStageWidget *stage = room().widgets().stage_vedio;
        QCOMPARE(stage->currentUrl(), PageHarness::pageUrl(QStringLiteral("video/index.html")));
        QCOMPARE(stage->enterTick(), 70000u);
        PageHarness page(stage);
        QVERIFY(page.waitLoaded());
        QVERIFY(page.waitFor(QStringLiteral("document.readyState === 'complete'")));
        room().Chat_AppendText(QStringLiteral("<b>On</b> the stage"), 1, QStringLiteral("#6d9495"));
        QTRY_COMPARE(page.text(QStringLiteral("#messages .tip")), QStringLiteral("<b>On</b> the stage"));
    }

    // Put out of the zone: the room is left and the re-enter box shown; kind 2 also drops the zone.
    void kickedOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("drops");
        QTest::newRow("kind 1") << 1 << 0;
        QTest::newRow("kind 2") << 2 << 1;
    }

    void kickedOut()
    {
        QFETCH(int, kind);
        QFETCH(int, drops);
        QVERIFY(m_engine->simKickout(uint64_t(kind)));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { QStringLiteral("You were put out of the room. You may enter it again later.") });
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")).size(), 1);
        QCOMPARE(EngineFixture::calls(QStringLiteral("dropZone")).size(), drops);
        QCOMPARE(m_host->halls, 1);
    }

    // A change of group that needs a password asks for the group's password (no zone: the dialog enters the
    // group) for the group last tried.
    void changeGroupAsksPassword()
    {
        QList<QPair<uint32_t, uint64_t>> asked;
        wndManager *windows = AudioApplication::instance()->getWndManager();
        windows->createInputpassWnd.setFactory([&asked](uint32_t zone, uint64_t group) -> inputpassWidget * {
            asked.append(qMakePair(zone, group));
            return nullptr;
        });
        room().setProperty("try.groupid", QVariant::fromValue<qulonglong>(kSide));
        EngineFixture::inject(zelsim::changeGroupAnswer(GATE_ERROR_ENTER_NEED_PASS_WORD, kMe));
        QVERIFY(EngineFixture::waitIdle());
        windows->createInputpassWnd.setFactory(nullptr);
        QCOMPARE(asked, (QList<QPair<uint32_t, uint64_t>> { qMakePair(0u, kSide) }));
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterGroup")).size(), 0);
    }

    // A kick from a group for another user shows the line and leaves the jump mark alone.
    void changeGroupKickedForAnother()
    {
        AudioApplication::instance()->enterGroupType = 2;
        EngineFixture::inject(zelsim::changeGroupAnswer(GATE_ERROR_KICKED, kMira));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(
            chatTipLines(*m_chat).contains(QStringLiteral("You were put out of this group and cannot enter it now.")));
        QCOMPARE(AudioApplication::instance()->enterGroupType, 2);
        AudioApplication::instance()->enterGroupType = -1;
    }

    // Leaving empties the trees, stops the count, leaves the zone and shows the hall.
    void leaving()
    {
        QVERIFY(room().userTree()->getChildCount(TVI_ROOT) > 0);
        room().on_exit2hall();
        QCOMPARE(EngineFixture::calls(QStringLiteral("exitZone")), QStringList { QStringLiteral("(7)") });
        QCOMPARE(room().userTree()->getChildCount(TVI_ROOT), 0);
        QCOMPARE(room().managerTree()->getChildCount(TVI_ROOT), 0);
        QCOMPARE(room().queueTree()->getChildCount(TVI_ROOT), 0);
        QCOMPARE(m_host->halls, 1);
        QCOMPARE(room().getRoomLogic()->getZoneId(), 0u);
    }

    // The relogin notice runs the clean-up, and the main window's leave after it does no harm.
    void reloginThenLeave()
    {
        EngineFixture::inject(C_RELOGIN_NOTIFY, simNoticeBlock(0));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(room().userTree()->getChildCount(TVI_ROOT), 0);
        room().on_exit2hall();
        room().on_exit2hall();
        QCOMPARE(room().userTree()->getChildCount(TVI_ROOT), 0);
        QCOMPARE(m_host->halls, 2);
    }

    // A deleted group goes from the tree, and the chat says who deleted it, the names only as text.
    void groupDeleted()
    {
        QVERIFY(clientApp()->deleteGroup(kZone, kSide, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().findGroupItem(kSide));
        QVERIFY(room().findGroupItem(kLobby));
        QTRY_VERIFY(chatTipLines(*m_chat).contains(QStringLiteral("Demo deleted the group Side.")));
    }

    // Moved by a manager: the item goes under the new group; the own user follows into it.
    void usersMoved()
    {
        QVERIFY(clientApp()->moveUsers(kZone, kLobby, kSide, kMe, kMira, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(!room().findUserItem(kMira));
        QVERIFY(clientApp()->moveUsers(kZone, kLobby, kSide, kMe, kMe, 0));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(room().in_groupid(), qulonglong(kSide));
        QCOMPARE(room().userTree()->getParent(room().findUserItem(kMe)), room().findGroupItem(kSide));
    }

private:
    roomWidget &room() { return m_host->room; }

    // The panes the layout leaves visible under the room view, by name.
    QStringList shownPanes()
    {
        const RoomWidgets &ui = room().widgets();
        const QList<QPair<QString, QWidget *>> panes {
            { QStringLiteral("stage"), ui.stage_vedio },
            { QStringLiteral("room"), ui.Root },
            { QStringLiteral("bottom bar"), ui.bottomView },
            { QStringLiteral("user list"), ui.leftmainwidget },
            { QStringLiteral("video"), room().findChild<QWidget *>(QStringLiteral("play_view")) },
            { QStringLiteral("video chat"), ui.gamePanel },
            { QStringLiteral("user list strip"), ui.expandStrip },
            { QStringLiteral("notice"), ui.noticeview },
            { QStringLiteral("chat"), ui.InterView },
        };
        QStringList shown;
        for (const auto &pane : panes) {
            if (pane.second && pane.second->isVisibleTo(&room()))
                shown.append(pane.first);
        }
        return shown;
    }

    ISimControl *m_engine = nullptr;
    EnterHost *m_host = nullptr;
    std::unique_ptr<PageHarness> m_chat;
};

HALVI_APP_TEST_MAIN(tst_roomEnter)
#include "tst_roomEnter.moc"

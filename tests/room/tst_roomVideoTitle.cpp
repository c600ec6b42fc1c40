// The live-video title in the room view while a Flash player new enough for the host program is installed: at
// each entry of a live-video group it shows that group's name and count and takes the group's notice, whichever
// group was entered before; renaming the group from it goes through the engine and comes back to it.
#include "support/AppTestMain.h"
#include "support/FlashPlayerRegistry.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "RoomTestWorld.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/RoomWidgets.h"
#include "room/roomWidget.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kLiveOne = 703;
constexpr uint64_t kLiveTwo = 704;
constexpr uint64_t kStage = 705;

// The room world with two live-video groups (Nora in the first) and a stage group.
QString titleWorld()
{
    QString json = world();
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                       "{\"groupId\": 703, \"name\": \"Live one\", \"appMode\": 2, \"users\": [20006]},"
                       "{\"groupId\": 704, \"name\": \"Live two\", \"appMode\": 2},"
                       "{\"groupId\": 705, \"name\": \"Stage\", \"appMode\": 6}"));
    json.replace(QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}"),
        QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}, {\"userId\": 20006, \"nickname\": \"Nora\"}"));
    return json;
}

} // namespace

class tst_roomVideoTitle : public QObject
{
    Q_OBJECT

private:
    NoticeHost *m_host = nullptr;
    roomWidget &room() { return m_host->room; }

    cusWebCtrl *titleView() { return room().findChild<cusWebCtrl *>(QStringLiteral("gameplay_head")); }

    bool enter(uint64_t group)
    {
        return clientApp()->enterGroup(group, nullptr, 0) && EngineFixture::waitIdle()
            && QTest::qWaitFor([&] { return room().in_groupid() == group; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(halvi::test::useHostVideo());
    }

    void init()
    {
        QVERIFY(EngineFixture::loadWorld(titleWorld()));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone(kLiveOne));
        QCOMPARE(room().in_groupid(), qulonglong(kLiveOne));
    }

    void cleanup()
    {
        halvi::test::closeBoxes();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("NoticeHost"), true);
        m_host = nullptr;
    }

    // The first entry builds the title over the host program's video: the group's name, its users and a delay.
    void titleAtEntry()
    {
        cusWebCtrl *view = titleView();
        QVERIFY(view);
        PageHarness title(view);
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        QTRY_COMPARE(title.text(QStringLiteral("#online")), QStringLiteral("2"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(title.text(QStringLiteral("#delay"))).hasMatch());
        QCOMPARE(room().roomNotice()->view, view);
        QVERIFY(room().widgets().vSeparator->isHidden());
    }

    // Entering another live-video group, straight or through a group of another kind, shows that group.
    void titleFollowsTheGroup_data()
    {
        QTest::addColumn<QList<quint64>>("through");
        QTest::newRow("straight") << QList<quint64> {};
        QTest::newRow("through a stage") << QList<quint64> { kStage };
        QTest::newRow("through a chat group") << QList<quint64> { kSide };
    }

    void titleFollowsTheGroup()
    {
        QFETCH(QList<quint64>, through);
        cusWebCtrl *view = titleView();
        QVERIFY(view);
        PageHarness title(view);
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        for (quint64 group : through) {
            QVERIFY(enter(group));
            // The notice goes back to its own pane while the title is away.
            QCOMPARE(room().roomNotice()->view, room().widgets().noticeview);
        }
        QVERIFY(enter(kLiveTwo));
        QCOMPARE(titleView(), view);
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live two"));
        QTRY_COMPARE(title.text(QStringLiteral("#online")), QStringLiteral("1"));
        QCOMPARE(room().roomNotice()->view, view);
        QVERIFY(room().widgets().vSeparator->isHidden());
    }

    // A manager renames the group in the title: the engine takes the name and the title shows what it says.
    void renameFromTheTitle()
    {
        PageHarness title(titleView());
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        QVERIFY(title.click(QStringLiteral("#rename")));
        QCOMPARE(title.eval(QStringLiteral("document.getElementById('renameinput').value")).toString(),
            QStringLiteral("Live one"));
        title.eval(QStringLiteral("document.getElementById('renameinput').value = 'Jam <b>night</b>'"));
        QVERIFY(title.click(QStringLiteral("#renameok")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("setGroupProperty")).size(), 1);
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Jam <b>night</b>"));
        QVERIFY(title.isShown(QStringLiteral("#rename")));
    }
};

HALVI_APP_TEST_MAIN(tst_roomVideoTitle)
#include "tst_roomVideoTitle.moc"

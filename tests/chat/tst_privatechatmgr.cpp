// The private chat manager and the unread-message manager on the simulated engine: a private message is never
// lost and shown once, whatever state its window is in, and the unread list joins both stores.
#include "support/AppTestMain.h"
#include "support/TestClock.h"

#include "PrivateChatFixture.h"
#include "app/CLogManager.h"
#include "chat/unreadmsg_widget.h"
#include "engine/include/NoticeCodes.h"
#include "shell/popups/broadcastinfo_widget.h"
#include "shell/popups/broadcastmgr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace pmtest;
using halvi::test::TestClock;

namespace {

constexpr uint64_t kNobody = 29999;

QList<uint64_t> pendingOrder()
{
    QList<uint64_t> order;
    for (const privatechatmgr::PendingList &list : manager()->pending())
        order.append(list.front().senderId());
    return order;
}

void arrive(uint64_t sender, const QString &text)
{
    ChatMsgInfoEx record = privateRecord(sender, QStringLiteral("User %1").arg(sender), text);
    manager()->msgcome(&record);
}

// Calls the function of an object when it gets the event, before the object's own handler.
class OnEvent : public QObject
{
public:
    OnEvent(QObject *target, QEvent::Type type, std::function<void()> run)
        : m_type(type)
        , m_run(std::move(run))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == m_type && m_run) {
            auto run = std::move(m_run);
            m_run = nullptr;
            run();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_run;
};

QJsonArray unreadList()
{
    return QJsonDocument::fromJson(unreadmsgmgr::instance()->unreadlist().toUtf8()).array();
}

} // namespace

class tst_privatechatmgr : public QObject
{
    Q_OBJECT

private:
    ChatHost *m_host = nullptr;
    TestClock m_clock { QDateTime::fromSecsSinceEpoch(1700000000) };

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        m_clock.setSpeedUp(20);
    }

    void init()
    {
        m_host = enterRoom();
        QVERIFY(m_host);
    }

    void cleanup()
    {
        broadcastmgr::instance()->removeAll();
        QVERIFY(leaveRoom());
    }

    // No window: the message waits and is announced; the user menu's window shows it once and drops it.
    void withoutWindowTheMessageWaits()
    {
        QSignalSpy happened(manager(), &privatechatmgr::privatechatmsghappen);
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        EngineFixture::inject(privateNotice(kMira, QStringLiteral("Mira"), QStringLiteral("are you there?")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(happened.size(), 1);
        QCOMPARE(happened.at(0).at(0).toInt(), 2);
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.at(0).at(0).toInt(), 2);
        QCOMPARE(unreadmsgmgr::instance()->unreadcount(1), 1);
        QVERIFY(chatWindows().isEmpty());
        // Its time is the arrival's, in seconds.
        QCOMPARE(manager()->pending().front().front().sendTime(), uint32_t(1700000000));

        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QCOMPARE(shownBodies(*page), QStringList { QStringLiteral("are you there?") });
        QCOMPARE(unreadmsgmgr::instance()->unreadcount(1), 0);
        QCOMPARE(unread.last().at(0).toInt(), 0);
        QCOMPARE(chatWindows().size(), 1);
    }

    void aWindowStillLoadingShowsTheMessageOnceReady()
    {
        manager()->talkwith(kMira);
        privatechat_widget *chat = manager()->window(kMira);
        QVERIFY(chat);
        QVERIFY(!chat->isPageReady());
        QSignalSpy happened(manager(), &privatechatmgr::privatechatmsghappen);
        arrive(kMira, QStringLiteral("early"));
        QVERIFY(happened.isEmpty());
        PageHarness page(chat->webView());
        QVERIFY(pageReady(chat, page));
        QTRY_COMPARE(shownBodies(page), QStringList { QStringLiteral("early") });
        QTest::qWait(50);
        QCOMPARE(shownBodies(page), QStringList { QStringLiteral("early") });
    }

    // A message handed to the window's page while the page still loads, and the window closed before the page
    // took it, waits again: once, and shown once by the next window.
    void closedBeforeItsPageLoadedTheMessageWaits()
    {
        manager()->talkwith(kMira);
        privatechat_widget *chat = manager()->window(kMira);
        QVERIFY(chat);
        QVERIFY(!chat->isPageReady());
        const int waiting = chat->webView()->waitingCalls();
        arrive(kMira, QStringLiteral("early"));
        // The window hands the message to its view from the event loop; the view holds it for the page.
        QCoreApplication::sendPostedEvents(chat, QEvent::MetaCall);
        QCOMPARE(chat->webView()->waitingCalls(), waiting + 1);
        chat->close();
        QCOMPARE(pendingOrder(), QList<uint64_t> { kMira });
        QCOMPARE(int(manager()->pending().front().size()), 1);

        std::unique_ptr<PageHarness> page;
        privatechat_widget *again = openMira(page);
        QVERIFY(again);
        QTRY_COMPARE(shownBodies(*page), QStringList { QStringLiteral("early") });
        QVERIFY(manager()->pending().empty());
    }

    void anOpenWindowTakesTheMessage()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QSignalSpy happened(manager(), &privatechatmgr::privatechatmsghappen);
        EngineFixture::inject(privateNotice(kMira, QStringLiteral("Mira"), QStringLiteral("hi")));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_COMPARE(page->calls(QStringLiteral("on_recv_msg")).size(), 1);
        QTest::qWait(50);
        QCOMPARE(page->calls(QStringLiteral("on_recv_msg")).size(), 1);
        QCOMPARE(shownBodies(*page), QStringList { QStringLiteral("hi") });
        QVERIFY(manager()->pending().empty());
        QVERIFY(happened.isEmpty());
    }

    void afterEscapeTheMessageWaits()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        QPointer<privatechat_widget> guard(chat);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(chat, &escape);
        QVERIFY(manager()->window(kMira) == nullptr);
        arrive(kMira, QStringLiteral("after"));
        QCOMPARE(pendingOrder(), QList<uint64_t> { kMira });
        QTRY_VERIFY(guard.isNull());
    }

    void duringItsCloseTheMessageWaits()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        OnEvent during(chat, QEvent::Close, [] { arrive(kMira, QStringLiteral("while closing")); });
        chat->close();
        QCOMPARE(pendingOrder(), QList<uint64_t> { kMira });
        QCOMPARE(manager()->pending().front().front().content(), QStringLiteral("while closing"));

        // Opened from the popup, it is shown once and the item is gone.
        QWidget main;
        main.resize(600, 400);
        unreadmsgmgr::instance()->setmainwnd(&main);
        unreadmsgmgr::instance()->showunreadmsg(0);
        unreadmsg_widget *popup = unreadmsgmgr::instance()->popup();
        QVERIFY(popup);
        popup->showonemsg(1, kMira);
        QVERIFY(manager()->pending().empty());
        privatechat_widget *again = manager()->window(kMira);
        QVERIFY(again);
        PageHarness shown(again->webView());
        QVERIFY(pageReady(again, shown));
        QCOMPARE(shownBodies(shown), QStringList { QStringLiteral("while closing") });
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        delete popup;
    }

    void pendingForAnOpenWindowGoesToThatWindow()
    {
        std::unique_ptr<PageHarness> page;
        privatechat_widget *chat = openMira(page);
        QVERIFY(chat);
        manager()->requeue(PrivateMsg::from(privateRecord(kMira, QStringLiteral("Mira"), QStringLiteral("handed"))));
        manager()->showfriendinfo(kMira, false);
        manager()->removepending(kMira);
        QCOMPARE(chatWindows().size(), 1);
        QCOMPARE(manager()->window(kMira), chat);
        QTRY_COMPARE(shownBodies(*page), QStringList { QStringLiteral("handed") });
        QTest::qWait(50);
        QCOMPARE(shownBodies(*page), QStringList { QStringLiteral("handed") });
    }

    void leavingTheRoomKeepsTheLists()
    {
        arrive(kMira, QStringLiteral("one"));
        arrive(kJonas, QStringLiteral("two"));
        manager()->clear_room();
        QCOMPARE(pendingOrder().size(), 2);
    }

    void theTrayOpensEverything()
    {
        m_clock.setSecondsSinceEpoch(1700000100);
        arrive(kMira, QStringLiteral("a"));
        arrive(kJonas, QStringLiteral("b"));
        arrive(kKaito, QStringLiteral("c"));
        broadcastmgr::instance()->addMsg(kZone, UserRoomInfo {}, QStringLiteral("x"));
        broadcastmgr::instance()->addMsg(kZone + 1, UserRoomInfo {}, QStringLiteral("y"));
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        int broadcastsShown = 0;
        QCOMPARE(unreadmsgmgr::instance()->openmsgs(10), false);
        QCOMPARE(chatWindows().size(), 3);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<broadcastinfo_widget *>(widget) && widget->isVisible()) {
                ++broadcastsShown;
                widget->close();
            }
        }
        QCOMPARE(broadcastsShown, 2);
        QCOMPARE(unreadmsgmgr::instance()->unreadcount(2), 0);
        QVERIFY(!unread.isEmpty());
        QCOMPARE(unread.last().at(0).toInt(), 0);
    }

    void pendingOrderFollowsTheLastWriter()
    {
        m_clock.setSecondsSinceEpoch(100);
        arrive(kMira, QStringLiteral("a1"));
        m_clock.setSecondsSinceEpoch(101);
        arrive(kJonas, QStringLiteral("b1"));
        QCOMPARE(pendingOrder(), QList<uint64_t>({ kJonas, kMira }));
        m_clock.setSecondsSinceEpoch(102);
        arrive(kMira, QStringLiteral("a2"));
        QCOMPARE(pendingOrder(), QList<uint64_t>({ kMira, kJonas }));
        // Equal seconds keep the order the lists had.
        arrive(kJonas, QStringLiteral("b2"));
        QCOMPARE(pendingOrder(), QList<uint64_t>({ kMira, kJonas }));
    }

    void openpending_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("left");
        QTest::newRow("one of three, dropped") << 3 << 1 << true << 1 << 2;
        QTest::newRow("five of two, kept") << 2 << 5 << false << 2 << 2;
    }

    void openpending()
    {
        QFETCH(int, lists);
        QFETCH(int, count);
        QFETCH(bool, drop);
        QFETCH(int, opened);
        QFETCH(int, left);
        const uint64_t senders[] = { kMira, kJonas, kKaito };
        for (int i = 0; i < lists; ++i) {
            m_clock.setSecondsSinceEpoch(200 + i);
            arrive(senders[i], QStringLiteral("m"));
        }
        const uint64_t newest = pendingOrder().front();
        QCOMPARE(manager()->openpending(count, drop), opened);
        QCOMPARE(chatWindows().size(), opened);
        QCOMPARE(int(manager()->pending().size()), left);
        QVERIFY(manager()->window(newest));
    }

    void removepending_data()
    {
        QTest::addColumn<quint64>("uid");
        QTest::addColumn<int>("left");
        QTest::newRow("a list") << quint64(kMira) << 0;
        QTest::newRow("no list") << quint64(kNobody) << 1;
    }

    void removepending()
    {
        QFETCH(quint64, uid);
        QFETCH(int, left);
        arrive(kMira, QStringLiteral("m"));
        QSignalSpy happened(manager(), &privatechatmgr::privatechatmsghappen);
        manager()->removepending(uid);
        QCOMPARE(int(manager()->pending().size()), left);
        QCOMPARE(happened.size(), 1);
        QCOMPARE(happened.at(0).at(0).toInt(), 2);
    }

    void aSenderOutsideTheGroupOpensWithZeros()
    {
        arrive(kNobody, QStringLiteral("from afar"));
        QVERIFY(!manager()->hasUserRecord(kNobody));
        manager()->talkwith(kNobody);
        QVERIFY(chatWindows().isEmpty());
        QCOMPARE(pendingOrder(), QList<uint64_t> { kNobody });
        manager()->showfriendinfo(kNobody, false);
        privatechat_widget *chat = manager()->window(kNobody);
        QVERIFY(chat);
        const QVariantMap info = chat->getUserInfo().toMap();
        QCOMPARE(info.value(QStringLiteral("uid")).toULongLong(), 0ull);
        QCOMPARE(info.value(QStringLiteral("uname")).toString(), QString());
        // Its replies still go to the sender.
        QCOMPARE(chat->friend_uid(), kNobody);
    }

    void unreadItemsJoinBothStores()
    {
        m_clock.setSecondsSinceEpoch(500);
        broadcastmgr::instance()->addMsg(kZone, UserRoomInfo {}, QStringLiteral("first <b>news</b>"));
        m_clock.setSecondsSinceEpoch(501);
        arrive(kMira, QStringLiteral("oldest <i>word</i>"));
        m_clock.setSecondsSinceEpoch(502);
        arrive(kMira, QStringLiteral("middle"));
        broadcastmgr::instance()->addMsg(kZone, UserRoomInfo {}, QStringLiteral("second news"));
        m_clock.setSecondsSinceEpoch(503);
        arrive(kMira, QStringLiteral("newest"));
        const QJsonArray list = unreadList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(unreadmsgmgr::instance()->unreadcount(2), 2);
        // Mira wrote last, so her item comes after the broadcasts' newest only if that is newer: it is not.
        const QJsonObject first = list.at(0).toObject();
        const QJsonObject second = list.at(1).toObject();
        QCOMPARE(first.value(QStringLiteral("type")).toString(), QStringLiteral("1"));
        QCOMPARE(first.value(QStringLiteral("num")).toString(), QStringLiteral("3"));
        QCOMPARE(first.value(QStringLiteral("id")).toDouble(), double(kMira));
        QCOMPARE(first.value(QStringLiteral("lastmsg")).toString(), QStringLiteral("oldest word"));
        QCOMPARE(first.value(QStringLiteral("time")).toString(), QStringLiteral("501"));
        QCOMPARE(second.value(QStringLiteral("type")).toString(), QStringLiteral("2"));
        QCOMPARE(second.value(QStringLiteral("num")).toString(), QStringLiteral("2"));
        QCOMPARE(second.value(QStringLiteral("id")).toDouble(), double(kZone));
        QCOMPARE(second.value(QStringLiteral("lastmsg")).toString(), QStringLiteral("second news"));
        QCOMPARE(second.value(QStringLiteral("time")).toString(), QStringLiteral("502"));
        QCOMPARE(unreadmsgmgr::instance()->unreadcount(3), -1);
    }

    void equalTimesPutThePrivateItemFirst()
    {
        m_clock.setSecondsSinceEpoch(600);
        broadcastmgr::instance()->addMsg(kZone, UserRoomInfo {}, QStringLiteral("b"));
        arrive(kMira, QStringLiteral("p"));
        const QJsonArray list = unreadList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("1"));
        QCOMPARE(list.at(1).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("2"));
    }

    void theFlagSaysWhetherAnythingIsLeft()
    {
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        arrive(kMira, QStringLiteral("m"));
        broadcastmgr::instance()->addMsg(kZone, UserRoomInfo {}, QStringLiteral("b"));
        broadcastmgr::instance()->showLastMsg();
        // The broadcast store emptied, but Mira's message still waits: the badge stays lit.
        QCOMPARE(unread.last().at(0).toInt(), 2);
        manager()->removepending(kMira);
        QCOMPARE(unread.last().at(0).toInt(), 0);
        manager()->removepending(kMira);
        QCOMPARE(unread.last().at(0).toInt(), 0);
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<broadcastinfo_widget *>(widget))
                widget->close();
        }
    }

    void thePopupNeedsTheMainWindow()
    {
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        unreadmsgmgr::instance()->showunreadmsg(10);
        QVERIFY(unread.isEmpty());
        auto *main = new QWidget;
        unreadmsgmgr::instance()->setmainwnd(main);
        delete main;
        unreadmsgmgr::instance()->showunreadmsg(10);
        QVERIFY(unread.isEmpty());
        QVERIFY(!unreadmsgmgr::instance()->mainwnd());
    }

    void thePopupSitsAtTheMainWindowsCorner()
    {
        QWidget main;
        main.setGeometry(100, 100, 600, 400);
        unreadmsgmgr::instance()->setmainwnd(&main);
        QSignalSpy unread(unreadmsgmgr::instance(), &unreadmsgmgr::unreadmsgshow);
        unreadmsgmgr::instance()->showunreadmsg(20);
        unreadmsg_widget *popup = unreadmsgmgr::instance()->popup();
        QVERIFY(popup);
        QCOMPARE(popup->size(), QSize(unreadmsg_widget::kWidth, unreadmsg_widget::kHeight));
        QCOMPARE(popup->pos(), QPoint(699 - unreadmsg_widget::kWidth, 499 - unreadmsg_widget::kHeight - 20));
        QCOMPARE(unread.size(), 1);
        QCOMPARE(unread.at(0).at(0).toInt(), 1);
        // Its title bar does not drag it: every point of it is client area.
        const QPoint placed = popup->pos();
        QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
        QTest::mouseMove(popup, QPoint(90, 40));
        QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, QPoint(90, 40));
        QCOMPARE(popup->pos(), placed);
        unreadmsgmgr::instance()->setmainwnd(nullptr);
        delete popup;
    }
};

HALVI_APP_TEST_MAIN(tst_privatechatmgr)
#include "tst_privatechatmgr.moc"

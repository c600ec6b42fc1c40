// The mic card in the room: which groups enter and leave it, the queue's head on the card and when the card
// comes to the front, the speaker's seconds and control of the mic, each seen on the room's own pages.
#include "support/AppTestMain.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "chat/report_widget.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "zelui/UIRichEdit.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kSofia = 20006; // her card pictures 1 and 2 ship with the client
constexpr uint64_t kCards = 701; // app mode 0, the default group
constexpr uint64_t kLive = 702; // app mode 2
constexpr uint64_t kQuiet = 703; // app mode 3
constexpr uint64_t kTalk = 704; // app mode 1
constexpr uint64_t kQueued = 705; // app mode 0, Sofia waiting for the mic

QString cardWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [
            {"userId": 20006, "nickname": "Sofia", "location": "Seville", "flowers": 9,
             "micCard": {"pictures": [1, 2], "level": 12, "level2": 30}},
            {"userId": 20001, "nickname": "Mira"}
        ],
        "zones": [{"zoneId": 7, "serverId": 17, "name": "Cards", "managers": [{"userId": 10001, "identity": 6}],
            "groups": [
                {"groupId": 701, "name": "Cards", "appMode": 0, "default": true, "users": [20006, 20001],
                 "notice": "One song each, then pass the microphone."},
                {"groupId": 702, "name": "Live", "appMode": 2, "users": [20006, 20001]},
                {"groupId": 703, "name": "Quiet", "appMode": 3, "users": [20006, 20001]},
                {"groupId": 704, "name": "Talk", "appMode": 1, "users": [20006, 20001]},
                {"groupId": 705, "name": "Queued", "appMode": 0, "users": [20006], "micQueue": [20006]}
            ]}]
    })");
}

// The first argument of each recorded call, as text.
QStringList firstArgs(PageHarness &page, const char *function)
{
    QStringList args;
    for (const QVariant &call : page.calls(QLatin1String(function)))
        args << call.toList().value(0).toString();
    return args;
}

} // namespace

class tst_roomCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        QVERIFY(EngineFixture::loadWorld(cardWorld()));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        windows()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        const RoomWidgets &ui = room().widgets();
        m_card = std::make_unique<PageHarness>(ui.micardview);
        m_chat = std::make_unique<PageHarness>(ui.InterView);
        m_notice = std::make_unique<PageHarness>(ui.noticeview);
        m_bottom = std::make_unique<PageHarness>(ui.bottomView);
        for (PageHarness *page : { m_card.get(), m_chat.get(), m_notice.get(), m_bottom.get() })
            QVERIFY(page->waitLoaded());
        QVERIFY(m_chat->waitFor(QStringLiteral("document.readyState === 'complete'")));
        record();
    }

    void cleanup()
    {
        halvi::test::closeBoxes();
        m_card.reset();
        m_chat.reset();
        m_notice.reset();
        m_bottom.reset();
        QVERIFY(EngineFixture::waitIdle());
        windows()->removeWnd(QStringLiteral("NoticeHost"), true);
        m_host = nullptr;
    }

    // Entering a group sets the room chat's header up for the group's kind, and only mic-card groups (app
    // modes 0 and 3) put the card in the room.
    void entering_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<QStringList>("animate");
        QTest::addColumn<QStringList>("dropdown");
        QTest::addColumn<int>("cardShows");
        QTest::addColumn<bool>("cardInRoom");

        const QStringList none;
        QTest::newRow("mic card") << quint64(kCards) << QStringList { "0" } << QStringList { "1" } << 1 << true;
        QTest::newRow("mic card, blank pane")
            << quint64(kQuiet) << QStringList { "3" } << QStringList { "1" } << 0 << true;
        QTest::newRow("plain") << quint64(kTalk) << QStringList { "0" } << QStringList { "1" } << 1 << false;
        QTest::newRow("live video") << quint64(kLive) << none << none << 1 << false;
    }

    void entering()
    {
        QFETCH(quint64, group);
        QFETCH(QStringList, animate);
        QFETCH(QStringList, dropdown);
        QFETCH(int, cardShows);
        QFETCH(bool, cardInRoom);

        QVERIFY(enterZone(group));
        QCOMPARE(room().in_groupid(), qulonglong(group));
        QCOMPARE(firstArgs(*m_chat, "on_set_animate"), animate);
        QCOMPARE(firstArgs(*m_chat, "on_set_dropdown_status"), dropdown);
        QCOMPARE(m_chat->calls(QStringLiteral("on_show_card")).size(), cardShows);
        QCOMPARE(room().micCard()->isInRoom(), cardInRoom);
        // The notice page learns whether the user (a zone manager here) may edit it.
        QCOMPARE(firstArgs(*m_notice, "on_set_notice_auth"), QStringList { "true" });
    }

    // The head of each queue notice goes on the card in mic-card groups. The card comes to the front for the
    // first speaker; once the user turned from it to the notice, only the own user's turn brings it back.
    void queueHeadOnTheCard_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<QList<quint64>>("heads"); // 0: an empty queue
        QTest::addColumn<int>("selections");
        QTest::addColumn<bool>("cardInFront");
        QTest::addColumn<quint64>("cardUser");

        using Heads = QList<quint64>;
        QTest::newRow("first speaker") << quint64(kCards) << Heads { kSofia } << 1 << true << quint64(kSofia);
        QTest::newRow("another speaker later")
            << quint64(kCards) << Heads { kSofia, kMira } << 1 << false << quint64(kMira);
        QTest::newRow("my turn later") << quint64(kCards) << Heads { kSofia, kMe } << 2 << true << quint64(kMe);
        QTest::newRow("queue emptied") << quint64(kCards) << Heads { kSofia, 0 } << 1 << false << quint64(0);
        QTest::newRow("blank pane") << quint64(kQuiet) << Heads { kSofia } << 1 << true << quint64(kSofia);
        QTest::newRow("live video") << quint64(kLive) << Heads { kSofia, kMe } << 0 << false << quint64(0);
        QTest::newRow("plain") << quint64(kTalk) << Heads { kSofia, kMe } << 0 << false << quint64(0);
    }

    void queueHeadOnTheCard()
    {
        QFETCH(quint64, group);
        QFETCH(QList<quint64>, heads);
        QFETCH(int, selections);
        QFETCH(bool, cardInFront);
        QFETCH(quint64, cardUser);

        QVERIFY(enterZone(group));
        const RoomWidgets &ui = room().widgets();
        const bool noticeShown = shown(ui.noticeview);
        const bool blankShown = shown(ui.BlackWidget);
        record();
        for (int i = 0; i < heads.size(); ++i) {
            if (shown(ui.micardview))
                room().notice_areainfo_switch(1);
            deliver(zelsim::micQueueNotice(heads.at(i) != 0 ? QList<uint64_t> { heads.at(i) } : QList<uint64_t> {}));
        }
        QCOMPARE(firstArgs(*m_chat, "on_set_animate").count(QStringLiteral("1")), selections);
        QCOMPARE(room().micCard()->micuserid(), qulonglong(cardUser));
        QCOMPARE(shown(ui.micardview), cardInFront);
        if (cardInFront) {
            QCOMPARE(room().rightPaneMode(), 0);
            QVERIFY(!shown(ui.noticeview));
            QVERIFY(!shown(ui.BlackWidget));
        } else if (selections == 0) {
            // Outside mic-card groups the panes stay as the group's layout left them.
            QCOMPARE(shown(ui.noticeview), noticeShown);
            QCOMPARE(shown(ui.BlackWidget), blankShown);
            QCOMPARE(firstArgs(*m_card, "on_set_user_nick_name"), QStringList());
        }
    }

    // The chat page's pane switch: one pane at a time, the card's or the notice's animation when it comes up,
    // nothing for the pane already shown or an unknown one; the pull-down hides all and brings back the one.
    void infoPaneSwitch_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("cardAnimations");
        QTest::addColumn<int>("noticeAnimations");

        QTest::newRow("card") << 0 << 0 << 1 << 0;
        QTest::newRow("notice, already shown") << 1 << 1 << 0 << 0;
        QTest::newRow("blank") << 2 << 2 << 0 << 0;
        QTest::newRow("unknown") << 3 << 1 << 0 << 0;
        QTest::newRow("negative") << -1 << 1 << 0 << 0;
    }

    void infoPaneSwitch()
    {
        QFETCH(int, type);
        QFETCH(int, pane);
        QFETCH(int, cardAnimations);
        QFETCH(int, noticeAnimations);

        QVERIFY(enterZone(kCards));
        QCOMPARE(room().rightPaneMode(), 1);
        QVERIFY(m_card->record(QStringLiteral("on_load_animation")));
        QVERIFY(m_notice->record(QStringLiteral("on_load_animation")));
        room().notice_areainfo_switch(type);
        QCOMPARE(room().rightPaneMode(), pane);
        QCOMPARE(shownPanes(), QList<int> { pane });
        QCOMPARE(m_card->calls(QStringLiteral("on_load_animation")).size(), cardAnimations);
        QCOMPARE(m_notice->calls(QStringLiteral("on_load_animation")).size(), noticeAnimations);
        room().pull_down(false);
        QCOMPARE(shownPanes(), QList<int>());
        room().pull_down(true);
        QCOMPARE(shownPanes(), QList<int> { pane });
    }

    // An edit of the notice in progress outlives the card coming to the front, whether the user turned to it or
    // a speaker brought it: back on the notice, the editor holds what was typed, and saving sends that.
    void noticeEditOutlivesTheCard_data()
    {
        QTest::addColumn<bool>("bySpeaker");
        QTest::newRow("user turns to the card") << false;
        QTest::newRow("a speaker brings the card") << true;
    }

    void noticeEditOutlivesTheCard()
    {
        QFETCH(bool, bySpeaker);
        QVERIFY(enterZone(kCards));
        QCOMPARE(room().rightPaneMode(), 1);
        UIRichEdit *box = room().widgets().notice_inputBox;
        QVERIFY(m_notice->click(QStringLiteral("#edit")));
        QTRY_VERIFY(shown(box));
        QCOMPARE(box->text(), QStringLiteral("One song each, then pass the microphone."));
        QTest::keyClick(box->get_editctrl(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box->get_editctrl(), QStringLiteral("Two songs each tonight."));

        if (bySpeaker)
            deliver(zelsim::micQueueNotice(QList<uint64_t> { kSofia }));
        else
            room().notice_areainfo_switch(0);
        QVERIFY(shown(room().widgets().micardview));
        QVERIFY(!shown(box));

        room().notice_areainfo_switch(1);
        QVERIFY(shown(box));
        QCOMPARE(box->text(), QStringLiteral("Two songs each tonight."));
        QCOMPARE(m_notice->eval(QStringLiteral("document.getElementById('save').style.display")).toString(),
            QStringLiteral("inline"));
        QVERIFY(m_notice->click(QStringLiteral("#save")));
        QVERIFY(EngineFixture::waitIdle());
        const QStringList saved = EngineFixture::calls(QStringLiteral("saveNoticeInfo"));
        QCOMPARE(saved.size(), 1);
        QVERIFY2(saved.first().contains(QStringLiteral("Two songs each tonight.")), qPrintable(saved.first()));
    }

    // Edit lays the notice's input box over the notice's text, below the heading with Save and Cancel, and
    // gives it the keyboard: what is typed goes into it, also after the window changed its size. Save sends
    // what was typed; Cancel drops it, and the next Edit starts from the notice again.
    void noticeEditTakesTheTyping_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("sends");
        QTest::newRow("save") << "#save" << true;
        QTest::newRow("cancel") << "#cancel" << false;
    }

    void noticeEditTakesTheTyping()
    {
        QFETCH(QString, end);
        QFETCH(bool, sends);
        m_host->resize(1000, 700);
        room().setGeometry(m_host->rect());
        m_host->show();
        room().show();
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host));
        QVERIFY(enterZone(kCards));
        const RoomWidgets &ui = room().widgets();
        QTRY_VERIFY(ui.noticeview->isVisible());
        UIRichEdit *box = ui.notice_inputBox;

        QVERIFY(m_notice->click(QStringLiteral("#edit")));
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("One song each, then pass the microphone."));
        const auto headingBottom = [this] {
            return m_notice->eval(
                               QStringLiteral("document.querySelector('.pane-title').getBoundingClientRect().bottom"))
                .toInt();
        };
        const auto coversTheText = [&] {
            const QRect text(
                0, headingBottom() + 1, ui.noticeview->width(), ui.noticeview->height() - headingBottom() - 1);
            return box->geometry().contains(text) && box->y() >= headingBottom();
        };
        QVERIFY2(coversTheText(),
            qPrintable(QStringLiteral("box %1,%2 %3x%4 in a %5x%6 view, heading ends at %7")
                           .arg(box->x())
                           .arg(box->y())
                           .arg(box->width())
                           .arg(box->height())
                           .arg(ui.noticeview->width())
                           .arg(ui.noticeview->height())
                           .arg(headingBottom())));
        QTRY_VERIFY(box->get_editctrl()->hasFocus());
        QWidget *typedInto = QApplication::focusWidget();
        QVERIFY(typedInto);
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedInto, QStringLiteral("Two songs each"));

        m_host->resize(1200, 760);
        room().setGeometry(m_host->rect());
        QTRY_VERIFY(coversTheText());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" tonight."));
        QCOMPARE(box->text(), QStringLiteral("Two songs each tonight."));

        QVERIFY(m_notice->click(end));
        QVERIFY(EngineFixture::waitIdle());
        const QStringList saved = EngineFixture::calls(QStringLiteral("saveNoticeInfo"));
        QCOMPARE(saved.size(), sends ? 1 : 0);
        if (sends) {
            QVERIFY2(saved.first().contains(QStringLiteral("Two songs each tonight.")), qPrintable(saved.first()));
            return;
        }
        QVERIFY(!box->isVisible());
        QVERIFY(m_notice->click(QStringLiteral("#edit")));
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("One song each, then pass the microphone."));
    }

    // Entering a group whose queue has a carded user at its head shows her card: name, place and pictures.
    void theWorldsQueueOnEntry()
    {
        QVERIFY(enterZone(kQueued));
        QTRY_VERIFY(room().widgets().micardview->isVisibleTo(&room()));
        QCOMPARE(room().micCard()->micuserid(), qulonglong(kSofia));
        QTRY_COMPARE(m_card->text(QStringLiteral("#nick")), QStringLiteral("Sofia"));
        QCOMPARE(m_card->text(QStringLiteral("#location")), QStringLiteral("Seville"));
        QVERIFY(m_card->isShown(QStringLiteral("#card-user")));
        QTRY_COMPARE(m_card
                         ->eval(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('#images img'),"
                                               " function (i) { return i.complete && i.naturalWidth > 0; }).length"))
                         .toInt(),
            2);
    }

    // A user waiting at the head of the queue has no time on the card, not even its caption; the speaker's
    // first count brings both.
    void waitingUserHasNoTimeCaption()
    {
        QVERIFY(enterZone(kQueued));
        QTRY_COMPARE(m_card->text(QStringLiteral("#nick")), QStringLiteral("Sofia"));
        QVERIFY(m_card->isShown(QStringLiteral("#card-user")));
        const QString rendered
            = m_card->eval(QStringLiteral("document.getElementById('card-user').innerText")).toString();
        QVERIFY2(!rendered.contains(QStringLiteral("Time")), qPrintable(rendered));
        room().onMicTimeLeft(59);
        const QString counted
            = m_card->eval(QStringLiteral("document.getElementById('card-user').innerText")).toString();
        QVERIFY2(counted.contains(QStringLiteral("Time 59")), qPrintable(counted));
    }

    // The time on the card is its speaker's: when the head of the queue changes to a user who has not spoken
    // yet, the previous speaker's seconds and their caption leave the card, and the new speaker's first count
    // shows even when it is the same number.
    void aNewHeadOfTheQueueHasNoTimeYet_data()
    {
        QTest::addColumn<QList<quint64>>("heads");
        QTest::addColumn<QString>("nick");
        QTest::newRow("another user") << QList<quint64> { kMe } << QStringLiteral("Demo");
        QTest::newRow("the queue emptied, then the same user")
            << QList<quint64> { 0, kSofia } << QStringLiteral("Sofia");
    }

    void aNewHeadOfTheQueueHasNoTimeYet()
    {
        QFETCH(QList<quint64>, heads);
        QFETCH(QString, nick);
        QVERIFY(enterZone(kQueued));
        QTRY_COMPARE(m_card->text(QStringLiteral("#nick")), QStringLiteral("Sofia"));
        room().onMicTimeLeft(59);
        QVERIFY2(cardText().contains(QStringLiteral("Time 59")), qPrintable(cardText()));

        for (quint64 head : heads)
            deliver(zelsim::micQueueNotice(head != 0 ? QList<uint64_t> { head } : QList<uint64_t> {}));
        QTRY_COMPARE(room().micCard()->micuserid(), qulonglong(heads.last()));
        QTRY_COMPARE(m_card->text(QStringLiteral("#nick")), nick);
        QVERIFY(m_card->isShown(QStringLiteral("#card-user")));
        QVERIFY2(!cardText().contains(QStringLiteral("Time")), qPrintable(cardText()));

        room().onMicTimeLeft(59);
        QVERIFY2(cardText().contains(QStringLiteral("Time 59")), qPrintable(cardText()));
    }

    // The speaker's seconds reach the card in mic-card groups only; the mic band shows them everywhere.
    void micTimeOnTheCard_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<QStringList>("times");

        QTest::newRow("mic card") << quint64(kCards) << QStringList { "59", "0" };
        QTest::newRow("mic card, blank pane") << quint64(kQuiet) << QStringList { "59", "0" };
        QTest::newRow("live video") << quint64(kLive) << QStringList();
        QTest::newRow("plain") << quint64(kTalk) << QStringList();
    }

    void micTimeOnTheCard()
    {
        QFETCH(quint64, group);
        QFETCH(QStringList, times);

        QVERIFY(enterZone(group));
        room().onMicTimeLeft(59);
        QCOMPARE(room().widgets().mcb_time->text(), QStringLiteral("59"));
        room().onMicTimeLeft(59);
        // A count past its end shows as 0, never as a huge number.
        room().onMicTimeLeft(-3);
        QCOMPARE(room().widgets().mcb_time->text(), QString());
        QCOMPARE(firstArgs(*m_card, "on_set_mic_times"), times);
    }

    // Taking and giving back control of the mic: a success updates the bottom bar and, in mic-card groups, the
    // card's state (nobody on the card: closed while a manager holds it, free for the queue after); a refusal
    // changes nothing.
    void controlOfTheMic_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("buttonStates");
        QTest::addColumn<int>("popupResets");
        QTest::addColumn<QString>("cardState");

        QTest::newRow("taken") << quint64(kCards) << uint(C_CHIPIN_MSG) << 0 << QStringList { "1,1" } << 0
                               << QStringLiteral("on_set_forbid_mic");
        QTest::newRow("given back") << quint64(kCards) << uint(C_UNCHIPIN_MSG) << 0 << QStringList { "1,0" } << 1
                                    << QStringLiteral("on_set_nobody");
        QTest::newRow("taken, blank pane") << quint64(kQuiet) << uint(C_CHIPIN_MSG) << 0 << QStringList { "1,1" } << 0
                                           << QStringLiteral("on_set_forbid_mic");
        QTest::newRow("taking refused") << quint64(kCards) << uint(C_CHIPIN_MSG) << 0x4000009 << QStringList() << 0
                                        << QString();
        QTest::newRow("giving back refused")
            << quint64(kCards) << uint(C_UNCHIPIN_MSG) << 1 << QStringList() << 0 << QString();
        QTest::newRow("taken, live video")
            << quint64(kLive) << uint(C_CHIPIN_MSG) << 0 << QStringList { "1,1" } << 0 << QString();
    }

    void controlOfTheMic()
    {
        QFETCH(quint64, group);
        QFETCH(uint, code);
        QFETCH(int, result);
        QFETCH(QStringList, buttonStates);
        QFETCH(int, popupResets);
        QFETCH(QString, cardState);

        QVERIFY(enterZone(group));
        record();
        deliver(zelsim::resultAnswer(code, result));
        QStringList states;
        for (const QVariant &call : m_bottom->calls(QStringLiteral("change_music_button_state"))) {
            const QVariantList args = call.toList();
            states << args.value(0).toString() + QLatin1Char(',') + args.value(1).toString();
        }
        QCOMPARE(states, buttonStates);
        QCOMPARE(m_bottom->calls(QStringLiteral("change_popup_music_status")).size(), popupResets);
        QStringList cardStates;
        for (const char *function : kCardStates) {
            if (!m_card->calls(QLatin1String(function)).isEmpty())
                cardStates << QLatin1String(function);
        }
        QCOMPARE(cardStates, cardState.isEmpty() ? QStringList() : QStringList { cardState });
    }

    // Leaving takes the speaker off the card and the card out of the room; the room chat's header is reset
    // when the group was a mic-card group.
    void leaving_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<QStringList>("animate");
        QTest::addColumn<QStringList>("dropdown");

        QTest::newRow("mic card") << quint64(kQueued) << QStringList { "0" } << QStringList { "1" };
        QTest::newRow("live video") << quint64(kLive) << QStringList() << QStringList();
    }

    void leaving()
    {
        QFETCH(quint64, group);
        QFETCH(QStringList, animate);
        QFETCH(QStringList, dropdown);

        QVERIFY(enterZone(group));
        if (group == kQueued)
            QTRY_VERIFY(m_card->isShown(QStringLiteral("#card-user")));
        record();
        room().on_exit2hall();
        QCOMPARE(firstArgs(*m_chat, "on_set_animate"), animate);
        QCOMPARE(firstArgs(*m_chat, "on_set_dropdown_status"), dropdown);
        QVERIFY(!room().micCard()->isInRoom());
        QCOMPARE(room().micCard()->micuserid(), qulonglong(0));
        QTRY_VERIFY(!m_card->isShown(QStringLiteral("#card-user")));
        QVERIFY(m_card->isShown(QStringLiteral("#state")));
    }

    // Back in a mic-card group after leaving, the same speaker is shown again: the card forgot her.
    void enteringAgainShowsTheSpeakerAgain()
    {
        QVERIFY(enterZone(kQueued));
        QTRY_COMPARE(m_card->text(QStringLiteral("#nick")), QStringLiteral("Sofia"));
        room().on_exit2hall();
        QVERIFY(EngineFixture::waitIdle());
        record();
        QVERIFY(enterZone(kQueued));
        QTRY_COMPARE(firstArgs(*m_card, "on_set_user_nick_name"), QStringList { "Sofia" });
        QTRY_VERIFY(m_card->isShown(QStringLiteral("#card-user")));
    }

    // The room chat's pane bar as the user clicks it: the notice can be read while the card shows, and the card
    // can be reached again after the room was left and entered again (it comes up by itself once only).
    void paneBarReachesTheCardAfterReentry()
    {
        const QString notice = QStringLiteral("One song each, then pass the microphone.");
        QVERIFY(enterZone(kCards));
        QTRY_COMPARE(m_notice->text(QStringLiteral("#text")), notice);
        deliver(zelsim::micQueueNotice(QList<uint64_t> { kSofia }));
        QTRY_COMPARE(shownPanes(), QList<int> { 0 });
        QCOMPARE(markedTab(), QStringLiteral("tab_card"));

        QVERIFY(m_chat->click(QStringLiteral("#tab_notice")));
        QTRY_COMPARE(shownPanes(), QList<int> { 1 });
        QCOMPARE(markedTab(), QStringLiteral("tab_notice"));
        QCOMPARE(m_notice->text(QStringLiteral("#text")), notice);
        QVERIFY(m_chat->click(QStringLiteral("#tab_card")));
        QTRY_COMPARE(shownPanes(), QList<int> { 0 });
        QCOMPARE(markedTab(), QStringLiteral("tab_card"));

        room().on_exit2hall();
        QVERIFY(EngineFixture::waitIdle());
        record();
        QVERIFY(enterZone(kCards));
        deliver(zelsim::micQueueNotice(QList<uint64_t> { kSofia }));
        QTRY_COMPARE(room().micCard()->micuserid(), qulonglong(kSofia));
        QCOMPARE(shownPanes(), QList<int> { 1 });
        QCOMPARE(markedTab(), QStringLiteral("tab_notice"));

        QVERIFY(m_chat->click(QStringLiteral("#tab_card")));
        QTRY_COMPARE(shownPanes(), QList<int> { 0 });
        QCOMPARE(markedTab(), QStringLiteral("tab_card"));
        QTRY_VERIFY(m_card->isShown(QStringLiteral("#card-user")));
        QVERIFY(m_card->isShown(QStringLiteral("#report")));
    }

    // The bar's pull-down hides the pane and brings the current one back; a tab clicked while the pane is hidden
    // brings its pane back pulled down, the current one as well as the other.
    void paneBarPullDown_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("pane");
        QTest::newRow("pull-down again") << QString() << 1;
        QTest::newRow("current tab") << QStringLiteral("tab_notice") << 1;
        QTest::newRow("other tab") << QStringLiteral("tab_card") << 0;
    }

    void paneBarPullDown()
    {
        QFETCH(QString, tab);
        QFETCH(int, pane);
        QVERIFY(enterZone(kCards));
        QTRY_COMPARE(markedTab(), QStringLiteral("tab_notice"));
        QCOMPARE(m_chat->text(QStringLiteral("#pulldown")), QStringLiteral("\u25B2 Hide"));

        QVERIFY(m_chat->click(QStringLiteral("#pulldown")));
        QTRY_COMPARE(shownPanes(), QList<int>());
        QCOMPARE(m_chat->text(QStringLiteral("#pulldown")), QStringLiteral("\u25BC Show"));
        QCOMPARE(markedTab(), QStringLiteral("tab_notice"));

        QVERIFY(m_chat->click(tab.isEmpty() ? QStringLiteral("#pulldown") : QLatin1Char('#') + tab));
        QTRY_COMPARE(shownPanes(), QList<int> { pane });
        QCOMPARE(m_chat->text(QStringLiteral("#pulldown")), QStringLiteral("\u25B2 Hide"));
        QCOMPARE(markedTab(), pane == 0 ? QStringLiteral("tab_card") : QStringLiteral("tab_notice"));
    }

    // The bar shows what the client tells it: the pane of the group's kind, the card when the first speaker
    // brings it up (pulled down again when the user had hidden the pane), the notice after a card room is left.
    void paneBarFollowsTheClient_data()
    {
        QTest::addColumn<quint64>("group");
        QTest::addColumn<bool>("pullUp");
        QTest::addColumn<quint64>("head");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("down");

        QTest::newRow("notice") << quint64(kTalk) << false << quint64(0) << false << "tab_notice" << true;
        QTest::newRow("pulled up") << quint64(kTalk) << true << quint64(0) << false << "tab_notice" << false;
        QTest::newRow("blank pane") << quint64(kQuiet) << false << quint64(0) << false << "" << true;
        QTest::newRow("first speaker") << quint64(kCards) << false << quint64(kSofia) << false << "tab_card" << true;
        QTest::newRow("first speaker, pulled up")
            << quint64(kCards) << true << quint64(kSofia) << false << "tab_card" << true;
        QTest::newRow("card room left") << quint64(kCards) << false << quint64(kSofia) << true << "tab_notice" << true;
    }

    void paneBarFollowsTheClient()
    {
        QFETCH(quint64, group);
        QFETCH(bool, pullUp);
        QFETCH(quint64, head);
        QFETCH(bool, leave);
        QFETCH(QString, tab);
        QFETCH(bool, down);

        QVERIFY(enterZone(group));
        if (pullUp)
            QVERIFY(m_chat->click(QStringLiteral("#pulldown")));
        if (head != 0)
            deliver(zelsim::micQueueNotice(QList<uint64_t> { head }));
        if (leave) {
            QTRY_COMPARE(markedTab(), QStringLiteral("tab_card"));
            room().on_exit2hall();
        }
        QTRY_COMPARE(markedTab(), tab);
        QCOMPARE(m_chat->text(QStringLiteral("#pulldown")),
            down ? QStringLiteral("\u25B2 Hide") : QStringLiteral("\u25BC Show"));
        if (!leave)
            QCOMPARE(shownPanes().size(), down ? 1 : 0);
    }

    // A report of a card picture goes through its dialog to the engine, and only the engine's acceptance starts the
    // cooldown: a refused report (about a user the service does not know) leaves the user free to report again.
    void reportCooldownFollowsTheAnswer_data()
    {
        QTest::addColumn<quint64>("cardUser");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << quint64(kSofia) << true;
        QTest::newRow("refused") << quint64(29999) << false;
    }

    void reportCooldownFollowsTheAnswer()
    {
        QFETCH(quint64, cardUser);
        QFETCH(bool, accepted);
        halvi::test::TestClock clock;
        QVERIFY(enterZone(kCards));
        micard_logic *card = room().micCard();
        card->setSpeaker(cardUser);
        QSignalSpy lines(card, &micard_logic::Chat_AppendText);

        QVERIFY(sendReport(*card));
        if (accepted) {
            QTRY_COMPARE(lines.count(), 1);
            QCOMPARE(lines.first().at(0).toString(), GetString(QStringLiteral("IDS_REPORT_SENT")));
            QCOMPARE(card->cooldownLeft(), micard_logic::kReportCooldown);
        } else {
            QVERIFY(halvi::test::waitForBox());
            QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_REPORT_FAIL")) });
            halvi::test::closeBoxes();
            QCOMPARE(card->cooldownLeft(), 0);
        }

        // The next report: held back with the time left, or its dialog at once.
        lines.clear();
        card->report(2, cardPicture(2));
        QCOMPARE(card->reportWindow() != nullptr, !accepted);
        if (accepted) {
            QCOMPARE(lines.count(), 1);
            QCOMPARE(lines.first().at(0).toString(),
                GetString(QStringLiteral("IDS_REPORT_LIMIT"))
                    .arg(QStringLiteral("5") + GetString(QStringLiteral("IDS_MINUTE")) + QStringLiteral("0")
                        + GetString(QStringLiteral("IDS_SECOND"))));
        } else {
            QVERIFY(sendReport(*card));
            QVERIFY(halvi::test::waitForBox());
        }
    }

private:
    // A card picture the client ships: "img/mic/20006_<n>.png".
    static QString cardPicture(int n)
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/20006_%1.png").arg(n);
    }

    // Opens the card's report dialog on its first picture and confirms a report on its page, as the user does;
    // true when the dialog handed the report to the engine and closed.
    bool sendReport(micard_logic &card)
    {
        card.report(1, cardPicture(1));
        QPointer<report_widget> window = card.reportWindow();
        if (!window)
            return false;
        PageHarness page(window->view());
        if (!page.waitLoaded() || !page.waitFor(QStringLiteral("typeof get_reportinfo === 'function'")))
            return false;
        page.eval(QStringLiteral(R"(window.get_reportinfo = function () { return '{"type":"1","desc":"spam"}'; }; 0)"));
        QSignalSpy sent(window.data(), &report_widget::sendreport);
        window->btn_ok_click();
        return QTest::qWaitFor([&] { return !window; }, kWait) && sent.count() == 1;
    }

    static constexpr const char *kCardStates[]
        = { "on_set_free_mic", "on_set_nobody", "on_set_forbid_mic", "on_set_use_mic" };

    // The tab the room chat's pane bar marks as the pane shown; empty when none is marked.
    QString markedTab()
    {
        return m_chat->eval(QStringLiteral("(document.querySelector('#paneswitch button.on') || {}).id || ''"))
            .toString();
    }

    bool shown(QWidget *pane) { return pane->isVisibleTo(&room()); }

    // The panes above the room chat that are shown, by the client's numbers: 0 the card, 1 the notice, 2 blank.
    QList<int> shownPanes()
    {
        const RoomWidgets &ui = room().widgets();
        const QList<QWidget *> panes { ui.micardview, ui.noticeview, ui.BlackWidget };
        QList<int> indexes;
        for (int i = 0; i < panes.size(); ++i) {
            if (shown(panes.at(i)))
                indexes << i;
        }
        return indexes;
    }

    // What the card shows of its user.
    QString cardText()
    {
        return m_card->eval(QStringLiteral("document.getElementById('card-user').innerText")).toString();
    }

    static wndManager *windows() { return AudioApplication::instance()->getWndManager(); }
    roomWidget &room() { return m_host->room; }

    // Starts (again) the record of the page calls the tests read.
    void record()
    {
        for (const char *function : { "on_set_animate", "on_set_dropdown_status", "on_show_card" })
            QVERIFY(m_chat->record(QLatin1String(function)));
        for (const char *function : { "on_set_user_nick_name", "on_set_mic_times", "on_set_free_mic", "on_set_nobody",
                 "on_set_forbid_mic", "on_set_use_mic" })
            QVERIFY(m_card->record(QLatin1String(function)));
        QVERIFY(m_notice->record(QStringLiteral("on_set_notice_auth")));
        QVERIFY(m_bottom->record(QStringLiteral("change_music_button_state")));
        QVERIFY(m_bottom->record(QStringLiteral("change_popup_music_status")));
    }

    void deliver(zelsim::SimNotice notice)
    {
        EngineFixture::inject(std::move(notice));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
    }

    NoticeHost *m_host = nullptr;
    std::unique_ptr<PageHarness> m_card;
    std::unique_ptr<PageHarness> m_chat;
    std::unique_ptr<PageHarness> m_notice;
    std::unique_ptr<PageHarness> m_bottom;
};

HALVI_APP_TEST_MAIN(tst_roomCard)
#include "tst_roomCard.moc"

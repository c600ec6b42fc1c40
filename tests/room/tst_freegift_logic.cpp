// The free-flower page object against the room chat page: the counters reach only the page the room chose,
// the countdown ticks down to 0 through the injectable clock, and a new gift record restarts it.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "app/CLogManager.h"
#include "framework/cusWebCtrl.h"
#include "room/freegift_logic.h"

#include <QSignalSpy>
#include <QtTest>

using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

// Each recorded call is itself a list of arguments. A call made without arguments gives an empty
// string, because value(0) of an empty list is an invalid QVariant. Numbers and strings come out
// alike as text, so expectations are written as "2", "1", "0".
QStringList firstArguments(const QVariantList &calls)
{
    QStringList values;
    for (const QVariant &call : calls)
        values.append(call.toList().value(0).toString());
    return values;
}

} // namespace

// Every test works on a page of its own, with a gift object local to the test function. That
// object is destroyed when the function returns, before cleanup() drops the page whose view it was
// given.
class tst_freegift_logic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        m_page = std::make_unique<PageHarness>();
        QVERIFY(m_page->load(QStringLiteral("chat")));
        // Recording is set up after the load, since it acts on functions of the loaded page. The
        // page's own functions still run, which is why tests can also check the text of #flowers.
        for (const char *function :
            { "flowerNumsChanged", "sendFlowerResultNotice", "remaintimechange", "anchorRecvFlowerNumsChanged" })
            QVERIFY(m_page->record(QLatin1String(function)));
    }

    void cleanup() { m_page.reset(); }

    void nothingBeforeSetView()
    {
        freegift_logic gifts;
        // Assigning the view alone is not enough: without setView() no page has been chosen, and
        // none of the three calls below may reach the script.
        gifts.view = m_page->view();
        gifts.setFlowerNums(1, 4, 0);
        gifts.notifySendResult(0x4000022);
        gifts.notifyAnchorReceived(QStringLiteral("x"));
        QVERIFY(m_page->calls(QStringLiteral("flowerNumsChanged")).isEmpty());
        QVERIFY(m_page->calls(QStringLiteral("sendFlowerResultNotice")).isEmpty());
        QVERIFY(m_page->calls(QStringLiteral("anchorRecvFlowerNumsChanged")).isEmpty());
    }

    void setViewPushesTheCounters()
    {
        freegift_logic gifts;
        gifts.setView(m_page->view(), 2);
        // The inner list is wrapped in a QVariant so that it stays one nested element, a single
        // call with three arguments, instead of being taken as the outer list itself.
        QCOMPARE(m_page->calls(QStringLiteral("flowerNumsChanged")),
            (QVariantList { QVariant(QVariantList { "1", "0", "0" }) }));
        QCOMPARE(
            m_page->calls(QStringLiteral("sendFlowerResultNotice")), (QVariantList { QVariant(QVariantList { 0 }) }));
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("0"));
    }

    void countsDown()
    {
        // The clock is declared before the gift object, so it is destroyed after it and outlives
        // the countdown.
        TestClock clock;
        clock.setSpeedUp(20);
        freegift_logic gifts;
        gifts.setView(m_page->view(), 2);
        gifts.setFlowerNums(1, 2, 3);
        QCOMPARE(m_page->calls(QStringLiteral("flowerNumsChanged")).last().toList(), (QVariantList { "1", "2", "3" }));
        // The starting 3 goes out with flowerNumsChanged, so the ticks report only 2, 1 and 0.
        // QTRY_COMPARE keeps the event loop running while it waits.
        QTRY_COMPARE(
            firstArguments(m_page->calls(QStringLiteral("remaintimechange"))), (QStringList { "2", "1", "0" }));
        QCOMPARE(gifts.remainingSeconds(), 0);
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("2"));
    }

    void newRecordStopsTheCountdown()
    {
        freegift_logic gifts;
        gifts.setView(m_page->view(), 2);
        gifts.setFlowerNums(1, 0, 60);
        QCOMPARE(gifts.remainingSeconds(), 60);
        gifts.setFlowerNums(1, 1, 0);
        // Exact list: the record with 60 seconds pushes no remaining time by itself, and the one
        // with 0 pushes "0" at once.
        QCOMPARE(firstArguments(m_page->calls(QStringLiteral("remaintimechange"))), QStringList { "0" });
        QCOMPARE(gifts.remainingSeconds(), 0);
        QCOMPARE(gifts.getremaintime().toInt(), 0);
    }

    // In the live-video chat the countdown runs without pushing; the page asks for it.
    void liveVideoCountsSilently()
    {
        TestClock clock;
        clock.setSpeedUp(20);
        freegift_logic gifts;
        // The page loaded is still the room chat; only the 1 in place of 2 silences the pushes.
        gifts.setView(m_page->view(), 1);
        gifts.setFlowerNums(1, 0, 2);
        QTRY_COMPARE(gifts.remainingSeconds(), 0);
        QVERIFY(m_page->calls(QStringLiteral("remaintimechange")).isEmpty());
    }

    void resultsAndReceivedGifts()
    {
        freegift_logic gifts;
        gifts.setView(m_page->view(), 2);
        gifts.notifySendResult(0x4000023);
        // 0x4000023 is 67108899, passed as decimal text. last() skips the 0 that setView() already
        // sent.
        QCOMPARE(m_page->calls(QStringLiteral("sendFlowerResultNotice")).last().toList(),
            QVariantList { QStringLiteral("67108899") });
        // A text that would end the script's string reaches the page whole.
        const QString info = QStringLiteral("a\"b\\c');x(");
        gifts.notifyAnchorReceived(info);
        QCOMPARE(m_page->calls(QStringLiteral("anchorRecvFlowerNumsChanged")).last().toList(), QVariantList { info });
    }

    // The chat pages reach the page object as "freegift": a click on the flower bar gives one flower of the gift
    // the client last named, through the object.
    void theFlowerBarGivesThroughThePageObject_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("room chat") << "chat";
        QTest::newRow("live-video chat") << "gameVideoChat";
    }

    void theFlowerBarGivesThroughThePageObject()
    {
        QFETCH(QString, page);
        freegift_logic gifts;
        // The object is added before the load, so the new page's scripts can find it.
        m_page->view()->addJsObject(QStringLiteral("freegift"), &gifts);
        QVERIFY(m_page->loadUrl(PageHarness::pageUrl(page), true));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete'")));
        QSignalSpy given(&gifts, &freegift_logic::on_send_gift);
        // Gift 7 with two flowers and no wait: the click must then give (7, 1), one flower and not
        // both.
        m_page->eval(QStringLiteral("flowerNumsChanged('7', '2', '0')"));
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("2"));
        QVERIFY(m_page->click(QStringLiteral("#flowerbar")));
        QCOMPARE(given.size(), 1);
        QCOMPARE(given.first(), (QVariantList { 7ull, 1ull }));
    }

    void giftQueriesWithoutEngine()
    {
        freegift_logic gifts;
        QCOMPARE(gifts.getGiftNums(1), 0ull);
        QCOMPARE(gifts.getGiftTime(1), 0ull);
    }

private:
    std::unique_ptr<PageHarness> m_page;
};

HALVI_APP_TEST_MAIN(tst_freegift_logic)
#include "tst_freegift_logic.moc"

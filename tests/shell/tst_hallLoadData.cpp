// The hall page's data when the page never says it has them: three retries in the whole run, then nothing.
// A suite of its own, since the retries are counted for the whole process.
#include "ShellTestMain.h"

#include "tst_hallFixture.h"

#include "framework/AppClock.h"

using namespace halltest;

class tst_hallLoadData : public QObject
{
    Q_OBJECT

private:
    ISimControl *m_engine = nullptr;

    static int dataRequests(const QStringList &list) { return list.filter(QStringLiteral("on_load_data")).size(); }

private slots:
    void initTestCase()
    {
        m_engine = EngineFixture::signedIn(world());
        QVERIFY(m_engine);
        AppClock::setSpeedUp(100);
    }

    void cleanupTestCase() { AppClock::setSpeedUp(1); }

    // The first request and three retries, each 3 s after the one before; the data never become ready and
    // the periodic refresh never starts.
    void aPageThatNeverAnswersIsAskedFourTimes()
    {
        HallOnPage view;
        QVERIFY(view.load());
        view.page->eval(QStringLiteral("loadAnswer = 0"));
        view.hall.show();
        view.hall.on_load_data();
        QStringList pageCalls = view.takeWhenThere(4);
        // Once the last check has run, no timer is left to ask again: nothing more comes.
        halvi::test::TimerWatch timers(&view.hall);
        QTRY_VERIFY_WITH_TIMEOUT(!timers.running(), kWait);
        pageCalls += view.take();
        QCOMPARE(dataRequests(pageCalls), 4);
        QVERIFY(!view.hall.isDataReady());
        QVERIFY(view.hall.isDataRequested());
        QVERIFY(EngineFixture::calls("refreshHall").isEmpty());
    }

    // The count is the run's, not the view's: a new hall view gets no retry either.
    void theRetriesAreSpentForTheWholeRun()
    {
        HallOnPage view;
        QVERIFY(view.load());
        view.page->eval(QStringLiteral("loadAnswer = 0"));
        halvi::test::TimerWatch timers(&view.hall);
        view.hall.on_load_data();
        QTRY_VERIFY_WITH_TIMEOUT(timers.fired() > 0 && !timers.running(), kWait);
        QCOMPARE(dataRequests(view.take()), 1);

        // A page that answers still becomes ready on the first request.
        view.page->eval(QStringLiteral("loadAnswer = 1"));
        view.hall.on_load_data();
        QVERIFY(view.hall.isDataReady());
    }
};

HALVI_SHELL_TEST_MAIN(tst_hallLoadData)
#include "tst_hallLoadData.moc"

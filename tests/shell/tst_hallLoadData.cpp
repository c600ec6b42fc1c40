// The hall page's data when the page never says it has them: three retries in the whole run, then nothing.
// A suite of its own, since the retries are counted for the whole process.
#include "ShellTestMain.h"

#include "tst_hallFixture.h"

#include "shell/ShellClock.h"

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
        m_engine = signedIn();
        QVERIFY(m_engine);
        ShellClock::setSpeedUp(100);
    }

    void cleanupTestCase() { ShellClock::setSpeedUp(1); }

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
        // Ten more page-check periods: nothing more comes.
        QTest::qWait(10 * hallWidget::kPageCheckMs / 100);
        pageCalls += view.take();
        QCOMPARE(dataRequests(pageCalls), 4);
        QVERIFY(!view.hall.isDataReady());
        QVERIFY(view.hall.isDataRequested());
        QVERIFY(calls(m_engine, "refreshHall").isEmpty());
    }

    // The count is the run's, not the view's: a new hall view gets no retry either.
    void theRetriesAreSpentForTheWholeRun()
    {
        HallOnPage view;
        QVERIFY(view.load());
        view.page->eval(QStringLiteral("loadAnswer = 0"));
        view.hall.on_load_data();
        QTest::qWait(10 * hallWidget::kPageCheckMs / 100);
        QCOMPARE(dataRequests(view.take()), 1);

        // A page that answers still becomes ready on the first request.
        view.page->eval(QStringLiteral("loadAnswer = 1"));
        view.hall.on_load_data();
        QVERIFY(view.hall.isDataReady());
    }
};

HALVI_SHELL_TEST_MAIN(tst_hallLoadData)
#include "tst_hallLoadData.moc"

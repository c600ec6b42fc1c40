// The simulated engine's accompaniment: it takes transfers from the client's object at its pace while the
// source is the object, none otherwise, and once it is told to let go no transfer runs any more.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/IAccompany.h"
#include "tests/engine/SimEngineFixture.h"

#include <QThread>

#include <atomic>

using namespace simtest;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);

// Counts transfers; a slow one holds the engine's thread for a while.
class CountingAccompany : public IAccompany
{
public:
    int accompany(int, int) override
    {
        inCall = true;
        if (slowMs > 0)
            QThread::msleep(slowMs);
        ++count;
        inCall = false;
        return 0;
    }

    std::atomic<int> count { 0 };
    std::atomic<bool> inCall { false };
    std::atomic<int> slowMs { 0 };
};

} // namespace

class tst_SimAccompany : public QObject
{
    Q_OBJECT

private:
    Engine m_engine;
    ZelAudioClientApp *m_client = nullptr;

    // The transfers stay as they are for a while.
    bool staysAt(const CountingAccompany &object, int count)
    {
        QTest::qWait(350);
        return object.count.load() == count;
    }

private slots:
    void initTestCase() { QVERIFY(m_engine.load()); }

    void init() { m_client = m_engine.getClient(); }

    void cleanup()
    {
        m_engine.releaseClient();
        m_client = nullptr;
    }

    void transfersRunOnlyWhileTheSourceIsTheObject()
    {
        CountingAccompany object;
        m_client->setMusicSource(1);
        m_client->setAccompany(&object);
        QVERIFY(staysAt(object, 0));

        m_client->setMusicSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(object.count.load() >= 3, kWait);

        m_client->setMusicSource(1);
        const int stopped = object.count.load();
        QVERIFY(staysAt(object, stopped));

        m_client->setMusicSource(0);
        QTRY_VERIFY_WITH_TIMEOUT(object.count.load() > stopped, kWait);
        m_client->setAccompany(nullptr);
        const int released = object.count.load();
        QVERIFY(staysAt(object, released));
    }

    // Letting go waits for the transfer that is running, so the client may free the object's state at once.
    void lettingGoWaitsForARunningTransfer()
    {
        CountingAccompany object;
        object.slowMs = 300;
        m_client->setMusicSource(0);
        m_client->setAccompany(&object);
        QTRY_VERIFY_WITH_TIMEOUT(object.inCall.load(), kWait);
        m_client->setAccompany(nullptr);
        QVERIFY(!object.inCall.load());
        const int count = object.count.load();
        QVERIFY(count >= 1);
        QVERIFY(staysAt(object, count));
    }

    // A released engine calls the object no more.
    void releaseEndsTheTransfers()
    {
        CountingAccompany object;
        m_client->setMusicSource(0);
        m_client->setAccompany(&object);
        QTRY_VERIFY_WITH_TIMEOUT(object.count.load() >= 1, kWait);
        m_engine.releaseClient();
        m_client = m_engine.getClient();
        const int count = object.count.load();
        QVERIFY(staysAt(object, count));
    }
};

HALVI_TEST_MAIN(tst_SimAccompany)
#include "tst_SimAccompany.moc"

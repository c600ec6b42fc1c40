/*
 * Tests a named lock that shuts out other objects of the same name as well as other threads using
 * the same object. A held lock shows itself in two ways: tryLock gives up after its limit in
 * milliseconds, or lock() on a second thread is still waiting. The lock rests on a file in the
 * user's runtime folder, and without that folder the object is invalid and refuses to lock.
 */
#include "support/TestMain.h"

#include "platform/CrossProcessMutex.h"
#include "platform/UserRuntimeFolder.h"

#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <sys/stat.h>

// Two objects of one name hold two open files, exactly as two processes do: flock treats them alike.
class tst_CrossProcessMutex : public QObject
{
    Q_OBJECT

private slots:
    void excludesAnotherHolder();
    void threadsOfOneHolderQueue();
    void lockWaitsForTheRelease();
    void holderGoneFreesTheLock();
    void lockFileIsPrivate();
    void noFolderNoLock();
};

void tst_CrossProcessMutex::excludesAnotherHolder()
{
    CrossProcessMutex a("zelaudio platform");
    CrossProcessMutex b("zelaudio platform");
    CrossProcessMutex other("another name");
    QVERIFY(a.isValid() && b.isValid());
    QVERIFY(a.lock());
    QVERIFY(!b.tryLock(20));
    // Taken while a still holds its lock: a different name is a different lock.
    QVERIFY(other.tryLock(0));
    a.unlock();
    QVERIFY(b.tryLock(20));
    b.unlock();
    other.unlock();
}

void tst_CrossProcessMutex::threadsOfOneHolderQueue()
{
    CrossProcessMutex mutex("shared by threads");
    QVERIFY(mutex.lock());
    // flock alone would let this thread in, since locking again through the same open file
    // succeeds; the refusal needs exclusion between threads inside the object.
    auto attempt = std::async(std::launch::async, [&] {
        const bool got = mutex.tryLock(20);
        if (got)
            mutex.unlock();
        return got;
    });
    // Collected before the unlock, which could otherwise let the attempt succeed within its 20 ms.
    QVERIFY(!attempt.get());
    mutex.unlock();
}

void tst_CrossProcessMutex::lockWaitsForTheRelease()
{
    CrossProcessMutex a("waited on");
    CrossProcessMutex b("waited on");
    QVERIFY(a.lock());
    auto waiter = std::async(std::launch::async, [&] {
        const bool got = b.lock();
        if (got)
            b.unlock();
        return got;
    });
    QCOMPARE(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    a.unlock();
    QVERIFY(waiter.get());
}

void tst_CrossProcessMutex::holderGoneFreesTheLock()
{
    auto holder = std::make_unique<CrossProcessMutex>("given up");
    QVERIFY(holder->lock());
    CrossProcessMutex next("given up");
    QVERIFY(!next.tryLock(0));
    holder.reset(); // the kernel drops the lock with the file, as it does for a process that dies
    QVERIFY(next.tryLock(0));
    next.unlock();
}

void tst_CrossProcessMutex::lockFileIsPrivate()
{
    // Constructing the object is enough to make the file; no lock is taken here.
    CrossProcessMutex mutex("zelaudio platform");
    struct stat info;
    QCOMPARE(
        ::stat(QFile::encodeName(UserRuntimeFolder::filePath("zelaudio platform", ".lock")).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

void tst_CrossProcessMutex::noFolderNoLock()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", "/proc/self"); // no private folder can be made there
    CrossProcessMutex mutex("nowhere");
    // The environment is put back before the checks, because a failing QVERIFY returns at once and
    // would leave the changed values to later tests.
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    QVERIFY(!mutex.isValid());
    // Even lock(), which has no limit, must answer false here rather than wait.
    QVERIFY(!mutex.lock());
    QVERIFY(!mutex.tryLock(0));
}

HALVI_TEST_MAIN(tst_CrossProcessMutex)
#include "tst_CrossProcessMutex.moc"

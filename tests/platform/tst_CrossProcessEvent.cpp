/*
 * Tests a named event that one process owns and waits on while others set it. Each case plays both
 * sides in one process: the first object to create a name gets Created and can be waited on, a
 * second gets Opened and serves to set the event. Waits go through WaitableSignal::waitAny, which
 * answers the index in the list of the signal that woke it, or TimedOut or Failed. The cases share
 * one runtime folder, so each uses an event name of its own.
 */
#include "support/TestMain.h"

#include "platform/CrossProcessEvent.h"
#include "platform/UserRuntimeFolder.h"
#include "platform/WakeupEvent.h"

#include <QFile>

#include <future>
#include <sys/stat.h>

namespace {

// The permission bits of the path itself: lstat does not follow a link. A path that cannot be
// looked up gives -1, which equals no expected mode, so a missing file fails the comparison.
int modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Two objects of one name stand for two processes: ownership is an flock'ed file, which is per open file.
class tst_CrossProcessEvent : public QObject
{
    Q_OBJECT

private slots:
    void firstCreatesLaterOpen();
    void setWakesTheOwnerOnce();
    void wakesASleepingThread();
    void ownerGoneFreesTheName();
    void leftoverFilesDoNotMakeAnOwner();
    void filesArePrivate();
    void waitAnyPrefersTheFirst();
    void waitAnyLimits();
};

void tst_CrossProcessEvent::firstCreatesLaterOpen()
{
    CrossProcessEvent owner;
    CrossProcessEvent later;
    QCOMPARE(owner.create("zelaudio param"), CrossProcessEvent::Result::Created);
    QVERIFY(owner.isOwner());
    QCOMPARE(later.create("zelaudio param"), CrossProcessEvent::Result::Opened);
    QVERIFY(!later.isOwner());
    QCOMPARE(later.waitDescriptor(), -1); // only the owner waits
}

void tst_CrossProcessEvent::setWakesTheOwnerOnce()
{
    CrossProcessEvent owner;
    CrossProcessEvent later;
    QCOMPARE(owner.create("Secure audio platform"), CrossProcessEvent::Result::Created);
    QCOMPARE(later.create("Secure audio platform"), CrossProcessEvent::Result::Opened);

    // A limit of 0 polls without sleeping. The time-out shows that neither creating nor opening
    // the event sets it.
    QCOMPARE(WaitableSignal::waitAny({ &owner }, 0), WaitableSignal::TimedOut);
    QVERIFY(later.set());
    QVERIFY(later.set());
    QCOMPARE(WaitableSignal::waitAny({ &owner }, 1000), 0);
    // It reset itself when taken, and the two sets woke it once.
    QCOMPARE(WaitableSignal::waitAny({ &owner }, 0), WaitableSignal::TimedOut);

    QVERIFY(owner.set()); // the owner may set its own event too
    QCOMPARE(WaitableSignal::waitAny({ &owner }, 1000), 0);
}

void tst_CrossProcessEvent::wakesASleepingThread()
{
    CrossProcessEvent owner;
    CrossProcessEvent later;
    QCOMPARE(owner.create("wake"), CrossProcessEvent::Result::Created);
    QCOMPARE(later.create("wake"), CrossProcessEvent::Result::Opened);
    // std::launch::async forces a real thread; a deferred call would make wait_for below answer
    // deferred instead of timeout.
    auto sleeper = std::async(std::launch::async, [&] { return WaitableSignal::waitAny({ &owner }); });
    // Still asleep after 50 ms, so the 0 from get() is owed to the set that follows and not to an
    // event that was already set.
    QCOMPARE(sleeper.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    QVERIFY(later.set());
    QCOMPARE(sleeper.get(), 0);
}

void tst_CrossProcessEvent::ownerGoneFreesTheName()
{
    auto owner = std::make_unique<CrossProcessEvent>();
    CrossProcessEvent later;
    QCOMPARE(owner->create("gone"), CrossProcessEvent::Result::Created);
    QCOMPARE(later.create("gone"), CrossProcessEvent::Result::Opened);
    owner.reset();
    QVERIFY(!later.set()); // nobody is left to receive it

    CrossProcessEvent next;
    QCOMPARE(next.create("gone"), CrossProcessEvent::Result::Created);
    // This object was opened under the old owner and has not called create again; its set must
    // still reach the new one.
    QVERIFY(later.set());
    QCOMPARE(WaitableSignal::waitAny({ &next }, 1000), 0);
}

void tst_CrossProcessEvent::leftoverFilesDoNotMakeAnOwner()
{
    // What a killed owner leaves behind: its lock file and a pipe without a reader, or any other file.
    const QString owner = UserRuntimeFolder::filePath("left over", ".owner");
    const QString pipe = UserRuntimeFolder::filePath("left over", ".fifo");
    // This file stays open but is never locked, so create() below has to judge by the lock and not
    // by the file being there.
    QFile ownerFile(owner);
    QVERIFY(ownerFile.open(QIODevice::WriteOnly));
    QFile pipeFile(pipe);
    QVERIFY(pipeFile.open(QIODevice::WriteOnly));
    QVERIFY(pipeFile.write("stale") == 5);
    pipeFile.close();

    CrossProcessEvent later;
    QCOMPARE(later.create("left over"), CrossProcessEvent::Result::Created);
    // The five stale bytes must not pass for a set: a new owner starts with nothing to take.
    QCOMPARE(WaitableSignal::waitAny({ &later }, 0), WaitableSignal::TimedOut);
}

void tst_CrossProcessEvent::filesArePrivate()
{
    CrossProcessEvent owner;
    QCOMPARE(owner.create("private"), CrossProcessEvent::Result::Created);
    QCOMPARE(modeOf(UserRuntimeFolder::path()), 0700);
    // As modeOf gives -1 for a missing file, this also checks that all three files exist while the
    // owner lives.
    for (const char *suffix : { ".owner", ".fifo", ".setup" })
        QCOMPARE(modeOf(UserRuntimeFolder::filePath("private", suffix)), 0600);
}

void tst_CrossProcessEvent::waitAnyPrefersTheFirst()
{
    WakeupEvent shutdown;
    CrossProcessEvent named;
    QCOMPARE(named.create("priority"), CrossProcessEvent::Result::Created);
    QVERIFY(shutdown.set());
    QVERIFY(named.set());
    // Both are set, so the place in the list decides and index 0 is answered.
    QCOMPARE(WaitableSignal::waitAny({ &shutdown, &named }, 0), 0);
    // A wake-up event stays set until it is reset.
    QCOMPARE(WaitableSignal::waitAny({ &shutdown, &named }, 0), 0);
    shutdown.reset();
    QVERIFY(!shutdown.isSet());
    // The named event kept its set through the two waits that answered 0. This wait answers 1 and
    // takes it, so the next one times out.
    QCOMPARE(WaitableSignal::waitAny({ &shutdown, &named }, 0), 1);
    QCOMPARE(WaitableSignal::waitAny({ &shutdown, &named }, 0), WaitableSignal::TimedOut);
}

void tst_CrossProcessEvent::waitAnyLimits()
{
    CrossProcessEvent opened;
    CrossProcessEvent owner;
    QCOMPARE(owner.create("limits"), CrossProcessEvent::Result::Created);
    QCOMPARE(opened.create("limits"), CrossProcessEvent::Result::Opened);
    // Nothing to wait on: an answer at once rather than a sleep without end.
    QCOMPARE(WaitableSignal::waitAny({ &opened }), WaitableSignal::Failed);
    QCOMPARE(WaitableSignal::waitAny({}), WaitableSignal::Failed);
    // With an owner in the list there is something to wait on, so running out the 30 ms is
    // TimedOut and not Failed.
    QCOMPARE(WaitableSignal::waitAny({ &owner }, 30), WaitableSignal::TimedOut);
}

HALVI_TEST_MAIN(tst_CrossProcessEvent)
#include "tst_CrossProcessEvent.moc"

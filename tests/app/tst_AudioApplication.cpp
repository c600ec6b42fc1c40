/*
 * Exercises the application object from end to end: notices, frames and parameter messages go in
 * by engine injection, by direct calls from worker threads or by posted events, and a recording
 * main window notes what comes out on the GUI thread. Most checks look at the queues before the
 * event loop runs, then let it run and compare what the window received. The other tests cover
 * window placement, the clipboard, Base64 and the user parameters added to URLs. The test
 * functions share one application, one set of start parameters and one login, so their order
 * matters: the tests without an engine or a login come before those that create one.
 */
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/sim/SimControl.h"
#include "framework/AppClock.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "support/EngineFixture.h"

#include "support/FakeMainWnd.h"
#include "support/TestApp.h"
#include "support/TestUserFolders.h"
#include "tests/engine/SimEngineFixture.h"

#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using halvi::test::app;
using halvi::test::EngineFixture;

namespace {

// The main window as the application object sees it: it records every notice, frame and action URL.
class RecordingMainWindow : public halvi::test::FakeMainWnd
{
    Q_OBJECT

public:
    explicit RecordingMainWindow(QWidget *parent)
        : FakeMainWnd(parent)
    { }

    struct Frame
    {
        QByteArray bytes;
        uint width;
        uint height;
    };

    void onServerMsg(uint code, DataHead *data) override
    {
        // The code, first word and result are copied out during the call, so the lists stay valid
        // whatever becomes of the block behind data afterwards.
        const NoticeReader reader(data);
        notices.append({ code, reader.value<uint32_t>(0) });
        results.append(reader.result());
    }
    void onImageData(uint, uint, const uchar *data, uint size, uint width, uint height) override
    {
        // This QByteArray constructor makes a deep copy, so a recorded frame does not change if
        // the buffer it came from is used again for a later one.
        frames.append({ QByteArray(reinterpret_cast<const char *>(data), int(size)), width, height });
        // The pool is sampled from inside the delivery of a frame, a moment that a check made
        // between two event loop runs cannot see.
        maxPoolWhilePainting = std::max(maxPoolWhilePainting, AudioApplication::instance()->imagePoolSize());
    }

    QList<QPair<uint, uint32_t>> notices; // code and the first data word
    // Has the same index as notices: both lists grow together in onServerMsg.
    QList<int32_t> results;
    QList<Frame> frames;
    int maxPoolWhilePainting = 0;
    QStringList actionUrls;
    // Stands in for the real opening of the window. Left empty, open_mainwnd() reports failure.
    std::function<bool()> openMain;
    int opens = 0;

    int execWebProtocal() override
    {
        // Reads the URL from the shared start parameters at the moment of the call, so the list
        // shows what the buffer held when the action ran, not merely what was sent.
        actionUrls.append(QString::fromUtf16(CPlatformConfig::instance().GetStartParam()->webProtocal));
        return 0;
    }
    bool open_mainwnd() override
    {
        ++opens;
        return openMain ? openMain() : false;
    }
};

// Counts the application object's EVENT_SERVER_MSG events and how many notices had been dispatched when each
// one arrived.
class EventCounter : public QObject
{
public:
    explicit EventCounter(RecordingMainWindow *window)
        : m_window(window)
    { }
    // Runs before the application handles the event, so the recorded number excludes the notices
    // this event is about to dispatch. Two events, of which the first dispatches three notices,
    // give { 0, 3 }.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == EVENT_SERVER_MSG)
            dispatchedBefore.append(m_window->notices.size());
        // False lets the event go on to the application; true would swallow it and no notice would
        // be dispatched.
        return false;
    }
    QList<int> dispatchedBefore;

private:
    RecordingMainWindow *m_window;
};

// Packs the word as four little-endian bytes whatever the host's byte order: 1 becomes 01 00 00
// 00. The recording window reads it back as word 0.
QByteArray noticeData(uint32_t word)
{
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(word, data.data());
    return data;
}

// Four bytes per pixel without row padding, so a 2 by 2 frame has 16 bytes. The fill value tells
// one frame from another.
QByteArray frameBytes(int width, int height, char fill)
{
    return QByteArray(width * height * 4, fill);
}

// Returns the process-wide object itself, not a copy: what one test writes here is still there in
// the next.
StartParam &startParam()
{
    return *CPlatformConfig::instance().GetStartParam();
}

QString storedActionUrl()
{
    return QString::fromUtf16(startParam().webProtocal);
}

// Gives events posted by handlers several rounds to be delivered. The tests call it after an
// expected count is reached, so that a surplus notice or frame would show up too.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and some tests rely on it.
// Moving one can break its precondition, for example that no engine exists yet or that nobody has
// signed in.
class TestAudioApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The log goes to a temporary directory, which is set before Init. mainLog() later finds
        // the file through CLogManager.
        QVERIFY(m_logDir.isValid());
        CLogManager::SetApplicationDir(m_logDir.path());
        QVERIFY(CLogManager::Init(QString()));
    }

    // Qt Test calls this before each test function and again before each data row, so the recorded
    // lists start empty every time. The window starts hidden, which the activation tests build on.
    void init()
    {
        m_main = app().getWndManager()->replaceWnd<RecordingMainWindow>(
            QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
    }

    // Shuts the application down while the object still exists; main() destroys it only after the
    // test run has returned.
    void cleanupTestCase()
    {
        app().uninitApp();
        CLogManager::SetApplicationDir(QString());
    }

    void withoutAnEngineUrlsStayUnchanged()
    {
        // Guards the precondition: this test has to stay ahead of the first one that calls
        // EngineFixture::engine().
        QVERIFY(!app().getClientApp());
        const QString url = QStringLiteral("https://gate.halvi.example/plat/login?ReturnUrl=x");
        QCOMPARE(app().appendUserParams(url), url);
        QCOMPARE(app().getCookieParam(), QString());
    }

    void noticesInjectedBeforeTheLoopRunsAreDispatchedInOrder()
    {
        ISimControl *control = EngineFixture::engine();
        QVERIFY(control);
        EventCounter counter(m_main);
        qApp->installEventFilter(&counter);
        // The clock stands still, so that a busy machine cannot end the turn early.
        AppClock::setTickSource([] { return 5000u; });
        // QVERIFY and QCOMPARE leave the function when they fail. The guard resets the tick source
        // on those paths as well, so a frozen clock does not leak into later tests.
        const auto restoreClock = qScopeGuard([] { AppClock::setTickSource({}); });
        for (uint32_t i = 1; i <= 3; ++i)
            EngineFixture::inject(7000 + i, simNoticeBlock(0, noticeData(i)));
        // Waits for the engine without running the GUI event loop. That is why the three notices
        // can be seen in the queue while the window has none.
        QVERIFY(control->waitIdle(EngineFixture::kWait));
        QCOMPARE(app().serverMsgQueueSize(), 3);
        QVERIFY(m_main->notices.isEmpty());

        QTRY_COMPARE(m_main->notices.size(), 3);
        drainEvents();
        const QList<QPair<uint, uint32_t>> expected { { 7001u, 1u }, { 7002u, 2u }, { 7003u, 3u } };
        QCOMPARE(m_main->notices, expected);
        // One event's turn took all three; the event it posted for the others while it worked found nothing left.
        QCOMPARE(counter.dispatchedBefore, (QList<int> { 0, 3 }));

        // An event that finds the queue empty does nothing and posts nothing.
        QCoreApplication::postEvent(qApp, new QEvent(EVENT_SERVER_MSG));
        // The hand-posted event adds one entry, 3, to the counter. A further entry would mean that
        // handling an empty queue had posted another event.
        drainEvents();
        QCOMPARE(counter.dispatchedBefore, (QList<int> { 0, 3, 3 }));
        QCOMPARE(m_main->notices.size(), 3);
        qApp->removeEventFilter(&counter);
    }

    // Calls onServerMsg directly from worker threads. The GUI thread sits in join() meanwhile, so
    // delivery must not wait for it or the test would hang.
    void noticesFromFourThreadsAllArriveOnce()
    {
        constexpr int kThreads = 4;
        constexpr int kPerThread = 500;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kPerThread; ++i) {
                    // The code names the thread and the word encodes thread and index: thread 2
                    // with index 37 sends code 8002 and word 200037. Words stay unique because
                    // kPerThread is far below 100000. The block dies at the end of the iteration,
                    // before its notice is dispatched, so its content must have been taken over
                    // during the call.
                    const QByteArray block = simNoticeBlock(0, noticeData(uint32_t(t * 100000 + i)));
                    AudioApplication::instance()->onServerMsg(8000 + uint32_t(t), block.constData());
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        // The wait ends as soon as the 2000th notice is in; draining and comparing again catches
        // any that arrive beyond that number.
        QTRY_COMPARE_WITH_TIMEOUT(m_main->notices.size(), kThreads * kPerThread, 20000);
        drainEvents();
        QCOMPARE(m_main->notices.size(), kThreads * kPerThread);

        QSet<uint32_t> seen;
        // Holds the index expected next from each thread. Word 200037 with code 8002 gives 200037
        // - 200000 = 37, which must equal next[2]; a gap or a swap within one thread fails here.
        QVector<int> next(kThreads, 0);
        for (const auto &notice : qAsConst(m_main->notices)) {
            const int thread = int(notice.first) - 8000;
            QVERIFY(thread >= 0 && thread < kThreads);
            QVERIFY2(!seen.contains(notice.second), "a notice arrived twice");
            seen.insert(notice.second);
            // One thread's notices keep their order.
            QCOMPARE(int(notice.second) - thread * 100000, next[thread]);
            ++next[thread];
        }
        QCOMPARE(app().serverMsgQueueSize(), 0);
    }

    void onlyTheNewestFramesWait()
    {
        ISimControl *control = EngineFixture::engine();
        QVERIFY(control);
        // Ten frames filled with 0 to 9 arrive while nothing is painted. With room for three, the
        // oldest give way and 7, 8 and 9 remain, which the loop below expects as 7 + i.
        for (int i = 0; i < 10; ++i)
            control->injectFrame(frameBytes(2, 2, char(i)), 2, 2);
        QVERIFY(control->waitIdle(EngineFixture::kWait));
        QCOMPARE(app().imageQueueSize(), AudioApplication::kMaxQueuedFrames);
        QVERIFY(app().imagePoolSize() <= AudioApplication::kMaxPooledFrames);

        QTRY_COMPARE(m_main->frames.size(), AudioApplication::kMaxQueuedFrames);
        drainEvents();
        QCOMPARE(m_main->frames.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_main->frames[i].bytes, frameBytes(2, 2, char(7 + i)));
            QCOMPARE(m_main->frames[i].width, 2u);
            QCOMPARE(m_main->frames[i].height, 2u);
        }
        QCOMPARE(app().imageQueueSize(), 0);
        QVERIFY(app().imagePoolSize() <= AudioApplication::kMaxPooledFrames);
    }

    void framesOfTheWrongSizeAreDropped_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("withBytes");
        // A 4 by 4 frame needs exactly 4 * 4 * 4 = 64 bytes, so 63 and 65 are the nearest wrong
        // sizes.
        QTest::newRow("one byte short") << 4 * 4 * 4 - 1 << 4 << 4 << true;
        QTest::newRow("one byte long") << 4 * 4 * 4 + 1 << 4 << 4 << true;
        QTest::newRow("zero width") << 64 << 0 << 4 << true;
        QTest::newRow("negative height") << 64 << 4 << -4 << true;
        // Size and dimensions agree here; the null pointer alone must cause the drop.
        QTest::newRow("no bytes") << 64 << 4 << 4 << false;
        // These dimensions would need 2^62 bytes, far beyond a 32-bit int, so a product computed
        // in that type cannot be relied on to reject them.
        QTest::newRow("overflowing size") << 64 << 0x40000000 << 0x40000000 << true;
    }
    void framesOfTheWrongSizeAreDropped()
    {
        QFETCH(int, size);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, withBytes);
        const QByteArray bytes(qMax(size, 0), 'x');
        app().onImageData(
            0, 0, withBytes ? reinterpret_cast<const uint8_t *>(bytes.constData()) : nullptr, size, width, height);
        // Checked straight after the direct call: a bad frame must be refused on entry and not
        // just skipped when painting.
        QCOMPARE(app().imageQueueSize(), 0);
        drainEvents();
        QVERIFY(m_main->frames.isEmpty());
    }

    void aShortFrameFromTheEngineIsDropped()
    {
        ISimControl *control = EngineFixture::engine();
        QVERIFY(control);
        QByteArray shortFrame = frameBytes(4, 4, 'a');
        shortFrame.chop(1);
        control->injectFrame(shortFrame, 4, 4);
        // The good frame follows the short one on the same path and marks the end: once it is
        // painted, a short frame that had slipped through would have been recorded as well.
        control->injectFrame(frameBytes(4, 4, 'b'), 4, 4);
        QVERIFY(control->waitIdle(EngineFixture::kWait));
        QTRY_COMPARE(m_main->frames.size(), 1);
        drainEvents();
        QCOMPARE(m_main->frames.size(), 1);
        QCOMPARE(m_main->frames[0].bytes, frameBytes(4, 4, 'b'));
    }

    // Eight threads deliver 1600 frames of 16384 bytes while the GUI thread paints and a watcher
    // samples the pool, so the limit is checked under contention and not only at rest.
    void thePoolNeverHoldsMoreThanFive()
    {
        constexpr int kThreads = 8;
        constexpr int kPerThread = 200;
        std::atomic<bool> done { false };
        std::atomic<int> finished { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &finished] {
                const QByteArray frame = frameBytes(64, 64, char(t));
                for (int i = 0; i < kPerThread; ++i) {
                    AudioApplication::instance()->onImageData(
                        0, 0, reinterpret_cast<const uint8_t *>(frame.constData()), frame.size(), 64, 64);
                }
                ++finished;
            });
        }
        // A plain int is enough: only the watcher writes it, and it is read after watcher.join().
        int maxPool = 0;
        std::thread watcher([&] {
            while (!done) {
                maxPool = std::max(maxPool, AudioApplication::instance()->imagePoolSize());
                std::this_thread::yield();
            }
        });
        // The GUI thread paints while the engine threads deliver.
        while (finished < kThreads)
            QCoreApplication::processEvents();
        for (std::thread &thread : threads)
            thread.join();
        QTRY_COMPARE(app().imageQueueSize(), 0);
        drainEvents();
        // Set only after the queue has emptied, so the watcher also samples the pool while the
        // last frames are painted.
        done = true;
        watcher.join();
        QVERIFY(!m_main->frames.isEmpty());
        // An upper bound and not an exact count, because frames that painting cannot keep up with
        // are replaced by newer ones.
        QVERIFY(m_main->frames.size() <= kThreads * kPerThread);
        QVERIFY2(maxPool <= AudioApplication::kMaxPooledFrames, qPrintable(QString::number(maxPool)));
        QVERIFY(m_main->maxPoolWhilePainting <= AudioApplication::kMaxPooledFrames);
        QVERIFY(app().imagePoolSize() <= AudioApplication::kMaxPooledFrames);
        for (const auto &frame : qAsConst(m_main->frames))
            QCOMPARE(frame.bytes.size(), 64 * 64 * 4);
    }

    void everyActionUrlIsRunInArrivalOrder()
    {
        const QString first = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=5;groupid=7");
        // Written in capitals to show that the prefix is recognised in any case while the URL
        // itself is passed on unchanged.
        const QString second = QStringLiteral("URL=ZELAUDIO://ACTION=subscribe?userid=10000001");
        app().onNativeMessage(AudioApplication::kProcessParamMessage, first);
        // Another argument of the same start must not take the place of the URL that waits.
        app().onNativeMessage(AudioApplication::kProcessParamMessage, QStringLiteral("entranceApp"));
        app().onNativeMessage(AudioApplication::kProcessParamMessage, second);
        // The single buffer already holds the second URL before this test drains any events, yet
        // the first must still run, and run before it.
        QCOMPARE(startParam().webProtocalPending, 1);
        QCOMPARE(storedActionUrl(), second);
        drainEvents();
        QCOMPARE(m_main->actionUrls, (QStringList { first, second }));

        // The search text repeats the log's own spelling, "proccess", and has to match it letter
        // for letter.
        const QString log = mainLog();
        QVERIFY(log.contains(QStringLiteral("proccess param: ") + first));
        QVERIFY(log.contains(QStringLiteral("proccess param: entranceApp")));
    }

    void otherParameterMessagesChangeNothing_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << uint(AudioApplication::kProcessParamMessage) << QString();
        QTest::newRow("not an action url")
            << uint(AudioApplication::kProcessParamMessage) << QStringLiteral("url=https://www.halvi.example/");
        // The text is a valid action URL, so the message number alone must make the call return
        // false.
        QTest::newRow("other message") << 0x402u << QStringLiteral("url=zelaudio://action=EnterZone?zoneid=1");
    }
    void otherParameterMessagesChangeNothing()
    {
        QFETCH(uint, message);
        QFETCH(QString, text);
        // Earlier tests leave their URL in the shared buffer, so the check is against its present
        // content and not against an empty string.
        const QString before = storedActionUrl();
        QVERIFY(!app().onNativeMessage(message, text));
        drainEvents();
        QVERIFY(m_main->actionUrls.isEmpty());
        QCOMPARE(storedActionUrl(), before);
    }

    void aLongActionUrlIsCut()
    {
        // The prefix has 39 characters, which makes 2039 in all. The first 1023 are kept, that is
        // the prefix and 984 nines, and element 1023 is left for the terminating zero.
        const QString url = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=") + QString(2000, QLatin1Char('9'));
        app().onNativeMessage(AudioApplication::kProcessParamMessage, url);
        drainEvents();
        QCOMPARE(m_main->actionUrls, QStringList { url.left(1023) });
        QCOMPARE(startParam().webProtocal[1023], char16_t(0));
    }

    void aPageActionLinkRunsWhatTheParametersHold()
    {
        const QString url = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=9");
        // std::copy writes no terminator, so the zeros put in first end the string. Without them
        // the tail of a longer URL from an earlier test would follow it.
        std::fill(std::begin(startParam().webProtocal), std::end(startParam().webProtocal), char16_t(0));
        std::copy(url.utf16(), url.utf16() + url.size(), startParam().webProtocal);
        // Posts the event directly instead of going through onNativeMessage, so the handler has
        // nothing but the buffer to work from.
        QCoreApplication::postEvent(qApp, new QEvent(EVENT_PROCESS_PARAM));
        drainEvents();
        QCOMPARE(m_main->actionUrls, QStringList { url });
    }

    void activateBringsTheMainWindowForward()
    {
        // A visible main window is only raised.
        m_main->show();
        app().onNativeMessage(AudioApplication::kActivateAppMessage, QString());
        QCOMPARE(m_main->opens, 0);
        QVERIFY(m_main->isVisible());

        // A hidden one is opened by the main window itself, then forced to the front.
        m_main->hide();
        // A refused opening must leave the window hidden: the application shows it only when
        // open_mainwnd() returns true.
        m_main->openMain = [] { return false; };
        app().onNativeMessage(AudioApplication::kActivateAppMessage, QString());
        QCOMPARE(m_main->opens, 1);
        QVERIFY(!m_main->isVisible());
        // This callback does not show the window itself, so its becoming visible is the
        // application's work.
        m_main->openMain = [] { return true; };
        app().onNativeMessage(AudioApplication::kActivateAppMessage, QString());
        QCOMPARE(m_main->opens, 2);
        QVERIFY(m_main->isVisible());
    }

    void aMessageDuringANestedLoopIsNotLost()
    {
        const QString url = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=11");
        // Starts as true so that the check below also fails if the inner lambda never runs.
        bool handledInside = true;
        m_main->hide();
        m_main->openMain = [&] {
            // Opening the main window runs an event loop of its own, in which the next message arrives.
            QEventLoop loop;
            // A zero timer fires only once an event loop runs, here the one started by
            // loop.exec(), so the message arrives while the activation is still being handled.
            QTimer::singleShot(0, &loop, [&] {
                app().onNativeMessage(AudioApplication::kProcessParamMessage, url);
                handledInside = storedActionUrl() == url;
                loop.quit();
            });
            loop.exec();
            return true;
        };
        // Clears what earlier tests stored; otherwise a matching buffer would not prove that this
        // message filled it.
        std::fill(std::begin(startParam().webProtocal), std::end(startParam().webProtocal), char16_t(0));
        app().onNativeMessage(AudioApplication::kActivateAppMessage, QString());
        QVERIFY(!handledInside);
        // Holds before any draining: the message that had to wait inside the nested loop is taken
        // up by the time the outer call returns.
        QCOMPARE(storedActionUrl(), url);
        drainEvents();
        QCOMPARE(m_main->actionUrls, QStringList { url });
    }

    // In the middle of the screen with the cursor; a window larger than that screen's area (its minimum size on a
    // small screen) keeps its title bar on it: its top on the area's top, its right end on the area's right.
    void centerOnCursorScreen_data()
    {
        // The window's size beyond the area's.
        QTest::addColumn<QSize>("beyond");
        QTest::addColumn<bool>("topOnTheArea");
        QTest::addColumn<bool>("rightEndOnTheArea");
        // Odd differences on purpose: they leave half a pixel over when centring and so pin down
        // the rounding.
        QTest::newRow("smaller than the screen") << QSize(-301, -199) << false << false;
        QTest::newRow("taller than the screen") << QSize(-64, 100) << true << false;
        QTest::newRow("taller and wider than the screen") << QSize(160, 100) << true << true;
    }

    void centerOnCursorScreen()
    {
        QFETCH(QSize, beyond);
        QFETCH(bool, topOnTheArea);
        QFETCH(bool, rightEndOnTheArea);
        // A null window must be accepted and simply do nothing.
        AudioApplication::centerOnCursorScreen(nullptr);
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QCursor::setPos(area.center());
        QWidget widget;
        widget.setGeometry(QRect(QPoint(3, 4), area.size() + beyond));
        const QRect own = widget.frameGeometry();
        AudioApplication::centerOnCursorScreen(&widget);
        // QRect::right() is left + width - 1, so both spans are one short and the difference stays
        // right. For an area of 0 to 1919 and a frame 1619 wide: (1919 - 1618) / 2 = 150.
        int x = area.left() + ((area.right() - area.left()) - (own.right() - own.left())) / 2;
        int y = area.top() + ((area.bottom() - area.top()) - (own.bottom() - own.top())) / 2;
        if (topOnTheArea)
            y = area.top();
        // The + 1 makes up for right() being the last column inside the area. With an area of 0 to
        // 1919 and a frame 2080 wide, x is 1920 - 2080 = -160, so the frame's last column is 1919.
        if (rightEndOnTheArea)
            x = area.right() + 1 - own.width();
        QCOMPARE(widget.frameGeometry().topLeft(), QPoint(x, y));
    }

    void clipboard()
    {
        const QString text = QStringLiteral("Zone 5 \u00e9\u4e2d");
        QVERIFY(AudioApplication::setClipboardText(text, nullptr));
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    void base64_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one byte") << QStringLiteral("a") << QStringLiteral("YQ==");
        QTest::newRow("two bytes") << QStringLiteral("ab") << QStringLiteral("YWI=");
        // The text is encoded as UTF-8 first: its five characters become seven bytes and so twelve
        // Base64 characters, two of them padding.
        QTest::newRow("utf-8") << QStringLiteral("Gr\u00fc\u00dfe") << QStringLiteral("R3LDvMOfZQ==");
        // 100 bytes give 136 characters, longer than the 76 at which MIME encoders wrap their
        // lines.
        QTest::newRow("no line breaks") << QString(100, QLatin1Char('x'))
                                        << QString::fromLatin1(QByteArray(100, 'x').toBase64());
    }
    void base64()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(AudioApplication::base64Encode(text), encoded);
        QCOMPARE(AudioApplication::base64Decode(encoded), text);
    }

    void base64DecodeSkipsForeignCharacters()
    {
        // The line break and the space fall between valid characters and must be skipped without
        // ending the decoding early.
        QCOMPARE(
            AudioApplication::base64Decode(QStringLiteral("R3LD\r\nvMOf ZQ==")), QStringLiteral("Gr\u00fc\u00dfe"));
    }

    // Has to run before the first call of signedIn(), since the login then lasts for the rest of
    // the run and the uid would no longer be 0.
    void userParamsBeforeLoginEndWithAnEmptyCookie()
    {
        QVERIFY(EngineFixture::loadWorld());
        const QString url = QStringLiteral("https://gate.halvi.example/plat/login?ReturnUrl=x");
        QCOMPARE(app().appendUserParams(url), url + QStringLiteral("&uid=0&cookie="));
    }

    void userParamsGoOnlyToThePlatformsOwnHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("appended");
        QTest::newRow("outside address") << QStringLiteral("https://gate.halvi.example/plat/login?ReturnUrl=x") << true;
        QTest::newRow("internal address, any case")
            << QStringLiteral("http://GATE-INTERNAL.halvi.example:8000/a?b=1") << true;
        QTest::newRow("another site") << QStringLiteral("https://evil.example/?h=gate.halvi.example") << false;
        // The host must match as a whole: this row only begins with the platform's name and the
        // next one only ends with it.
        QTest::newRow("longer host") << QStringLiteral("https://gate.halvi.example.evil.example/") << false;
        QTest::newRow("host with a prefix") << QStringLiteral("https://evilgate.halvi.example/") << false;
        // What stands before the @ is user info; the host of this URL is evil.example.
        QTest::newRow("user info trick") << QStringLiteral("https://gate.halvi.example@evil.example/") << false;
        QTest::newRow("not a web address") << QStringLiteral("file://gate.halvi.example/x") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
    }
    void userParamsGoOnlyToThePlatformsOwnHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, appended);
        QVERIFY(signedIn());
        const QString result = app().appendUserParams(url);
        if (!appended) {
            QCOMPARE(result, url);
            return;
        }
        QVERIFY(result.startsWith(url + QStringLiteral("&uid=10001&cookie=")));
        const QString cookie = result.mid(url.size() + QStringLiteral("&uid=10001&cookie=").size());
        QCOMPARE(cookie, app().getCookieParam());
        // Base64 then percent-encoded: nothing in it can end the parameter or change its meaning.
        QVERIFY(!cookie.isEmpty());
        QVERIFY(!cookie.contains(QLatin1Char('=')) && !cookie.contains(QLatin1Char('+'))
            && !cookie.contains(QLatin1Char('/')) && !cookie.contains(QLatin1Char('&')));
        // Undoes the two encodings in reverse order, percent first and Base64 second, to get at
        // the raw cookie and check its length.
        const QByteArray raw = QByteArray::fromBase64(QByteArray::fromPercentEncoding(cookie.toLatin1()));
        QVERIFY(raw.size() > 0 && raw.size() <= UserRecord::kCookieMax);
    }

    void theCookieIsNeverLogged()
    {
        QVERIFY(signedIn());
        const QString cookie = app().getCookieParam();
        QVERIFY(!cookie.isEmpty());
        // Gives the function that handles the cookie a chance to log it before the log is read.
        // Both the encoded and the raw form are then searched for.
        app().appendUserParams(QStringLiteral("https://gate.halvi.example/x?y=1"));
        const QByteArray raw = QByteArray::fromBase64(QByteArray::fromPercentEncoding(cookie.toLatin1()));
        const QString log = mainLog();
        QVERIFY(!log.contains(cookie));
        QVERIFY(!log.contains(QString::fromLatin1(raw)));
    }

private:
    // Signs in as the demo account once; the answers reach the main window.
    bool signedIn()
    {
        // The flag has to outlive the test: the login notice went to the window of the test that
        // signed in, and init() gives later tests a new one with an empty list.
        if (m_signedIn)
            return true;
        if (!EngineFixture::loadWorld())
            return false;
        if (!app().getAppLogic()->login(QStringLiteral("demo"), QStringLiteral("demo123")))
            return false;
        QElapsedTimer timer;
        timer.start();
        // Runs the event loop in slices of at most 20 ms, because the login's answer reaches the
        // window only through it. After ten seconds without C_GATE_LOGIN_MSG the sign-in counts as
        // failed.
        while (timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            for (const auto &notice : qAsConst(m_main->notices)) {
                if (notice.first == C_GATE_LOGIN_MSG)
                    m_signedIn = true;
            }
            if (m_signedIn)
                return true;
        }
        return false;
    }

    // Reads the file afresh on each call, so the text includes lines from earlier tests. A file
    // that cannot be opened reads as an empty string.
    static QString mainLog()
    {
        QFile file(CLogManager::GetLogPath(true) + QStringLiteral("main.log"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_logDir;
    // Set anew by init(); a pointer kept from an earlier test must not be used after the window
    // has been replaced.
    RecordingMainWindow *m_main = nullptr;
    bool m_signedIn = false;
};

// Written out because the tests need AudioApplication itself as qApp, which the standard Qt Test
// main macros would not create. The user folders are set up before the application and, as locals
// are destroyed in reverse order, outlive it.
int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    TestAudioApplication tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_AudioApplication.moc"

// Live video frames end to end inside the client: the simulated engine's injectFrame (engine thread), the
// application object's hand-off to the GUI thread, the main window, the room view's postimagedata and the video
// plug-in's proxy on the room's own video page, at 30 frames a second. It reports the frames offered, arrived and
// painted, the GUI thread's CPU time per frame (CLOCK_THREAD_CPUTIME_ID) and the time from postimagedata entering the
// plug-in to the proxy repainted (median and 99th percentile), for a 640 x 480 and a 1280 x 720 proxy.
//
// With "read", the client first reads a large picture as a picture dialog does (an 8000 x 8000 progressive JPEG,
// whose decoder holds 192 MB of coefficients), and the bench times 100 rounds of allocating, touching and freeing
// 8 MiB (a 1080p frame's copy) before and after that read: the read must leave the C library's heap working as
// before for everything else in the client.
//
// Usage: video_frames [seconds [read]]   (default 30 per proxy size)

#include "BenchSupport.h"

#include "app/AudioApplication.h"
#include "engine/sim/SimControl.h"
#include "engine/sim/SimVideoFrame.h"
#include "framework/ImageGate.h"
#include "framework/SelfWnd.h"
#include "framework/WebPluginFactory.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TestUserFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kFps = 30;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The main window of the measurement: the real room view, whose video pane carries the room's video page with
// the plug-in; the plug-in finds this window by the name it looks for.
class BenchMain : public SelfWnd
{
    Q_OBJECT

public:
    explicit BenchMain(QWidget *parent = nullptr)
        : SelfWnd(parent)
    {
        setObjectName(QLatin1String(kMainWndName));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        room = new roomWidget(this);
        layout->addWidget(room);
        resize(1300, 760);
    }

    void onServerMsg(uint, DataHead *) override { }
    void onImageData(uint unused1, uint unused2, const uchar *data, uint size, uint width, uint height) override
    {
        room->onImageData(int(unused1), int(unused2), data, int(size), int(width), int(height));
    }

    roomWidget *room = nullptr;
};

struct Run
{
    int offered = 0;
    int arrived = 0;
    qulonglong painted = 0;
    double guiCpuPerFrameMs = 0;
    double medianMs = 0;
    double p99Ms = 0;
};

Run measure(ISimControl *control, BenchMain &main, QWidget *proxy, int seconds)
{
    Run run;
    QObject guard;
    QObject::connect(
        main.room, &roomWidget::postimagedata, &guard, [&] { ++run.arrived; }, Qt::DirectConnection);

    std::vector<QByteArray> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back(zelsim::SimVideoFrame::make(kFrameWidth, kFrameHeight, uint64_t(i) * 4));
    const qulonglong paintedBefore = proxy->property("framesPainted").toULongLong();
    const int total = seconds * kFps;
    std::atomic<bool> done { false };
    const double cpuBefore = threadCpuMs();
    std::thread engine([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < total; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000LL / kFps));
            control->injectFrame(frames[size_t(i) % frames.size()], kFrameWidth, kFrameHeight);
            ++run.offered;
        }
        control->waitIdle(5000);
        done = true;
    });
    // The GUI thread only runs its event loop, so its CPU time is what the frames cost it.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    check.start(100);
    loop.exec();
    QCoreApplication::processEvents();
    engine.join();
    const double cpu = threadCpuMs() - cpuBefore;
    run.painted = proxy->property("framesPainted").toULongLong() - paintedBefore;
    run.guiCpuPerFrameMs = run.arrived ? cpu / run.arrived : 0;
    return run;
}

// The plug-in's slot alone: frames handed straight to the room view's signal, timed around it.
std::vector<double> slotCosts(BenchMain &main, int count)
{
    std::vector<double> costs;
    std::vector<QByteArray> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back(zelsim::SimVideoFrame::make(kFrameWidth, kFrameHeight, uint64_t(i) * 4));
    for (int i = 0; i < count; ++i) {
        QByteArray &frame = frames[size_t(i) % frames.size()];
        const auto start = std::chrono::steady_clock::now();
        emit main.room->postimagedata(
            reinterpret_cast<quint8 *>(frame.data()), uint(frame.size()), kFrameWidth, kFrameHeight);
        costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    return costs;
}

// 100 rounds of an 8 MiB block allocated, written and freed: the milliseconds and the minor page faults they took.
void printBlockRounds(const char *when)
{
    constexpr std::size_t kBytes = 8 * 1024 * 1024;
    static void *volatile held = nullptr;
    const long faults = bench::minorFaults();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100; ++i) {
        held = std::malloc(kBytes);
        if (held)
            std::memset(held, i, kBytes);
        std::free(held);
    }
    std::printf("%s: 100 rounds of 8 MiB allocated, written and freed: %.0f ms, %ld minor page faults\n", when,
        timer.nsecsElapsed() / 1e6, bench::minorFaults() - faults);
}

// A large picture read as a picture dialog reads it: the whole of an 8000 x 8000 progressive JPEG, fitted to the page.
bool readLargePicture()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("progressive.jpg"));
    if (!dir.isValid() || !halvi::test::writeProgressiveJpeg(path, 8000))
        return false;
    ImageGate::Verdict verdict = ImageGate::Verdict::NotAFile;
    QElapsedTimer timer;
    timer.start();
    const QImage picture
        = ImageGate::readPart(path, QRect(0, 0, 8000, 8000), QSize(400, 400), ImageGate::kPhotoLimits, &verdict);
    std::printf("an 8000 x 8000 progressive JPEG read in %.0f ms, resident %.1f MiB after it\n",
        timer.nsecsElapsed() / 1e6, bench::residentMiB());
    return verdict == ImageGate::Verdict::Acceptable && !picture.isNull();
}

} // namespace

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders folders;
    AudioApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const bool afterRead = argc > 2 && QByteArray(argv[2]) == "read";
    if (!app.getAppLogic()->loadDll() || !app.initAppDll()) {
        std::fprintf(stderr, "the simulated engine did not load\n");
        return 1;
    }
    ISimControl *control = loadSimControl();
    if (!control) {
        std::fprintf(stderr, "no engine control\n");
        return 1;
    }
    control->setAnswerDelay(0);

    auto *main = app.getWndManager()->replaceWnd<BenchMain>(QLatin1String(kMainWndName), wndManager::Showing::Shown);
    // The room's pages as a live-video room shows them: the video pane with its page, shown.
    main->room->initWebViews();
    auto *pane = main->room->findChild<QWidget *>(QStringLiteral("play_view"));
    if (!pane) {
        std::fprintf(stderr, "the room view has no video pane\n");
        return 1;
    }
    pane->show();
    QWidget *proxy = nullptr;
    QEventLoop waiting;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        proxy = main->findChild<QWidget *>(QStringLiteral("mproxyPlayer"));
        if (proxy)
            waiting.quit();
    });
    QTimer::singleShot(20000, &waiting, &QEventLoop::quit);
    poll.start(50);
    waiting.exec();
    if (!proxy) {
        std::fprintf(stderr, "the room's video page made no proxy (is the plug-in in %s?)\n",
            qPrintable(WebPluginFactory::defaultFolder()));
        return 1;
    }

    std::printf("load %s before\n", qPrintable(bench::machineLoad()));
    if (afterRead) {
        printBlockRounds("before the read");
        if (!readLargePicture()) {
            std::fprintf(stderr, "the large picture could not be read\n");
            return 1;
        }
        printBlockRounds("after the read");
    }
    std::printf("| proxy | offered | arrived | painted | GUI CPU per frame | slot + repaint median | 99th pct |"
                " page faults per frame | heap bytes added |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const QSize size : { QSize(640, 480), QSize(1280, 720) }) {
        proxy->setGeometry(QRect(QPoint(0, 0), size));
        main->resize(size.width() + 20, size.height() + 40);
        QCoreApplication::processEvents();
        bench::MemoryCost cost;
        const Run run = measure(control, *main, proxy, seconds);
        cost.stop();
        const std::vector<double> costs = slotCosts(*main, 300);
        std::printf("| %dx%d | %d | %d | %llu | %.3f ms | %.3f ms | %.3f ms | %.2f | %.0f |\n", size.width(),
            size.height(), run.offered, run.arrived, run.painted, run.guiCpuPerFrameMs, bench::median(costs),
            bench::percentile(costs, 0.99), double(cost.faults()) / std::max(1, run.offered), cost.heap());
        std::fflush(stdout);
    }
    std::printf("load %s after\n", qPrintable(bench::machineLoad()));
    app.getWndManager()->removeAllWnd();
    app.uninitApp();
    return 0;
}

#include "video_frames.moc"

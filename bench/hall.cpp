// How quickly the hall shows a large public list once the login has ended, and what the periodic refresh of
// the member numbers costs the GUI thread, on the simulated engine with a generated world.
//  - first list: from notice 1006 (the channel list that ends the login) reaching the GUI thread, through the
//    hall view's page-data request (as the main window makes it), to the first room card in the page's public
//    list, and to that list laid out and painted;
//  - refresh: the member numbers of every public zone handed to the hall view, timed on the GUI thread with
//    the page call. One notice carries at most 1,024 pairs, so the numbers of 5,000 zones come as several
//    1020 notices; the same numbers are also given to the page in one call.
// Each run builds a new hall view on the real hall page and signs in again. Run it by hand:
//   QT_QPA_PLATFORM=offscreen bin/hall [zones] [runs]   (defaults 5000 and 7)
#include "BenchSupport.h"
#include "tests/support/TestUserFolders.h"

#include "app/AudioApplication.h"
#include "engine/include/DataHead.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"
#include "framework/CZoneRecord.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "shell/hall/hallWidget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kPollMs = 2;
constexpr uint32_t kFirstZone = 100001;
constexpr int kPairsPerNotice = kNoticeDataMax / 8;

double ms(qint64 nanoseconds)
{
    return nanoseconds / 1e6;
}

// The demo account and `zones` public zones with a name, a description and a member number each.
QString generatedWorld(int zones)
{
    QJsonArray list;
    for (int i = 0; i < zones; ++i) {
        const uint32_t id = kFirstZone + uint32_t(i);
        list.append(QJsonObject {
            { QStringLiteral("zoneId"), qint64(id) },
            { QStringLiteral("serverId"), 11 + i % 50 },
            { QStringLiteral("name"), QStringLiteral("Room %1").arg(i + 1) },
            { QStringLiteral("description"), QStringLiteral("Talk, music and friends in room %1.").arg(id) },
            { QStringLiteral("members"), (i * 37) % 500 },
            { QStringLiteral("public"), true },
        });
    }
    const QJsonObject demo {
        { QStringLiteral("account"), QStringLiteral("demo") },
        { QStringLiteral("password"), QStringLiteral("demo123") },
        { QStringLiteral("userId"), 10001 },
        { QStringLiteral("nickname"), QStringLiteral("Demo") },
        { QStringLiteral("sex"), 1 },
    };
    const QJsonObject world {
        { QStringLiteral("answerDelayMs"), 0 },
        { QStringLiteral("livePaceMs"), 0 },
        { QStringLiteral("accounts"), QJsonArray { demo } },
        { QStringLiteral("zones"), list },
    };
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// Stands where the main window stands in the registry: hands every notice to the hall view, times the hall's
// handling of 1020, and on the channel list asks the hall for its data as the main window's loadHallInfo does.
class MainStandIn : public SelfWnd
{
public:
    explicit MainStandIn(hallWidget *hall)
        : SelfWnd(nullptr)
        , m_hall(hall)
    { }

    void onServerMsg(uint code, DataHead *data) override
    {
        if (code == C_CHANNEL_GETLIST_MSG && NoticeReader(data).result() == 0 && !listArrived) {
            listArrived = true;
            sinceList.start();
            m_hall->onServerMsg(code, data);
            m_hall->on_load_data();
            loadDataReturnedNs = sinceList.nsecsElapsed();
            return;
        }
        if (code != C_ZONE_USERNUM_MSG) {
            m_hall->onServerMsg(code, data);
            return;
        }
        QElapsedTimer handling;
        handling.start();
        m_hall->onServerMsg(code, data);
        const qint64 spent = handling.nsecsElapsed();
        ++numberNotices;
        if (countingRefresh) {
            refreshNs += spent;
            ++refreshNotices;
        }
        // What the page should show now: the number of each zone as last handed to the hall, whoever sent it.
        const NoticeReader notice(data);
        for (int i = 0; notice.result() == 0 && i < notice.length() / 8; ++i)
            handedNumbers[notice.value<uint32_t>(i * 8)] = notice.value<uint32_t>(i * 8 + 4);
    }

    bool listArrived = false;
    QElapsedTimer sinceList;
    qint64 loadDataReturnedNs = 0;
    bool countingRefresh = false;
    qint64 refreshNs = 0;
    int refreshNotices = 0;
    int numberNotices = 0;
    std::map<uint32_t, uint32_t> handedNumbers;

private:
    hallWidget *m_hall;
};

bool waitUntil(const std::function<bool()> &done)
{
    return bench::waitUntil(done, kWaitMs);
}

QVariant eval(hallWidget &hall, const QString &script)
{
    return hall.webView()->page()->mainFrame()->evaluateJavaScript(script);
}

// A 1020 notice block for the pairs [first, first + count).
QByteArray numbersBlock(const std::vector<std::pair<uint32_t, uint32_t>> &pairs, size_t first, size_t count)
{
    QByteArray data(int(count * 8), '\0');
    for (size_t i = 0; i < count; ++i) {
        qToLittleEndian<quint32>(pairs[first + i].first, data.data() + i * 8);
        qToLittleEndian<quint32>(pairs[first + i].second, data.data() + i * 8 + 4);
    }
    return simNoticeBlock(0, data);
}

// Whether the public list shows the number of its first or last zone: the list is scrolled to its top or its
// end, where the page draws the zone's card, and the card's number becomes the one expected. Both are waited
// for, since notices and the page's redrawing after a scroll take event-loop turns; nothing here assumes the
// size of a card.
bool shows(hallWidget &hall, bool last, uint32_t zoneId, const std::function<uint32_t()> &expected)
{
    eval(hall,
        QStringLiteral("(function (p) { p.scrollTop = %1; })(document.getElementById('panel-public'))")
            .arg(last ? QStringLiteral("p.scrollHeight") : QStringLiteral("0")));
    const QString number = QStringLiteral("(function (c) { return c ? c.textContent : ''; })"
                                          "(document.querySelector('#panel-public .card[data-zid=\"%1\"] .num'))")
                               .arg(zoneId);
    return waitUntil([&] { return eval(hall, number).toString() == QString::number(expected()); });
}

struct Run
{
    double domMs = 0;
    double paintedMs = 0;
    double loadDataMs = 0;
    double refreshNoticesMs = 0;
    double refreshOneCallMs = 0;
    double engineReadsMs = 0;
    double listFaults = 0;
    double listHeap = 0;
    double refreshFaults = 0;
    double refreshHeap = 0;
};

struct Stats
{
    double median;
    double worst;
};

Stats stats(const std::vector<double> &values)
{
    return { bench::median(values), values.empty() ? 0 : *std::max_element(values.begin(), values.end()) };
}

bool fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return false;
}

bool runOnce(ISimControl *engine, const QString &world, int zones, int round, Run &run)
{
    AudioApplication *app = AudioApplication::instance();
    ZelAudioClientApp *client = app->getClientApp();
    if (!engine->loadWorld(world))
        return fail("the generated world was refused");
    engine->setAnswerDelay(0);

    // The main window builds the hall and loads its page at start-up, long before the login ends.
    hallWidget hall;
    hall.setupUi();
    hall.resize(1022, 721);
    hall.show();
    if (!waitUntil([&] {
            return hall.webView()->pageReady()
                && eval(hall, QStringLiteral("document.body.classList.contains('ready')")).toBool();
        }))
        return fail("the hall page did not load");
    auto *main = new MainStandIn(&hall);
    const QString name = QStringLiteral("benchMainStandIn");
    app->getWndManager()->registerWnd(name, main);
    struct Unregister
    {
        QString name;
        ~Unregister() { AudioApplication::instance()->getWndManager()->removeWnd(name, true); }
    } unregister { name };

    if (client->login(0, 4, u"demo", 7, "demo123", 0, 0) != 0 || !engine->waitIdle(kWaitMs))
        return fail("the demo account could not sign in");
    QCoreApplication::processEvents();

    // The first list: polled while the event loop runs, as a user would see it appear.
    bool painted = false;
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!main->listArrived || run.domMs > 0)
            return;
        if (!eval(hall, QStringLiteral("document.querySelector('#panel-public .card') !== null")).toBool())
            return;
        run.domMs = ms(main->sinceList.nsecsElapsed());
        // Painting lays the page out first; the view paints now rather than on a later turn.
        hall.webView()->repaint();
        run.paintedMs = ms(main->sinceList.nsecsElapsed());
        painted = true;
    });
    poll.start();
    engine->clearCallLog();
    bench::MemoryCost listCost;
    client->reqChannelList();
    if (!waitUntil([&] { return painted; }))
        return fail("the public list never showed");
    listCost.stop();
    run.listFaults = double(listCost.faults());
    run.listHeap = listCost.heap();
    poll.stop();
    run.loadDataMs = ms(main->loadDataReturnedNs);
    if (eval(hall, QStringLiteral("document.querySelector('.tab[data-tab=\"public\"] .count').textContent")).toInt()
        != zones)
        return fail("the public list does not hold every zone");

    // The hall asks for the numbers itself once its data check has run (3 s after the request): let that
    // first refresh pass, so that only the numbers sent here are timed.
    if (!waitUntil([&] {
            for (const QString &line : engine->callLog()) {
                if (line.startsWith(QStringLiteral("ZelAudioClientApp::refreshHall")))
                    return true;
            }
            return false;
        }))
        return fail("the hall never asked for its numbers");
    // The engine answers with one notice per 1,024 zones; all of them reach the hall before the timed ones are
    // sent, or they would be counted as the timed ones.
    const int noticeCount = (zones + kPairsPerNotice - 1) / kPairsPerNotice;
    if (!engine->waitIdle(kWaitMs) || !waitUntil([&] { return main->numberNotices >= noticeCount; }))
        return fail("the hall's own refresh of the numbers never arrived");

    // New numbers for every zone, different in every round so that the page changes each card.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::map<uint64_t, uint32_t> numbers;
    for (int i = 0; i < zones; ++i) {
        const uint32_t id = kFirstZone + uint32_t(i);
        const uint32_t count = uint32_t((i * 13 + round * 7) % 900 + 1);
        pairs.emplace_back(id, count);
        numbers[id] = count;
    }
    main->refreshNs = 0;
    main->refreshNotices = 0;
    main->countingRefresh = true;
    bench::MemoryCost refreshCost;
    for (size_t first = 0; first < pairs.size(); first += kPairsPerNotice)
        engine->injectNotice(
            C_ZONE_USERNUM_MSG, numbersBlock(pairs, first, std::min<size_t>(kPairsPerNotice, pairs.size() - first)));
    if (!waitUntil([&] { return main->refreshNotices >= noticeCount; }))
        return fail("the injected numbers never arrived");
    main->countingRefresh = false;
    refreshCost.stop();
    run.refreshFaults = double(refreshCost.faults());
    run.refreshHeap = refreshCost.heap();
    run.refreshNoticesMs = ms(main->refreshNs);
    // The hall asks for the numbers again every 30 s; whatever it was handed last is what the page must show.
    auto handed = [&](uint32_t zoneId) { return [main, zoneId] { return main->handedNumbers[zoneId]; }; };
    if (!shows(hall, false, pairs.front().first, handed(pairs.front().first))
        || !shows(hall, true, pairs.back().first, handed(pairs.back().first)))
        return fail("the page did not take the injected numbers");

    for (auto &entry : pairs)
        entry.second += 1;
    for (auto &entry : numbers)
        entry.second += 1;
    QElapsedTimer oneCall;
    oneCall.start();
    hall.logic()->on_time_refeash_zonenum(numbers);
    run.refreshOneCallMs = ms(oneCall.nsecsElapsed());
    const int noticesBefore = main->numberNotices;
    auto given = [&](uint32_t zoneId) {
        return [&numbers, main, noticesBefore, zoneId] {
            return main->numberNotices > noticesBefore ? main->handedNumbers[zoneId] : numbers[zoneId];
        };
    };
    if (!shows(hall, false, pairs.front().first, given(pairs.front().first))
        || !shows(hall, true, pairs.back().first, given(pairs.back().first)))
        return fail("the page did not take the numbers of the single call");

    // For comparison: the share of the first list that the simulated engine's own answers take.
    CZoneRecord zone;
    QElapsedTimer reads;
    reads.start();
    const uint32_t listed = client->getPublicZoneCount();
    for (uint32_t i = 0; i < listed; ++i)
        client->getPublicZoneByIndex(i, zone.record());
    run.engineReadsMs = ms(reads.nsecsElapsed());
    return true;
}

void row(const char *what, const std::vector<double> &values, const char *goal)
{
    const Stats s = stats(values);
    std::printf("%-58s %9.1f %9.1f   %s\n", what, s.median, s.worst, goal);
}

} // namespace

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    const int zones = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    if (!app.getAppLogic()->loadDll() || !app.initAppDll()) {
        std::fprintf(stderr, "the simulated engine could not be loaded from the application directory\n");
        return 1;
    }
    ISimControl *engine = loadSimControl();
    if (!engine) {
        std::fprintf(stderr, "the simulated engine has no test control\n");
        return 1;
    }
    const QString world = generatedWorld(zones);

    std::vector<Run> results;
    for (int round = 0; round < runs; ++round) {
        Run run;
        if (!runOnce(engine, world, zones, round, run)) {
            std::fprintf(stderr, "run %d failed\n", round + 1);
            return 1;
        }
        results.push_back(run);
        std::fprintf(stderr, "run %d: first list %.1f ms (engine reads %.1f ms), refresh %.1f ms\n", round + 1,
            run.paintedMs, run.engineReadsMs, run.refreshNoticesMs);
    }

    auto column = [&](double Run::*field) {
        std::vector<double> values;
        for (const Run &r : results)
            values.push_back(r.*field);
        return values;
    };
    const int noticeCount = (zones + kPairsPerNotice - 1) / kPairsPerNotice;
    std::printf("hall, %d public zones, %d runs, times in ms\n", zones, runs);
    std::printf("%-58s %9s %9s   %s\n", "measurement", "median", "worst", "goal");
    row("1006 to the hall's data request returned", column(&Run::loadDataMs), "");
    row("1006 to the first room card in the public list", column(&Run::domMs), "");
    row("1006 to the public list laid out and painted", column(&Run::paintedMs), "under 300");
    const QByteArray engineLabel
        = QStringLiteral("  part of it: the simulated engine's %1 zone reads alone").arg(zones).toUtf8();
    row(engineLabel.constData(), column(&Run::engineReadsMs), "");
    const QByteArray refreshLabel = QStringLiteral("refresh, %1 notice(s) 1020 of up to %2 pairs, GUI thread")
                                        .arg(noticeCount)
                                        .arg(kPairsPerNotice)
                                        .toUtf8();
    row(refreshLabel.constData(), column(&Run::refreshNoticesMs), "under 20");
    const QByteArray oneCallLabel = QStringLiteral("refresh, %1 pairs in one page call").arg(zones).toUtf8();
    row(oneCallLabel.constData(), column(&Run::refreshOneCallMs), "");
    std::printf("%-58s %9s %9s\n", "memory (moves far less with the load than times)", "median", "worst");
    row("first list: minor page faults", column(&Run::listFaults), "");
    row("first list: heap bytes added", column(&Run::listHeap), "");
    row("refresh by notices: minor page faults", column(&Run::refreshFaults), "");
    row("refresh by notices: heap bytes added", column(&Run::refreshHeap), "");
    return 0;
}

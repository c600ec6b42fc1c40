#pragma once

// What the hall's suites share: a world of their own in the simulated engine, a signed-in demo user, a hall
// view on a recording test page, a stand-in for the room view's answers and a reader of the open boxes.

#include "support/BoxAnswerer.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "support/TimerWatch.h"
#include "support/WebresFixture.h"

#include "app/AudioApplication.h"
#include "engine/include/DataHead.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "shell/hall/hallWidget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace halltest {

inline const int kWait = halvi::test::MachinePace::paced(5000);

using halvi::test::BoxAnswerer;
using halvi::test::boxTexts;
using halvi::test::closeBoxes;
using halvi::test::EngineFixture;
using halvi::test::openBoxes;
using halvi::test::settleWindows;

// The hall's own world: zone 501 is open (two groups, a picture), 502 is found by a search, 503 wants a
// password, 504 is the demo user's own, 505 names a picture extension that is no file name, 506 is found but
// still has no server, 507 is named with characters outside Latin-1.
inline QString world()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1,
             "experience": 77, "savedZones": [501], "recentZones": [503, 501]}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira", "sex": 0},
            {"userId": 20003, "nickname": "Kaito"}
        ],
        "zones": [
            {"zoneId": 501, "serverId": 51, "name": "Open hall", "description": "Come in.", "members": 9,
             "pictureExtension": "png",
             "groups": [{"groupId": 501, "name": "Open hall", "default": true, "users": [20001]},
                        {"groupId": 50101, "name": "Corner", "users": []}]},
            {"zoneId": 502, "serverId": 0, "foundServerId": 52, "name": "Hidden", "members": 2},
            {"zoneId": 503, "serverId": 53, "name": "Club", "password": "secret", "members": 4},
            {"zoneId": 504, "serverId": 54, "name": "Mine", "public": false, "owner": 10001, "members": 1,
             "pictureExtension": "png"},
            {"zoneId": 505, "serverId": 55, "name": "Odd", "pictureExtension": "../x"},
            {"zoneId": 506, "serverId": 0, "foundServerId": 0, "name": "Lost"},
            {"zoneId": 507, "serverId": 57, "name": "Caf\u00e9 \u266b"}
        ],
        "anchors": [
            {"userId": 20003, "zoneId": 501, "groupId": 50101},
            {"userId": 20001, "zoneId": 501, "groupId": 501}
        ]
    })");
}

// A window in the registry that hands every notice to one hall view, as the main window does.
class NoticeForwarder : public SelfWnd
{
public:
    explicit NoticeForwarder(hallWidget *hall)
        : SelfWnd(nullptr)
        , m_hall(hall)
    { }
    void onServerMsg(uint code, DataHead *data) override
    {
        if (m_hall)
            m_hall->onServerMsg(code, data);
    }

private:
    QPointer<hallWidget> m_hall;
};

// The room view's side of the hall's signals: the zone and group it is in, the leave answer, and what the
// hall asked of it.
class RoomStandIn : public QObject
{
public:
    uint zone = 0;
    qulonglong group = 0;
    qulonglong role = 0;
    bool mayLeave = true;
    QStringList asked;

    void attach(hallWidget *hall)
    {
        connect(hall, &hallWidget::current_zone, this, [this] { return zone; });
        connect(hall, &hallWidget::current_group, this, [this] { return group; });
        connect(hall, &hallWidget::roleId, this, [this] { return role; });
        connect(hall, &hallWidget::quitroomquery, this, [this](int from) {
            asked << QStringLiteral("quitroomquery(%1)").arg(from);
            return mayLeave;
        });
        connect(hall, &hallWidget::show_room, this, [this] { asked << QStringLiteral("show_room"); });
        connect(hall, &hallWidget::room_release, this, [this] {
            asked << QStringLiteral("room_release");
            zone = 0;
            group = 0;
        });
        connect(hall, &hallWidget::changeRoleHeadPic, this,
            [this](qulonglong id) { asked << QStringLiteral("changeRoleHeadPic(%1)").arg(id); });
    }
};

// A hall page of the test's own: every script function the hall calls records its call as
// "name(arg,arg)"; on_load_data() answers window.loadAnswer.
inline QString recordingPage()
{
    return QStringLiteral(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><script>
var calls = [];
var loadAnswer = 1;
function recorder(name) {
    return function () {
        calls.push(name + '(' + Array.prototype.slice.call(arguments).join(',') + ')');
        return name === 'on_load_data' ? loadAnswer : undefined;
    };
}
['on_load_data', 'on_show_loading', 'on_insert_recently_list', 'on_zone_saved', 'on_zone_unsaved',
 'on_save_roominfo', 'on_roomimage_complete', 'on_room_coverimage_complete', 'on_update_myroom_list',
 'on_update_myroom_info', 'on_delete_myroom', 'update_score_grade', 'on_time_refeash_zonenum',
 'on_myheadimage_complete', 'on_update_proom', 'msgflash'].forEach(function (n) { window[n] = recorder(n); });
</script></head><body>hall</body></html>)");
}

// A hall view built as the main window builds it, showing the recording page, its notices forwarded from
// the registry and the room stand-in attached.
class HallOnPage
{
public:
    HallOnPage()
    {
        hall.setupUi();
        hall.resize(800, 600);
        room.attach(&hall);
        page = std::make_unique<halvi::test::PageHarness>(hall.webView());
        // The hall's own page is on its way: let it finish before the test page replaces it.
        if (!QTest::qWaitFor([this] { return page->finishedCount() > 0; }, kWait))
            qWarning("the hall's own page never finished loading");
        url = pages.writePage(QStringLiteral("hall.html"), recordingPage());
        forwarder = new NoticeForwarder(&hall);
        registry()->registerWnd(QStringLiteral("hallTestForwarder"), forwarder);
    }
    ~HallOnPage() { registry()->removeWnd(QStringLiteral("hallTestForwarder"), true); }

    bool load() { return page->loadUrl(url, true); }
    // The page calls recorded since the last take.
    QStringList take()
    {
        const QString json = page->eval(QStringLiteral("JSON.stringify(calls.splice(0))")).toString();
        QStringList list;
        for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array())
            list << v.toString();
        return list;
    }

    // Waits until at least `count` page calls have come since the last take, and takes them.
    QStringList takeWhenThere(int count)
    {
        QStringList list = take();
        // Fewer calls than asked for are the caller's to report.
        const bool enough = QTest::qWaitFor([&] { return (list += take()).size() >= count; }, kWait);
        Q_UNUSED(enough)
        return list;
    }

    halvi::test::WebresFixture pages;
    hallWidget hall;
    RoomStandIn room;
    std::unique_ptr<halvi::test::PageHarness> page;
    QUrl url;
    NoticeForwarder *forwarder = nullptr;
};

// A notice block with its head: result and data.
inline DataHead *block(QByteArray &storage, int32_t result, const QByteArray &data = QByteArray())
{
    storage = simNoticeBlock(result, data);
    return reinterpret_cast<DataHead *>(storage.data());
}

inline QByteArray u32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}
inline QByteArray u64(uint64_t v)
{
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(v, b.data());
    return b;
}
// A UTF-16 text field of the given units, zero-filled.
inline QByteArray text16(const QString &text, int units)
{
    QByteArray b(units * 2, '\0');
    for (int i = 0; i < text.size() && i < units; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), b.data() + 2 * i);
    return b;
}

} // namespace halltest

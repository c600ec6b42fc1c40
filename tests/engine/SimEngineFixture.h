#pragma once

// The simulated engine as the client loads it: the three libraries from the application directory, their
// exports, the test control, and a callback that records what the engine reports.

#include "engine/include/DataHead.h"
#include "engine/include/IEventFilter.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/VoRstrctObj.h"
#include "engine/include/ZelAudioApp.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstring>

namespace simtest {

// One notice as the callback received it.
struct Notice
{
    uint32_t code = 0;
    QByteArray block;

    NoticeReader reader() const { return NoticeReader(reinterpret_cast<const DataHead *>(block.constData())); }
    int32_t result() const { return reader().result(); }
};

struct Frame
{
    QByteArray bytes;
    int32_t width = 0;
    int32_t height = 0;
};

// Records every notice and frame, from whatever thread the engine calls on. Once closed, any further call
// is counted as late: the engine promised none.
class Recorder : public IEventFilter
{
public:
    int32_t onServerMsg(uint32_t code, const void *data) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            ++m_late;
        m_notices.append({ code, QByteArray(static_cast<const char *>(data), kNoticeBlockSize) });
        return 0;
    }
    void onImageData(int32_t, int32_t, const uint8_t *bytes, int32_t size, int32_t width, int32_t height) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_closed)
            ++m_late;
        m_frames.append({ QByteArray(reinterpret_cast<const char *>(bytes), size), width, height });
    }

    QList<Notice> notices() const
    {
        QMutexLocker lock(&m_mutex);
        return m_notices;
    }
    QList<uint32_t> codes() const
    {
        QList<uint32_t> list;
        for (const Notice &n : notices())
            list.append(n.code);
        return list;
    }
    // The result of every notice, in order.
    QList<int32_t> results() const
    {
        QList<int32_t> list;
        for (const Notice &n : notices())
            list.append(n.result());
        return list;
    }
    // The first notice of the code, or an empty one.
    Notice first(uint32_t code) const
    {
        for (const Notice &n : notices()) {
            if (n.code == code)
                return n;
        }
        return Notice();
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_notices.size() + m_frames.size();
    }
    QList<Frame> frames() const
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }
    void close()
    {
        QMutexLocker lock(&m_mutex);
        m_closed = true;
    }
    int late() const
    {
        QMutexLocker lock(&m_mutex);
        return m_late;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_notices.clear();
        m_frames.clear();
        m_closed = false;
        m_late = 0;
    }

private:
    mutable QMutex m_mutex;
    QList<Notice> m_notices;
    QList<Frame> m_frames;
    bool m_closed = false;
    int m_late = 0;
};

// The lines the engine wrote through the log callback of initApp.
inline QStringList &engineLogLines()
{
    static QStringList lines;
    return lines;
}
inline QMutex &engineLogMutex()
{
    static QMutex mutex;
    return mutex;
}
inline bool recordEngineLog(uint32_t, const char16_t *format, ...)
{
    if (!format)
        return false;
    QMutexLocker lock(&engineLogMutex());
    engineLogLines().append(QString::fromUtf16(format));
    return true;
}

// The engine's exports, resolved once.
struct Engine
{
    GetZelAudioClientAppFn getClient = nullptr;
    ReleaseZelAudioClientAppFn releaseClient = nullptr;
    CreateZelAudioAppFn createAudioApp = nullptr;
    DestroyZelAudioAppFn destroyAudioApp = nullptr;
    GetVoRstrctObjFn getFilter = nullptr;
    ReleaseVoRstrctObjFn releaseFilter = nullptr;
    ISimControl *control = nullptr;

    bool load()
    {
        const QString dir = QCoreApplication::applicationDirPath();
        QLibrary client(dir + QLatin1String("/") + QLatin1String(kZelAudioClientAppLibrary));
        QLibrary audio(dir + QLatin1String("/") + QLatin1String(kZelAudioAppLibrary));
        QLibrary filter(dir + QLatin1String("/") + QLatin1String(kKemRstrctLibrary));
        if (!client.load() || !audio.load() || !filter.load())
            return false;
        getClient = reinterpret_cast<GetZelAudioClientAppFn>(client.resolve(kGetZelAudioClientAppExport));
        releaseClient = reinterpret_cast<ReleaseZelAudioClientAppFn>(client.resolve(kReleaseZelAudioClientAppExport));
        createAudioApp = reinterpret_cast<CreateZelAudioAppFn>(audio.resolve(kCreateZelAudioAppExport));
        destroyAudioApp = reinterpret_cast<DestroyZelAudioAppFn>(audio.resolve(kDestroyZelAudioAppExport));
        getFilter = reinterpret_cast<GetVoRstrctObjFn>(filter.resolve(kGetVoRstrctObjExport));
        releaseFilter = reinterpret_cast<ReleaseVoRstrctObjFn>(filter.resolve(kReleaseVoRstrctObjExport));
        control = loadSimControl();
        return getClient && releaseClient && createAudioApp && destroyAudioApp && getFilter && releaseFilter && control;
    }
};

// A small world of its own, so the tests do not depend on the shipped one: answers at once, no live room.
inline QString testWorld(int livePaceMs = 0)
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "livePaceMs": %1,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1},
            {"account": "guest", "password": "guest123", "userId": 10003, "nickname": "Visitor"}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira", "sex": 0},
            {"userId": 20002, "nickname": "Jonas"},
            {"userId": 20003, "nickname": "Kaito"}
        ],
        "zones": [
            {"zoneId": 1, "serverId": 11, "name": "Lobby", "entryText": "Be nice.",
             "managers": [{"userId": 10001, "identity": 6}],
             "groups": [
                {"groupId": 1, "name": "Lobby", "default": true, "users": [20001, 20002]},
                {"groupId": 101, "name": "Locked", "password": "pw", "users": [20003]}
             ]},
            {"zoneId": 2, "serverId": 0, "foundServerId": 12, "name": "Hidden"},
            {"zoneId": 3, "serverId": 13, "name": "Club", "password": "secret"}
        ],
        "filteredWords": ["badword", "idiot"],
        "chatLines": ["Hello!"]
    })")
        .arg(livePaceMs);
}

// A record filled by the engine, as the client keeps it: zeroed first.
template <typename Record> Record zeroed()
{
    Record record;
    std::memset(&record, 0, sizeof record);
    return record;
}

// The client engine object, started and initialised as the client does it, reporting to the filter; null when
// the initialisation failed.
inline ZelAudioClientApp *startClient(Engine &engine, IEventFilter *filter)
{
    ZelAudioClientApp *client = engine.getClient();
    client->setEventFilter(filter);
    client->start();
    StartParam param = zeroed<StartParam>();
    return client->initApp(0, "", u"/tmp/log/", &recordEngineLog, 2010120, &param, 0, 1) ? client : nullptr;
}

} // namespace simtest

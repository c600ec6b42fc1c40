#pragma once

#include "engine/include/DataHead.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <cstring>

// The test control of the simulated engine, exported by libZelAudioClientApp.so as "ZelSimControl".
// Tests reach it by loading that library from the application directory; the client never uses it.
// Every operation may be called from the GUI thread while the engine runs.
class ISimControl
{
public:
    // Replaces the world with a file (a path) or a JSON text (starting with "{"); the session starts over:
    // signed out, no room, no pending answers. False, with the reason in error, when the world is unusable; the
    // engine then has no world, and answers a sign-in with SIM_WORLD_NOT_LOADED until a world is loaded. The
    // world the engine reads from data/simworld.json when it is made is waited for first.
    virtual bool loadWorld(const QString &pathOrJson, QString *error = nullptr) = 0;
    // Delivers a notice to the client engine's callback as the engine would: the code and a block of at
    // most kNoticeBlockSize bytes (head and data), zero-padded to the full block. Answered after the delay.
    virtual void injectNotice(uint32_t code, const QByteArray &block) = 0;
    // Delivers one video frame to the client engine's callback, after the delay.
    virtual void injectFrame(const QByteArray &frame, int32_t width, int32_t height) = 0;
    // The next call of the operation ("login", "ZelAudioApp::gateLogin", "VoRstrctObj::filterText" ...)
    // returns this value (converted to the operation's result type), sends no notice and changes nothing.
    virtual void failNextCall(const QString &operation, int64_t returnValue) = 0;
    // The delay in milliseconds between a request and each of its answers (0: at once, still in order).
    virtual void setAnswerDelay(int milliseconds) = 0;
    virtual int answerDelay() const = 0;
    // Every call of the three engine objects, oldest first, as "Object::operation(arguments)"; secrets are
    // shown as ***. The log keeps the most recent kCallLogLimit calls.
    virtual QStringList callLog() const = 0;
    virtual void clearCallLog() = 0;
    // Waits until the engine's own world is read and no answer is pending and none is being delivered (the
    // live room's own pace is not waited for); false when that did not happen within the time-out.
    virtual bool waitIdle(int timeoutMs) = 0;
    // Delivers a system pop-up notice (6102) as the engine sends one: the message id and type, the content
    // (UTF-8 text, or an address when the format's "text_format" is not 0, cut at 2048 bytes) and the format's
    // JSON text (cut at 1024 bytes). Answered after the delay.
    virtual void injectSysPop(uint32_t id, uint32_t type, const QByteArray &content, const QByteArray &format) = 0;
    // The bytes of the record the last ZelAudioApp::setGateLoginInfo call handed over (616 bytes), empty
    // before any or after a call with no record.
    virtual QByteArray lastGateLoginRecord() const = 0;
    // A world user who is in no group of the zone comes into the own user's group (2003), or one of that
    // group leaves it (2004), as the live room does it; false when the user cannot.
    virtual bool simUserEnter(uint64_t userId) = 0;
    virtual bool simUserLeave(uint64_t userId) = 0;
    // The own user is put out of the zone (5004 with the kind); false while in no zone.
    virtual bool simKickout(uint64_t kind) = 0;

    // The level the audio test measures from now on (0 to 100), whichever microphone is tested; -1: each
    // microphone's own from the world.
    virtual void setTestMicLevel(int level) = 0;

    // Replaces the signed-in session's cookie until the next sign-in; the own record then carries its length
    // as it is and at most the field's bytes of it, as an engine overrunning the field would. False when
    // signed out.
    virtual bool setSessionCookie(const QByteArray &cookie) = 0;

    // How many group user list calls, since the engine was made, were handed the list the engine wrote ahead (a
    // big group's list, written on its own thread while its notice waited) rather than written at the call.
    virtual int groupListsTakenAhead() const = 0;

    static constexpr int kCallLogLimit = 20000;

protected:
    ~ISimControl() = default;
};

extern "C" ISimControl *ZelSimControl();
using ZelSimControlFn = ISimControl *(*)();

// The control of the engine library in the application directory, or null when it cannot be loaded.
// The library stays loaded for the rest of the process, as the client keeps it.
inline ISimControl *loadSimControl()
{
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/ZelAudioClientApp"));
    if (!library.load())
        return nullptr;
    const auto control = reinterpret_cast<ZelSimControlFn>(library.resolve("ZelSimControl"));
    return control ? control() : nullptr;
}

// A notice block with its head filled: the result and the data (at most kNoticeDataMax bytes are kept).
inline QByteArray simNoticeBlock(int32_t result, const QByteArray &data = QByteArray())
{
    QByteArray block(kNoticeBlockSize, '\0');
    const int length = qMin(data.size(), kNoticeDataMax);
    qToLittleEndian<quint16>(quint16(length), block.data() + 2);
    qToLittleEndian<qint32>(result, block.data() + 4);
    if (length > 0)
        memcpy(block.data() + sizeof(DataHead), data.constData(), size_t(length));
    return block;
}

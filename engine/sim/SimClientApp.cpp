/*
 * Receives each client call, reports it to the engine with its arguments as text, then either
 * returns the result a test forced or lets the engine do the work. Every method goes through
 * call() first, so the log entry comes before the effect, and a forced result leaves the engine's
 * state as it was. Longer methods check and copy raw pointers and lengths by hand; one-step
 * operations are generated by a macro around carryOut, and refused ones by a second macro around
 * refused. User settings live in the engine as named options, so a getter and its setter must
 * share a key. Lists, settings and snapshots returned by pointer belong to the caller until the
 * matching release call.
 */
#include "engine/sim/SimClientApp.h"

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"

#include "engine/sim/SimEngine.h"

#include <QByteArray>

#include <cstring>
#include <iterator>
#include <type_traits>

namespace zelsim {

namespace {

// The value a failing call returns, in the operation's result type.
template <typename R> R failed(int64_t value)
{
    // A plain cast is kept for numbers only, so a forced -1 becomes true for a bool, -1 for an
    // int32_t and 4294967295 for a uint32_t.
    if constexpr (std::is_same<R, bool>::value)
        return value != 0;
    else
        return static_cast<R>(value);
}

// A refused operation's result: the value a test forced on the call, or false, 0 or null.
template <typename R> R refused(const std::optional<int64_t> &forced)
{
    // Q_UNUSED brings its own semicolon. Adding another one here would end the if statement early
    // and leave the else without an if.
    if constexpr (std::is_void<R>::value)
        Q_UNUSED(forced)
    else
        return forced ? failed<R>(*forced) : R();
}

// The forced value when a test forced one (the work is then not done), else the work's result.
template <typename R, typename Work> R carryOut(const std::optional<int64_t> &forced, Work work)
{
    // The macro operations pass call() as the first argument, so the call is logged before the
    // work can run. The work captures the method's parameters by reference, which holds because it
    // runs, if at all, before the method returns. A void operation has nothing to return, so a
    // forced value only means that the work is skipped.
    if constexpr (std::is_void<R>::value) {
        if (!forced)
            work();
    } else {
        // What counts is whether a value is present, not what it is: a forced 0 still replaces the
        // work and comes back as false or 0.
        return forced ? failed<R>(*forced) : work();
    }
}

// Reads up to the terminating zero. Null gives a null QString, so the operations below can pass
// optional text on without testing it first.
QString wide(const char16_t *text)
{
    // With no length given, fromUtf16 looks for the terminator itself and would read through a
    // null pointer, hence the test.
    return text ? QString::fromUtf16(text) : QString();
}

// The body of a chat record, as the log shows it.
QString chatBody(const ChatMsgInfoEx *record)
{
    // sendChat builds its log entry from this before the engine sees the record, so a null record
    // must give an empty body here.
    if (!record)
        return QString();
    // The reader is given the record's address and full size, and the text is then picked out by
    // its offset and its length in UTF-16 units.
    return NoticeReader(record, int(sizeof *record))
        .text16(ChatMsgInfoEx::kContentOffset, ChatMsgInfoEx::kContentUnits);
}

// The identities a broadcast goes to: count bytes, at most 16.
QByteArray identityList(int32_t count, const char *identities)
{
    // A count of 20 gives 16 bytes, and a count of 0 or -3 gives none. The count test also matters
    // because QByteArray takes a negative size to mean "up to the terminating zero". Zero bytes
    // inside the list are kept, since the size is explicit. sendBoardMessage uses this for both
    // the log and the engine, so the two agree.
    return identities && count > 0 ? QByteArray(identities, qMin(count, 16)) : QByteArray();
}

// The identity bytes as the log shows them: "[2,4,128]".
QString byteValues(const QByteArray &bytes)
{
    QStringList values;
    // char may be signed, so the byte is converted to uint8_t first: 0x80 is then shown as 128 and
    // not as -128.
    for (const char byte : bytes)
        values.append(QString::number(uint8_t(byte)));
    // An empty list is shown as "[]", as join then returns an empty string.
    return QLatin1Char('[') + values.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Options the engine keeps for the user.
constexpr char kAutoLogin[] = "autoLogin";
// The text of a key is what ties a getter to its setter. Changing one makes the engine look under
// another name, and a value stored under the old name is no longer found.
constexpr char kSavePassword[] = "savePassword";
constexpr char kAutoRun[] = "autoRun";
// setSkin stores only 1 to 4 under this key, and getSkin falls back to 1.
constexpr char kSkin[] = "skin";
// Two separate options: this flag tells whether the choice is remembered, and the next key holds
// the choice as a number. Setting one leaves the other alone.
constexpr char kExitRemembered[] = "exitRemembered";
constexpr char kExitOption[] = "exitOption";
constexpr char kHotkeyMode[] = "hotkeyMode";
constexpr char kHotkeyCode[] = "hotkeyCode";
// Kept as text and turned into UTF-8 by both getHotkeyNameLen and getHotkey, so the length and the
// copied bytes are measured the same way.
constexpr char kHotkeyName[] = "hotkeyName";
constexpr char kMusicPlayer[] = "musicPlayerId";
constexpr char kTipShown[] = "signInTipShown";
// The numbered "never show" flags have no constant here. Their key is built from the number passed
// in, so 3 uses "neverShow3", and the getter and setter must build it alike.
constexpr char kObsTip[] = "streamingTipOff";
// The speaker and microphone volumes are reached in two ways, by getVolume and setVolume and by
// the audio and video settings, so both see the same stored number.
constexpr char kSpeakerVolume[] = "speakerVolume";
constexpr char kMicVolume[] = "micVolume";
// Not reachable through volumeKey: the music volume has its own getter and setter, which both
// limit it to 0 to 100.
constexpr char kMusicVolume[] = "musicVolume";
// For each kind of device the index and the name are separate options. getDeviceIndexes reads the
// indexes, getAVSettings the names, and neither derives one from the other.
constexpr char kMicIndex[] = "micIndex";
constexpr char kSpeakerIndex[] = "speakerIndex";
constexpr char kVideoIndex[] = "videoIndex";
constexpr char kMicName[] = "micName";
constexpr char kSpeakerName[] = "speakerName";
constexpr char kVideoName[] = "videoName";
// Holds the whole font record as Base64 text, written by setChatFont and decoded by getChatFont.
constexpr char kChatFont[] = "chatFont";
constexpr char kChatColour[] = "chatColour";

// The fallback for the speaker and the microphone alike. getVolume and getAVSettings must use the
// same one, or they would disagree as long as nothing is stored.
constexpr int kDefaultVolume = 80;
constexpr int kDefaultMusicVolume = 50;
constexpr int kDefaultHotkeyCode = 0x71; // F2
// Counted in bytes of the caller's UTF-8 name, before it is decoded, not in characters.
constexpr int kMaxDeviceName = 127;


// Maps type 0 to the speaker and type 1 to the microphone. Any other type gives null, which
// getVolume turns into 0 and setVolume into doing nothing.
const char *volumeKey(int32_t type)
{
    return type == 0 ? kSpeakerVolume : type == 1 ? kMicVolume : nullptr;
}

} // namespace

// Keeps a reference to the engine, not a copy, so the engine must outlive this object. All lasting
// state is there; the one thing these methods keep here is the zone text behind getZoneInfoJson.
SimClientApp::SimClientApp(SimEngine &engine)
    : m_engine(engine)
{ }

SimClientApp::~SimClientApp() = default;

// The gate every operation passes. An empty result means "go on with the work"; a present one
// means "stop and return this", whatever its value. It has to be called once per operation and
// before the engine is changed, or the log and the forced results no longer match what happened.
std::optional<int64_t> SimClientApp::call(const char *operation, const QStringList &args)
{
    // The fixed first argument names the interface, so the log entries of this object carry the
    // same owner name.
    return m_engine.enter("ZelAudioClientApp", operation, args);
}

// Without a forced result this is false, so a test that wants a successful update has to force
// one. Both texts are only logged.
bool SimClientApp::runUpdate(const char16_t *version, const char16_t *commandLine)
{
    if (auto f = call("runUpdate", { text16(version), text16(commandLine) }))
        return failed<bool>(*f);
    // No installer to run: the update cannot start.
    return false;
}

// Nothing is passed on to the engine beyond the log entry. The result of call() is dropped, since
// there is neither a return value nor any work to skip.
void SimClientApp::setServerAddress(ServerAddressBlock addresses)
{
    // The first address field is enough to tell what was handed over.
    const QString first = NoticeReader(addresses.bytes, int(sizeof addresses.bytes))
                              .text16(ServerAddressBlock::fieldOffset(ServerAddressBlock::kInternalAddress),
                                  ServerAddressBlock::kFieldUnits);
    call("setServerAddress", { quoted(first) });
}

// Both texts come with explicit lengths, the account's in UTF-16 units and the password's in
// bytes. The password is never written to the log; only its length is, with a marker in its place.
int32_t SimClientApp::login(int32_t kind, int32_t accountLength, const char16_t *account, int32_t passwordLength,
    const char *passwordUtf8, int32_t reserved1, int32_t reserved2)
{
    // A negative account length is raised to 0 for the text shown, while the number itself is
    // logged as the caller gave it.
    if (auto f = call("login",
            { num(kind), num(accountLength), text16(account, qMax(0, accountLength)), num(passwordLength), secret(),
                num(reserved1), num(reserved2) }))
        return failed<int32_t>(*f);
    // Exactly accountLength units are read, so the text needs no terminator. The test for a
    // positive length is needed because fromUtf16 reads a size of -1 as "up to the terminating
    // zero".
    const QString name = account && accountLength > 0 ? QString::fromUtf16(account, accountLength) : QString();
    // The same rule as for the account: null, zero or negative length gives an empty password, and
    // the login is still attempted with it.
    const QByteArray password
        = passwordUtf8 && passwordLength > 0 ? QByteArray(passwordUtf8, passwordLength) : QByteArray();
    return m_engine.login(name, password);
}

// The record pointer goes to the engine as it came, null included, and the engine's answer is the
// result.
bool SimClientApp::ssoLogin(const SsoLoginRecord *record, int32_t reserved1, int32_t reserved2)
{
    // The record carries sign-on tickets: only whether it is there is logged.
    if (auto f = call("ssoLogin", { pointer(record), num(reserved1), num(reserved2) }))
        return failed<bool>(*f);
    return m_engine.ssoLogin(record);
}

// Keeps "no password" and "empty password" apart: null reaches the engine as null, while an empty
// text reaches it as a pointer to an empty string.
bool SimClientApp::enterZone(
    uint32_t serverId, uint32_t zoneId, uint64_t groupId, const char16_t *password, int32_t enterKind)
{
    // The log shows whether a password was given but not its text. The null case is written like
    // any other null pointer.
    if (auto f = call("enterZone",
            { num(serverId), num(zoneId), num(groupId), password ? secret() : pointer(nullptr), num(enterKind) }))
        return failed<bool>(*f);
    // The engine receives the address of this local, so it has to stay alive until the engine call
    // returns.
    const QString given = wide(password);
    return m_engine.enterZone(serverId, zoneId, groupId, password ? &given : nullptr, enterKind);
}

// Here the password is bytes with a length, and a flag tells the engine whether one was given. A
// non-null password of length 0 counts as not given, though the log still shows the marker, since
// that depends on the pointer alone.
bool SimClientApp::enterGroup(uint64_t groupId, const char *password, int32_t passwordLength)
{
    if (auto f = call("enterGroup", { num(groupId), password ? secret() : pointer(nullptr), num(passwordLength) }))
        return failed<bool>(*f);
    const bool given = password && passwordLength > 0;
    // The conditional keeps a null pointer or a negative length away from the QByteArray
    // constructor, which would treat a negative size as "measure it yourself".
    return m_engine.enterGroup(groupId, given ? QByteArray(password, passwordLength) : QByteArray(), given);
}

// Limits the reason before it is used at all, so the log and the engine see the same bytes. A
// length of 200 reads 127 bytes, -1 reads none, and a null reason counts as length 0.
bool SimClientApp::punishUser(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, int32_t kind,
    uint32_t seconds, int32_t reasonLength, const char *reason)
{
    // A reason is at most 127 bytes of UTF-8; a longer length is not trusted.
    const int length = reason ? qBound(0, reasonLength, 127) : 0;
    // The length is logged as the caller passed it, next to the text after limiting, so a log
    // entry can show 200 beside a text of 127 bytes.
    if (auto f = call("punishUser",
            { num(zoneId), num(groupId), num(operatorId), num(targetId), num(kind), num(seconds), num(reasonLength),
                text8(reason, length) }))
        return failed<bool>(*f);
    return m_engine.punishUser(
        zoneId, groupId, operatorId, targetId, kind, seconds, length > 0 ? QByteArray(reason, length) : QByteArray());
}

// Turns an untyped value into bytes the engine can own. The property id alone decides how length
// is read: as UTF-16 units for a text, as bytes for a number.
bool SimClientApp::setGroupProperty(
    uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t propertyId, const void *value, int32_t length)
{
    // Numbers are 4 bytes; texts (8 the password, 12 the name) are UTF-16 of length units, at most 1023.
    const bool text = propertyId == 8 || propertyId == 12;
    // Id 12 with length 5 gives 10 bytes, and with length 2000 gives 2046. For a number, length 4
    // or more gives 4 bytes, while 3 gives none, so that no byte beyond the caller's value is
    // read.
    const int bytes = !value ? 0 : (text ? 2 * qBound(0, length, 1023) : (length >= 4 ? 4 : 0));
    // The copy is made before the call is logged, and the number shown below is read from it and
    // not from the caller's pointer.
    const QByteArray given = bytes > 0 ? QByteArray(static_cast<const char *>(value), bytes) : QByteArray();
    // The order of the cases matters: null comes first as there is nothing to read, and the
    // password comes before the other texts so that it is not shown. A number whose length was
    // under 4 is shown as 0.
    QString shown;
    if (!value)
        shown = pointer(nullptr);
    else if (propertyId == 8)
        shown = secret();
    else if (text)
        shown = text16(reinterpret_cast<const char16_t *>(value), qBound(0, length, 1023));
    else
        shown = num(given.size() == 4 ? qFromLittleEndian<qint32>(given.constData()) : 0);
    if (auto f = call("setGroupProperty",
            { num(zoneId), num(groupId), num(operatorId), num(propertyId), shown, num(length) }))
        return failed<bool>(*f);
    return m_engine.setGroupProperty(zoneId, groupId, operatorId, propertyId, given);
}

// Unpacks the record into 11 numbers of 4 bytes each, 44 bytes in all, independent of the
// machine's byte order. Null rules are logged as a null pointer and refused without asking the
// engine.
bool SimClientApp::setGroupSettings(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, const GroupChatRules *rules)
{
    std::array<uint32_t, 11> values {};
    QStringList shown;
    // Testing rules inside the condition skips the loop for null and leaves the values at zero.
    // The last round, i = 10, reads bytes 40 to 43.
    for (size_t i = 0; rules && i < values.size(); ++i) {
        values[i] = qFromLittleEndian<quint32>(rules->bytes + 4 * i);
        // Shown as signed, passed on as unsigned: 0xFFFFFFFF is logged as -1 but reaches the
        // engine as 4294967295.
        shown.append(QString::number(int32_t(values[i])));
    }
    if (auto f = call("setGroupSettings",
            { num(zoneId), num(groupId), num(operatorId), rules ? quoted(shown.join(QLatin1Char(' '))) : pointer(nullptr) }))
        return failed<bool>(*f);
    // The null test has to stand first. Without it the engine would be given 11 zeros as if they
    // were real settings.
    return rules && m_engine.setGroupSettings(zoneId, groupId, operatorId, values);
}

// Answers from the stored option and does not ask a device. With nothing stored, types 0 and 1
// give 80; a type such as 2 gives 0.
int32_t SimClientApp::getVolume(int32_t type)
{
    if (auto f = call("getVolume", { num(type) }))
        return failed<int32_t>(*f);
    const char *key = volumeKey(type);
    // Limited again on reading, so the result is within 0 to 100 whatever number the option holds:
    // 150 is returned as 100.
    return key ? qBound(0, m_engine.optionInteger(key, kDefaultVolume), 100) : 0;
}

void SimClientApp::setAccompany(IAccompany *accompany)
{
    // A forced result of any value, 0 included, means that the engine keeps the object it had.
    if (call("setAccompany", { pointer(accompany) }))
        return;
    m_engine.setAccompany(accompany);
}

// Each output pointer may be null and is then skipped. When a test forces a result, none of them
// is written, so the caller's variables keep what they held.
void SimClientApp::getDeviceIndexes(int32_t *micIndex, int32_t *speakerIndex, int32_t *videoIndex)
{
    if (call("getDeviceIndexes", { pointer(micIndex), pointer(speakerIndex), pointer(videoIndex) }))
        return;
    // Index 0 is the fallback for each kind of device, so 0 does not tell a stored first device
    // from nothing stored.
    if (micIndex)
        *micIndex = m_engine.optionInteger(kMicIndex, 0);
    if (speakerIndex)
        *speakerIndex = m_engine.optionInteger(kSpeakerIndex, 0);
    if (videoIndex)
        *videoIndex = m_engine.optionInteger(kVideoIndex, 0);
}

// The pointer returned leads into a member of this object. A later call that gets as far as the
// engine replaces the text, so a caller who needs it longer must copy it. A forced result gives
// null and leaves the previous text in place.
const char *SimClientApp::getZoneInfoJson()
{
    if (call("getZoneInfoJson"))
        return nullptr;
    // The text stays the engine's until the next call.
    m_zoneInfoJson = m_engine.zoneInfoJson();
    // Pointing into the member is what keeps the text alive after the return; a local array would
    // be gone by then.
    return m_zoneInfoJson.constData();
}

// The mode, code and name are optional outputs. A forced result returns before they are written,
// so even a forced true leaves them untouched.
bool SimClientApp::getHotkey(int32_t *mode, int32_t *code, char *name)
{
    if (auto f = call("getHotkey", { pointer(mode), pointer(code), pointer(name) }))
        return failed<bool>(*f);
    if (mode)
        *mode = m_engine.optionInteger(kHotkeyMode, 0);
    if (code)
        *code = m_engine.optionInteger(kHotkeyCode, kDefaultHotkeyCode);
    // Size the buffer from a getHotkeyNameLen call made after the last saveHotkey, since a newly
    // saved name may be longer.
    if (name) {
        // The caller's buffer holds getHotkeyNameLen() + 1 bytes.
        const QByteArray text = m_engine.optionText(kHotkeyName).toUtf8();
        // QByteArray keeps a zero after its data, and the extra byte copies it: a name of 4 UTF-8
        // bytes writes 5. An empty name writes just the zero.
        std::memcpy(name, text.constData(), size_t(text.size()) + 1);
    }
    return true;
}

// The three parts are stored as separate options under the keys getHotkey reads, and are taken as
// given, without a check of the mode or the code.
void SimClientApp::saveHotkey(int32_t mode, int32_t code, const char *name)
{
    if (call("saveHotkey", { num(mode), num(code), text8(name) }))
        return;
    m_engine.setOptionInteger(kHotkeyMode, mode);
    m_engine.setOptionInteger(kHotkeyCode, code);
    // At most 255 bytes of the name are read, so a missing terminator within that range does not
    // matter. A null name stores an empty text, which makes getHotkeyNameLen return 0.
    m_engine.setOptionText(kHotkeyName, name ? QString::fromUtf8(name, int(strnlen(name, 255))) : QString());
}

// Reverses setChatFont. The result is true even when nothing was stored; the caller then gets a
// font of all zero bytes and colour 0.
bool SimClientApp::getChatFont(ChatFontRecord *font, int32_t *colorIndex)
{
    if (auto f = call("getChatFont", { pointer(font), pointer(colorIndex) }))
        return failed<bool>(*f);
    // With no font stored, the option text is empty and decodes to an empty array, which the size
    // test below turns into a zeroed font.
    const QByteArray stored = QByteArray::fromBase64(m_engine.optionText(kChatFont).toLatin1());
    if (font) {
        // Only text that decodes to exactly one record is copied. That also covers a record stored
        // before its size changed, but not one whose fields were merely moved, as the bytes are
        // taken as they are.
        if (stored.size() == int(sizeof(ChatFontRecord)))
            std::memcpy(font, stored.constData(), sizeof(ChatFontRecord));
        else
            std::memset(font, 0, sizeof(ChatFontRecord));
    }
    // The limit is applied here and not when storing: a saved 12 is read back as 8, and a saved -1
    // as 0.
    if (colorIndex)
        *colorIndex = qBound(0, m_engine.optionInteger(kChatColour, 0), 8);
    return true;
}

// The font arrives by value, so its bytes can be stored without regard to the caller's copy.
void SimClientApp::setChatFont(ChatFontRecord font, int32_t colorIndex)
{
    if (call("setChatFont",
            { text16In(font.faceName, int(std::size(font.faceName))), num(font.height), num(colorIndex) }))
        return;
    // The raw record can hold zero bytes and values that are not text. Base64 makes plain ASCII of
    // them, so the record passes through a text option unchanged.
    m_engine.setOptionText(
        kChatFont, QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(&font), sizeof font).toBase64()));
    m_engine.setOptionInteger(kChatColour, colorIndex);
}

// The caller owns the list and gives it back through releaseAudioDeviceList. With no microphone
// the list is empty but not null; null comes only from a forced result.
std::vector<std::string> *SimClientApp::getCaptureDeviceList()
{
    if (call("getCaptureDeviceList"))
        return nullptr;
    auto *list = new std::vector<std::string>;
    // The engine's order is kept, since a position in this list is the index that setMicDevice
    // checks and stores.
    for (const SimMicrophone &mic : m_engine.devices().microphones)
        list->push_back(mic.name.toStdString());
    return list;
}

// The same contract as for the capture list, with the same release call. A position in it is the
// index for setSpeakerDevice.
std::vector<std::string> *SimClientApp::getPlaybackDeviceList()
{
    if (call("getPlaybackDeviceList"))
        return nullptr;
    auto *list = new std::vector<std::string>;
    for (const QString &speaker : m_engine.devices().speakers)
        list->push_back(speaker.toStdString());
    return list;
}

// Releases either audio list. The result of call() is ignored on purpose: memory is given back
// even when a test forces a result.
void SimClientApp::releaseAudioDeviceList(std::vector<std::string> *list)
{
    call("releaseAudioDeviceList", { pointer(list) });
    // Deleting null does nothing, so a null list needs no test. The pointer is logged before this,
    // while it is still valid.
    delete list;
}

// Returns a list of separately allocated records, all owned by the caller until
// releaseVideoDeviceList. With no camera the list is empty, not null.
std::vector<VideoDeviceRecord *> *SimClientApp::getVideoDeviceList()
{
    if (call("getVideoDeviceList"))
        return nullptr;
    auto *list = new std::vector<VideoDeviceRecord *>;
    // Ids count up from 0 in the engine's order, so an id equals the camera's position and can
    // serve as the index for selectVideoDevice.
    uint32_t id = 0;
    for (const SimCamera &camera : m_engine.devices().cameras) {
        // The braces zero the whole record. The name below relies on it for its last byte.
        auto *device = new VideoDeviceRecord {};
        device->id = id++;
        // strncpy writes no terminator when the name fills the space. Copying one byte less than
        // the field holds leaves its last byte at the zero set above, so a longer name is cut and
        // still ends properly.
        std::strncpy(device->name, camera.name.toUtf8().constData(), sizeof device->name - 1);
        list->push_back(device);
    }
    return list;
}

void SimClientApp::releaseVideoDeviceList(std::vector<VideoDeviceRecord *> *list)
{
    call("releaseVideoDeviceList", { pointer(list) });
    // Unlike the audio release, this one walks through the list, so null has to be caught before
    // the loop.
    if (!list)
        return;
    // The vector holds plain pointers and would not free what they point to, so the records go
    // first and the vector last.
    for (VideoDeviceRecord *device : *list)
        delete device;
    delete list;
}

// Stores the index and the name together. The index must fit the current device list, but the name
// is stored as given and not compared with the device at that index.
void SimClientApp::setMicDevice(int32_t index, const char *name)
{
    // call() stands first so that a bad index is logged too; the later tests are then skipped if a
    // result was forced. With two microphones, 0 and 1 are accepted, while -1 and 2 change
    // nothing.
    if (call("setMicDevice", { num(index), text8(name) }) || index < 0
        || index >= m_engine.devices().microphones.size())
        return;
    m_engine.setOptionInteger(kMicIndex, index);
    // strnlen stops at 127 bytes, so a longer name is cut there. A null name stores an empty text,
    // for which getAVSettings shows the first microphone.
    m_engine.setOptionText(kMicName, name ? QString::fromUtf8(name, int(strnlen(name, kMaxDeviceName))) : QString());
}

// Follows the same steps as setMicDevice, checked against the speakers and stored under the
// speaker's keys.
void SimClientApp::setSpeakerDevice(int32_t index, const char *name)
{
    if (call("setSpeakerDevice", { num(index), text8(name) }) || index < 0
        || index >= m_engine.devices().speakers.size())
        return;
    m_engine.setOptionInteger(kSpeakerIndex, index);
    m_engine.setOptionText(
        kSpeakerName, name ? QString::fromUtf8(name, int(strnlen(name, kMaxDeviceName))) : QString());
}

// Builds a new record from the stored options, with the device list filling in names that are
// missing. The caller owns it and hands it to releaseAVSettings; ok may be null.
AudioVideoSetting *SimClientApp::getAVSettings(bool *ok)
{
    // Any forced result counts as a failure here, even a non-zero one: the record is null and ok
    // is set to false.
    if (call("getAVSettings", { pointer(ok) })) {
        if (ok)
            *ok = false;
        return nullptr;
    }
    auto *settings = new AudioVideoSetting;
    settings->micoVolume = qBound(0, m_engine.optionInteger(kMicVolume, kDefaultVolume), 100);
    settings->speakVolume = qBound(0, m_engine.optionInteger(kSpeakerVolume, kDefaultVolume), 100);
    const SimDevices devices = m_engine.devices();
    // QStringList::first needs a list that is not empty, so a machine without speakers gets an
    // empty name.
    const auto first = [](const QStringList &names) { return names.isEmpty() ? QString() : names.first(); };
    const QString mic = m_engine.optionText(kMicName);
    const QString speaker = m_engine.optionText(kSpeakerName);
    const QString video = m_engine.optionText(kVideoName);
    // A stored name wins, even if no such device is present now. Otherwise the first device of its
    // kind is named, and with no device the name stays empty. Microphones and cameras are records
    // with a name field, so they cannot use the helper for plain lists.
    settings->micName
        = (mic.isEmpty() && !devices.microphones.isEmpty() ? devices.microphones.first().name : mic).toStdString();
    settings->speakerName = (speaker.isEmpty() ? first(devices.speakers) : speaker).toStdString();
    settings->videoName
        = (video.isEmpty() && !devices.cameras.isEmpty() ? devices.cameras.first().name : video).toStdString();
    if (ok)
        *ok = true;
    return settings;
}

// Takes the record from getAVSettings. It is deleted whatever call() returns, and null is allowed.
void SimClientApp::releaseAVSettings(AudioVideoSetting *settings)
{
    call("releaseAVSettings", { pointer(settings) });
    delete settings;
}

// The counterpart of getAVSettings. It stores volumes and names but leaves the device indexes
// alone, so getDeviceIndexes gives the same answer before and after.
void SimClientApp::setAVSettings(const AudioVideoSetting *settings)
{
    // The record's values are logged, so a test can tell which names and volumes were stored.
    const QStringList shown = settings
        ? QStringList { num(settings->micoVolume), num(settings->speakVolume),
              quoted(QString::fromStdString(settings->micName)), quoted(QString::fromStdString(settings->speakerName)),
              quoted(QString::fromStdString(settings->videoName)) }
        : QStringList { pointer(nullptr) };
    // Null settings are still logged, as a null pointer, and then change nothing. The test must
    // come before the fields are read below.
    if (call("setAVSettings", shown) || !settings)
        return;
    // Volumes are limited before storing, so 130 becomes 100 and -5 becomes 0, while the log above
    // shows them as they came.
    m_engine.setOptionInteger(kMicVolume, qBound(0, settings->micoVolume, 100));
    m_engine.setOptionInteger(kSpeakerVolume, qBound(0, settings->speakVolume, 100));
    // An empty name is stored too and works as a reset: getAVSettings then names the first device
    // again.
    m_engine.setOptionText(kMicName, QString::fromStdString(settings->micName));
    m_engine.setOptionText(kSpeakerName, QString::fromStdString(settings->speakerName));
    m_engine.setOptionText(kVideoName, QString::fromStdString(settings->videoName));
}

// Returns a copy of the picture in an array the caller owns until releaseVideoSnapshot. A null
// length is refused, as the caller could not tell the array's size.
uint8_t *SimClientApp::getVideoSnapshot(int32_t *length)
{
    if (call("getVideoSnapshot", { pointer(length) }) || !length)
        return nullptr;
    const QByteArray png = m_engine.videoSnapshot();
    *length = png.size();
    // The length has been set to 0 by now, so the caller sees both a null pointer and a zero size.
    // After a forced result the length is not written at all.
    if (png.isEmpty())
        return nullptr;
    auto *data = new uint8_t[size_t(png.size())];
    std::memcpy(data, png.constData(), size_t(png.size()));
    return data;
}

// The array came from new[], so it has to be freed with delete[], and only pointers from
// getVideoSnapshot belong here. Null is allowed.
void SimClientApp::releaseVideoSnapshot(uint8_t *data)
{
    call("releaseVideoSnapshot", { pointer(data) });
    delete[] data;
}

// Nothing is read from the path or sent. The call succeeds exactly when the engine says the user
// is in that group of that zone; the user id and path are only logged.
bool SimClientApp::uploadVideoSnapshot(uint32_t zoneId, uint64_t groupId, uint64_t userId, std::u16string path)
{
    if (auto f = call(
            "uploadVideoSnapshot", { num(zoneId), num(groupId), num(userId), quoted(QString::fromStdU16String(path)) }))
        return failed<bool>(*f);
    return m_engine.isInGroup(zoneId, groupId);
}

// The buffer must hold kLiveStartTextSize bytes, because all of it is overwritten. The result
// tells whether there was any text. A forced result returns before the buffer is touched, even if
// it is true.
bool SimClientApp::getLiveStartText(char *buffer)
{
    if (auto f = call("getLiveStartText", { pointer(buffer) }))
        return failed<bool>(*f);
    if (!buffer)
        return false;
    const QByteArray text = m_engine.liveStartText();
    // Clearing the buffer first and copying at most one byte less than its size guarantees a final
    // zero. It also leaves no old bytes behind a shorter text.
    std::memset(buffer, 0, size_t(kLiveStartTextSize));
    std::memcpy(buffer, text.constData(), size_t(qMin(text.size(), kLiveStartTextSize - 1)));
    return !text.isEmpty();
}

// Stores the volume where getVolume and getAVSettings read it. A value of 130 is stored as 100 and
// -5 as 0; a type other than 0 or 1 is logged and then ignored.
void SimClientApp::setVolume(int32_t type, int32_t value)
{
    if (call("setVolume", { num(type), num(value) }))
        return;
    if (const char *key = volumeKey(type))
        m_engine.setOptionInteger(key, qBound(0, value, 100));
}

void SimClientApp::setSkin(int32_t skin)
{
    if (call("setSkin", { num(skin) }))
        return;
    // A number outside 1 to 4 is dropped and not moved to the nearest one: after setSkin(9) the
    // earlier choice still stands.
    if (skin >= 1 && skin <= 4)
        m_engine.setOptionInteger(kSkin, skin);
}

// Stores only the index. The camera's name is a separate option, set through setAVSettings, and
// stays as it was.
void SimClientApp::selectVideoDevice(int32_t index)
{
    if (call("selectVideoDevice", { num(index) }))
        return;
    // Checked against the cameras present now: with one camera only 0 is stored, and with none
    // nothing is.
    if (index >= 0 && index < m_engine.devices().cameras.size())
        m_engine.setOptionInteger(kVideoIndex, index);
}

// An operation the engine carries out in one step: result type, name, parameters, the logged arguments and
// the work, done unless a test forced the call's result.
#define ZELSIM_OPERATION(R, name, params, args, ...)                                                                   \
    R SimClientApp::name params                                                                                        \
    {                                                                                                                  \
        return carryOut<R>(call(#name, QStringList args), [&]() -> R { return __VA_ARGS__; });                         \
    }

// clang-format off
ZELSIM_OPERATION(bool, startUpdate, (const char16_t *platformVersion, int32_t internalAddress, int32_t origin), ({ text16(platformVersion), num(internalAddress), num(origin) }), m_engine.startUpdate())
ZELSIM_OPERATION(bool, initApp, (int32_t hostLength, const char *host, const char16_t *logFolder, EngineLogCallback log, uint32_t platformVersion, StartParam *startParam, int32_t reserved, uint8_t flashOk), ({ num(hostLength), text8(host, qBound(0, hostLength, 32)), text16(logFolder), pointer(reinterpret_cast<const void *>(log)), num(platformVersion), pointer(startParam), num(reserved), num(flashOk) }), m_engine.initApp(log, platformVersion))
ZELSIM_OPERATION(void, uninitApp, (), ({}), m_engine.uninitApp())
ZELSIM_OPERATION(void, setEventFilter, (IEventFilter *filter), ({ pointer(filter) }), m_engine.setEventFilter(Owner::ClientApp, filter))
ZELSIM_OPERATION(bool, reqChannelList, (), ({}), m_engine.reqChannelList())
ZELSIM_OPERATION(bool, stopLogin, (), ({}), m_engine.stopLogin())
ZELSIM_OPERATION(uint32_t, getPublicZoneCount, (), ({}), m_engine.zoneCount(SimEngine::ZoneList::Public))
ZELSIM_OPERATION(bool, getPublicZoneByIndex, (uint32_t index, ChannelInfo *zone), ({ num(index), pointer(zone) }), m_engine.zoneByIndex(SimEngine::ZoneList::Public, index, zone))
ZELSIM_OPERATION(uint32_t, getMyZoneCount, (), ({}), m_engine.zoneCount(SimEngine::ZoneList::Own))
ZELSIM_OPERATION(bool, getMyZoneByIndex, (uint32_t index, ChannelInfo *zone), ({ num(index), pointer(zone) }), m_engine.zoneByIndex(SimEngine::ZoneList::Own, index, zone))
ZELSIM_OPERATION(bool, getMyZoneById, (uint32_t zoneId, ChannelInfo *zone), ({ num(zoneId), pointer(zone) }), m_engine.zoneById(SimEngine::ZoneList::Own, zoneId, zone))
ZELSIM_OPERATION(uint32_t, getSavedZoneCount, (), ({}), m_engine.zoneCount(SimEngine::ZoneList::Saved))
ZELSIM_OPERATION(bool, getSavedZoneByIndex, (uint32_t index, ChannelInfo *zone), ({ num(index), pointer(zone) }), m_engine.zoneByIndex(SimEngine::ZoneList::Saved, index, zone))
ZELSIM_OPERATION(bool, getSavedZoneById, (uint32_t zoneId, ChannelInfo *zone), ({ num(zoneId), pointer(zone) }), m_engine.zoneById(SimEngine::ZoneList::Saved, zoneId, zone))
ZELSIM_OPERATION(uint32_t, getRecentZoneCount, (), ({}), m_engine.zoneCount(SimEngine::ZoneList::Recent))
ZELSIM_OPERATION(bool, getRecentZoneByIndex, (uint32_t index, ChannelInfo *zone), ({ num(index), pointer(zone) }), m_engine.zoneByIndex(SimEngine::ZoneList::Recent, index, zone))
ZELSIM_OPERATION(bool, deleteRecentZone, (uint32_t zoneId), ({ num(zoneId) }), m_engine.deleteRecentZone(zoneId))
ZELSIM_OPERATION(bool, getCurRoomInfo, (CurRoomInfo *room), ({ pointer(room) }), m_engine.curRoomInfo(room))
ZELSIM_OPERATION(bool, getGroupInfo, (uint64_t groupId, GroupRecord *group), ({ num(groupId), pointer(group) }), m_engine.groupInfo(groupId, group))
ZELSIM_OPERATION(bool, getGroupList, (uint32_t count, GroupRecord *groups), ({ num(count), pointer(groups) }), m_engine.groupList(count, groups))
ZELSIM_OPERATION(uint32_t, getGroupUserCount, (), ({}), m_engine.groupUserCount())
ZELSIM_OPERATION(bool, getGroupUserInfo, (uint64_t userId, UserRoomInfo *user), ({ num(userId), pointer(user) }), m_engine.groupUserInfo(userId, user))
ZELSIM_OPERATION(bool, getGroupUserList, (uint32_t count, UserRoomInfo *users), ({ num(count), pointer(users) }), m_engine.groupUserList(count, users))
ZELSIM_OPERATION(bool, getGroupMicInfo, (GroupMicInfo *mic), ({ pointer(mic) }), m_engine.groupMicInfo(mic))
ZELSIM_OPERATION(bool, getZoneInfo, (uint32_t zoneId, ChannelInfo *zone), ({ num(zoneId), pointer(zone) }), m_engine.zoneInfo(zoneId, zone))
ZELSIM_OPERATION(void, refreshHall, (), ({}), m_engine.refreshHall())
ZELSIM_OPERATION(bool, getMyInfo, (UserRecord *user), ({ pointer(user) }), m_engine.getMyInfo(user))
ZELSIM_OPERATION(int32_t, getLoginTime, (), ({}), m_engine.loginTime())
ZELSIM_OPERATION(bool, findZone, (uint32_t zoneId), ({ num(zoneId) }), m_engine.findZone(zoneId))
ZELSIM_OPERATION(bool, exitZone, (uint32_t zoneId), ({ num(zoneId) }), m_engine.exitZone(zoneId))
ZELSIM_OPERATION(bool, queryCreateZone, (), ({}), m_engine.queryCreateZone())
ZELSIM_OPERATION(bool, saveZone, (uint64_t userId, uint32_t zoneId), ({ num(userId), num(zoneId) }), m_engine.saveZone(userId, zoneId, true))
ZELSIM_OPERATION(bool, unsaveZone, (uint64_t userId, uint32_t zoneId), ({ num(userId), num(zoneId) }), m_engine.saveZone(userId, zoneId, false))
ZELSIM_OPERATION(bool, isTextIgnored, (uint64_t userId), ({ num(userId) }), m_engine.isIgnored(userId, true))
ZELSIM_OPERATION(void, ignoreText, (uint64_t userId), ({ num(userId) }), m_engine.setIgnored(userId, true, true))
ZELSIM_OPERATION(void, unignoreText, (uint64_t userId), ({ num(userId) }), m_engine.setIgnored(userId, true, false))
ZELSIM_OPERATION(bool, isSpeakIgnored, (uint64_t userId), ({ num(userId) }), m_engine.isIgnored(userId, false))
ZELSIM_OPERATION(void, ignoreSpeak, (uint64_t userId), ({ num(userId) }), m_engine.setIgnored(userId, false, true))
ZELSIM_OPERATION(void, unignoreSpeak, (uint64_t userId), ({ num(userId) }), m_engine.setIgnored(userId, false, false))
ZELSIM_OPERATION(void, setDeviceOn, (int32_t type, bool on), ({ num(type), num(on) }), m_engine.setDeviceOn(type, on))
ZELSIM_OPERATION(uint32_t, getDeviceLevel, (int32_t type), ({ num(type) }), m_engine.deviceLevel(type))
ZELSIM_OPERATION(void, dropZone, (uint32_t zoneId), ({ num(zoneId) }), m_engine.dropZone(zoneId))
ZELSIM_OPERATION(bool, start, (), ({}), m_engine.start())
ZELSIM_OPERATION(bool, getAutoLogin, (), ({}), m_engine.optionFlag(kAutoLogin, false))
ZELSIM_OPERATION(void, setAutoLogin, (bool on), ({ num(on) }), m_engine.setOptionFlag(kAutoLogin, on))
ZELSIM_OPERATION(bool, getSavePassword, (), ({}), m_engine.optionFlag(kSavePassword, false))
ZELSIM_OPERATION(void, setSavePassword, (bool on), ({ num(on) }), m_engine.setOptionFlag(kSavePassword, on))
ZELSIM_OPERATION(int32_t, getSkin, (), ({}), m_engine.optionInteger(kSkin, 1))
ZELSIM_OPERATION(bool, loadUserData, (uint64_t userId), ({ num(userId) }), m_engine.loadUserData(userId))
ZELSIM_OPERATION(bool, getExitRemembered, (), ({}), m_engine.optionFlag(kExitRemembered, false))
ZELSIM_OPERATION(void, setExitRemembered, (bool on), ({ num(on) }), m_engine.setOptionFlag(kExitRemembered, on))
ZELSIM_OPERATION(uint8_t, getExitOption, (), ({}), uint8_t(m_engine.optionInteger(kExitOption, 0)))
ZELSIM_OPERATION(void, setExitOption, (uint8_t option), ({ num(option) }), m_engine.setOptionInteger(kExitOption, option))
ZELSIM_OPERATION(uint64_t, getGateSession, (), ({}), m_engine.gateSession())
ZELSIM_OPERATION(int32_t, getHotkeyNameLen, (), ({}), int32_t(m_engine.optionText(kHotkeyName).toUtf8().size()))
ZELSIM_OPERATION(uint8_t, getMusicPlayerId, (), ({}), uint8_t(m_engine.optionInteger(kMusicPlayer, 0)))
ZELSIM_OPERATION(void, saveMusicPlayerId, (uint8_t playerId), ({ num(playerId) }), m_engine.setOptionInteger(kMusicPlayer, playerId))
ZELSIM_OPERATION(bool, getTipShownFlag, (), ({}), m_engine.optionFlag(kTipShown, false))
ZELSIM_OPERATION(void, setTipShownFlag, (bool shown), ({ num(shown) }), m_engine.setOptionFlag(kTipShown, shown))
ZELSIM_OPERATION(uint64_t, getGiftCount, (uint64_t giftId), ({ num(giftId) }), m_engine.giftCount(giftId))
ZELSIM_OPERATION(uint64_t, getGiftWaitTime, (uint64_t giftId), ({ num(giftId) }), m_engine.giftWaitTime(giftId))
ZELSIM_OPERATION(void, startRateTest, (), ({}), m_engine.startRateTest())
ZELSIM_OPERATION(void, stopRateTest, (), ({}), m_engine.stopRateTest())
ZELSIM_OPERATION(void, setMusicSource, (int32_t source), ({ num(source) }), m_engine.setMusicSource(source))
ZELSIM_OPERATION(void, setVideoWindow, (int32_t unused1, int32_t unused2, uint64_t windowId), ({ num(unused1), num(unused2), num(windowId) }), m_engine.setVideoWindow(windowId))
ZELSIM_OPERATION(void, setMusicVolume, (int32_t value), ({ num(value) }), m_engine.setOptionInteger(kMusicVolume, qBound(0, value, 100)))
ZELSIM_OPERATION(uint16_t, getMusicVolume, (), ({}), uint16_t(qBound(0, m_engine.optionInteger(kMusicVolume, kDefaultMusicVolume), 100)))
ZELSIM_OPERATION(bool, saveNoticeInfo, (uint32_t zoneId, uint64_t groupId, uint64_t parentGroupId, std::string text), ({ num(zoneId), num(groupId), num(parentGroupId), quoted(QString::fromStdString(text)) }), m_engine.saveNotice(zoneId, groupId, QString::fromStdString(text)))
ZELSIM_OPERATION(bool, reqNoticeInfo, (uint32_t zoneId, uint64_t groupId, uint32_t flag), ({ num(zoneId), num(groupId), num(flag) }), m_engine.noticeInfo(zoneId, groupId, flag))
ZELSIM_OPERATION(bool, reqAnchorRoomInfo, (const char16_t *anchorIds), ({ text16(anchorIds) }), m_engine.reqAnchorRoomInfo(wide(anchorIds)))
ZELSIM_OPERATION(bool, reqAnchorUserNum, (const char16_t *anchorIds), ({ text16(anchorIds) }), m_engine.reqAnchorUserNum(wide(anchorIds)))
ZELSIM_OPERATION(bool, getNeverShowFlag, (int32_t which), ({ num(which) }), m_engine.optionFlag(QByteArray("neverShow" + QByteArray::number(which)).constData(), false))
ZELSIM_OPERATION(void, setNeverShowFlag, (int32_t which, bool on), ({ num(which), num(on) }), m_engine.setOptionFlag(QByteArray("neverShow" + QByteArray::number(which)).constData(), on))
ZELSIM_OPERATION(bool, getMemberZoneById, (uint32_t zoneId, ChannelInfo *zone), ({ num(zoneId), pointer(zone) }), m_engine.zoneInfo(zoneId, zone))
ZELSIM_OPERATION(bool, sendChat, (uint32_t zoneId, uint64_t target, const ChatMsgInfoEx *record), ({ num(zoneId), num(target), quoted(chatBody(record)) }), m_engine.sendChat(zoneId, target, record))
ZELSIM_OPERATION(bool, sendBoardMessage, (std::u16string text, uint64_t target, int32_t count, const char *identities), ({ quoted(QString::fromStdU16String(text)), num(target), num(count), byteValues(identityList(count, identities)) }), m_engine.sendBoardMessage(QString::fromStdU16String(text), target, count, identityList(count, identities)))
ZELSIM_OPERATION(bool, decodeRoomBroadcast, (std::string raw, UserRoomInfo *sender, std::u16string *text), ({ num(raw.size()), pointer(sender), pointer(text) }), m_engine.decodeRoomBroadcast(QByteArray(raw.data(), int(raw.size())), sender, text))
ZELSIM_OPERATION(bool, setUserIdentity, (uint32_t zoneId, uint64_t scope, uint64_t operatorId, uint64_t targetId, uint32_t identity), ({ num(zoneId), num(scope), num(operatorId), num(targetId), num(identity) }), m_engine.setUserIdentity(zoneId, scope, operatorId, targetId, identity))
ZELSIM_OPERATION(bool, setMicMode, (uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint32_t currentMode, uint32_t newMode), ({ num(zoneId), num(groupId), num(operatorId), num(currentMode), num(newMode) }), m_engine.setMicMode(zoneId, groupId, operatorId, newMode))
ZELSIM_OPERATION(bool, createGroup, (const char16_t *name, uint32_t zoneId, uint64_t firstGroupId, uint64_t secondGroupId, int32_t groupType, const char *password, int32_t reserved), ({ text16(name), num(zoneId), num(firstGroupId), num(secondGroupId), num(groupType), password && *password ? secret() : text8(password), num(reserved) }), m_engine.createGroup(wide(name).left(63), zoneId, firstGroupId, secondGroupId, groupType, password ? QString::fromUtf8(password) : QString()))
ZELSIM_OPERATION(bool, reqWebAutoLogin, (int32_t kind, std::u16string address), ({ num(kind), quoted(QString::fromStdU16String(address)) }), m_engine.reqWebAutoLogin(kind, QString::fromStdU16String(address)))
ZELSIM_OPERATION(bool, createZone, (const char16_t *name, int32_t reserved, const char16_t *text1, const char16_t *text2, uint32_t offeredZoneId), ({ text16(name), num(reserved), text16(text1), text16(text2), num(offeredZoneId) }), m_engine.createZone(wide(name), offeredZoneId))
ZELSIM_OPERATION(bool, setZoneInfo, (uint32_t zoneId, uint32_t mask, int32_t reserved, const char16_t *name, const char16_t *cardFormat, uint32_t roomMode, const char16_t *welcome), ({ num(zoneId), num(mask), num(reserved), text16(name), text16(cardFormat), num(roomMode), text16(welcome) }), m_engine.setZoneInfo(zoneId, mask, wide(name), wide(cardFormat), roomMode, wide(welcome)))
ZELSIM_OPERATION(bool, getAutoRun, (), ({}), m_engine.optionFlag(kAutoRun, false))
ZELSIM_OPERATION(void, setAutoRun, (bool on), ({ num(on) }), m_engine.setOptionFlag(kAutoRun, on))
ZELSIM_OPERATION(bool, getObsTipFlag, (), ({}), m_engine.optionFlag(kObsTip, false))
ZELSIM_OPERATION(bool, startGamePlay, (), ({}), m_engine.startGamePlay())
ZELSIM_OPERATION(void, stopGamePlay, (), ({}), m_engine.stopGamePlay())
ZELSIM_OPERATION(int32_t, getVideoPort, (), ({}), m_engine.videoPort())
ZELSIM_OPERATION(uint32_t, getNetworkDelay, (), ({}), m_engine.networkDelay())
ZELSIM_OPERATION(void, setObsTipFlag, (bool on), ({ num(on) }), m_engine.setOptionFlag(kObsTip, on))
ZELSIM_OPERATION(bool, deleteGroup, (uint32_t zoneId, uint64_t groupId, int32_t reserved), ({ num(zoneId), num(groupId), num(reserved) }), m_engine.deleteGroup(zoneId, groupId))
ZELSIM_OPERATION(bool, moveUsers, (uint32_t zoneId, uint64_t fromGroup, uint64_t toGroup, uint64_t operatorId, uint64_t userId, uint32_t kind), ({ num(zoneId), num(fromGroup), num(toGroup), num(operatorId), num(userId), num(kind) }), m_engine.moveUsers(zoneId, fromGroup, toGroup, operatorId, userId))
ZELSIM_OPERATION(bool, reqUserInfoList, (uint64_t userId), ({ num(userId) }), m_engine.reqUserInfoList(userId))
ZELSIM_OPERATION(bool, operateMicQueue, (uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code), ({ num(zoneId), num(groupId), num(operatorId), num(targetId), num(code) }), m_engine.operateMicQueue(zoneId, groupId, operatorId, targetId, code))
ZELSIM_OPERATION(bool, reqSysInfo, (uint64_t userId), ({ num(userId) }), m_engine.reqSysInfo(userId))
ZELSIM_OPERATION(bool, getUserLevel, (uint64_t userId, MicCardRecord *card), ({ num(userId), pointer(card) }), m_engine.userLevel(userId, card))
ZELSIM_OPERATION(bool, getUserAwards, (uint64_t userId, std::vector<UserAward> *awards), ({ num(userId), pointer(awards) }), m_engine.userAwards(userId, awards))
ZELSIM_OPERATION(uint32_t, getFileCrc, (const char16_t *path), ({ text16(path) }), SimEngine::fileCrc(wide(path)))
ZELSIM_OPERATION(int32_t, uploadMicCardImage, (int32_t pictureId, const char16_t *path), ({ num(pictureId), text16(path) }), m_engine.uploadMicCardImage(pictureId, wide(path)))
ZELSIM_OPERATION(bool, deleteMicCardImage, (int32_t pictureId), ({ num(pictureId) }), m_engine.deleteMicCardImage(pictureId))
ZELSIM_OPERATION(bool, uploadUserImage, (const char16_t *path), ({ text16(path) }), m_engine.uploadUserImage(wide(path)))
ZELSIM_OPERATION(bool, uploadRoomImage, (uint32_t zoneId, const char16_t *path), ({ num(zoneId), text16(path) }), m_engine.uploadRoomImage(zoneId, wide(path)))
ZELSIM_OPERATION(bool, sendReport, (uint64_t userId, uint32_t pictureIndex, int32_t type, uint32_t zoneId, uint64_t groupId, std::string description, const char16_t *path), ({ num(userId), num(pictureIndex), num(type), num(zoneId), num(groupId), quoted(QString::fromStdString(description)), text16(path) }), m_engine.sendReport(userId, zoneId, wide(path)))
ZELSIM_OPERATION(bool, releaseMemberZone, (uint32_t zoneId, uint32_t identity), ({ num(zoneId), num(identity) }), m_engine.releaseMemberZone(zoneId))
ZELSIM_OPERATION(bool, setUserInfo, (uint32_t mask, int32_t reserved, uint32_t sex, const char16_t *signature, const char16_t *birthDate, const char16_t *nickname, const char16_t *location), ({ num(mask), num(reserved), num(sex), text16(signature), text16(birthDate), text16(nickname), text16(location) }), m_engine.setUserInfo(mask, sex, wide(signature), wide(birthDate).toUtf8(), wide(nickname), wide(location)))
ZELSIM_OPERATION(bool, startVideoCapture, (int32_t device, int32_t rate, uint64_t windowId), ({ num(device), num(rate), num(windowId) }), m_engine.startVideoCapture(device, windowId))
ZELSIM_OPERATION(void, stopVideoCapture, (), ({}), m_engine.stopVideoCapture())
ZELSIM_OPERATION(void, startAudioTest, (int32_t micIndex, int32_t speakerIndex), ({ num(micIndex), num(speakerIndex) }), (void)m_engine.startAudioTest(micIndex, speakerIndex))
ZELSIM_OPERATION(void, stopAudioTest, (), ({}), m_engine.stopAudioTest())
ZELSIM_OPERATION(uint16_t, getTestMicLevel, (), ({}), m_engine.testMicLevel())
ZELSIM_OPERATION(bool, setDefaultGroup, (uint32_t zoneId, uint64_t groupId, uint64_t operatorId), ({ num(zoneId), num(groupId), num(operatorId) }), m_engine.setDefaultGroup(zoneId, groupId, operatorId))
ZELSIM_OPERATION(bool, joinMicQueue, (), ({}), m_engine.joinMicQueue())
ZELSIM_OPERATION(bool, leaveMic, (), ({}), m_engine.leaveMic())
ZELSIM_OPERATION(bool, chipIn, (), ({}), m_engine.chipMic(true))
ZELSIM_OPERATION(bool, chipOut, (), ({}), m_engine.chipMic(false))
ZELSIM_OPERATION(bool, forbidMic, (uint32_t zoneId, uint64_t groupId, uint64_t operatorId), ({ num(zoneId), num(groupId), num(operatorId) }), m_engine.setMicOpen(zoneId, groupId, operatorId, false))
ZELSIM_OPERATION(bool, unforbidMic, (uint32_t zoneId, uint64_t groupId, uint64_t operatorId), ({ num(zoneId), num(groupId), num(operatorId) }), m_engine.setMicOpen(zoneId, groupId, operatorId, true))
ZELSIM_OPERATION(bool, reqUserInfo, (uint64_t userId), ({ num(userId) }), m_engine.reqUserInfo(userId))
ZELSIM_OPERATION(bool, reqUserImage, (uint64_t userId, std::string extension, int32_t pictureId), ({ num(userId), quoted(QString::fromStdString(extension)), num(pictureId) }), m_engine.reqUserImage(userId))
ZELSIM_OPERATION(uint8_t, sendGift, (uint64_t receiverId, uint64_t giftId, uint64_t count), ({ num(receiverId), num(giftId), num(count) }), m_engine.sendGift(receiverId, giftId, count))
// clang-format on

#undef ZELSIM_OPERATION

#define ZELSIM_DEFINE_REFUSED(R, name, params, args)                                                                   \
    R SimClientApp::name params                                                                                        \
    {                                                                                                                  \
        return refused<R>(call(#name, QStringList args));                                                              \
    }
ZELSIM_REFUSED_OPERATIONS(ZELSIM_DEFINE_REFUSED)
#undef ZELSIM_DEFINE_REFUSED

} // namespace zelsim

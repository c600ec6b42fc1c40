/*
 * Turns the start-up arguments and the single-sign-on file into fields that getters hand out
 * later. Command-line text goes through the small decoding and number helpers into m_startParam.
 * The sign-on file fills partly the caller's record and partly members of this object, which
 * GetAutoEnterZone, GetComUserInfo and GetEncode then read. ReadFlashVersion stores the version
 * that GetFlashVersion and IsFlashVersionOk use, so it has to run before them. GetPlatformVer
 * works from the platver text, or from a default when that text is empty. The members are read and
 * written without a lock.
 */
#include "app/CPlatformConfig.h"

#include "app/CBase64.h"
#include "app/CLogManager.h"
#include "app/ProfileFile.h"
#include "platform/RegistryFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

// Spelled without a leading dash, because ProcessCmdLine drops one dash before it compares.
const char *const CPlatformConfig::kInternalSwitch = "innerstart";
const char *const CPlatformConfig::kSwitchA = "switchflaga";
const char *const CPlatformConfig::kRestartSwitch = "relaunchuser";
const char *const CPlatformConfig::kSwitchB = "switchflagb";
const char *const CPlatformConfig::kSwitchC = "switchflagc";
const char16_t *const CPlatformConfig::kDefaultPlatformVersion = u"2.1.2.000";

namespace {

// Decoded Base64 values never exceed what the 2048-byte decode buffer held, terminator included.
constexpr int kDecodedMax = 2047;
// Every single-sign-on value is read as at most this many units.
constexpr int kIniValueMax = 2047;

// The launcher's Base64 values: the sign-on file's are decoded as they come, characters outside the alphabet
// skipped; a command-line argument must be Base64 throughout (none otherwise), since a loose reading of stray
// text would name some other folder or file.
std::optional<QByteArray> decodeBase64(const QString &text, bool strict)
{
    // A character outside Latin-1 does not survive this step as itself, so it cannot pass for a
    // Base64 character.
    const QByteArray ascii = text.toLatin1();
    unsigned char *buffer = nullptr;
    // The buffer belongs to this function from here on and is released with free() below, after
    // the bytes were copied out.
    const int size = CBase64::AllocDecoded(ascii.constData(), &buffer);
    if (!buffer)
        return std::nullopt;
    const int written
        = strict ? CBase64::DecodeStrict(ascii.constData(), buffer) : CBase64::Decode(ascii.constData(), buffer);
    std::optional<QByteArray> bytes;
    // A negative count means the decoding failed and leaves the result without a value, which
    // differs from a decoded empty text. Otherwise the smallest bound wins: 3000 bytes written
    // would still give 2047.
    if (written >= 0)
        bytes = QByteArray(reinterpret_cast<const char *>(buffer), std::min({ written, size, kDecodedMax }));
    std::free(buffer);
    return bytes;
}

// A Base64 value that holds text: the decoded bytes up to the first zero byte.
QByteArray textUpToZero(QByteArray bytes)
{
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QByteArray decodeBase64Text(const QString &text)
{
    // A value that cannot be decoded comes out as an empty text here; callers cannot tell the two
    // apart.
    return textUpToZero(decodeBase64(text, false).value_or(QByteArray()));
}

// The path a Base64 argument names; none, with a line in the log, when the value is not Base64 of UTF-8 text
// or, where a folder is to be made, not an absolute path (a relative one would land wherever the program was
// started from).
std::optional<QString> pathArgument(const char *option, const QString &value, bool mustBeAbsolute)
{
    const std::optional<QByteArray> bytes = decodeBase64(value, true);
    const QByteArray text = textUpToZero(bytes.value_or(QByteArray()));
    const QString path = QString::fromUtf8(text);
    QString why;
    // The order matters: without decoded bytes the text is empty and would pass the later tests,
    // so that case is named first. Malformed UTF-8 shows up in the round trip, since the
    // replacement character encodes to other bytes than the ones read. An empty path is accepted
    // even where an absolute one is asked for.
    if (!bytes)
        why = QStringLiteral("its value is not Base64");
    else if (path.toUtf8() != text)
        why = QStringLiteral("its value is not Base64 of UTF-8 text");
    else if (mustBeAbsolute && !path.isEmpty() && !QDir::isAbsolutePath(path))
        why = QStringLiteral("it names no absolute folder");
    if (why.isEmpty())
        return path;
    qWarning("the argument %s is ignored: %s", option, qPrintable(why));
    return std::nullopt;
}

// Clears the field and stores at most maxUnits units of the text; the field always stays terminated.
void storeText(char16_t *field, int fieldUnits, const QString &text, int maxUnits)
{
    // Clearing the whole field first removes the rest of a longer earlier text and supplies the
    // terminator. With a field of 260 units and a limit of 259, a text of 300 units is cut to 259
    // and the last unit stays zero.
    std::fill(field, field + fieldUnits, u'\0');
    const int units = std::min({ int(text.size()), maxUnits, fieldUnits - 1 });
    for (int i = 0; i < units; ++i)
        field[i] = text.at(i).unicode();
}

bool isSwitch(const QString &argument, const char *name)
{
    // The whole argument must match, in either case; the prefixes tested in ProcessCmdLine are
    // case-sensitive.
    return argument.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Leading blanks, an optional sign and decimal digits, as the C library reads a number; 0 when there are none.
qint64 leadingNumber(const QString &text)
{
    const QByteArray digits = text.toLatin1();
    // Parsing stops at the first character that is no digit, so "12abc" gives 12. A number beyond
    // 64 bits is held at the nearest limit.
    return std::strtoll(digits.constData(), nullptr, 10);
}

uint32_t leadingUnsigned(const QString &text)
{
    const QByteArray digits = text.trimmed().toLatin1();
    // A negative number wraps around: "-5" becomes 4294967291, which a caller that casts to
    // int32_t sees as -5 again.
    if (digits.startsWith('-'))
        return uint32_t(-std::strtoll(digits.constData() + 1, nullptr, 10));
    // Values above 32 bits lose their upper part: "4294967297" gives 1.
    return uint32_t(std::strtoull(digits.constData(), nullptr, 10));
}

} // namespace

CPlatformConfig &CPlatformConfig::instance()
{
    static CPlatformConfig config;
    return config;
}

CPlatformConfig::CPlatformConfig()
{
    // Zeroing makes each text field an empty terminated string and each flag unset. The one
    // default that is not zero follows, and holds until a non-empty "/testusernum=" replaces it.
    std::memset(&m_startParam, 0, sizeof m_startParam);
    m_startParam.testusernum = 1;
}

bool CPlatformConfig::ProcessCmdLine()
{
    return ProcessCmdLine(QCoreApplication::arguments());
}

bool CPlatformConfig::ProcessCmdLine(const QStringList &arguments)
{
    CLogManager::Log_Main_Append(0, u"--------ProcessCmdLine params count=%d----------------", int(arguments.size()));
    // The fields are not reset here, so a second call adds to what the first one set; the saved
    // command line, in contrast, is replaced as a whole.
    StartParam &p = m_startParam;
    QString saved;
    QStringList kept;
    // Element 0 is the program itself.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("/logdir="))) {
            if (i > 1)
                saved += QLatin1Char(' ');
            // The joined text has no quoting, so an argument that contains a blank can no longer
            // be told from two; the list keeps them apart.
            saved += argument;
            kept << argument;
        }
        // One dash is dropped, so "-debugview" and "debugview" mean the same, while "--debugview"
        // matches nothing.
        const QString a = argument.startsWith(QLatin1Char('-')) ? argument.mid(1) : argument;
        auto valueAfter = [&a](const char *prefix) { return a.mid(int(std::strlen(prefix))); };
        auto startsWith = [&a](const char *prefix) { return a.startsWith(QLatin1String(prefix)); };

        // The first matching branch takes the argument. One that matches none is passed over
        // without an error, and the function still answers true.
        if (isSwitch(a, "internaladdress")) {
            p.inaddress = 1;
        } else if (isSwitch(a, "debugview")) {
            p.debugview = 1;
        } else if (isSwitch(a, kInternalSwitch)) {
            p.internal = 1;
        } else if (isSwitch(a, "entranceApp")) {
            p.entranceApp = 1;
        } else if (isSwitch(a, kSwitchA)) {
            p.switchFlagA = 1;
        } else if (isSwitch(a, kRestartSwitch) || isSwitch(a, "restartswitchuser")) {
            p.restartswitchuser = 1;
        } else if (isSwitch(a, kSwitchB)) {
            p.switchFlagB = 1;
        } else if (startsWith("url=zelaudio://action=")) {
            p.webProtocalPending = 1;
            // The whole argument is kept, with its "url=" prefix, not just the action behind it.
            storeText(p.webProtocal, 1024, a, 1023);
        } else if (isSwitch(a, kSwitchC)) {
            p.switchFlagC = 1;
        } else if (startsWith("/configpath=")) {
            // Set even when the path is refused below; configpath is then empty, and
            // ParseAutoLoginInfo answers false for an empty path.
            p.bRunFormPlatform = 1;
            const auto path = pathArgument("/configpath=", valueAfter("/configpath="), false);
            storeText(p.configpath, 260, path.value_or(QString()), 259);
        } else if (startsWith("/testusernum=")) {
            // An empty value leaves the number as it was, but a value without digits, such as
            // "abc", sets it to 0.
            if (!valueAfter("/testusernum=").isEmpty())
                p.testusernum = int32_t(leadingUnsigned(valueAfter("/testusernum=")));
        } else if (startsWith("/serverip=")) {
            if (!valueAfter("/serverip=").isEmpty())
                storeText(p.serverip, 260, valueAfter("/serverip="), 259);
        } else if (startsWith("/serverport=")) {
            if (!valueAfter("/serverport=").isEmpty())
                p.serverport = int32_t(leadingUnsigned(valueAfter("/serverport=")));
        } else if (isSwitch(a, "testvideo")) {
            p.testvideo = 1;
        } else if (isSwitch(a, "testflash")) {
            testflash = 1;
        } else if (startsWith("/logdir=")) {
            // Must be absolute, unlike the two other path arguments. A refused value clears a
            // folder stored earlier.
            const auto path = pathArgument("/logdir=", valueAfter("/logdir="), true);
            storeText(p.logdir, 260, path.value_or(QString()), 259);
        } else if (startsWith("/lastlogpath=")) {
            lastlogpath = pathArgument("/lastlogpath=", valueAfter("/lastlogpath="), false).value_or(QString());
        } else if (startsWith("/platver=")) {
            // Plain text, not Base64. An empty value clears the field, which makes GetPlatformVer
            // fall back to the default version.
            storeText(p.platver, 260, valueAfter("/platver="), 259);
        }
    }
    m_cmdLine = saved;
    m_cmdArguments = kept;
    return true;
}

bool CPlatformConfig::ParseAutoLoginInfo(const QString &path, SsoLoginRecord *record)
{
    if (path.isEmpty() || !record) {
        CLogManager::Log_Main_Append(0, u"path no existed.");
        return false;
    }
    CLogManager::Log_Main_Append(0, u"config path=%s.", path);
    // The file is read once, here; a folder, a FIFO or an oversized file counts as no file (the refusal is logged).
    const ProfileFile ini(path);
    // Leaves before any field is touched, so the record and the members keep what they held.
    if (ini.status() != OutsideFile::Status::Read) {
        CLogManager::Log_Main_Append(0, u"path no existed.");
        return false;
    }
    auto read = [&ini](const char *key) {
        // A missing key reads as an empty text, which becomes 0 as a number and empty as text or
        // bytes. The cut applies to the encoded form, before the Base64 is decoded.
        return ini.value(QStringLiteral("userinfo"), QLatin1String(key)).value_or(QString()).left(kIniValueMax);
    };
    auto number = [&read](const char *key) { return leadingNumber(read(key)); };
    auto text = [&read](const char *key) { return QString::fromUtf8(decodeBase64Text(read(key))); };
    // A byte value: its count is stored as read, but no more than the field holds is ever copied.
    auto bytes = [&read](const char *countKey, const char *valueKey, uint8_t *field, int fieldSize, int32_t &count) {
        // The count may be negative or larger than the field, so whoever reads the field has to
        // check it first, as GetComUserInfo and GetEncode do.
        count = int32_t(leadingNumber(read(countKey)));
        // With a count of 0 the field is not cleared; older bytes may remain, and the count alone
        // says that there are none.
        if (count == 0)
            return;
        const QByteArray decoded = decodeBase64(read(valueKey), false).value_or(QByteArray());
        // With a count of 600, a field of 512 and 300 decoded bytes, 300 are copied and the other
        // 212 stay zero, while the stored count remains 600.
        const int copied = std::min({ count < 0 ? 0 : int(count), fieldSize, int(decoded.size()) });
        std::memset(field, 0, size_t(fieldSize));
        std::memcpy(field, decoded.constData(), size_t(copied));
    };

    // These five values stay in this object for GetAutoEnterZone; the record takes the account's
    // own data.
    runtype = int32_t(number("runtype"));
    enterPassword = int32_t(number("enterPassword"));
    enterzone = uint32_t(number("enterzone"));
    ZoomName = text("ZoomName");
    entergroup = number("entergroup");
    record->userid = number("userid");
    // Narrowing keeps the low bits without a range check: 257 is stored as 1.
    record->sex = uint8_t(number("sex"));
    record->headid = uint16_t(number("headid"));
    record->LaborUion = int32_t(number("LaborUion"));
    record->Experience = int32_t(number("Experience"));
    record->Rate = uint16_t(number("Rate"));
    record->UserFlag = int32_t(number("UserFlag"));
    record->UserFlag2 = int32_t(number("UserFlag2"));
    record->BirthDate = int32_t(number("BirthDate"));
    storeText(record->username, 16, text("username"), 15);
    storeText(record->nickname, 32, text("nickname"), 31);
    // Kept as the decoded bytes rather than UTF-16 units, so the cut at 63 can fall inside a
    // multi-byte character.
    const QByteArray email = decodeBase64Text(read("email")).left(63);
    std::memset(record->email, 0, sizeof record->email);
    std::memcpy(record->email, email.constData(), size_t(email.size()));
    storeText(record->Province, 12, text("Province"), 11);
    storeText(record->City, 16, text("City"), 15);
    bytes("stlen", "stinfo", record->stinfo, 512, record->stlen);
    bytes("webstlen", "webstinfo", record->webstinfo, 512, record->webstlen);
    bytes("encodelen", "encode", encode, 256, encodelen);
    bytes("comuserlen", "comuserinfo", comuserinfo, 512, comuserlen);

    CLogManager::Log_Main_Append(0, u"pare auto logininfo finish.");
    return true;
}

bool CPlatformConfig::GetAutoEnterZone(uint32_t &zoneId, int64_t &groupId, int32_t &needPassword, QString &name) const
{
    // The outputs are filled whatever the answer is; they are meant for automatic entry just when
    // it is true, that is for a runtype of 1.
    zoneId = enterzone;
    groupId = entergroup;
    needPassword = enterPassword;
    name = ZoomName;
    return runtype == 1;
}

bool CPlatformConfig::ReadFlashVersion(int32_t &major, int32_t &minor)
{
    const RegistryFile registry;
    const QString key = QStringLiteral("Software\\Macromedia\\FlashPlayerActiveX");
    if (!registry.hasKey(RegistryFile::Root::LocalMachine, key)) {
        CLogManager::Log_Main_Append(0, u"ReadFlashVersion::RegOpenKeyEx failed.");
        return false;
    }
    const auto playerPath = registry.value(RegistryFile::Root::LocalMachine, key, QStringLiteral("PlayerPath"));
    if (!playerPath) {
        CLogManager::Log_Main_Append(0, u"ReadFlashVersion::RegQueryValueEx PlayerPath failed.");
        return false;
    }
    // The value is read into a 520-byte buffer: at most 259 units and a terminator.
    const QString path = playerPath->left(259);
    CLogManager::Log_Main_Append(0, u"ReadFlashVersion::RegQueryValueEx PlayerPath=%.1024s.", path);
    if (path.isEmpty())
        return false;
    // Only a program can be the player: a folder, a FIFO or a file that cannot be run is not one.
    const QFileInfo player(path);
    if (!player.isFile() || !player.isExecutable()) {
        CLogManager::Log_Main_Append(0, u"ReadFlashVersion: PlayerPath %s is not an executable file.", path);
        return false;
    }
    CLogManager::Log_Main_Append(0, u"FLASH path=%s.", path);

    const auto version = registry.value(RegistryFile::Root::LocalMachine, key, QStringLiteral("Version"));
    if (!version) {
        CLogManager::Log_Main_Append(0, u"ReadFlashVersion::RegQueryValueEx Version failed.");
        // True means that the player was found, not that its version is known: major and minor
        // keep the caller's values here, as they do for an empty version text.
        return true;
    }
    const QString text = version->left(259);
    CLogManager::Log_Main_Append(0, u"ReadFlashVersion::RegQueryValueEx Version=%.1024s.", text);
    if (!text.isEmpty()) {
        CLogManager::Log_Main_Append(0, u"FLASH ver=%s.", text);
        // "11.1.102" gives 11 and 1. A missing second part reads as an empty text and so as 0.
        const QStringList parts = text.split(QLatin1Char('.'));
        flashMajor = int32_t(leadingUnsigned(parts.value(0)));
        flashMinor = int32_t(leadingUnsigned(parts.value(1)));
        major = flashMajor;
        minor = flashMinor;
    }
    return true;
}

bool CPlatformConfig::GetFlashVersion(int32_t &major, int32_t &minor) const
{
    // Answers true even when no version was read; the values are then whatever the members already
    // held.
    major = flashMajor;
    minor = flashMinor;
    return true;
}

bool CPlatformConfig::IsFlashVersionOk() const
{
    // The lowest version accepted is 11.1: 11.0 fails, 12.0 passes.
    return flashMajor > 11 || (flashMajor == 11 && flashMinor >= 1);
}

uint32_t CPlatformConfig::GetPlatformVer() const
{
    QString text = QString::fromUtf16(m_startParam.platver);
    if (text.isEmpty())
        text = QString::fromUtf16(kDefaultPlatformVersion);
    QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    parts.removeLast();
    uint32_t sum = 0;
    uint32_t scale = 1;
    for (int i = parts.size() - 1; i >= 0; --i) {
        sum += leadingUnsigned(parts.at(i)) * scale;
        scale *= 10;
    }
    return sum;
}

bool CPlatformConfig::SetAppUserModelID()
{
    // Each process already forms its own group in the desktop's task list; there is nothing to set.
    return false;
}

int CPlatformConfig::GetComUserInfo(int size, uint8_t *buffer) const
{
    // The size must equal the stored count exactly; a larger buffer is refused too. The bound of
    // 512 keeps the copy inside the array, since the count is stored as the file gave it.
    if (!buffer || comuserlen <= 0 || comuserlen != size || comuserlen > 512)
        return 0;
    std::memcpy(buffer, comuserinfo, size_t(comuserlen));
    return 1;
}

int CPlatformConfig::GetEncode(int size, uint8_t *buffer) const
{
    // Unlike GetComUserInfo, a buffer larger than needed is accepted, and the answer is the number
    // of bytes copied instead of 1.
    if (!buffer || encodelen <= 0 || encodelen > 256 || encodelen > size)
        return 0;
    std::memcpy(buffer, encode, size_t(encodelen));
    return encodelen;
}

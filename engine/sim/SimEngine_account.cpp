// Start-up, sign-in, the user's options and the second engine object.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/sim/SimNotices.h"

#include <QDateTime>

#include <cstring>

#include <utility>

namespace zelsim {

namespace {

// Why a login cannot start.
constexpr int32_t kLoginNotReady = 0x10000001; // the engine is not initialised and started
constexpr int32_t kLoginNoAccount = 0x10000002; // empty account
constexpr int32_t kLoginNoPassword = 0x10000003; // empty or unusable password
constexpr int32_t kLoginBusy = 0x10000004; // a login runs, or the user is signed in
// An unknown account and a wrong password are refused alike.
constexpr int32_t kLoginRefused = GATE_ERROR_USER_LOGIN_FAILED;
// The sign-on record names no known account.
constexpr int32_t kSsoRefused = GATE_RES_ERROR_VER;
// The session's cookie is not valid.
constexpr int32_t kNotSignedIn = GATE_RES_ERROR_COOKIE;
// The limit counts bytes of the encoded password, not characters. 128 bytes still pass in login,
// while 129 are refused as unusable.
constexpr int kMaxPasswordBytes = 128;

// Compares without stopping at the first difference, so the time taken says nothing about the password.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // A difference in length is recorded before any byte is looked at, so "abc" against "abcd"
    // fails although the three shared bytes agree. The loop runs to the shorter length, which
    // keeps both reads in range.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const int count = qMin(a.size(), b.size());
    for (int i = 0; i < count; ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

// The caller holds m_mutex. The session is replaced as a whole, so a field added to it falls back
// to its default here unless it is carried over by hand like the ones below.
void SimEngine::resetSessionLocked()
{
    Session fresh;
    fresh.initialised = m_session.initialised;
    fresh.started = m_session.started;
    fresh.speakerOn = m_session.speakerOn;
    fresh.micOn = m_session.micOn;
    // Taken from the world's zones as they are now, not copied from the session that ends.
    fresh.knownServers = knownServersLocked();
    m_session = fresh;
    // A sign-in that waited for the world ends with the session.
    m_signInAfterWorld = nullptr;
    // Work started for the old session carries the epoch of its time. Raising both numbers makes
    // settleGuard turn down late login answers, and makes privateReply and chatScriptStep stop.
    ++m_loginEpoch;
    ++m_roomEpoch;
}

// Maps zone ids to server ids; the caller holds m_mutex. A zone with server id 0 gets no entry,
// and of two zones with the same id the later one wins.
QHash<uint32_t, uint32_t> SimEngine::knownServersLocked() const
{
    QHash<uint32_t, uint32_t> known;
    for (const SimZone &zone : std::as_const(m_world.zones)) {
        if (zone.serverId != 0)
            known.insert(zone.zoneId, zone.serverId);
    }
    return known;
}

// Fills the session for an accepted user but leaves its state alone. The guard from settleGuard
// moves it to SignedIn when the gate login answer passes, so until then the getters for login time
// and gate session still return 0.
void SimEngine::beginSessionLocked(const SimUser &user)
{
    m_session.userId = user.userId;
    m_session.loginTime = int32_t(QDateTime::currentSecsSinceEpoch());
    m_session.cookieVersion = uint64_t(m_session.loginTime);
    // Two draws make one 64-bit number: one is shifted into the upper half, the other fills the
    // lower.
    m_session.gateSession = (uint64_t(m_random()) << 32) | m_random();
    // A fresh cookie per session: 32 hexadecimal characters.
    m_session.cookie.clear();
    // Each round adds one byte as two digits. The padding matters for small values: 10 becomes
    // "0a" and not "a", which keeps the cookie at 32 characters.
    for (int i = 0; i < 16; ++i)
        m_session.cookie += QByteArray::number(uint(m_random() & 0xFF), 16).rightJustified(2, '0');
    m_session.saved = user.savedZones;
    m_session.recent = user.recentZones;
}

// The guard compares the epoch it was made with to the current one, so the answer of a stopped or
// replaced login returns false and cannot change the state. An accepted login sends two notices:
// the first leaves the state as it is, the gate login signs the user in. The guard locks m_mutex
// itself, so it must not run while the caller holds it.
SimEngine::Guard SimEngine::settleGuard(uint64_t epoch, bool accepted)
{
    // The last answer settles the session: signed in with the gate login, signed out with a refusal.
    return [this, epoch, accepted](const SimNotice &notice) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loginEpoch.load() != epoch)
            return false;
        if (!accepted)
            m_session.state = Session::SignedOut;
        else if (notice.code() == C_GATE_LOGIN_MSG)
            m_session.state = Session::SignedIn;
        return true;
    };
}

// Login needs both this call and start. The fault is copied under the mutex and written to the log
// after its release.
bool SimEngine::initApp(EngineLogCallback log, uint32_t platformVersion)
{
    QString fault;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loadSettings();
        m_session.initialised = true;
        m_appLog = log;
        m_platformVersion = platformVersion;
        // A world put in place before the client handed over its log has its fault told now; one put in place
        // later tells it itself.
        fault = m_worldFault;
    }
    engineLog(QStringLiteral("simulated engine initialised, platform version %1").arg(platformVersion));
    if (!fault.isEmpty())
        engineLog(QStringLiteral("no world: %1").arg(fault));
    return true;
}

// Pending client work is dropped before the mutex is taken, since such jobs lock the same mutex.
// Afterwards initApp and start are both needed again before a login can begin.
void SimEngine::uninitApp()
{
    m_worker.dropOwner(Owner::ClientApp);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The reset carries both flags over, so they have to be cleared separately.
    resetSessionLocked();
    m_session.initialised = false;
    m_session.started = false;
}

// Does not ask whether initApp has run. The two flags are checked together at sign-in, so the
// calls may come in either order.
bool SimEngine::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    m_session.started = true;
    return true;
}

// A result of 0 only says that the login has begun; whether it is accepted comes later as a
// notice. The other codes are returned at once, with no notice and with the session unchanged.
int32_t SimEngine::login(const QString &account, const QByteArray &password)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_session.initialised || !m_session.started)
        return kLoginNotReady;
    if (account.trimmed().isEmpty())
        return kLoginNoAccount;
    if (password.isEmpty() || password.size() > kMaxPasswordBytes)
        return kLoginNoPassword;
    if (m_session.state != Session::SignedOut)
        return kLoginBusy;

    // Set before the world is looked at, for two reasons: a second login meanwhile gets
    // kLoginBusy, and the stored sign-in runs only if it still finds this state.
    m_session.state = Session::SigningIn;
    // The account and password are captured by value, because this call returns before the world
    // is ready.
    if (waitsForWorldLocked([this, account, password](
                                std::unique_lock<std::mutex> &waited) { answerLogin(waited, account, password); })) {
        const Guard guard = loginGuard();
        lock.unlock();
        engineLog(QStringLiteral("login of %1 waits for the world").arg(account.trimmed().left(64)));
        answer(Owner::ClientApp, { resultAnswer(C_LOGIN_MSG, SIM_WORLD_READING) }, guard);
        return 0;
    }
    // The world is in place, so the answer is made on this thread. The lock goes in held and comes
    // back released.
    answerLogin(lock, account, password);
    return 0;
}

// Expects the lock held and releases it before logging and answering. It is reached from login
// directly or, when the world was still being read, from the stored sign-in. The user pointer
// leads into the world's data, so everything needed from it is read before the unlock.
void SimEngine::answerLogin(std::unique_lock<std::mutex> &lock, const QString &account, const QByteArray &password)
{
    const SimUser *user = m_world.account(account);
    // An unknown account ends the test before the password is read. The world keeps the password
    // as text, so it is turned into UTF-8 to match the bytes given.
    const bool accepted = user && sameSecret(user->password.toUtf8(), password);
    const bool noWorld = !m_worldFault.isEmpty();
    // Raising the epoch gives this attempt a number of its own: if it was 4, this guard holds 5
    // and guards made with 4 no longer pass. It must be raised before the guard is made, or the
    // guard would turn down its own answers.
    const Guard settle = settleGuard(++m_loginEpoch, accepted);
    QList<SimNotice> notices;
    if (!accepted) {
        notices.append(resultAnswer(C_LOGIN_MSG, noWorld ? SIM_WORLD_NOT_LOADED : kLoginRefused));
    } else {
        beginSessionLocked(*user);
        // The order counts: settleGuard signs the user in at the gate login answer, so that one
        // comes last.
        notices << signInAnswer(C_LOGIN_MSG, user->userId) << signInAnswer(C_GATE_LOGIN_MSG, user->userId);
    }
    const QString name = account.trimmed().left(64);
    lock.unlock();
    if (noWorld)
        engineLog(QStringLiteral("login of %1 refused: there is no world").arg(name));
    else
        engineLog(accepted ? QStringLiteral("login of %1 accepted").arg(name)
                           : QStringLiteral("login of %1 refused").arg(name));
    answer(Owner::ClientApp, notices, settle);
}

// False means the world is ready and the caller, still holding the lock, must answer by itself.
// True means the sign-in is stored for later. There is room for one only; the callers ensure this
// by starting from SignedOut alone.
bool SimEngine::waitsForWorldLocked(std::function<void(std::unique_lock<std::mutex> &)> signIn)
{
    if (m_worldReady)
        return false;
    // Run by the thread that reads the world, once it is in place; a sign-in stopped meanwhile was dropped.
    m_signInAfterWorld = [this, signIn] {
        // The stored function takes the mutex itself, so it must be called without it. The lock is
        // passed on because the sign-in has to release it before answering.
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_session.state == Session::SigningIn)
            signIn(lock);
    };
    return true;
}

// Works only while a sign-in is under way; a user already signed in is not signed out by it. The
// reset also drops a sign-in waiting for the world and outdates the guard of one already answered.
bool SimEngine::stopLogin()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SigningIn)
        return false;
    resetSessionLocked();
    return true;
}

// False means nothing was begun: no record, engine not ready, or a session in use. After true the
// outcome follows as a notice, even when the sign-in is refused.
bool SimEngine::ssoLogin(const SsoLoginRecord *record)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!record || !m_session.initialised || !m_session.started || m_session.state != Session::SignedOut)
        return false;
    // The user name field holds at most 16 units and need not end with a zero.
    int units = 0;
    // The count is tested before the unit is read, so a name that fills all 16 units ends at 16
    // without a read past the field.
    while (units < 16 && record->username[units] != 0)
        ++units;
    const QString name = QString::fromUtf16(record->username, units);
    const uint64_t claimedId = uint64_t(record->userid);
    m_session.state = Session::SigningIn;
    // Only the name and the id are kept while the sign-in waits for the world, not the record's tickets.
    if (!waitsForWorldLocked([this, name, claimedId](
                                 std::unique_lock<std::mutex> &waited) { answerSsoLogin(waited, name, claimedId); })) {
        answerSsoLogin(lock, name, claimedId);
        return true;
    }
    const Guard guard = loginGuard();
    lock.unlock();
    answer(Owner::ClientApp, { resultAnswer(C_SSO_LOGIN_MSG, SIM_WORLD_READING) }, guard);
    return true;
}

void SimEngine::answerSsoLogin(std::unique_lock<std::mutex> &lock, const QString &name, uint64_t claimedId)
{
    const SimUser *user = m_world.account(name);
    // An id of 0 claims nothing, and the name alone decides. Otherwise both must agree: a name
    // that belongs to user 1001 is refused with a claimed id of 1002.
    const bool accepted = user && (claimedId == 0 || claimedId == user->userId);
    const Guard settle = settleGuard(++m_loginEpoch, accepted);
    QList<SimNotice> notices;
    if (!accepted) {
        notices.append(resultAnswer(C_SSO_LOGIN_MSG, m_worldFault.isEmpty() ? kSsoRefused : SIM_WORLD_NOT_LOADED));
    } else {
        beginSessionLocked(*user);
        notices << signInAnswer(C_SSO_LOGIN_MSG, user->userId) << signInAnswer(C_GATE_LOGIN_MSG, user->userId);
    }
    lock.unlock();
    answer(Owner::ClientApp, notices, settle);
}

// Without a signed-in user the call still returns true; the refusal travels in the answer as
// kNotSignedIn.
bool SimEngine::reqChannelList()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    QList<SimNotice> notices { channelListAnswer(
        m_session.state == Session::SignedIn ? 0 : kNotSignedIn, zoneCountLocked(ZoneList::Public)) };
    // The world's pop-ups follow the first channel list of a session, when the hall is there to show them.
    if (m_session.state == Session::SignedIn && !m_session.sysPopsSent) {
        // Set under the same lock that tests it, so two requests close together cannot both send
        // the pop-ups.
        m_session.sysPopsSent = true;
        notices << sysPopNoticesLocked();
        if (m_world.signedInElsewhere != 0)
            notices << resultAnswer(m_world.signedInElsewhere, 0);
    }
    lock.unlock();
    answer(Owner::ClientApp, notices, loginGuard());
    return true;
}

// On false the record is left as it was.
bool SimEngine::getMyInfo(UserRecord *record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimUser *user = me();
    if (!record || !user)
        return false;
    fillUser(record, *user);
    return true;
}

// The state has to be tested because beginSessionLocked stores the time before the sign-in is
// settled.
int32_t SimEngine::loginTime()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.state == Session::SignedIn ? m_session.loginTime : 0;
}

uint64_t SimEngine::gateSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.state == Session::SignedIn ? m_session.gateSession : 0;
}

// Loads nothing: it only confirms that the id is that of the signed-in user.
bool SimEngine::loadUserData(uint64_t userId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.state == Session::SignedIn && userId == m_session.userId;
}

// Each option call loads the settings first, so options can be used before initApp or start has
// run.
bool SimEngine::optionFlag(const char *key, bool fallback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    return m_settings.flag(QLatin1String(key), fallback);
}

// The caller gets no result; a value that could not be stored shows only in the log.
void SimEngine::setOptionFlag(const char *key, bool value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    QString why;
    if (!m_settings.setFlag(QLatin1String(key), value, &why))
        optionNotStored(key, why);
}

void SimEngine::optionNotStored(const char *key, const QString &why)
{
    const QString line
        = QStringLiteral("settings: %1 not stored in %2: %3").arg(QLatin1String(key), m_settings.path(), why);
    // Before initApp the engine has no log of the client's to write to.
    if (m_appLog)
        engineLog(line);
    else
        qWarning("simulated engine: %s", qPrintable(line));
}

int SimEngine::optionInteger(const char *key, int fallback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    return m_settings.integer(QLatin1String(key), fallback);
}

void SimEngine::setOptionInteger(const char *key, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    QString why;
    if (!m_settings.setInteger(QLatin1String(key), value, &why))
        optionNotStored(key, why);
}

QString SimEngine::optionText(const char *key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    return m_settings.text(QLatin1String(key));
}

void SimEngine::setOptionText(const char *key, const QString &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    loadSettings();
    QString why;
    if (!m_settings.setText(QLatin1String(key), value, &why))
        optionNotStored(key, why);
}

// Types other than 0 and 1 are ignored. Both switches outlive a session, as resetSessionLocked
// carries them over.
void SimEngine::setDeviceOn(int32_t type, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (type == 0)
        m_session.speakerOn = on;
    else if (type == 1)
        m_session.micOn = on;
}

// The speaker (type 0) has a level only while somebody else speaks, the microphone (type 1) only
// while the user does. With no room, no speaker or the device off, the result is 0.
uint32_t SimEngine::deviceLevel(int32_t type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    if (room.zoneId == 0 || room.speaker == 0)
        return 0;
    // A value of 0 or more is reported as it stands, which makes the level repeatable; a negative
    // one asks for random levels.
    const int fixed = m_world.deviceLevel;
    // The random level lies between 20 and 79: a draw of 125 leaves 5 after the division by 60 and
    // gives 25.
    if (type == 0 && m_session.speakerOn && room.speaker != m_session.userId)
        return fixed >= 0 ? uint32_t(fixed) : 20 + m_random() % 60;
    if (type == 1 && m_session.micOn && room.speaker == m_session.userId)
        return fixed >= 0 ? uint32_t(fixed) : 10 + m_random() % 50;
    return 0;
}

// An unknown gift and one with a count of 0 both give 0, so the caller cannot tell them apart.
uint64_t SimEngine::giftCount(uint64_t giftId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimGift &gift : m_world.gifts) {
        if (gift.giftId == giftId)
            return gift.count;
    }
    return 0;
}

uint64_t SimEngine::giftWaitTime(uint64_t giftId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const SimGift &gift : m_world.gifts) {
        if (gift.giftId == giftId)
            return gift.waitSeconds;
    }
    return 0;
}

// Must come after sign-in and before gateLogin. The gate user id is cleared first and set again
// only when the user id and cookie match the session, so after a record that does not match
// gateLogin refuses.
void SimEngine::setGateLoginInfo(const GateLoginRecord *record, EngineLogCallback log)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_propLog = log;
    m_session.gateUserId = 0;
    // The raw bytes are kept whether or not they match the session; a null record empties them.
    m_gateLoginRecord
        = record ? QByteArray(reinterpret_cast<const char *>(record->bytes), sizeof record->bytes) : QByteArray();
    if (!record || m_session.state != Session::SignedIn)
        return;
    using R = GateLoginRecord;
    const NoticeReader fields(record, int(sizeof *record));
    const uint64_t userId = fields.value<uint64_t>(R::kUserIdOffset);
    const uint32_t cookieLength = fields.value<uint32_t>(R::kCookieLengthOffset);
    // The read is capped at kCookieMax, but the check below uses the length as given, so a longer
    // claim is refused and not matched on its first part.
    const QByteArray cookie = fields.bytes(R::kCookieOffset, int(qMin<uint32_t>(cookieLength, R::kCookieMax)));
    if (userId == m_session.userId && cookieLength <= uint32_t(R::kCookieMax) && cookie == m_session.cookie)
        m_session.gateUserId = userId;
}

QByteArray SimEngine::lastGateLoginRecord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gateLoginRecord;
}

// The new cookie counts from the next setGateLoginInfo on; a gate user id already confirmed stays.
bool SimEngine::setSessionCookie(const QByteArray &cookie)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    m_session.cookie = cookie;
    return true;
}

// Ends only the audio side. The user remains signed in and the gate user id stays, so gateLogin
// can follow again without a new record.
void SimEngine::uninitAudioApp()
{
    m_worker.dropOwner(Owner::AudioApp);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.gateLoggedIn = false;
    m_session.msgsrvLoggedIn = false;
    m_session.following.clear();
}

// Needs a signed-in user whose record setGateLoginInfo has matched. It opens the way for
// msgsrvLogin, which in turn opens the subscription calls.
uint32_t SimEngine::gateLogin()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn || m_session.gateUserId != m_session.userId)
        return uint32_t(kLoginRefused);
    m_session.gateLoggedIn = true;
    lock.unlock();
    answer(Owner::AudioApp, { msgsrvLoginNotice() }, loginGuard());
    return 0;
}

uint32_t SimEngine::msgsrvLogin()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_session.gateLoggedIn)
        return uint32_t(kNotSignedIn);
    m_session.msgsrvLoggedIn = true;
    // The message server names the anchors the hall lists.
    const SimNotice anchors = anchorIdsNoticeLocked();
    lock.unlock();
    answer(Owner::AudioApp, { anchors }, loginGuard());
    return 0;
}

// False means that the world offers no update; true means that an answer follows. No sign-in is
// needed.
bool SimEngine::startUpdate()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_world.update.offered)
        return false;
    // A result that is not 0 means the check was answered: the forced flag, then the newest version.
    const SimNotice notice = versionCheckAnswer(m_world.update.forced, m_world.update.version);
    lock.unlock();
    answer(Owner::ClientApp, { notice }, loginGuard());
    return true;
}

bool SimEngine::orderButtonStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.msgsrvLoggedIn;
}

// An anchor the world does not know counts 0 followers. The user's own subscription is added on
// top: 100 in the world become 101 when he follows.
int32_t SimEngine::orderStatus(uint64_t anchorId, uint64_t *subscribed, uint64_t *count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t followers = 0;
    for (const SimAnchor &anchor : m_world.anchors) {
        if (anchor.userId == anchorId)
            followers = anchor.followers;
    }
    const bool following = m_session.following.contains(anchorId);
    // A refused call still fills the counts: a caller believes them only when the call succeeds.
    if (subscribed)
        *subscribed = following ? 1 : 0;
    if (count)
        *count = followers + (following ? 1 : 0);
    return m_session.msgsrvLoggedIn ? 0 : -1;
}

// An anchor id the world does not list is still accepted. The world's own figure is never changed
// here, so subscribing twice to an anchor with 100 followers reports 101 both times, and
// unsubscribing reports 100.
int32_t SimEngine::subscribe(uint64_t anchorId, bool on)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_session.msgsrvLoggedIn || anchorId == 0)
        return -1;
    if (on)
        m_session.following.insert(anchorId);
    else
        m_session.following.remove(anchorId);
    uint64_t followers = 0;
    for (const SimAnchor &anchor : m_world.anchors) {
        if (anchor.userId == anchorId)
            followers = anchor.followers;
    }
    // Subscribed (6103) and unsubscribed (6104) carry the anchor's subscriber count.
    const SimNotice notice = orderStatusNotice(on, followers + (on ? 1 : 0));
    lock.unlock();
    answer(Owner::AudioApp, { notice }, loginGuard());
    return 0;
}

} // namespace zelsim

// Rights of the room's operations, the manager's queue operations, system information and the mic card.
#include "engine/sim/SimEngine.h"

#include "engine/include/ByteWriter.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/OperatorRights.h"
#include "engine/sim/SimNotices.h"

#include <QFile>

#include <array>
#include <cstring>

namespace zelsim {

namespace {

// The identity must be above this: 3 is refused, 4 may change the queue.
constexpr uint32_t kQueueOperator = 3;
// Here the limit itself is enough: 128 passes, 127 does not.
constexpr uint32_t kSystemIdentity = 128;

// Queue operation codes.
enum QueueCode : uint8_t {
    // operateMicQueue() accepts codes from AddTime to Enqueue as one range, so a new code outside
    // these two ends is refused until that check changes too.
    AddTime = 1,
    Remove = 2,
    Clear = 3,
    MoveUp = 4,
    MoveDown = 5,
    MoveToSecond = 6,
    Enqueue = 7,
};

// The table of the common reflected CRC-32, one entry for each byte value. It is built on the
// first call, and the language makes that happen once even when threads meet here.
const std::array<uint32_t, 256> &crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One turn per bit, lowest first. For i = 128 seven turns shift it down to 1, and the
            // eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Carries a running value and leaves out the starting value and the final inversion, so chunks can
// follow one another and give the same result as one long run. The caller adds both.
uint32_t crcStep(uint32_t crc, const QByteArray &bytes)
{
    const auto &table = crcTable();
    for (const char byte : bytes)
        crc = table[(crc ^ uint8_t(byte)) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t crcOf(const QByteArray &bytes)
{
    return crcStep(0xFFFFFFFFu, bytes) ^ 0xFFFFFFFFu;
}

} // namespace

// 0 means no checksum: an empty path, a file that does not open, or an empty file. Callers that
// need a value other than 0 set the lowest bit themselves.
uint32_t SimEngine::fileCrc(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    // Read in pieces, so a large file is never held whole in memory. A read that yields nothing
    // ends the loop, because after a read error atEnd() may stay false.
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        crc = crcStep(crc, chunk);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Asks about the room the session is in; outside a room the zone is 0 and the answer is a refusal.
int32_t SimEngine::rightResultLocked(Right right, uint64_t operatorId, uint64_t groupId, uint64_t targetId) const
{
    return rightResultLocked(right, m_session.room.zoneId, operatorId, groupId, targetId);
}

// Gives 0 or GATE_NO_PERMISSIONS. The operator has to be the signed-in user himself, and the
// caller holds the mutex.
int32_t SimEngine::rightResultLocked(
    Right right, uint32_t zoneId, uint64_t operatorId, uint64_t groupId, uint64_t targetId) const
{
    const Room &room = m_session.room;
    const uint64_t myId = m_session.userId;
    if (m_session.state != Session::SignedIn || zoneId == 0 || !m_world.zone(zoneId) || operatorId != myId)
        return GATE_NO_PERMISSIONS;
    const uint32_t mine = identityIn(zoneId, myId);
    bool allowed = false;
    switch (right) {
    case Right::Zone:
        allowed = OperatorRights::mayChangeZone(mine);
        break;
    case Right::Group:
        // The current group counts just when the zone asked about is the current room; for another
        // zone 0 is passed in its place.
        allowed = OperatorRights::mayChangeGroup(mine, groupId, zoneId == room.zoneId ? room.groupId : 0);
        break;
    case Right::MicQueue:
        allowed = mine > kQueueOperator;
        break;
    case Right::System:
        allowed = mine >= kSystemIdentity;
        break;
    }
    // Acting on somebody else takes a strictly higher identity: 5 may act on 4, but 4 not on 4. A
    // target of 0 means nobody, and acting on oneself needs no comparison.
    if (allowed && targetId != 0 && targetId != myId)
        allowed = mine > identityIn(zoneId, targetId);
    return allowed ? 0 : GATE_NO_PERMISSIONS;
}

// Replaces the room's queue with the group's, keeping the order but dropping users who are not
// present: 7, 8, 9 with 8 away becomes 7, 9. The old queue is gone even when nothing is left and
// no notice is returned.
QList<SimNotice> SimEngine::groupQueueNoticesLocked(const SimGroup &group)
{
    Room &room = m_session.room;
    room.micQueue.clear();
    for (const uint64_t userId : group.micQueue) {
        if (room.groupUsers.value(group.groupId).contains(userId))
            room.micQueue.append(userId);
    }
    if (room.micQueue.isEmpty())
        return {};
    return { micQueueNotice() };
}

// Returns true for a refusal too; the client learns the outcome from the notices. The right is
// checked before the request, so a user without it gets GATE_NO_PERMISSIONS even for a bad code.
bool SimEngine::operateMicQueue(uint32_t zoneId, uint64_t groupId, uint64_t operatorId, uint64_t targetId, uint8_t code)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Room &room = m_session.room;
    QList<uint64_t> &queue = room.micQueue;
    // Clearing concerns no single user, so a target id sent along must not bring in the comparison
    // of identities.
    const uint64_t target = code == Clear ? 0 : targetId;
    int32_t result = rightResultLocked(Right::MicQueue, operatorId, groupId, target);
    // -1 when the target is not queued. The checks below let that through for Enqueue and Clear
    // alone, so removeAt() and move() get a real place.
    const int place = queue.indexOf(targetId);
    if (result == 0) {
        const bool inGroup = room.groupUsers.value(room.groupId).contains(targetId);
        if (zoneId != room.zoneId || groupId != room.groupId || code < AddTime || code > Enqueue)
            result = GATE_OPERATE_ERROR;
        else if (code == Enqueue && (!inGroup || place >= 0))
            result = GATE_OPERATE_ERROR;
        else if (code != Enqueue && code != Clear && place < 0)
            result = GATE_OPERATE_ERROR;
    }
    if (result != 0) {
        const SimNotice refused = operateRefusal(result, zoneId, groupId, targetId);
        lock.unlock();
        answer(Owner::ClientApp, { refused }, roomGuard());
        return true;
    }
    switch (code) {
    case Enqueue:
        queue.append(targetId);
        break;
    case Remove:
        queue.removeAt(place);
        break;
    case Clear:
        queue.clear();
        break;
    case MoveUp:
        // The first in the queue stays where he is, and the operation is still answered as done.
        if (place > 0)
            queue.move(place, place - 1);
        break;
    case MoveDown:
        if (place + 1 < queue.size())
            queue.move(place, place + 1);
        break;
    case MoveToSecond:
        // Index 1 is the second place. From A, B, C, D, moving D gives A, D, B, C; the first two
        // stay, so the one at the front is not pushed back.
        if (place > 1)
            queue.move(place, 1);
        break;
    // Passes the same checks and is announced, but leaves the queue as it is.
    case AddTime:
    default:
        break;
    }
    // Built before the lock is released, so the queue sent is the one this operation left.
    const QList<SimNotice> notices { micQueueOperateNotice(operatorId, targetId, code), micQueueNotice() };
    const Guard guard = roomGuard();
    lock.unlock();
    answer(Owner::ClientApp, notices, guard);
    return true;
}

bool SimEngine::reqSysInfo(uint64_t userId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const Room &room = m_session.room;
    // Target 0: the right alone decides, and the identity of the user asked about is not compared.
    int32_t result = rightResultLocked(Right::System, m_session.userId, room.groupId, 0);
    const SimUser *user = m_world.user(userId);
    const uint64_t groupId = groupOfLocked(userId);
    if (result == 0 && (!user || groupId == 0))
        result = GATE_USER_NOT_IN_GROUP;
    // Starts as the refusal and is replaced on success. A result of 0 also proves that the user
    // was found, so he can be read below.
    SimNotice notice = operateRefusal(result, room.zoneId, room.groupId, userId);
    if (result == 0)
        notice = sysInfoNotice(QStringLiteral("%1 (%2): level %3, group %4")
                                   .arg(user->nickname)
                                   .arg(userId)
                                   .arg(user->level)
                                   .arg(groupId)
                                   .toUtf8());
    lock.unlock();
    answer(Owner::ClientApp, { notice }, roomGuard());
    return true;
}

bool SimEngine::userLevel(uint64_t userId, MicCardRecord *card)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const SimUser *user = m_world.user(userId);
    if (!card || !user)
        return false;
    // Copied under the lock, so the picture files below are read without holding up the rest of
    // the engine.
    const QList<uint32_t> pictures = user->cardPictures;
    const QList<uint32_t> deleted = user->deletedCardPictures;
    const uint64_t level = user->micLevel;
    const uint64_t level2 = user->micLevel2;
    lock.unlock();
    std::memset(card, 0, sizeof(MicCardRecord));
    ByteWriter w(card, int(sizeof(MicCardRecord)));
    w.u64(MicCardRecord::kUserIdOffset, userId);
    // Each slot's checksum is that of the picture the client has for it; a missing picture has none.
    const QString folder = pictureFolder() + QStringLiteral("/mic/");
    // Empty slots keep their place: pictures 5, 0, 9 put 9 in slot 2, eight bytes after the first,
    // and leave slot 1 zero. Pictures beyond kSlots are left out.
    for (int slot = 0; slot < pictures.size() && slot < MicCardRecord::kSlots; ++slot) {
        const uint32_t picture = pictures.at(slot);
        if (picture == 0)
            continue;
        w.u32(MicCardRecord::kPictureOffset + 4 * slot, picture);
        // A deleted picture keeps its id in the record while its checksum stays 0.
        if (deleted.contains(picture))
            continue;
        // A picture the client has not fetched yet still has its checksum on the server: that of its name.
        const QString name = QStringLiteral("%1_%2.png").arg(userId).arg(picture);
        uint32_t checksum = fileCrc(folder + name);
        // The lowest bit is set because a checksum of 0 would read as no picture.
        if (checksum == 0)
            checksum = crcOf(name.toUtf8()) | 1u;
        w.u32(MicCardRecord::kChecksumOffset + 4 * slot, checksum);
    }
    w.u64(MicCardRecord::kLevelOffset, level);
    w.u64(MicCardRecord::kLevel2Offset, level2);
    return true;
}

// On false the caller's list is untouched; otherwise its old entries are replaced, and a user
// without awards leaves it empty.
bool SimEngine::userAwards(uint64_t userId, std::vector<UserAward> *awards)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const SimUser *user = m_world.user(userId);
    if (!awards || !user)
        return false;
    awards->clear();
    for (const auto &award : user->awards)
        awards->push_back(UserAward { award.first, award.second });
    return true;
}

} // namespace zelsim

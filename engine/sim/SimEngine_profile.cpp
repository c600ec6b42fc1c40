// The account: the own profile, leaving a member room, the user's and a room's picture, the mic-card pictures and
// reports. Every change is checked here, so a refusal reaches the client as the engine's own answer.
#include "engine/sim/SimEngine.h"

#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"

#include "platform/files/StorePicture.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace zelsim {

namespace {

// Bits of setUserInfo's mask.
constexpr uint32_t kSexBit = 1;
constexpr uint32_t kSignatureBit = 2;
constexpr uint32_t kBirthDateBit = 4;
constexpr uint32_t kNicknameBit = 8;
constexpr uint32_t kLocationBit = 16;
// Mic-card position p is open from level 5 * p.
constexpr uint64_t kLevelsPerPosition = 5;

// Keeps a copy of a picture in a folder of the picture folder; false when it cannot. The copy replaces the old
// picture only once it is whole, so a failed copy leaves the old one.
bool keepPicture(const QString &path, const QString &folder, const QString &name)
{
    return StorePicture::copy(path, pictureFolder() + QLatin1Char('/') + folder + QLatin1Char('/') + name);
}

// The public list shows a room by its cover, a wide picture the platform makes from the room's picture: the
// picture scaled to fill it, the middle kept. False when the picture cannot be read or the cover not written.
bool makeCover(const QString &path, uint32_t zoneId)
{
    const QSize size(320, 180);
    const QImage picture(path);
    if (picture.isNull())
        return false;
    const QImage filled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cover
        = filled.copy(QRect(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size));
    return StorePicture::write(cover, pictureFolder() + QStringLiteral("/room/%1_cover.png").arg(zoneId));
}

// Whole years from the birth date to today; 0 without a date, or for one still to come.
uint32_t ageOn(const QDate &today, const QByteArray &birthDate)
{
    const QDate born = QDate::fromString(QString::fromUtf8(birthDate), QStringLiteral("yyyy-MM-dd"));
    if (!born.isValid() || born > today)
        return 0;
    int years = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return uint32_t(years);
}

} // namespace

QByteArray SimEngine::imageKind(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() <= 0 || info.size() > kMaxImageBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(8);
    if (head == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return QByteArrayLiteral("png");
    if (head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return QByteArrayLiteral("jpg");
    return QByteArray();
}

bool SimEngine::setUserInfo(uint32_t mask, uint32_t sex, const QString &signature, const QByteArray &birthDate,
    const QString &nickname, const QString &location)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn || !m_world.user(m_session.userId))
        return false;
    int32_t result = 0;
    // A birth date is a calendar date as "yyyy-MM-dd", today at the latest; an empty one clears it.
    const QDate today = QDate::currentDate();
    const QDate born = QDate::fromString(QString::fromUtf8(birthDate), QStringLiteral("yyyy-MM-dd"));
    if ((mask & kBirthDateBit) && !birthDate.isEmpty() && (!born.isValid() || born > today))
        result = GATE_OPERATE_ERROR;
    if (result == 0) {
        SimUser &user = m_world.users[m_world.userAt.value(m_session.userId)];
        if (mask & kSexBit)
            user.sex = sex;
        if (mask & kSignatureBit)
            user.signature = signature;
        // The service keeps the age with the birth date.
        if (mask & kBirthDateBit) {
            user.birthDate = birthDate;
            user.age = ageOn(today, birthDate);
        }
        if (mask & kNicknameBit)
            user.nickname = nickname;
        if (mask & kLocationBit)
            user.location = location;
    }
    lock.unlock();
    answer(Owner::ClientApp, { saveUserDataAnswer(result) }, loginGuard());
    return true;
}

bool SimEngine::releaseMemberZone(uint32_t zoneId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn)
        return false;
    SimZone *zone = m_world.zoneToChange(zoneId);
    int32_t result = 0;
    if (!zone)
        result = IDS_ROOM_NOEXISTED;
    else if (zone->identityOf(m_session.userId) == 0)
        result = GATE_NO_PERMISSIONS;
    else if (zone->ownerId == m_session.userId)
        result = GATE_OPERATE_ERROR; // an owner keeps his room
    else
        zone->identities.remove(m_session.userId);
    lock.unlock();
    answer(Owner::ClientApp, { deleteZoneAnswer(result, zoneId) }, loginGuard());
    return true;
}

bool SimEngine::uploadUserImage(const QString &path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const QByteArray kind = imageKind(path);
    if (m_session.state != Session::SignedIn || !m_world.user(m_session.userId) || kind.isEmpty())
        return false;
    const uint64_t userId = m_session.userId;
    int32_t result = GATE_OPERATE_ERROR;
    if (keepPicture(path, QStringLiteral("user"), QStringLiteral("%1.%2").arg(userId).arg(QString::fromLatin1(kind)))) {
        SimUser &user = m_world.users[m_world.userAt.value(userId)];
        user.pictureExtension = kind;
        user.pictureId = fileCrc(path) | 1u;
        result = 0;
    }
    lock.unlock();
    answer(Owner::ClientApp, { userImageAnswer(result, userId) }, loginGuard());
    return true;
}

bool SimEngine::uploadRoomImage(uint32_t zoneId, const QString &path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const QByteArray kind = imageKind(path);
    if (m_session.state != Session::SignedIn || kind.isEmpty())
        return false;
    SimZone *zone = m_world.zoneToChange(zoneId);
    // A room's picture is the room managers' (the zone right).
    int32_t result = zone ? rightResultLocked(Right::Zone, zoneId, m_session.userId, 0, 0) : IDS_ROOM_NOEXISTED;
    if (result == 0
        && !keepPicture(
            path, QStringLiteral("room"), QStringLiteral("%1.%2").arg(zoneId).arg(QString::fromLatin1(kind))))
        result = GATE_OPERATE_ERROR;
    if (result == 0)
        zone->pictureExtension = QString::fromLatin1(kind);
    // The old cover would go on showing the old picture in the public list.
    const bool covered = result == 0 && makeCover(path, zoneId);
    lock.unlock();
    QList<SimNotice> notices { roomImageAnswer(result, zoneId) };
    if (covered)
        notices.append(roomCoverReadyNotice(zoneId));
    answer(Owner::ClientApp, notices, loginGuard());
    return true;
}

int32_t SimEngine::uploadMicCardImage(int32_t pictureId, const QString &path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn || !m_world.user(m_session.userId) || imageKind(path).isEmpty())
        return -1;
    SimUser &user = m_world.users[m_world.userAt.value(m_session.userId)];
    const int position = user.cardPictures.indexOf(uint32_t(pictureId));
    if (position < 0 || uint64_t(position) > user.micLevel / kLevelsPerPosition)
        return -1;
    // The card shows every picture as PNG, whatever file it came from.
    const QString name = QStringLiteral("%1_%2.png").arg(user.userId).arg(uint32_t(pictureId));
    const int32_t result = keepPicture(path, QStringLiteral("mic"), name) ? 0 : GATE_OPERATE_ERROR;
    if (result == 0)
        user.deletedCardPictures.removeAll(uint32_t(pictureId));
    lock.unlock();
    answer(Owner::ClientApp, { micardPictureAnswer(C_MICARD_UPLOAD_MSG, result, uint32_t(pictureId)) }, loginGuard());
    return 0;
}

bool SimEngine::deleteMicCardImage(int32_t pictureId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn || !m_world.user(m_session.userId))
        return false;
    SimUser &user = m_world.users[m_world.userAt.value(m_session.userId)];
    const int position = user.cardPictures.indexOf(uint32_t(pictureId));
    int32_t result = 0;
    if (position < 0 || uint64_t(position) > user.micLevel / kLevelsPerPosition) {
        result = GATE_NO_PERMISSIONS;
    } else {
        QFile::remove(pictureFolder() + QStringLiteral("/mic/%1_%2.png").arg(user.userId).arg(uint32_t(pictureId)));
        if (!user.deletedCardPictures.contains(uint32_t(pictureId)))
            user.deletedCardPictures.append(uint32_t(pictureId));
    }
    lock.unlock();
    answer(Owner::ClientApp, { micardPictureAnswer(C_MICARD_DELETE_MSG, result, uint32_t(pictureId)) }, loginGuard());
    return true;
}

bool SimEngine::sendReport(uint64_t userId, uint32_t zoneId, const QString &path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_session.state != Session::SignedIn || imageKind(path).isEmpty())
        return false;
    // A report is about somebody of the room the user is in.
    const int32_t result
        = zoneId != 0 && zoneId == m_session.room.zoneId && m_world.user(userId) ? 0 : GATE_OPERATE_ERROR;
    lock.unlock();
    answer(Owner::ClientApp, { reportAnswer(result) }, roomGuard());
    return true;
}

} // namespace zelsim

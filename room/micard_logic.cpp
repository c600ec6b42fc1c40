/*
 * Drives the mic-card page by script: calls from the room and engine notices change the stored
 * state, and the page is told the result. setSpeaker, setMicMode and setChipIn set what micState
 * works from, showMicState sends that state, and refresh sends the parts of the card. Scripts
 * leave through run, which drops them while there is no view, so load_finish sends the state again
 * once the page has loaded. Reports take their own path: report opens the window, sendreporthandle
 * marks the request as on its way, onReportResult starts the cooldown and timerEvent ends it.
 */
#include "room/micard_logic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "chat/report_logic.h"
#include "chat/report_widget.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserAward.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/ImageGate.h"
#include "framework/OwnUser.h"
#include "framework/PeerPicture.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimerEvent>

#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kFreeMode = 1;
// The texts the card keeps, in characters: the nickname's field holds 15, the place's and signature's 63.
constexpr int kNickChars = 15;
constexpr int kLongTextChars = 63;

enum MicState { FreeMic = 1, Nobody = 2, Forbidden = 3, Speaking = 4 };

// The kinds refresh takes as plain numbers. All covers Texts, Flowers, Level, Pictures and Awards;
// LevelTip is not among them and has to be asked for by itself.
enum RefreshKind {
    All = 0,
    Texts = 1,
    Level = 2,
    Nick = 3,
    Location = 4,
    Signature = 5,
    Pictures = 6,
    Flowers = 7,
    LevelTip = 8,
    Awards = 9,
};

// The offset counts bytes from the start of the record. Reading through NoticeReader keeps the
// access within the record's size and needs no typed fields in it.
uint64_t cardValue64(const MicCardRecord &card, int offset)
{
    return NoticeReader(&card, int(sizeof card)).value<uint64_t>(offset);
}

uint32_t cardValue32(const MicCardRecord &card, int offset)
{
    return NoticeReader(&card, int(sizeof card)).value<uint32_t>(offset);
}

} // namespace

micard_logic::micard_logic(QObject *parent)
    : basic_logic(parent)
{
    std::memset(&m_mode, 0, sizeof m_mode);
    std::memset(&m_card, 0, sizeof m_card);
    // Until the group's mode is known the card assumes series mode with an open mic.
    m_mode.bytes[MicModeInfo::kModeOffset] = 1;
    m_mode.bytes[MicModeInfo::kMicOpenOffset] = 1;
}

micard_logic::~micard_logic()
{
    // m_report is a QPointer, so it is already null when the window was destroyed elsewhere, and
    // the window cannot be deleted twice.
    if (m_report)
        delete m_report.data();
}

void micard_logic::run(const QString &script)
{
    // A script sent without a view is dropped, not queued. State that must reach a page loaded
    // later has to be kept in members for load_finish.
    if (view)
        view->EnvalueJs(script);
}

void micard_logic::call(const char *function, const QString &argument)
{
    // The argument stands inside a quoted script string, hence jsString. Both values go in with
    // one arg call, so a nickname that itself contains "%1" is not taken for a place marker.
    run(QStringLiteral("%1( \"%2\")").arg(QLatin1String(function), jsString(argument)));
}

// Entering and leaving both forget which pictures were sent, so the next picture refresh counts as
// a change even if the list is the same. Only leaving also drops the speaker and the pending
// report. The cooldown timer is not touched here, so changing rooms does not shorten the wait
// between reports.
void micard_logic::setRoom(bool inRoom, uint32_t zoneId, uint64_t groupId)
{
    m_zoneId = zoneId;
    m_groupId = groupId;
    m_picturesSent = false;
    m_pictures.clear();
    m_chipIn = false;
    if (inRoom) {
        m_inRoom = true;
        return;
    }
    m_userId = 0;
    m_inRoom = false;
    // The engine answers a report within the room it was sent from; once that is left no answer comes.
    m_reportSent = false;
    if (m_report)
        m_report->close();
}

// Takes over a new head of the queue. The id is stored before anything is sent, because micState,
// refresh and setFlowers all work from m_userId. With 0 only the mic state is shown, since there
// is no user whose card could be filled.
void micard_logic::setSpeaker(uint64_t uid)
{
    // Set before the early return: even an unchanged speaker, such as 0 on an empty queue, lets
    // load_finish show the state.
    m_modeKnown = true;
    if (uid == m_userId)
        return;
    m_userId = uid;
    // The seconds shown were the previous speaker's; the new head of the queue has none until his first count.
    clearMicTimes();
    if (uid != 0)
        loadUserInfo(uid);
    showMicState();
    if (uid != 0)
        refresh(All, false);
}

// Keeps its own copy of the record. In free mode there is no head of the queue, so the speaker is
// dropped before the state is worked out; a null record changes nothing.
void micard_logic::setMicMode(const MicModeInfo *mode)
{
    if (!mode)
        return;
    m_modeKnown = true;
    std::memcpy(&m_mode, mode, sizeof m_mode);
    if (m_mode.bytes[MicModeInfo::kModeOffset] == kFreeMode)
        m_userId = 0;
    showMicState();
}

void micard_logic::setChipIn(bool chipIn)
{
    m_chipIn = chipIn;
    showMicState();
}

void micard_logic::setMicTimes(uint seconds)
{
    // The flag is needed beside the value: after clearMicTimes m_micTime is 0, and without the
    // flag a real count of 0 would look already shown and never reach the page.
    if (m_micTimeShown && seconds == m_micTime)
        return;
    m_micTime = seconds;
    m_micTimeShown = true;
    run(QStringLiteral("on_set_mic_times(\"%1\")").arg(seconds));
}

void micard_logic::clearMicTimes()
{
    m_micTime = 0;
    if (!m_micTimeShown)
        return;
    m_micTimeShown = false;
    run(QStringLiteral("on_clear_mic_times()"));
}

void micard_logic::setFlowers(uint64_t uid, uint64_t flowers)
{
    // A total for anyone but the card's user is ignored, so a late answer about the previous
    // speaker cannot overwrite the new one's flowers.
    if (uid == 0 || uid != m_userId)
        return;
    call("on_set_flower", QString::number(flowers));
}

void micard_logic::ainmationaction()
{
    CLogManager::Log_Main_Append(0, u"micard_logic::ainmationaction");
    run(QStringLiteral("on_load_animation()"));
}

void micard_logic::quitCard()
{
    run(QStringLiteral("window.Audio.Card.quit()"));
}

// Works out the state from the mode, the mic-open byte, the speaker and the manager's control, in
// that order. A speaker outranks a closed mic and a manager's control: with the mic open and
// m_chipIn set, user 7 at the head gives Speaking, while an empty queue gives Forbidden. Nobody
// needs an open mic, an empty queue and no manager in control.
int micard_logic::micState() const
{
    if (m_mode.bytes[MicModeInfo::kModeOffset] == kFreeMode)
        return FreeMic;
    if (m_mode.bytes[MicModeInfo::kMicOpenOffset] == 0)
        return m_userId != 0 ? Speaking : Forbidden;
    if (m_userId != 0)
        return Speaking;
    return m_chipIn ? Forbidden : Nobody;
}

void micard_logic::showMicState()
{
    const int state = micState();
    // The award background belongs to the speaker, so it goes as soon as nobody speaks. Clearing
    // the stored path as well makes refreshAwards send it again for the next speaker who has the
    // same one.
    if (state != Speaking && !m_awardBackground.isEmpty()) {
        run(QStringLiteral("on_set_user_backgroud()"));
        m_awardBackground.clear();
    }
    switch (state) {
    case FreeMic:
        run(QStringLiteral("on_set_free_mic()"));
        break;
    case Nobody:
        run(QStringLiteral("on_set_nobody()"));
        break;
    case Forbidden:
        run(QStringLiteral("on_set_forbid_mic()"));
        break;
    default:
        run(QStringLiteral("on_set_use_mic()"));
        break;
    }
}

// Fills the three kept texts without sending them; refresh does that. The own user's texts come
// from the own record, anyone else's from the room's user record, which has its own offsets and
// lengths. Without an engine the old texts stay.
void micard_logic::loadUserInfo(uint64_t uid)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    const UserRecord own = OwnUser::read(engine);
    const NoticeReader me(&own, int(sizeof own));
    if (uid == me.value<uint64_t>(UserRecord::kUserIdOffset)) {
        m_userId = uid;
        m_nick = me.text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits).left(kNickChars);
        m_location = me.text16(UserRecord::kLocationOffset, UserRecord::kLocationUnits).left(kLongTextChars);
        m_signature = me.text16(UserRecord::kSignatureOffset, UserRecord::kSignatureUnits).left(kLongTextChars);
        return;
    }
    UserRoomInfo other;
    readRoomUser(engine, uid, &other);
    // Each text is read within its own field of the record.
    const NoticeReader user(&other, int(sizeof other));
    m_nick = user.text16(UserRoomInfo::kNicknameOffset, UserRoomInfo::kNicknameUnits).left(kNickChars);
    m_location = user.text16(UserRoomInfo::kLocationOffset, UserRoomInfo::kLocationUnits).left(kLongTextChars);
    m_signature = user.text16(UserRoomInfo::kSignatureOffset, UserRoomInfo::kSignatureUnits).left(kLongTextChars);
}

// The caller's record is zeroed before anything can fail, so a failed read gives level 0 rather
// than leftover memory. m_card changes only on success and otherwise keeps the last card stored.
bool micard_logic::readCard(MicCardRecord *card)
{
    std::memset(card, 0, sizeof *card);
    ZelAudioClientApp *engine = clientApp();
    if (!engine || !engine->getUserLevel(m_userId, card))
        return false;
    std::memcpy(&m_card, card, sizeof m_card);
    return true;
}

// Works from m_card, so refresh calls readCard first. It builds two lists: the JSON for the page,
// holding only pictures that can be shown, and pairs of slot and checksum that are kept to detect
// the next change. It also rebuilds m_cardSources, from which report finds the original file.
bool micard_logic::buildImageList(QString *list)
{
    const uint64_t owner = cardValue64(m_card, MicCardRecord::kUserIdOffset);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/");
    QList<QPair<uint32_t, uint32_t>> pictures;
    // A path may hold any character but "/" and NUL: the page reads the list as JSON, never split at a sign.
    QJsonArray shownList;
    m_cardSources.clear();
    for (int slot = 0; slot < MicCardRecord::kSlots; ++slot) {
        // The checksums are 4 bytes each and stand one after another, so slot 2 is read 8 bytes
        // past kChecksumOffset. A checksum of 0 means there is no picture to show in that slot.
        const uint32_t checksum = cardValue32(m_card, MicCardRecord::kChecksumOffset + 4 * slot);
        if (checksum == 0) {
            pictures.append(qMakePair(uint32_t(slot), 0u));
            continue;
        }
        const uint32_t number = cardValue32(m_card, MicCardRecord::kPictureOffset + 4 * slot);
        // The file name joins the card owner's id and the picture number: owner 1234 with picture
        // 5 gives "1234_5.png".
        const QString path = folder + QStringLiteral("%1_%2.png").arg(owner).arg(number);
        // A file that is not there yet leaves no pair at all, unlike an empty slot. When it
        // arrives the pair list grows by one, and the differing size alone counts as a change.
        if (!QFileInfo::exists(path))
            continue;
        // The page shows the client's copy of the picture; one still being made comes with the list sent then.
        const QString shown = isCardsPicture(path, checksum)
            ? PeerPicture::instance()->shown(
                path, PeerPicture::kCardBox, QString(), this, [this](const QString &) { refresh(Pictures, true); })
            : QString();
        if (!shown.isEmpty()) {
            m_cardSources.insert(number, path);
            shownList.append(
                QJsonObject { { QStringLiteral("number"), qint64(number) }, { QStringLiteral("path"), shown } });
            pictures.append(qMakePair(uint32_t(slot), checksum));
        } else {
            // The file does not match its checksum, or the page's copy is not ready. Recording 0
            // makes the later switch to the real checksum show up as a change.
            pictures.append(qMakePair(uint32_t(slot), 0u));
        }
    }
    *list = QString::fromUtf8(QJsonDocument(shownList).toJson(QJsonDocument::Compact));
    // The first list after setRoom always counts as changed. After that the sizes are compared,
    // then the checksums by position; the loop stops at the first difference.
    bool changed = !m_picturesSent || pictures.size() != m_pictures.size();
    for (int i = 0; !changed && i < pictures.size(); ++i)
        changed = pictures.at(i).second != m_pictures.at(i).second;
    m_picturesSent = true;
    m_pictures = pictures;
    return changed;
}

// Answers from m_checksums while the file's version is unchanged. Without an engine, without a
// version or above the size limit the answer is false and the remembered checksum is dropped, so
// the file is measured afresh once it qualifies again.
bool micard_logic::isCardsPicture(const QString &path, uint32_t checksum)
{
    ZelAudioClientApp *engine = clientApp();
    const QString version = PeerPicture::fileVersion(path);
    if (!engine || version.isEmpty() || QFileInfo(path).size() > ImageGate::kCardLimits.bytes) {
        m_checksums.remove(path);
        return false;
    }
    auto known = m_checksums.constFind(path);
    if (known == m_checksums.constEnd() || known->first != version)
        known = m_checksums.insert(path, qMakePair(version, engine->getFileCrc(path.toStdU16String().c_str())));
    return known->second == checksum;
}

void micard_logic::refreshAwards()
{
    // Empties the page's awards first, because those of kind 1 are added by one script each and
    // would otherwise pile up with every refresh.
    run(QStringLiteral("on_set_user_award(\"\", \"\")"));
    ZelAudioClientApp *engine = clientApp();
    AudioApplication *app = AudioApplication::instance();
    std::vector<UserAward> awards;
    QString background;
    if (engine && app && engine->getUserAwards(m_userId, &awards)) {
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/award/");
        for (const UserAward &award : awards) {
            const AwardInfo info = app->getAwardInfo(QString::number(award.id), QString::number(award.kind));
            if (info.file.isEmpty())
                continue;
            const QString path = folder + info.file;
            if (award.kind == 1)
                run(QStringLiteral("on_set_user_award(\"%1\", \"%2\")").arg(jsString(path), jsString(info.tooltip)));
            else if (award.kind == 2)
                background = path;
        }
    }
    // Sent only when the path differs from the last one sent. When the awards cannot be read the
    // path is empty, which takes away a background still shown.
    if (background != m_awardBackground) {
        run(QStringLiteral("on_set_user_backgroud(\"%1\")").arg(jsString(background)));
        m_awardBackground = background;
    }
}

// Sends one part of the card to the page, reading fresh data from the engine for most kinds.
// Nothing happens without an engine or for an unknown kind. The force flag matters only for
// Pictures, directly or by way of All.
void micard_logic::refresh(int kind, bool force)
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    MicCardRecord card;
    switch (kind) {
    case All:
        // While nobody speaks there is no card to fill, so All only shows the mic state.
        if (micState() != Speaking) {
            showMicState();
            return;
        }
        refresh(Texts, false);
        refresh(Flowers, false);
        refresh(Level, false);
        refresh(Pictures, force);
        refresh(Awards, false);
        return;
    case Texts:
        loadUserInfo(m_userId);
        call("on_set_user_nick_name", m_nick);
        call("on_set_user_location", m_location);
        call("on_set_user_sign", m_signature);
        return;
    case Level:
        readCard(&card);
        call("on_set_user_mic_level", QString::number(cardValue64(card, MicCardRecord::kLevelOffset)));
        return;
    case Nick:
        call("on_set_user_nick_name", m_nick);
        return;
    case Location:
        loadUserInfo(m_userId);
        call("on_set_user_location", m_location);
        return;
    case Signature:
        loadUserInfo(m_userId);
        call("on_set_user_sign", m_signature);
        return;
    case Pictures: {
        readCard(&card);
        QString list;
        const bool changed = buildImageList(&list);
        // An unchanged list is not sent again unless forced, so frequent notices do not make the
        // page rebuild its pictures.
        if (!changed && !force)
            return;
        // Reporting is offered only if at least one picture is really shown, that is, if some pair
        // has a checksum other than 0.
        bool any = false;
        for (const auto &picture : m_pictures)
            any = any || picture.second != 0;
        run(QStringLiteral("on_set_report_status(%1)").arg(any ? QStringLiteral("true") : QStringLiteral("false")));
        call("on_set_images", list);
        return;
    }
    case Flowers: {
        UserRoomInfo user;
        uint64_t flowers = 0;
        if (readRoomUser(engine, m_userId, &user))
            flowers = NoticeReader(&user, int(sizeof user)).value<uint64_t>(UserRoomInfo::kFlowersOffset);
        // Goes through setFlowers for its check of the user; a user the engine cannot read is
        // shown with 0 flowers.
        setFlowers(m_userId, flowers);
        return;
    }
    case LevelTip:
        readCard(&card);
        run(QStringLiteral("on_set_user_mic_level_tips(%1,%2)")
                .arg(cardValue64(card, MicCardRecord::kLevelOffset))
                .arg(cardValue64(card, MicCardRecord::kLevel2Offset)));
        return;
    case Awards:
        refreshAwards();
        return;
    default:
        return;
    }
}

// Accepts a card only inside a room, for the current speaker and when the notice holds the whole
// record; a shorter one would leave m_card half replaced. Pictures are forced only if none were
// sent since the room was entered.
void micard_logic::onMicardInfo(const NoticeReader &notice)
{
    const uint64_t uid = notice.value<uint64_t>(MicCardRecord::kUserIdOffset);
    if (!m_inRoom || uid == 0 || uid != m_userId || notice.length() < int(sizeof(MicCardRecord)))
        return;
    for (int i = 0; i < int(sizeof m_card); ++i)
        m_card.bytes[i] = notice.value<uint8_t>(i);
    refresh(All, !m_picturesSent);
}

void micard_logic::onMicardAward(const NoticeReader &notice)
{
    const uint64_t uid = notice.value<uint64_t>(MicardAwardNotice::kUserIdOffset);
    if (m_inRoom && uid != 0 && uid == m_userId)
        refresh(Pictures, false);
}

void micard_logic::onUserAttrChanged(const NoticeReader &notice)
{
    const uint64_t uid = notice.value<uint64_t>(MicUserAwardNotice::kUserIdOffset);
    if (uid == 0 || uid != m_userId)
        return;
    // The codes end with the data, whatever count says.
    const uint32_t count = qMin<uint32_t>(notice.value<uint32_t>(MicUserAwardNotice::kCountOffset),
        uint32_t(qMax(0, notice.length() - MicUserAwardNotice::kCodesOffset)));
    // Five codes all mean the pictures, and one notice may carry several of them. The flag keeps
    // that to one refresh, which may have to check the picture files.
    bool picturesDone = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t code = notice.value<uint8_t>(MicUserAwardNotice::kCodesOffset + int(i));
        switch (code) {
        case 4:
            refresh(Flowers, false);
            break;
        case 6:
            refresh(Signature, false);
            break;
        case 7:
            refresh(Location, false);
            break;
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            if (!picturesDone)
                refresh(Pictures, false);
            picturesDone = true;
            break;
        case 14:
            refresh(Level, false);
            break;
        case 16:
            refresh(LevelTip, false);
            break;
        case 18:
            refresh(Awards, false);
            break;
        default:
            break;
        }
    }
}

void micard_logic::onMicardDeleteResult(uint32_t result, uint32_t picture)
{
    Q_UNUSED(picture)
    ZelAudioClientApp *engine = clientApp();
    // The answer concerns the own user's pictures, so the card changes only while the own user is
    // the one shown on it.
    if (engine && result == 0 && m_userId != 0 && OwnUser::id(engine) == m_userId)
        refresh(Pictures, false);
}

void micard_logic::onMicardUploadResult(uint32_t result, uint32_t picture)
{
    onMicardDeleteResult(result, picture);
}

void micard_logic::onReportResult(int32_t result)
{
    // The flag is cleared for either result, or a refused report would block every later one as
    // still pending. Its old value tells whether this card sent the report, which decides on the
    // cooldown.
    const bool sent = m_reportSent;
    m_reportSent = false;
    if (result == 0) {
        // Only an accepted report holds the next one back; a refused one leaves the user free to try again.
        if (sent)
            startCooldown();
        // The dialog closed when the report left; this is where the user hears that it arrived.
        emit Chat_AppendText(GetString(QStringLiteral("IDS_REPORT_SENT")), 1, QStringLiteral("#6d9495"));
        return;
    }
    if (wndManager *windows = registry())
        windows->showMainMessageBox(
            GetString(QStringLiteral("IDS_REPORT_FAIL")), QString(), 2, 0, false, 318, 143, QString(), QString());
}

// The timer only marks that a cooldown runs; the time left comes from the clock, so late ticks do
// not stretch it. With 65500 ms gone, 65 whole seconds have passed and 235 are left.
int micard_logic::cooldownLeft() const
{
    if (m_cooldownTimer == 0)
        return 0;
    const uint32_t elapsed = (AppClock::tickCount() - m_cooldownStart) / 1000;
    return elapsed >= uint32_t(kReportCooldown) ? 0 : kReportCooldown - int(elapsed);
}

void micard_logic::enter_another_group(QString zid, QString groupid, int type)
{
    Q_UNUSED(type)
    bool ok = false;
    const uint64_t zone = zid.toULongLong(&ok);
    const uint64_t group = groupid.toULongLong(&ok);
    if (IMainWnd *main = mainWndInterface())
        main->entergroup(zone, group);
}

// Opens the report window unless a cooldown runs, an answer is awaited or a window is already
// open, checked in that order. The first two tell the user why in the chat; the third returns
// silently.
void micard_logic::report(int index, QString img)
{
    if (m_cooldownTimer != 0) {
        const int seconds = cooldownLeft();
        QString left;
        // The minutes are left out when there are none: 235 seconds read as 3 minutes and 55
        // seconds, 45 seconds as just 45 seconds.
        if (seconds / 60 > 0)
            left = QString::number(seconds / 60) + GetString(QStringLiteral("IDS_MINUTE"));
        left += QString::number(seconds % 60) + GetString(QStringLiteral("IDS_SECOND"));
        emit Chat_AppendText(GetString(QStringLiteral("IDS_REPORT_LIMIT")).arg(left), 1, QStringLiteral("#6d9495"));
        return;
    }
    // One report on its way at a time: until the engine answers the one sent, no cooldown holds the next back.
    if (m_reportSent) {
        CLogManager::Log_Main_Append(0, u"micard_logic::report: the report sent before has no answer yet.");
        emit Chat_AppendText(GetString(QStringLiteral("IDS_REPORT_PENDING")), 1, QStringLiteral("#6d9495"));
        return;
    }
    if (m_report)
        return;
    // The page shows a copy: the report is of the card's own picture, which the page names by its number.
    auto *data = new report_logic(m_userId, index, m_zoneId, m_groupId, m_cardSources.value(uint32_t(index), img));
    m_report = new report_widget(data);
    connect(m_report.data(), &QDialog::finished, this, &micard_logic::closereport);
    connect(m_report.data(), &report_widget::sendreport, this, &micard_logic::sendreporthandle);
    m_report->setWindowModality(Qt::ApplicationModal);
    m_report->show();
}

// Cuts every connection from the window to this object and forgets it, which lets report open a
// new one. A sendreport signal has to come before this, as it would no longer arrive afterwards.
void micard_logic::closereport(int res)
{
    Q_UNUSED(res)
    if (m_report)
        disconnect(m_report.data(), nullptr, this, nullptr);
    m_report = nullptr;
}

void micard_logic::reqmic()
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    // A user who is at the head of the queue while a manager controls the mic sends no further
    // request.
    if (m_chipIn && m_userId != 0 && OwnUser::id(engine) == m_userId)
        return;
    emit reqmicsignal();
}

QVariant micard_logic::getmictime()
{
    return QVariant::fromValue<qulonglong>(m_micTime);
}

QString micard_logic::base64decode_string(QString info)
{
    return AudioApplication::base64Decode(info);
}

void micard_logic::sendreporthandle()
{
    // The engine took the request; the cooldown waits for its answer.
    m_reportSent = true;
}

void micard_logic::startCooldown()
{
    // Ends a timer still running, so that one id in m_cooldownTimer is enough to recognise and
    // stop the cooldown.
    if (m_cooldownTimer != 0)
        killTimer(m_cooldownTimer);
    m_cooldownStart = AppClock::tickCount();
    m_cooldownTimer = startTimer(AppClock::interval(1000));
}

void micard_logic::load_finish(bool ok)
{
    // Before setSpeaker or setMicMode has been called there is nothing true to show, so a page
    // that loads earlier stays as it is until one of them sends the state.
    if (!ok || !m_modeKnown)
        return;
    showMicState();
    // Forced, because the freshly loaded page holds no pictures even if the same list was sent to
    // an earlier one.
    refresh(All, true);
}

void micard_logic::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_cooldownTimer || m_cooldownTimer == 0) {
        basic_logic::timerEvent(event);
        return;
    }
    if (cooldownLeft() == 0) {
        killTimer(m_cooldownTimer);
        // The id going back to 0 is what lets report through again, since it tests the timer and
        // not the seconds left.
        m_cooldownTimer = 0;
    }
}

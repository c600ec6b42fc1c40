// The accompaniment music of the bottom bar: music from one hooked desktop player, or all sound of the
// computer, played along with the voice while the user may speak.
#include "room/roomLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/HookPlayerList.h"
#include "app/StoredHotkey.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/PopupPlace.h"
#include "framework/ZelAction.h"
#include "room/roomWidget.h"
#include "zelui/UIMenu.h"

#include <QFileInfo>
#include <QIcon>
#include <QTimerEvent>

#include <memory>
#include <vector>

namespace {

// Quick clicks: a running music stops, a player is hooked and a refusal is told again only after these.
constexpr uint32_t kStopPauseMs = 5000;
constexpr uint32_t kAttachPauseMs = 2500;
constexpr uint32_t kRefusalPauseMs = 1000;
constexpr int kPollMs = 1000;
// How long the poll waits for the player process to have ended.
constexpr int kPlayerWaitMs = 1;

// Engine music sources and usage reports.
constexpr int32_t kSourceObject = 0;
// Source numbers are not menu ids: all sound is source 1 for the engine but id 0 in the menu and
// in m_selectedPlayerId.
constexpr int32_t kSourceAllSound = 1;
constexpr int32_t kReportMusicStart = 5;
constexpr int32_t kReportMusicStop = 6;

// Menu ids 0 and 1 are the all-sound entry and the hint that no player is installed.
constexpr uint32_t kAllSoundId = 0;
// Player ids share the menu with these two, and the choice is kept in a uint8_t. A player id
// therefore has to lie between 2 and 255; 256 would be cut to 0 and mean all sound.
constexpr uint32_t kHintId = 1;
// Without the bottom bar the Source menu stands this far right of the room's corner.
constexpr int kSourceMenuShift = 198;
// The series mic mode, where the user waits for his turn.
constexpr uint8_t kSeriesMicMode = 3;

const char kCheckedIcon[] = ":/client/checked.png";

bool allSoundOffered()
{
    const AudioApplication *app = AudioApplication::instance();
    return app && app->bSysInfoWin7;
}

// One object shared through the platform configuration. The engine is given its address, so
// attaching, detaching and the engine's pointer all concern the same hook.
AudioAccompany &accompaniment()
{
    return CPlatformConfig::instance().audioAccompany;
}

std::vector<PlayerPath> installedPlayers(bool reload = false)
{
    std::vector<PlayerPath> players;
    GetHookPlayers(players, nullptr, reload);
    return players;
}

// The result points into the vector passed in, so that vector must outlive it; callers keep it in
// a local variable for that reason.
const PlayerPath *playerOfId(const std::vector<PlayerPath> &players, int id)
{
    for (const PlayerPath &player : players) {
        if (player.id == id)
            return &player;
    }
    return nullptr;
}

} // namespace

bool roomLogic::getMusicPlayers(std::map<int, QString> &players, QString &errorText)
{
    // Both outputs are emptied first, so the caller finds either players or an error text, never
    // remains of an earlier call.
    players.clear();
    errorText.clear();
    const std::vector<PlayerPath> installed = installedPlayers();
    if (installed.empty()) {
        errorText = noPlayerText();
        return false;
    }
    // The map sorts the players by id, which is also their order in the source menu. If an id came
    // twice, the later name would win.
    for (const PlayerPath &player : installed)
        players[player.id] = QString::fromStdU16String(player.name);
    return true;
}

QString roomLogic::noPlayerText() const
{
    std::vector<PlayerPath> players;
    std::vector<std::u16string> names;
    GetHookPlayers(players, &names, false);
    QStringList listed;
    for (const std::u16string &name : names)
        listed.append(QString::fromStdU16String(name));
    // The names that GetHookPlayers returns take the place of %1, joined by the ideographic comma.
    // An empty text resource gives an empty result and leads to the fallback below.
    const QString text
        = GetString(QStringLiteral("IDS_NOPLAYER")).replace(QStringLiteral("%1"), listed.join(QChar(0x3001)));
    if (!text.isEmpty())
        return text;
    CLogManager::Log_Main_Append(0, u"GetMusicPlays is null.");
    return GetString(QStringLiteral("UNKNOWN_ERROR"));
}

void roomLogic::showMusicText(const QString &text)
{
    if (auto *view = qobject_cast<roomWidget *>(m_roomView))
        view->Chat_AppendText(text, 1, QLatin1String(roomWidget::kWarnColour));
}

// With the last click at 4294967196 and the counter now at 100, the result is 200. A stored 0
// counts as a click at tick 0, which is how a reset takes away the pause.
uint32_t roomLogic::sinceLastMusicClick() const
{
    // The tick counter wraps; the unsigned difference is the span.
    return AppClock::tickCount() - m_lastMusicClick;
}

void roomLogic::refuseMusicStart()
{
    // This branch does not renew the stamp, so impatient clicks do not lengthen the wait: with
    // refusals at 0, 600 and 1200 ms, the first and third give the reason and the second
    // TAKE_IT_EASY.
    if (sinceLastMusicClick() < kRefusalPauseMs) {
        showMusicText(GetString(QStringLiteral("TAKE_IT_EASY")));
        return;
    }
    m_lastMusicClick = AppClock::tickCount();
    showMusicText(
        GetString(QLatin1String(m_micMode == kSeriesMicMode ? "IDS_ACCOMPANY_NOSPEAK" : "IDS_ACCOMPANY_NOMIC")));
}

bool roomLogic::attachMusicPlayer(const PlayerPath &player)
{
    std::u16string path = player.path;
    if (!QFileInfo::exists(QString::fromStdU16String(path))) {
        // The player may have moved since the list was read.
        const std::vector<PlayerPath> reloaded = installedPlayers(true);
        // If the reloaded list no longer has the id, the old path is still tried and attachPlayer
        // decides.
        if (const PlayerPath *same = playerOfId(reloaded, player.id))
            path = same->path;
    }
    uint32_t processId = 0;
    // A failed hook returns before the process handle, the engine's source and the mode flag are
    // touched.
    if (!accompaniment().attachPlayer(path.c_str(), &processId))
        return false;
    // The handle of a player hooked before is closed with the replacement.
    m_playerProcess = ProcessHandle(processId);
    if (ZelAudioClientApp *engine = client()) {
        engine->setMusicSource(kSourceObject);
        engine->setAccompany(&accompaniment());
    }
    // From here on the poll watches the process again; in all-sound mode it has none to watch.
    m_allSoundMode = false;
    showMusicText(GetString(QStringLiteral("IDS_RESEL_SONG")));
    return true;
}

void roomLogic::takeAllSound()
{
    if (ZelAudioClientApp *engine = client()) {
        engine->setMusicSource(kSourceAllSound);
        engine->setAccompany(nullptr);
    }
    m_allSoundMode = true;
}

void roomLogic::beginMusic()
{
    ZelAudioClientApp *engine = client();
    if (engine)
        engine->reportEvent(kReportMusicStart, 1, 0, 0);
    // Kept for on_stop_playmusic, which reports the playing time as the difference from this tick.
    m_musicStart = AppClock::tickCount();
    // Music plays without a key held: a hold-key talk mode becomes automatic.
    StoredHotkey stored;
    if (StoredHotkey::read(engine, &stored) && stored.mode != 0) {
        if (auto *view = qobject_cast<roomWidget *>(m_roomView))
            view->updatekeymode(0, stored.code, stored.name);
    }
}

void roomLogic::restartMusicPoll()
{
    // An earlier timer is ended first, so one poll at most runs. An id of 0 stands for no timer,
    // here and in timerEvent.
    if (m_musicPollTimer != 0)
        killTimer(m_musicPollTimer);
    m_musicPollTimer = startTimer(AppClock::interval(kPollMs), Qt::CoarseTimer);
}

QVariant roomLogic::btn_play_bgmusic_click()
{
    const uint32_t now = AppClock::tickCount();
    if (m_musicPlaying) {
        // The pause counts from the last stamped click, not from the start of the music, because
        // the controls share m_lastMusicClick.
        if (sinceLastMusicClick() < kStopPauseMs) {
            showMusicText(GetString(QStringLiteral("TAKE_IT_EASY")));
            return false;
        }
        on_stop_playmusic();
        // The stop is stamped as well, so hooking a player again has to wait for kAttachPauseMs.
        m_lastMusicClick = now;
        m_musicPlaying = false;
        return true;
    }
    if (!maySpeakNow()) {
        refuseMusicStart();
        return false;
    }

    bool sourceSet = false;
    // When all sound is selected but not offered, the other branch runs with id 0. No player is
    // expected under that id, so the first installed one is taken.
    if (m_selectedPlayerId == kAllSoundId && allSoundOffered()) {
        m_playingPlayerId = 0;
        takeAllSound();
        sourceSet = true;
    } else {
        const std::vector<PlayerPath> players = installedPlayers();
        const PlayerPath *player = playerOfId(players, m_selectedPlayerId);
        if (!player && !players.empty())
            player = &players.front();
        if (player) {
            if (sinceLastMusicClick() < kAttachPauseMs) {
                showMusicText(GetString(QStringLiteral("TAKE_IT_EASY")));
            } else {
                m_lastMusicClick = now;
                if (attachMusicPlayer(*player)) {
                    // The player may be the fallback and not the selected one. Taking over its id
                    // here makes the save below and the menu's tick follow what really plays.
                    m_selectedPlayerId = player->id;
                    m_playingPlayerId = player->id;
                    sourceSet = true;
                }
            }
        }
    }

    if (sourceSet) {
        beginMusic();
        if (ZelAudioClientApp *engine = client())
            engine->saveMusicPlayerId(m_selectedPlayerId);
        m_musicPlaying = true;
        restartMusicPoll();
    } else if (installedPlayers().empty()) {
        // Told only when no player is installed; a failed hook with players present passes without
        // this text.
        showMusicText(noPlayerText());
    }
    return m_musicPlaying;
}

void roomLogic::btn_play_device_click()
{
    if (!m_roomView)
        return;
    const bool allSound = allSoundOffered();
    roomWidget::loadPictures();
    const QIcon checked { QString::fromLatin1(kCheckedIcon) };
    UIMenu menu(m_roomView);
    std::vector<std::unique_ptr<ZelAction>> entries;
    const auto addEntry = [&](uint32_t id, const QString &text, bool showIcon) {
        // The vector owns the entries and the menu merely shows them. chosen points into it later,
        // so the entries have to live until the id has been read.
        entries.push_back(std::make_unique<ZelAction>(id, 0, 0, text, m_roomView));
        ZelAction *entry = entries.back().get();
        entry->setIcon(checked);
        entry->setIconVisibleInMenu(showIcon);
        menu.addAction(entry);
        return entry;
    };

    ZelAction *allSoundEntry = nullptr;
    if (allSound) {
        allSoundEntry = addEntry(kAllSoundId, GetString(QStringLiteral("IDS_ALL_VOICE")), m_selectedPlayerId == 0);
        menu.addSeparator();
    }
    std::map<int, QString> players;
    QString errorText;
    if (getMusicPlayers(players, errorText)) {
        // When no installed player has the selected id, for instance after it was uninstalled, the
        // tick goes to the all-sound entry, if there is one.
        bool matched = false;
        for (const auto &player : players) {
            const bool selected = m_selectedPlayerId != 0 && player.first == m_selectedPlayerId;
            matched = matched || selected;
            addEntry(uint32_t(player.first), player.second, selected);
        }
        if (allSoundEntry && !matched)
            allSoundEntry->setIconVisibleInMenu(true);
    } else if (allSound) {
        // The hint entry plays nothing: choosing it shows the error text that getMusicPlayers
        // filled in.
        addEntry(kHintId, GetString(QStringLiteral("IDS_PLAYER_VOICE")), false);
        allSoundEntry->setIconVisibleInMenu(true);
    } else {
        showMusicText(errorText);
        return;
    }

    // Without the bar's button the menu stands by the room's foot, as if the button were there.
    QAction *chosen = menu.exec(bottomMenuPoint(
        QStringLiteral("musicsource"), menu.sizeHint(), PopupPlace::footButton(m_roomView, kSourceMenuShift)));
    if (!chosen)
        return;
    const uint32_t id = static_cast<ZelAction *>(chosen)->menuId();
    if (id == kHintId) {
        showMusicText(errorText);
        return;
    }
    // The source already playing is left alone. After a stop m_playingPlayerId is -1, which equals
    // no menu id, so choosing the same source again starts it.
    if (int(id) == m_playingPlayerId)
        return;
    m_selectedPlayerId = uint8_t(id);
    switchMusicSource();
}

void roomLogic::switchMusicSource()
{
    const bool wasPlaying = m_musicPlaying;
    if (m_musicPlaying) {
        m_playingPlayerId = -1;
        if (sinceLastMusicClick() < kStopPauseMs) {
            showMusicText(GetString(QStringLiteral("TAKE_IT_EASY")));
            return;
        }
        on_stop_playmusic();
        // Takes away the pause, so the new player can be hooked at once and not only after
        // kAttachPauseMs.
        m_lastMusicClick = 0;
        m_musicPlaying = false;
        evalBottomJs(QStringLiteral("reset_play_music_stauts(\"%1\")").arg(1));
    }

    bool sourceSet = false;
    if (!maySpeakNow()) {
        m_playingPlayerId = -1;
        refuseMusicStart();
    } else if (m_selectedPlayerId == kAllSoundId) {
        takeAllSound();
        sourceSet = true;
    } else {
        const std::vector<PlayerPath> players = installedPlayers();
        // Only the chosen player: the menu offered nothing else.
        if (const PlayerPath *player = playerOfId(players, m_selectedPlayerId)) {
            if (sinceLastMusicClick() < kAttachPauseMs) {
                m_playingPlayerId = -1;
                showMusicText(GetString(QStringLiteral("TAKE_IT_EASY")));
            } else {
                m_lastMusicClick = AppClock::tickCount();
                sourceSet = attachMusicPlayer(*player);
            }
        }
    }

    if (!sourceSet) {
        // The page showed the restart as coming; it ends stopped.
        if (wasPlaying)
            evalBottomJs(QStringLiteral("change_popup_music_status()"));
        return;
    }
    // Reached from a stopped state as well: choosing a source in the menu also starts the music.
    beginMusic();
    m_playingPlayerId = m_selectedPlayerId;
    if (ZelAudioClientApp *engine = client())
        engine->saveMusicPlayerId(m_selectedPlayerId);
    m_musicPlaying = true;
    restartMusicPoll();
    evalBottomJs(QStringLiteral("reset_play_music_stauts(\"%1\")").arg(1));
}

void roomLogic::on_stop_playmusic()
{
    // Reset ahead of the test below, so no source counts as playing even when there was nothing to
    // stop.
    m_playingPlayerId = -1;
    if (!m_musicPlaying)
        return;
    evalBottomJs(QStringLiteral("on_stop_playmusic()"));
    ZelAudioClientApp *engine = client();
    if (engine) {
        engine->setMusicSource(kSourceObject);
        // The engine lets go of the object before the hook behind it goes.
        engine->setAccompany(nullptr);
    }
    accompaniment().detachPlayer();
    m_playerProcess.close();
    m_musicPlaying = false;
    // A start at tick 10000 and a stop at 75000 report 65000 milliseconds.
    if (engine)
        engine->reportEvent(kReportMusicStop, int32_t(AppClock::tickCount() - m_musicStart), 0, 0);
    if (m_musicPollTimer != 0)
        killTimer(m_musicPollTimer);
    m_musicPollTimer = 0;
    m_allSoundMode = false;
}

void roomLogic::stopAccompaniment()
{
    if (!m_musicPlaying)
        return;
    // Sent ahead of the stop, whose own script follows, so the page gets both. A direct
    // on_stop_playmusic call sends only the second.
    evalBottomJs(QStringLiteral("change_popup_music_status()"));
    on_stop_playmusic();
}

void roomLogic::timerEvent(QTimerEvent *event)
{
    // Only the music's own poll; any other timer is the base's.
    if (m_musicPollTimer == 0 || event->timerId() != m_musicPollTimer) {
        basic_logic::timerEvent(event);
        return;
    }
    // The wait is 1 ms because this runs on the GUI thread. All sound has no player process, so
    // that mode goes on until it is stopped by other means.
    if (m_allSoundMode || !m_playerProcess.isValid() || !m_playerProcess.hasEnded(kPlayerWaitMs))
        return;
    // The timer goes first, so no further poll can arrive during the stop; on_stop_playmusic then
    // finds 0 and has no timer to end.
    killTimer(m_musicPollTimer);
    m_musicPollTimer = 0;
    stopAccompaniment();
}

// The room's accompaniment music on the simulated engine, with fake players installed through the registry
// file: starting from a player or from all sound, quick clicks, refusals, the source menu, a player that
// ends, and what the engine is told and when.
#include "support/AppTestMain.h"
#include "support/FakePlayers.h"
#include "support/PageHarness.h"
#include "support/TestClock.h"

#include "ChatTipLines.h"
#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/HookPlayerList.h"
#include "app/StoredHotkey.h"
#include "framework/GetString.h"
#include "framework/PopupPlace.h"
#include "framework/ZelAction.h"
#include "framework/wndManager.h"
#include "room/roomLogic.h"
#include "zelui/UIMenu.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::FakePlayers;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

constexpr uint8_t kAudacious = 2;
constexpr uint8_t kRhythmbox = 3;

QString text(const char *key)
{
    return GetString(QLatin1String(key));
}

// Every name of the shipped list, as the no-player text joins them.
QString listedNames()
{
    return QStringLiteral("Audacious\u3001Rhythmbox\u3001VLC media player\u3001Clementine\u3001Strawberry\u3001"
                          "Quod Libet\u3001Lollypop");
}

// The menu entries a picker saw: "id:text:icon shown".
QStringList entryTexts(UIMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        entries.append(QStringLiteral("%1:%2:%3")
                           .arg(static_cast<ZelAction *>(action)->menuId())
                           .arg(action->text())
                           .arg(action->isIconVisibleInMenu() ? 1 : 0));
    }
    return entries;
}

} // namespace

class tst_roomMusic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        FakePlayers::uninstallAll();
        reloadPlayers();
        m_players = std::make_unique<FakePlayers>(QStringLiteral(HALVI_FAKE_PLAYER));
        m_clock = std::make_unique<TestClock>();
        // Far from tick 0, as the system's tick is.
        m_clock->setTicks(1000000);
        AudioApplication::instance()->bSysInfoWin7 = true;
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        windows()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone());
        m_bottom = std::make_unique<PageHarness>(room().widgets().bottomView);
        QVERIFY(m_bottom->waitLoaded());
        for (const char *function : { "on_stop_playmusic", "change_popup_music_status", "reset_play_music_stauts" })
            QVERIFY(m_bottom->record(QLatin1String(function)));
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(m_chat->waitLoaded());
        QVERIFY(m_chat->waitFor(QStringLiteral("document.readyState === 'complete'")));
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
    }

    void cleanup()
    {
        if (m_host)
            logic()->on_stop_playmusic();
        UIMenu::setPicker({});
        m_bottom.reset();
        m_chat.reset();
        windows()->removeWnd(QStringLiteral("NoticeHost"), true);
        m_host = nullptr;
        QVERIFY(EngineFixture::waitIdle());
        m_players.reset();
        m_clock.reset();
        FakePlayers::uninstallAll();
        std::vector<PlayerPath> players;
        GetHookPlayers(players, nullptr, true);
    }

    // A player's music: the engine gets the object, the user is asked to pick the song again, the start is
    // reported; a click 3 s later is too quick, one at 5 s stops it and reports the time played.
    void startAndStopWithAPlayer()
    {
        const qint64 pid = runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious"));
        QVERIFY(pid != 0);
        selectPlayer(kAudacious);
        holdMic();
        m_engine->clearCallLog();

        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), true);
        QVERIFY(logic()->musicPlaying());
        QCOMPARE(logic()->playingPlayerId(), int(kAudacious));
        QVERIFY(CPlatformConfig::instance().audioAccompany.hasHook());
        QCOMPARE(musicCalls(),
            (QStringList {
                "setMusicSource(0)", "setAccompany(ptr)", "reportEvent(5, 1, 0, 0)", "saveMusicPlayerId(2)" }));
        QTRY_COMPARE(chatTipLines(*m_chat), QStringList { text("IDS_RESEL_SONG") });

        m_clock->advance(3000);
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        QVERIFY(logic()->musicPlaying());
        QTRY_COMPARE(chatTipLines(*m_chat).value(1), text("TAKE_IT_EASY"));

        m_clock->advance(2000);
        m_engine->clearCallLog();
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), true);
        QVERIFY(!logic()->musicPlaying());
        QCOMPARE(logic()->playingPlayerId(), -1);
        // The engine lets go of the object before its hook goes.
        QVERIFY(!CPlatformConfig::instance().audioAccompany.hasHook());
        QCOMPARE(
            musicCalls(), (QStringList { "setMusicSource(0)", "setAccompany(null)", "reportEvent(6, 5000, 0, 0)" }));
        QCOMPARE(m_bottom->calls(QStringLiteral("on_stop_playmusic")).size(), 1);
    }

    // While the player runs the engine takes transfers from the object; after the stop it takes none.
    void theEngineUsesTheObjectOnlyWhilePlaying()
    {
        QVERIFY(runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")) != 0);
        selectPlayer(kAudacious);
        holdMic();
        AudioAccompany &accompany = CPlatformConfig::instance().audioAccompany;
        QCOMPARE(accompany.accompany(0, 0), -1);
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QCOMPARE(accompany.accompany(0, 0), 0);
        m_clock->advance(5000);
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QCOMPARE(accompany.accompany(0, 0), -1);
    }

    // The player's process handles (the hook's and the room's) are closed when the music stops, also after a
    // switch to another player.
    void noHandleOutlivesTheMusic()
    {
        QVERIFY(runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")) != 0);
        QVERIFY(runPlayer(QStringLiteral("Software\\Rhythmbox"), QStringLiteral("rhythmbox")) != 0);
        selectPlayer(kAudacious);
        holdMic();
        const int before = openDescriptors();
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QCOMPARE(openDescriptors(), before + 2);
        m_clock->advance(6000);
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && static_cast<ZelAction *>(action)->menuId() == kRhythmbox)
                    return action;
            }
            return nullptr;
        });
        logic()->btn_play_device_click();
        QCOMPARE(logic()->playingPlayerId(), int(kRhythmbox));
        m_clock->advance(6000);
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QVERIFY(!logic()->musicPlaying());
        QCOMPARE(openDescriptors(), before);
    }

    // A player that ends stops the music within about a second and tells the page.
    void aPlayerThatEndsStopsTheMusic()
    {
        const qint64 pid = runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious"));
        selectPlayer(kAudacious);
        holdMic();
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        m_players->kill(pid);
        QTRY_VERIFY_WITH_TIMEOUT(!logic()->musicPlaying(), 2500);
        QCOMPARE(m_bottom->calls(QStringLiteral("change_popup_music_status")).size(), 1);
        QVERIFY(EngineFixture::calls(QStringLiteral("reportEvent")).last().startsWith(QStringLiteral("(6, ")));
        QVERIFY(!CPlatformConfig::instance().audioAccompany.hasHook());
    }

    // All sound needs no player: the engine takes the computer's sound and no object.
    void allSound()
    {
        selectPlayer(0);
        holdMic();
        m_engine->clearCallLog();
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QVERIFY(logic()->allSoundMode());
        QCOMPARE(logic()->playingPlayerId(), 0);
        QCOMPARE(musicCalls(),
            (QStringList {
                "setMusicSource(1)", "setAccompany(null)", "reportEvent(5, 1, 0, 0)", "saveMusicPlayerId(0)" }));
        QVERIFY(chatTipLines(*m_chat).isEmpty());
        // This road leaves the last click as it was: stopping at once is allowed.
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QVERIFY(!logic()->allSoundMode());
    }

    // The page's Play button shows what the music does after each click: on, off, on again; a refused click
    // leaves it as it was.
    void thePlayButtonShowsTheState()
    {
        selectPlayer(0);
        holdMic();
        const auto clickPlay = [this] {
            m_bottom->eval(QStringLiteral("document.getElementById('playmusic').click()"));
            return m_bottom->eval(QStringLiteral("document.getElementById('playmusic').classList.contains('playing')"))
                .toBool();
        };
        QCOMPARE(clickPlay(), true);
        QVERIFY(logic()->musicPlaying());
        QCOMPARE(clickPlay(), false);
        QVERIFY(!logic()->musicPlaying());
        QCOMPARE(clickPlay(), true);
        QVERIFY(logic()->musicPlaying());
        // Within 5 s of the last stop a stop is refused: the music and the button stay on.
        QCOMPARE(clickPlay(), true);
        QVERIFY(logic()->musicPlaying());
        m_clock->advance(5000);
        QCOMPARE(clickPlay(), false);
        QVERIFY(!logic()->musicPlaying());
    }

    // Without the right to speak nothing starts: the reason once, then "take it easy" for a quick click.
    void refusedStarts_data()
    {
        QTest::addColumn<int>("micMode");
        QTest::addColumn<QString>("reason");

        QTest::newRow("series mode") << 3 << text("IDS_ACCOMPANY_NOSPEAK");
        QTest::newRow("queue mode") << 2 << text("IDS_ACCOMPANY_NOMIC");
    }

    void refusedStarts()
    {
        QFETCH(int, micMode);
        QFETCH(QString, reason);

        QString json = world();
        json.replace(QStringLiteral("\"name\": \"Lobby\","),
            QStringLiteral("\"name\": \"Lobby\", \"micMode\": %1,").arg(micMode));
        reenter(json);
        selectPlayer(0);
        m_engine->clearCallLog();
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        m_clock->advance(500);
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        QTRY_COMPARE(chatTipLines(*m_chat), (QStringList { reason, text("TAKE_IT_EASY") }));
        QVERIFY(musicCalls().isEmpty());
        QVERIFY(!logic()->musicPlaying());
    }

    // A room entered anew owes no pause to a click made in the one before: left and entered again, a quick click
    // gives the reason again, not "take it easy".
    void enteredZoneForgetsTheLastClick()
    {
        QString json = world();
        json.replace(QStringLiteral("\"name\": \"Lobby\","), QStringLiteral("\"name\": \"Lobby\", \"micMode\": 2,"));
        reenter(json);
        selectPlayer(0);
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        m_clock->advance(500);
        room().on_exit2hall();
        QVERIFY(enterZone());
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        const QString reason = text("IDS_ACCOMPANY_NOMIC");
        QTRY_COMPARE(chatTipLines(*m_chat).value(chatTipLines(*m_chat).size() - 1), reason);
        QVERIFY(!chatTipLines(*m_chat).contains(text("TAKE_IT_EASY")));
    }

    // The music switch clicked off the microphone says why nothing changes, and the switch stays as it was.
    void musicSwitchOffTheMicSaysWhy()
    {
        QString json = world();
        json.replace(QStringLiteral("\"name\": \"Lobby\","), QStringLiteral("\"name\": \"Lobby\", \"micMode\": 2,"));
        reenter(json);
        m_engine->clearCallLog();
        m_bottom->eval(QStringLiteral("document.getElementById('music').click()"));
        QTRY_COMPARE(chatTipLines(*m_chat), QStringList { text("IDS_ACCOMPANY_NOMIC") });
        QCOMPARE(logic()->is_mute(2).toBool(), true);
        QCOMPARE(m_bottom->eval(QStringLiteral("document.getElementById('music').className")).toString(),
            QStringLiteral("device"));
        QVERIFY(m_engine->callLog().filter(QStringLiteral("setMusicVolume")).isEmpty());
    }

    // No player installed and no all-sound road: the listed names are offered, nothing starts.
    void noPlayerInstalled()
    {
        AudioApplication::instance()->bSysInfoWin7 = false;
        selectPlayer(0);
        holdMic();
        m_engine->clearCallLog();
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        const QString expected = text("IDS_NOPLAYER").replace(QStringLiteral("%1"), listedNames());
        QTRY_COMPARE(chatTipLines(*m_chat), QStringList { expected });
        QVERIFY(musicCalls().isEmpty());

        // The menu opens not at all and shows the same text.
        bool opened = false;
        UIMenu::setPicker([&](UIMenu *, const QPoint &) -> QAction * {
            opened = true;
            return nullptr;
        });
        logic()->btn_play_device_click();
        QVERIFY(!opened);
        QTRY_COMPARE(chatTipLines(*m_chat), (QStringList { expected, expected }));
    }

    // Without all sound the first installed player stands in for a choice that is not installed; the menu's
    // switch takes only the chosen player and so starts nothing.
    void aChoiceNotInstalled()
    {
        AudioApplication::instance()->bSysInfoWin7 = false;
        QVERIFY(runPlayer(QStringLiteral("Software\\Rhythmbox"), QStringLiteral("rhythmbox")) != 0);
        selectPlayer(9);
        holdMic();
        logic()->switchMusicSource();
        QVERIFY(!logic()->musicPlaying());

        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QCOMPARE(logic()->playingPlayerId(), int(kRhythmbox));
        QCOMPARE(logic()->selectedPlayerId(), kRhythmbox);
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveMusicPlayerId")).last(), QStringLiteral("(3)"));
    }

    // An installed player that is not running: nothing starts and nothing is said beyond the list being there.
    void aPlayerThatDoesNotRun()
    {
        QVERIFY(!m_players->install(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")).isEmpty());
        reloadPlayers();
        selectPlayer(kAudacious);
        holdMic();
        m_engine->clearCallLog();
        QCOMPARE(logic()->btn_play_bgmusic_click().toBool(), false);
        QVERIFY(musicCalls().isEmpty());
        QVERIFY(chatTipLines(*m_chat).isEmpty());
        QVERIFY(!m_host->room.getRoomLogic()->musicPlaying());
    }

    // Music in hold-key talk mode switches the stored mode to automatic, keeping the key.
    void holdKeyModeBecomesAutomatic()
    {
        clientApp()->saveHotkey(1, 0x72, "F3");
        selectPlayer(0);
        holdMic();
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        StoredHotkey stored;
        QVERIFY(StoredHotkey::read(clientApp(), &stored));
        QCOMPARE(stored.mode, 0);
        QCOMPARE(stored.code, 0x72u);
        QCOMPARE(stored.name, QStringLiteral("F3"));
    }

    // The source menu: all sound first, then the installed players, the tick on the selected one.
    void sourceMenuEntries_data()
    {
        QTest::addColumn<bool>("allSound");
        QTest::addColumn<bool>("players");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("entries");

        const QString all = text("IDS_ALL_VOICE");
        const QString hint = text("IDS_PLAYER_VOICE");
        QTest::newRow("all sound selected")
            << true << true << 0 << QStringList { "0:" + all + ":1", "2:Audacious:0", "3:Rhythmbox:0" };
        QTest::newRow("a player selected")
            << true << true << 3 << QStringList { "0:" + all + ":0", "2:Audacious:0", "3:Rhythmbox:1" };
        QTest::newRow("selection not installed")
            << true << true << 9 << QStringList { "0:" + all + ":1", "2:Audacious:0", "3:Rhythmbox:0" };
        QTest::newRow("no player") << true << false << 4 << QStringList { "0:" + all + ":1", "1:" + hint + ":0" };
        QTest::newRow("players only") << false << true << 2 << QStringList { "2:Audacious:1", "3:Rhythmbox:0" };
    }

    void sourceMenuEntries()
    {
        QFETCH(bool, allSound);
        QFETCH(bool, players);
        QFETCH(int, selected);
        QFETCH(QStringList, entries);

        QVERIFY(offerSources(allSound, players));
        selectPlayer(uint8_t(selected));
        QStringList seen;
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &) -> QAction * {
            seen = entryTexts(menu);
            return nullptr;
        });
        logic()->btn_play_device_click();
        QCOMPARE(seen, entries);
    }

    // The source menu, as large as its entries make it, opens beside the bar's Source button and never over it:
    // under it, or above it where the screen ends first; without the bar's button, beside the room's corner.
    void sourceMenuBesideItsButton_data()
    {
        QTest::addColumn<bool>("allSound");
        QTest::addColumn<bool>("players");
        QTest::addColumn<bool>("barShown");
        QTest::addColumn<bool>("atBottom");

        QTest::newRow("button at the screen's foot, all sound and players") << true << true << true << true;
        QTest::newRow("button at the screen's foot, all sound and the hint") << true << false << true << true;
        QTest::newRow("button at the screen's foot, players only") << false << true << true << true;
        QTest::newRow("button mid-screen") << true << true << true << false;
        QTest::newRow("no bar, room at the screen's foot") << true << true << false << true;
        QTest::newRow("no bar, room mid-screen") << true << false << false << false;
    }

    void sourceMenuBesideItsButton()
    {
        QFETCH(bool, allSound);
        QFETCH(bool, players);
        QFETCH(bool, barShown);
        QFETCH(bool, atBottom);

        QVERIFY(offerSources(allSound, players));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect button;
        if (barShown) {
            // The room's bar as the page lays it out, its foot at the screen's foot or in the screen's middle.
            QWidget *bar = room().widgets().bottomView;
            QWidget *home = bar->parentWidget();
            QVERIFY(home);
            checkBarInTheRoom(bar, home);
            auto *homeLayout = qobject_cast<QBoxLayout *>(home->layout());
            QVERIFY(homeLayout);
            const int place = homeLayout->indexOf(bar);
            QVERIFY(place >= 0);
            {
                QWidget window;
                bar->setParent(&window);
                // The room keeps pointers to its bar: whatever a check below decides, the bar goes back to its
                // place in the room before the window would delete it.
                const auto restore = qScopeGuard([&] {
                    bar->setParent(home);
                    homeLayout->insertWidget(place, bar);
                    bar->show();
                });
                bar->setGeometry(0, 0, 900, 36);
                window.setGeometry(screen.left(), atBottom ? screen.bottom() + 1 - 36 : screen.center().y(), 900, 36);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                const QVariantList box = m_bottom
                                             ->eval(QStringLiteral("(function () { var r = document.getElementById("
                                                                   "'musicsource').getBoundingClientRect();"
                                                                   " return [r.left, r.top, r.width, r.height]; })()"))
                                             .toList();
                QCOMPARE(box.size(), 4);
                button = QRect(bar->mapToGlobal(QPoint(box.at(0).toInt(), box.at(1).toInt())),
                    QSize(box.at(2).toInt(), box.at(3).toInt()));
                QVERIFY(!button.isEmpty());
                checkSourceMenuBeside(button, screen);
            }
            checkBarInTheRoom(bar, home);
            QCOMPARE(homeLayout->indexOf(bar), place);
            return;
        }
        // Without the bar, the room's bottom-left corner stands for the button: the menu stays clear of the row
        // above that corner where the bar would be.
        // The room keeps its least size: its foot is put at the screen's foot, or 150 pixels below its top.
        const int foot = atBottom ? screen.bottom() : screen.top() + 150;
        room().move(screen.left(), foot - room().height() + 1);
        const QPoint corner = room().mapToGlobal(room().rect().bottomLeft());
        QCOMPARE(corner.y(), foot);
        checkSourceMenuBeside(PopupPlace::footRow(&room()), screen);
    }

    // Choosing the hint shows why there is no player; choosing a player while all sound plays switches to it.
    void sourceMenuChoices()
    {
        holdMic();
        selectPlayer(0);
        reloadPlayers();
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) -> QAction * { return menu->actions().value(2); });
        logic()->btn_play_device_click();
        const QString expected = text("IDS_NOPLAYER").replace(QStringLiteral("%1"), listedNames());
        QTRY_COMPARE(chatTipLines(*m_chat), QStringList { expected });
        QVERIFY(!logic()->musicPlaying());

        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QVERIFY(logic()->allSoundMode());
        QVERIFY(runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")) != 0);
        m_clock->advance(6000);
        m_engine->clearCallLog();
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && static_cast<ZelAction *>(action)->menuId() == kAudacious)
                    return action;
            }
            return nullptr;
        });
        logic()->btn_play_device_click();
        QVERIFY(logic()->musicPlaying());
        QVERIFY(!logic()->allSoundMode());
        QCOMPARE(logic()->playingPlayerId(), int(kAudacious));
        QCOMPARE(musicCalls(),
            (QStringList { "setMusicSource(0)", "setAccompany(null)", "reportEvent(6, 6000, 0, 0)", "setMusicSource(0)",
                "setAccompany(ptr)", "reportEvent(5, 1, 0, 0)", "saveMusicPlayerId(2)" }));
        QCOMPARE(m_bottom->calls(QStringLiteral("reset_play_music_stauts")).size(), 2);
        QCOMPARE(m_bottom->eval(QStringLiteral("document.getElementById('playmusic').classList.contains('playing')"))
                     .toBool(),
            true);
    }

    // A switch whose new source does not start leaves the page showing the music stopped.
    void aFailedSwitchShowsTheMusicStopped()
    {
        holdMic();
        selectPlayer(0);
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        QVERIFY(!m_players->install(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")).isEmpty());
        reloadPlayers();
        m_clock->advance(6000);
        UIMenu::setPicker([](UIMenu *menu, const QPoint &) -> QAction * { return menu->actions().value(2); });
        logic()->btn_play_device_click();
        QVERIFY(!logic()->musicPlaying());
        QCOMPARE(m_bottom->calls(QStringLiteral("change_popup_music_status")).size(), 1);
        QCOMPARE(m_bottom->eval(QStringLiteral("document.getElementById('playmusic').classList.contains('playing')"))
                     .toBool(),
            false);
    }

    // Only the music's own poll acts on the player; another timer of the object leaves the music alone.
    void anotherTimerDoesNotPoll()
    {
        const qint64 pid = runPlayer(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious"));
        selectPlayer(kAudacious);
        holdMic();
        QVERIFY(logic()->btn_play_bgmusic_click().toBool());
        m_players->kill(pid);
        const int other = logic()->startTimer(1);
        QTest::qWait(50);
        logic()->killTimer(other);
        // The own poll comes a second after the start at the earliest.
        QVERIFY(logic()->musicPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!logic()->musicPlaying(), 2500);
    }

private:
    static wndManager *windows() { return AudioApplication::instance()->getWndManager(); }

    // Opens the source menu and checks that it opens, at its own size, inside the screen's area and clear of the
    // button, above the button when the screen ends below it.
    void checkSourceMenuBeside(const QRect &button, const QRect &screen)
    {
        QRect shown;
        UIMenu::setPicker([&](UIMenu *menu, const QPoint &at) -> QAction * {
            shown = QRect(at, menu->sizeHint());
            return nullptr;
        });
        logic()->btn_play_device_click();
        const QString where = QStringLiteral("menu at %1,%2 %3x%4, button at %5,%6 %7x%8")
                                  .arg(shown.x())
                                  .arg(shown.y())
                                  .arg(shown.width())
                                  .arg(shown.height())
                                  .arg(button.x())
                                  .arg(button.y())
                                  .arg(button.width())
                                  .arg(button.height());
        QVERIFY2(!shown.isEmpty() && screen.contains(shown), qPrintable(where));
        QVERIFY2(!shown.intersects(button), qPrintable(where));
        if (button.bottom() + shown.height() > screen.bottom())
            QVERIFY2(shown.bottom() < button.top(), qPrintable(where));
    }
    roomWidget &room() { return m_host->room; }
    roomLogic *logic() { return m_host->room.getRoomLogic(); }

    void holdMic()
    {
        room().on_chipin();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(room().getMicQueue()->holdsMic());
    }

    // The source menu's entries: all sound where the system offers it, and two installed players when asked.
    bool offerSources(bool allSound, bool players)
    {
        AudioApplication::instance()->bSysInfoWin7 = allSound;
        if (players
            && (m_players->install(QStringLiteral("Software\\Audacious"), QStringLiteral("audacious")).isEmpty()
                || m_players->install(QStringLiteral("Software\\Rhythmbox"), QStringLiteral("rhythmbox")).isEmpty()))
            return false;
        reloadPlayers();
        return true;
    }

    void selectPlayer(uint8_t id)
    {
        clientApp()->saveMusicPlayerId(id);
        logic()->loadMusicPlayerChoice();
    }

    // The process descriptors this process holds open.
    static int openDescriptors()
    {
        const QDir folder(QStringLiteral("/proc/self/fd"));
        int count = 0;
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.symLinkTarget().contains(QLatin1String("[pidfd]")))
                ++count;
        }
        return count;
    }

    static void reloadPlayers()
    {
        std::vector<PlayerPath> players;
        GetHookPlayers(players, nullptr, true);
    }

    qint64 runPlayer(const QString &key, const QString &fileName)
    {
        const QString path = m_players->install(key, fileName);
        reloadPlayers();
        return path.isEmpty() ? 0 : m_players->start(path);
    }

    void reenter(const QString &json)
    {
        cleanup();
        m_players = std::make_unique<FakePlayers>(QStringLiteral(HALVI_FAKE_PLAYER));
        m_clock = std::make_unique<TestClock>();
        m_clock->setTicks(1000000);
        QVERIFY(EngineFixture::loadWorld(json));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        windows()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone());
        m_chat = std::make_unique<PageHarness>(room().widgets().InterView);
        QVERIFY(m_chat->waitLoaded());
        QVERIFY(m_chat->waitFor(QStringLiteral("document.readyState === 'complete'")));
        QVERIFY(m_chat->record(QStringLiteral("on_recv_msg")));
        m_bottom = std::make_unique<PageHarness>(room().widgets().bottomView);
        QVERIFY(m_bottom->waitLoaded());
    }

    // The bar is where the room built it: in its place, shown, and deleted with the room.
    void checkBarInTheRoom(QWidget *bar, QWidget *home)
    {
        QCOMPARE(bar->parentWidget(), home);
        QVERIFY(bar->window() == room().window());
        QVERIFY(!bar->isHidden());
    }

    // The engine calls of the music, without the object's prefix, oldest first.
    QStringList musicCalls() const
    {
        static const QStringList operations { "setMusicSource", "setAccompany", "reportEvent", "saveMusicPlayerId" };
        QStringList found;
        for (const QString &line : m_engine->callLog()) {
            const QString call = line.mid(line.indexOf(QLatin1String("::")) + 2);
            for (const QString &operation : operations) {
                if (line.startsWith(QLatin1String("ZelAudioClientApp::")) && call.startsWith(operation + '('))
                    found.append(call);
            }
        }
        return found;
    }

    ISimControl *m_engine = nullptr;
    NoticeHost *m_host = nullptr;
    std::unique_ptr<FakePlayers> m_players;
    std::unique_ptr<TestClock> m_clock;
    std::unique_ptr<PageHarness> m_bottom;
    std::unique_ptr<PageHarness> m_chat;
};

HALVI_APP_TEST_MAIN(tst_roomMusic)
#include "tst_roomMusic.moc"

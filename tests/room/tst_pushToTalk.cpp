// Push-to-talk on the simulated engine: key sequences typed into a client window against the engine calls they
// bring, the talk never left going (key or modifier up in either order, focus lost, disarmed, re-armed, the
// watcher removed, the room left, the client quitting), arming at login and the bottom bar's mode switch, which
// a mode the engine cannot store leaves as it was.
#include "support/AppTestMain.h"
#include "support/BlockedOptionsFile.h"
#include "support/KeyStrokes.h"
#include "support/KeyWindow.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"

#include "RoomTestWorld.h"

#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "framework/GetString.h"
#include "room/roomWidget.h"

#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using halvi::test::app;
using namespace roomtest;
using halvi::test::KeyStrokes;
using halvi::test::KeyWindow;

namespace {

constexpr uint32_t kF2 = 0x71;
constexpr uint32_t kCtrlF2 = (17u << 16) | kF2;

// The engine calls push-to-talk cares about, in order: "down", "up", and "exit" for leaving the zone.
QStringList talkCalls(ISimControl *engine)
{
    static const QRegularExpression call(
        QStringLiteral("^ZelAudioClientApp::(pushToTalkDown|pushToTalkUp|exitZone|uninitApp)\\("));
    QStringList calls;
    for (const QString &line : engine->callLog()) {
        const QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        calls << (name == QLatin1String("pushToTalkDown") ? QStringLiteral("down")
                : name == QLatin1String("pushToTalkUp")   ? QStringLiteral("up")
                : name == QLatin1String("exitZone")       ? QStringLiteral("exit")
                                                          : QStringLiteral("release"));
    }
    return calls;
}

} // namespace

class tst_pushToTalk : public QObject
{
    Q_OBJECT

private:
    ISimControl *m_engine = nullptr;
    std::unique_ptr<KeyWindow> m_window;
    std::unique_ptr<roomWidget> m_room;

    // Strokes as KeyStrokes writes them, and the actions "unfocus" (the client loses the focus), "disarm" and
    // "rearm" (automatic mode, and the hold-key mode again with the same key), "unhook" (the watcher removed),
    // "leave" (the room left through the room view) and "exit" (the bottom bar's leave button).
    void play(const QString &sequence, uint32_t keyCode)
    {
        for (const QString &step : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("unfocus")) {
                KeyStrokes::loseFocus();
            } else if (step == QLatin1String("disarm")) {
                m_room->setTalkHotkey(0, keyCode);
            } else if (step == QLatin1String("rearm")) {
                m_room->setTalkHotkey(1, keyCode);
            } else if (step == QLatin1String("unhook")) {
                m_room->enableTalkKeyHook(false);
            } else if (step == QLatin1String("leave")) {
                m_room->getRoomLogic()->setZoneId(kZone);
                m_room->on_exit2hall();
            } else if (step == QLatin1String("exit")) {
                m_room->getRoomLogic()->setZoneId(kZone);
                m_room->getRoomLogic()->exit_room();
            } else {
                QVERIFY2(KeyStrokes::send(m_window->handle(), step), qPrintable(step));
            }
        }
    }

private slots:
    // The main log, which names a change the engine did not keep.
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
        QVERIFY(EngineFixture::signIn());
        m_room = std::make_unique<roomWidget>();
        m_window = std::make_unique<KeyWindow>();
        QVERIFY(m_window->open());
        m_engine->clearCallLog();
    }

    void cleanup()
    {
        m_room.reset();
        m_window.reset();
        QVERIFY(!app().hKeyboardHook);
        QVERIFY(!app().hotkeyDown);
    }

    void keySequences_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QStringList>("calls");

        const QStringList talk { "down", "up" };
        QTest::newRow("F2 down and up") << 1u << kF2 << "F2+ F2-" << talk;
        // The X server repeats a held key as releases and presses marked as repeats: every down is told, the
        // repeats' releases are not.
        QTest::newRow("F2 held") << 1u << kF2 << "F2+ F2-r F2+r F2-r F2+r F2-"
                                 << QStringList { "down", "down", "down", "up" };
        QTest::newRow("another key") << 1u << kF2 << "F3+ F3-" << QStringList();
        QTest::newRow("automatic mode") << 0u << kF2 << "F2+ F2-" << QStringList();
        QTest::newRow("no key") << 1u << 0u << "F2+ F2-" << QStringList();
        QTest::newRow("Ctrl+F2 without Ctrl") << 1u << kCtrlF2 << "F2+ F2-" << QStringList();
        QTest::newRow("Ctrl+F2") << 1u << kCtrlF2 << "Ctrl+ F2+ F2- Ctrl-" << talk;
        QTest::newRow("Ctrl+F2, Ctrl up first") << 1u << kCtrlF2 << "Ctrl+ F2+ Ctrl- F2-" << talk;
        QTest::newRow("Ctrl+F2, Ctrl up while F2 repeats") << 1u << kCtrlF2 << "Ctrl+ F2+ Ctrl- F2-r F2+r F2-" << talk;
        QTest::newRow("Ctrl+F2 stored with the right Ctrl key")
            << 1u << ((0xA3u << 16) | kF2) << "Ctrl+ F2+ Ctrl- F2-" << talk;
        QTest::newRow("F2 with Ctrl held, no modifier armed") << 1u << kF2 << "Ctrl+ F2+ F2- Ctrl-" << talk;
        // The releases of these go elsewhere or are no longer seen: the talk ends without them.
        QTest::newRow("F2 held, focus lost") << 1u << kF2 << "F2+ unfocus" << talk;
        QTest::newRow("Ctrl+F2 held, focus lost") << 1u << kCtrlF2 << "Ctrl+ F2+ unfocus" << talk;
        QTest::newRow("F2 held, disarmed") << 1u << kF2 << "F2+ disarm F2+ F2-" << talk;
        QTest::newRow("F2 held, re-armed") << 1u << kF2 << "F2+ rearm" << talk;
        QTest::newRow("F2 held, re-armed, released") << 1u << kF2 << "F2+ rearm F2-" << talk;
        QTest::newRow("F2 held, watcher removed") << 1u << kF2 << "F2+ unhook F2-" << talk;
        QTest::newRow("F2 held, room left") << 1u << kF2 << "F2+ leave F2-" << QStringList { "down", "up", "exit" };
        QTest::newRow("F2 held, leave button") << 1u << kF2 << "F2+ exit F2-" << QStringList { "down", "up", "exit" };
    }

    void keySequences()
    {
        QFETCH(uint, mode);
        QFETCH(uint, keyCode);
        QFETCH(QString, sequence);
        QFETCH(QStringList, calls);

        m_room->setTalkHotkey(mode, keyCode);
        QCOMPARE(bool(app().hKeyboardHook), mode == 1);
        QCOMPARE(EngineFixture::calls(QStringLiteral("applyHotkey")),
            QStringList { QStringLiteral("(%1, %2)").arg(mode).arg(keyCode) });
        play(sequence, keyCode);
        QCOMPARE(talkCalls(m_engine), calls);
        QVERIFY(!app().hotkeyDown);
    }

    // The watcher takes nothing away: typing the talk key into a focused widget also talks.
    void theKeyStillReachesTheFocusedWidget()
    {
        m_room->setTalkHotkey(1, kF2);
        play(QStringLiteral("F2+ F2-"), kF2);
        QCOMPARE(m_window->sink().presses, 1);
        QCOMPARE(m_window->sink().releases, 1);
        QCOMPARE(talkCalls(m_engine), (QStringList { "down", "up" }));
    }

    // Arming keeps one watcher and the last choice; disarming removes it.
    void armingState()
    {
        m_room->setTalkHotkey(1, kF2);
        QPointer<KeyWatcher> watcher(app().hKeyboardHook);
        QVERIFY(watcher);
        QVERIFY(app().hotkeyEnabled);
        m_room->setTalkHotkey(1, kCtrlF2);
        QCOMPARE(app().hKeyboardHook, watcher.data());
        QCOMPARE(app().hotkey, kCtrlF2);
        m_room->setTalkHotkey(0, kF2);
        QVERIFY(!watcher);
        QVERIFY(!app().hKeyboardHook);
        QVERIFY(!app().hotkeyEnabled);
        QCOMPARE(app().hotkey, kF2);
        // Installing and removing the watcher alone changes neither the choice nor the engine.
        m_engine->clearCallLog();
        m_room->enableTalkKeyHook(true);
        QVERIFY(app().hKeyboardHook);
        QVERIFY(!app().hotkeyEnabled);
        play(QStringLiteral("F2+ F2-"), kF2);
        m_room->enableTalkKeyHook(false);
        QVERIFY(!app().hKeyboardHook);
        QVERIFY(m_engine->callLog().filter(QStringLiteral("Hotkey")).isEmpty());
        QVERIFY(talkCalls(m_engine).isEmpty());
    }

    void storedHoldKeyIsArmedAtLogin_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("hold key") << 1 << QStringList { "down", "up" };
        QTest::newRow("automatic") << 0 << QStringList();
    }

    void storedHoldKeyIsArmedAtLogin()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, calls);
        clientApp()->saveHotkey(mode, int32_t(kF2), "F2");
        m_engine->clearCallLog();
        m_room->initAfterLogin();
        QCOMPARE(
            EngineFixture::calls(QStringLiteral("applyHotkey")), QStringList { QStringLiteral("(%1, 113)").arg(mode) });
        play(QStringLiteral("F2+ F2-"), kF2);
        QCOMPARE(talkCalls(m_engine), calls);
    }

    void modeSwitchKeepsKeyAndName_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("name") << QByteArray("Ctrl+F2") << QStringLiteral("Ctrl+F2");
        // The name is UTF-8 both ways, so it comes back unchanged however often the mode is switched.
        QTest::newRow("name beyond Latin-1") << QByteArray("Strg+\xc3\x84 \xe9\x94\xae") << QStringLiteral("Strg+Ä 键");
        QTest::newRow("no name") << QByteArray() << QStringLiteral("F2");
    }

    void modeSwitchKeepsKeyAndName()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, name);

        clientApp()->saveHotkey(0, int32_t(kCtrlF2), stored.constData());
        roomLogic *logic = m_room->getRoomLogic();
        StoredHotkey hotkey;

        logic->change_audio_keymode();
        QVERIFY(StoredHotkey::read(clientApp(), &hotkey));
        QCOMPARE(hotkey.mode, 1);
        QCOMPARE(hotkey.code, kCtrlF2);
        QCOMPARE(hotkey.name, name);
        QVERIFY(app().hKeyboardHook);
        QVERIFY(app().hotkeyEnabled);
        QCOMPARE(app().hotkey, kCtrlF2);
        play(QStringLiteral("Ctrl+ F2+ F2- Ctrl-"), kCtrlF2);

        logic->change_audio_keymode();
        QVERIFY(StoredHotkey::read(clientApp(), &hotkey));
        QCOMPARE(hotkey.mode, 0);
        QCOMPARE(hotkey.code, kCtrlF2);
        QCOMPARE(hotkey.name, name);
        QVERIFY(!app().hKeyboardHook);
        QVERIFY(!app().hotkeyEnabled);
        play(QStringLiteral("Ctrl+ F2+ F2- Ctrl-"), kCtrlF2);

        QCOMPARE(EngineFixture::calls(QStringLiteral("applyHotkey")),
            (QStringList { QStringLiteral("(1, %1)").arg(kCtrlF2), QStringLiteral("(0, %1)").arg(kCtrlF2) }));
        QCOMPARE(talkCalls(m_engine), (QStringList { "down", "up" }));
    }

    // A choice the engine will not give is not switched.
    void modeSwitchWithoutAStoredChoice()
    {
        m_engine->failNextCall(QStringLiteral("getHotkey"), 0);
        m_room->getRoomLogic()->change_audio_keymode();
        QVERIFY(EngineFixture::calls(QStringLiteral("saveHotkey")).isEmpty());
        QVERIFY(!app().hKeyboardHook);
    }

    // A mode the engine cannot store (a folder stands where its options file should be) is not switched to: the
    // user is told, the key stays unarmed and the main log says what was lost.
    void aModeSwitchThatCannotBeStoredIsTold()
    {
        clientApp()->saveHotkey(0, int32_t(kCtrlF2), "Ctrl+F2");
        halvi::test::BlockedOptionsFile blocked;
        QVERIFY(blocked.isValid());
        const int logFrom = halvi::test::mainLog().size();
        m_room->getRoomLogic()->change_audio_keymode();
        QTRY_COMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("SETTINGS_NOT_SAVED")) });
        halvi::test::closeBoxes();
        QVERIFY(!app().hKeyboardHook);
        StoredHotkey hotkey;
        QVERIFY(StoredHotkey::read(clientApp(), &hotkey));
        QCOMPARE(hotkey.mode, 0);
        const QString logged = halvi::test::mainLog().mid(logFrom);
        QVERIFY2(logged.contains(QStringLiteral("the engine did not keep the talk mode")), qPrintable(logged));
    }

    // Last, as it releases the engine: a talk going on at exit ends before the engine goes.
    void quittingEndsTheTalkBeforeTheEngineGoes()
    {
        m_room->setTalkHotkey(1, kF2);
        play(QStringLiteral("F2+"), kF2);
        app().uninitApp();
        QCOMPARE(talkCalls(m_engine), (QStringList { "down", "up", "release" }));
    }
};

HALVI_APP_TEST_MAIN(tst_pushToTalk)
#include "tst_pushToTalk.moc"

// The War3 bridge with a test plug-in at the path it loads, in this suite's own application directory: the
// application object and its callback, the plug-in's requests served by the client, forwarding, and loading
// a missing or incomplete library.
#include "support/AppTestMain.h"
#include "support/BoxAnswerer.h"
#include "support/EngineFixture.h"
#include "support/PageHarness.h"

#include "app/CLogManager.h"
#include "dialogs/DialogWindowFactories.h"
#include "dialogs/inputpassWidget.h"
#include "dialogs/team_pwd_logic.h"
#include "framework/IInputpassWnd.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "room/fWar3Manager.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using halvi::test::EngineFixture;

namespace {

using CallbackFn = AbstractCallback_SendWar3 *(*)();
using AppFn = IOstraApp *(*)();
using ForwardedFn = int (*)(int *, int *);
using CountsFn = void (*)(int *, int *, int *);
using TeamPasswordFn = int (*)(int *, char16_t *, int);

// The password dialog as the registry reaches it.
class PasswordDialog : public SelfWnd, public IInputpassWnd
{
public:
    void onServerMsg(uint, DataHead *) override { }
    void on_pass_result(int a, int b) override { results.append({ a, b }); }
    QList<QPair<int, int>> results;
};

QString world()
{
    // The own id does not fit 32 bits: the plug-in gets its low half.
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 8589934599, "nickname": "Demo"}],
        "zones": []
    })");
}

} // namespace

class tst_fWar3Manager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init()
    {
        QVERIFY(EngineFixture::loadWorld(world()));
        QVERIFY(installPlugin(QStringLiteral("full")));
    }

    void cleanup()
    {
        // The next test may put another library at the path: nothing may hold this one.
        if (m_probe)
            m_probe->unload();
        m_probe.reset();
        windows()->showTeamPwdWnd.setFactory({});
        windows()->removeWnd(QStringLiteral("inputpassWidget"), true);
    }

    void loadMakesTheAppAndHandsItTheCallback()
    {
        fWar3Manager bridge;
        QVERIFY(!bridge.isLoaded());
        bridge.loadPlugin();
        QVERIFY(bridge.isLoaded());
        QVERIFY(bridge.hasApp());
        QCOMPARE(callback(), static_cast<AbstractCallback_SendWar3 *>(&bridge));
    }

    void chatTextsReachTheSignal_data()
    {
        QTest::addColumn<bool>("nullText");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("shown");

        QTest::newRow("plain colour") << false << QStringLiteral("#12aB34") << QStringLiteral("#12aB34");
        QTest::newRow("named colour") << false << QStringLiteral("red") << QStringLiteral("#6d9495");
        QTest::newRow("colour with markup")
            << false << QStringLiteral("#123456\" onload=\"x") << QStringLiteral("#6d9495");
        QTest::newRow("no text, no colour") << true << QString() << QStringLiteral("#6d9495");
    }

    void chatTextsReachTheSignal()
    {
        QFETCH(bool, nullText);
        QFETCH(QString, colour);
        QFETCH(QString, shown);

        fWar3Manager bridge;
        bridge.loadPlugin();
        QSignalSpy spy(&bridge, &fWar3Manager::Chat_AppendText);
        const std::u16string text = u"Game <b>over</b>";
        const std::u16string rgb = colour.toStdU16String();
        callback()->appendChatText(nullText ? nullptr : text.c_str(), 7, colour.isNull() ? nullptr : rgb.c_str());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), nullText ? QString() : QStringLiteral("Game <b>over</b>"));
        QCOMPARE(spy.at(0).at(1).toUInt(), 7u);
        QCOMPARE(spy.at(0).at(2).toString(), shown);
    }

    // The plug-in's box is the client's message box; its result goes back.
    void messageBoxResult()
    {
        fWar3Manager bridge;
        bridge.loadPlugin();
        halvi::test::BoxAnswerer answerer(true);
        const int result
            = callback()->showMessageBox(nullptr, u"Join the game?", u"War3", 0, 1, 0, 318, 143, u"Join", nullptr, 0);
        QCOMPARE(result, 1);
        QCOMPARE(answerer.texts, QStringList { QStringLiteral("Join the game?") });
    }

    void userIdIsTheLowHalf()
    {
        fWar3Manager bridge;
        bridge.loadPlugin();
        QCOMPARE(callback()->myUserId(), 0);
        QVERIFY(EngineFixture::signIn());
        QCOMPARE(callback()->myUserId(), 7);
        QVERIFY(!callback()->requestA(1, 2, 3));
        QVERIFY(!callback()->requestC(1));
    }

    // The group password request names the group and the plug-in's object; the answer reaches an open dialog.
    void teamPassword()
    {
        fWar3Manager bridge;
        bridge.loadPlugin();
        QList<QPair<QString, int>> requests;
        IOstraApp *given = nullptr;
        windows()->showTeamPwdWnd.setFactory([&](const QString &name, int id, IOstraApp *app) -> inputpassWidget * {
            requests.append({ name, id });
            given = app;
            return nullptr;
        });
        callback()->showTeamPassword(u"Red team", 42);
        callback()->showTeamPassword(nullptr, 0);
        QCOMPARE(requests, (QList<QPair<QString, int>> { { QStringLiteral("Red team"), 42 }, { QString(), 0 } }));
        QCOMPARE(given, app());

        auto *dialog = new PasswordDialog;
        windows()->registerWnd(QStringLiteral("inputpassWidget"), dialog);
        callback()->passwordResult(1, 2);
        QVERIFY(dialog->results.isEmpty());
        dialog->show();
        callback()->passwordResult(3, 4);
        QCOMPARE(dialog->results, (QList<QPair<int, int>> { { 3, 4 } }));
    }

    // The plug-in's request opens the password dialog for the team, modal, with the registry's own factory; the
    // password typed there reaches the plug-in, whose answer reaches the dialog: a wrong one shows the page's
    // error and keeps the dialog, the right one closes it.
    void teamPasswordDialog()
    {
        registerDialogWindowFactories(*windows());
        fWar3Manager bridge;
        bridge.loadPlugin();
        callback()->showTeamPassword(u"Red team", 42);
        QPointer<inputpassWidget> dialog
            = qobject_cast<inputpassWidget *>(windows()->getWnd(QStringLiteral("inputpassWidget")));
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QVERIFY(dialog->isVisible());
        auto *logic = qobject_cast<team_pwd_logic *>(dialog->logic());
        QVERIFY(logic);
        QCOMPARE(logic->teamId(), 42);
        halvi::test::PageHarness page(dialog->webView());
        QVERIFY(page.waitLoaded() && page.waitFor(QStringLiteral("document.readyState === 'complete'")));
        QTRY_COMPARE(page.text(QStringLiteral("#room")), QStringLiteral("Red team"));

        QVERIFY(page.eval(QStringLiteral("document.getElementById('password').value = 'guess'; true")).toBool());
        QVERIFY(page.click(QStringLiteral("#btnOk")));
        QTRY_COMPARE(teamPasswords(), 1);
        QCOMPARE(lastTeamPassword(), (QPair<int, QString>(42, QStringLiteral("guess"))));
        QTRY_VERIFY(!page.text(QStringLiteral("#error")).isEmpty());
        QVERIFY(dialog && dialog->isVisible());

        QVERIFY(page.eval(QStringLiteral("document.getElementById('password').value = 'open sesame'; true")).toBool());
        QVERIFY(page.click(QStringLiteral("#btnOk")));
        QTRY_COMPARE(teamPasswords(), 2);
        QCOMPARE(lastTeamPassword().second, QStringLiteral("open sesame"));
        QTRY_VERIFY(!dialog);
        QVERIFY(!windows()->getWnd(QStringLiteral("inputpassWidget")));
    }

    void forwardToPlugin()
    {
        fWar3Manager bridge;
        bridge.forwardToPlugin(1, 2);
        bridge.loadPlugin();
        bridge.forwardToPlugin(5, -6);
        int a = 0;
        int b = 0;
        QCOMPARE(forwarded(&a, &b), 1);
        QCOMPARE(a, 5);
        QCOMPARE(b, -6);
        QCOMPARE(bridge.stopSound(), 1);
    }

    // A library that is missing, or lacks an export, leaves no application object and is not loaded.
    void incompleteLibraries_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("missing") << QString();
        QTest::newRow("no factory") << QStringLiteral("no_create");
        QTest::newRow("no delete function") << QStringLiteral("no_delete");
    }

    void incompleteLibraries()
    {
        QFETCH(QString, variant);

        QVERIFY(installPlugin(variant));
        fWar3Manager bridge;
        bridge.loadPlugin();
        QVERIFY(!bridge.hasApp());
        QVERIFY(!bridge.isLoaded());
        bridge.forwardToPlugin(1, 2);
        QCOMPARE(bridge.stopSound(), 1);
        if (!variant.isEmpty()) {
            // An object the library could not delete again is never made.
            int created = -1, deleted = -1, dropped = -1;
            counts(&created, &deleted, &dropped);
            QCOMPARE(created, 0);
        }
    }

    // Unloading takes the callback back before the object goes; loading again makes a new object. The
    // bridge's end unloads too.
    void unloadAndLoadAgain()
    {
        keepLoaded();
        auto bridge = std::make_unique<fWar3Manager>();
        bridge->loadPlugin();
        bridge->unloadPlugin();
        QVERIFY(!bridge->isLoaded());
        QVERIFY(!bridge->hasApp());
        int created = 0, deleted = 0, dropped = 0;
        counts(&created, &deleted, &dropped);
        QCOMPARE(created, 1);
        QCOMPARE(deleted, 1);
        QCOMPARE(dropped, 1);

        bridge->loadPlugin();
        QVERIFY(bridge->isLoaded());
        QCOMPARE(callback(), static_cast<AbstractCallback_SendWar3 *>(bridge.get()));
        bridge.reset();
        counts(&created, &deleted, &dropped);
        QCOMPARE(created, 2);
        QCOMPARE(deleted, 2);
        QCOMPARE(dropped, 2);
        QVERIFY(!callback());
    }

private:
    static wndManager *windows() { return AudioApplication::instance()->getWndManager(); }

    // Puts the variant at the bridge's path (an empty variant removes it). The library must not be loaded.
    static bool installPlugin(const QString &variant)
    {
        const QString path = fWar3Manager::pluginPath();
        QFile::remove(path);
        if (variant.isEmpty())
            return !QFile::exists(path);
        const QString source = QStringLiteral(HALVI_OSTRA_VARIANTS "/libOstra_%1.so").arg(variant);
        return QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(source, path);
    }

    // The suite's own handle on the plug-in, which keeps its state alive across the bridge's unloads.
    void keepLoaded()
    {
        if (!m_probe) {
            m_probe = std::make_unique<QLibrary>(fWar3Manager::pluginPath());
            QVERIFY(m_probe->load());
        }
    }

    template <typename Fn> Fn probe(const char *name)
    {
        keepLoaded();
        return reinterpret_cast<Fn>(m_probe->resolve(name));
    }

    AbstractCallback_SendWar3 *callback() { return probe<CallbackFn>("ostraTestCallback")(); }
    IOstraApp *app() { return probe<AppFn>("ostraTestApp")(); }
    int forwarded(int *a, int *b) { return probe<ForwardedFn>("ostraTestForwarded")(a, b); }
    int teamPasswords()
    {
        int team = 0;
        char16_t text[64];
        return probe<TeamPasswordFn>("ostraTestTeamPassword")(&team, text, 64);
    }
    QPair<int, QString> lastTeamPassword()
    {
        int team = 0;
        char16_t text[64];
        probe<TeamPasswordFn>("ostraTestTeamPassword")(&team, text, 64);
        return { team, QString::fromUtf16(text) };
    }
    void counts(int *created, int *deleted, int *dropped)
    {
        probe<CountsFn>("ostraTestCounts")(created, deleted, dropped);
    }

    std::unique_ptr<QLibrary> m_probe;
};

HALVI_APP_TEST_MAIN(tst_fWar3Manager)
#include "tst_fWar3Manager.moc"

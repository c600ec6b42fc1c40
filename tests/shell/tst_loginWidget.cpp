// The login window against the simulated engine, driven through its page's own script: both roads, every
// failure the engine can report, the time-out, the keyboard rules and what is kept of the password.
#include "LoginPage.h"
#include "ShellTestMain.h"
#include "support/AppTestMain.h"
#include "support/BlockedKeyFolder.h"
#include "support/BoxAnswerer.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "support/TestFiles.h"
#include "tests/engine/SimEngineFixture.h"

#include "app/AccountStore.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/IniFile.h"
#include "app/ProfileFile.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimControl.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "shell/login/logicLogin.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "zelui/TextEscapes.h"
#include "zelui/UILineEdit.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFocusEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <memory>
#include <optional>

#include <sys/stat.h>

using halvi::test::app;
using halvi::test::PageHarness;
using State = loginWidget::LoginState;

namespace {

// The upper limit of the waits in milliseconds, adjusted to the pace of the machine. A wait ends
// as soon as its condition holds, so a large limit costs time only in a test that fails.
const int kWait = halvi::test::MachinePace::paced(10000);

// What of the saved accounts could not be read.
enum class Unread { OtherKey, DamagedList, DamagedListKeptBefore, ListOfOtherForm };

// Null when the registry has no window of that name or it is of another class. init checks this
// before each test, and the tests then use the result without asking again.
mainframe *mainWindow()
{
    return qobject_cast<mainframe *>(registry()->getWnd(QStringLiteral("MainWidget")));
}

// The test world with one more account whose name and password are not ASCII: "Zoë" and an emoji make
// UTF-16 units, characters and UTF-8 bytes all differ.
QString world()
{
    // The new entry is put in by finding the exact text that opens the list. Were it written
    // differently in the test world, nothing would be replaced and the account would be missing.
    // The entry ends in a comma, so it counts on another account standing after it.
    QString text = simtest::testWorld();
    text.replace(QStringLiteral("\"accounts\": ["),
        QString::fromUtf8(
            "\"accounts\": [ {\"account\": \"Zo\u00eb\U0001F600\", \"password\": \"p\u00e4\U0001F600ss\", "
            "\"userId\": 10009, \"nickname\": \"Zoe\"},"));
    return text;
}

// The start-up parameters the login reads: started from the platform with a sign-on file, restarted for a
// change of user.
void setStart(bool fromPlatform, const QString &configPath, bool restartSwitchUser)
{
    // The parameters are one object shared by the whole client, so a value set here stays until it
    // is set again; init puts the plain start back before each test.
    StartParam *param = CPlatformConfig::instance().GetStartParam();
    param->bRunFormPlatform = fromPlatform ? 1 : 0;
    param->restartswitchuser = restartSwitchUser ? 1 : 0;
    // The field is cleared first and at most 259 units are copied, so a shorter path leaves
    // nothing of a longer one before it. The length is in UTF-16 units and the copy in bytes: a
    // path of 20 units copies 40.
    std::memset(param->configpath, 0, sizeof param->configpath);
    const QString path = configPath.left(259);
    std::memcpy(param->configpath, path.utf16(), size_t(path.size()) * sizeof(char16_t));
}

using halvi::test::openBoxes;

using halvi::test::BoxAnswerer;
using halvi::test::boxText;
using halvi::test::EngineFixture;
using halvi::test::waitForBox;

using halvi::test::mainLog;

// Counts calls whatever their arguments were. The prefixes are given with the opening bracket, so
// that a method whose name merely begins the same is not counted.
int countStarting(const QStringList &lines, const QString &prefix)
{
    int count = 0;
    for (const QString &line : lines)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test and each of its data
// rows. The client, its engine and the window registry live through the whole run; the login
// window, its page harness and the main window are made new for each test. A typical test opens
// the login, acts on its page and then holds three places against each other: the window's state
// and timer, the page's text and recorded calls, and the engine's call log.
class tst_loginWidget : public QObject
{
    Q_OBJECT

public slots:
    // The browser stand-in: the addresses the client asked the desktop to open.
    void openUrl(const QUrl &url) { m_openedUrls.append(url.toString()); }

private slots:
    // The client's folder is set before the log is opened, and the engine library is loaded before
    // it is initialised. The folder is a temporary one made for this run, and a failed check here
    // keeps the tests from starting.
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(app().getAppLogic()->loadDll());
        QVERIFY(app().initAppDll());
        m_control = loadSimControl();
        QVERIFY(m_control);
        // Addresses of both schemes now go to the openUrl slot of this object instead of a
        // browser. The slot is looked up by its name, so it has to stay a slot and keep that name.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
    }

    // The handlers point to this object and are taken off first; the windows go before the client
    // they use is shut down.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        registry()->removeAllWnd();
        app().uninitApp();
    }

    // Puts back what outlives a single test: the world, the two sign-in settings, the account
    // files, the start parameters, the clock's speed and the opened addresses. A test may
    // therefore leave the clock running 200 times faster or internal mode on and need not tidy up
    // after itself.
    void init()
    {
        QVERIFY(EngineFixture::loadWorld(world()));
        clientApp()->setSavePassword(false);
        clientApp()->setAutoLogin(false);
        QFile::remove(AccountStore::listPath());
        QFile::remove(AccountStore::legacyPath());
        setStart(false, QString(), false);
        CPlatformConfig::instance().GetStartParam()->internal = 0;
        AppClock::setSpeedUp(1);
        m_openedUrls.clear();
        // The main window comes first and hidden, since a successful login shows it in place of
        // the login window. A test may then take its being visible as proof of the handover.
        registry()->createMainWnd();
        QVERIFY(mainWindow() && !mainWindow()->isVisible());
    }

    // Boxes are closed and the engine is left to finish before any window goes, so that no late
    // answer meets a window being removed. The harness looks into the login window's page and is
    // dropped before that window; the plain pointer to the window is emptied last.
    void cleanup()
    {
        for (tipsWidget *box : openBoxes())
            box->close();
        QVERIFY(EngineFixture::waitIdle());
        m_page.reset();
        registry()->removeAllWnd();
        m_login = nullptr;
    }

    // ---- The manual road ----

    void manualLoginHandsOverToTheMainWindow()
    {
        QVERIFY(openLogin());
        QVERIFY(m_login->isVisible());
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        // The tests take the main window's showing as the end of the road, so the checks after
        // this wait look at the finished state at once.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QVERIFY(!m_login->isVisible());
        QVERIFY(mainWindow()->hallLoaded());
        QCOMPARE(m_login->loginState(), State::HandedOver);
        QCOMPARE(m_login->timeoutTimerId(), 0);
        const QStringList log = m_control->callLog();
        QCOMPARE(countStarting(log, QStringLiteral("ZelAudioClientApp::login(")), 1);
        QVERIFY(log.contains(QStringLiteral("ZelAudioClientApp::reqChannelList()")));
        // The gate login was recorded for the next start.
        QCOMPARE(CLogManager::ClientIni().GetWString(QStringLiteral("LOG"), QStringLiteral("PlayerName")),
            QStringLiteral("demo"));
        QCOMPARE(CLogManager::ClientIni().GetInt64(QStringLiteral("LOG"), QStringLiteral("PlayerID"), 0), 10001);
        QVERIFY(mainLog().contains(QStringLiteral("userinfo:demo(10001).")));
    }

    void loginPassesUtf16AccountAndUtf8Password_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // In the engine's log line the number before the account is its length in UTF-16 units,
        // and the one before the stars is the password's length in UTF-8 bytes: demo has 4,
        // demo123 has 7. The password itself is written as stars.
        QTest::newRow("ascii") << "demo"
                               << "demo123"
                               << R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))";
        // Z o ë and a surrogate pair: 5 units; p ä (2 bytes) emoji (4 bytes) s s: 9 bytes.
        QTest::newRow("beyond ascii") << QString::fromUtf8("Zo\u00eb\U0001F600")
                                      << QString::fromUtf8("p\u00e4\U0001F600ss")
                                      << QString::fromUtf8(
                                             "ZelAudioClientApp::login(0, 5, \"Zo\u00eb\U0001F600\", 9, ***, 0, 0)");
    }

    void loginPassesUtf16AccountAndUtf8Password()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QVERIFY(openLogin());
        signIn(account, password);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QVERIFY(m_control->callLog().contains(expected));
    }

    void refusedStartStopsTheTimer_data()
    {
        QTest::addColumn<qint64>("refusal");
        QTest::newRow("not ready") << qint64(0x10000001);
        QTest::newRow("no account") << qint64(0x10000002);
        QTest::newRow("no password") << qint64(0x10000003);
        QTest::newRow("busy") << qint64(0x10000004);
    }

    void refusedStartStopsTheTimer()
    {
        QFETCH(qint64, refusal);
        QVERIFY(openLogin());
        // Holds for the next login call only: that call returns the refusal, and the second
        // sign-in below reaches the engine as usual.
        m_control->failNextCall(QStringLiteral("login"), refusal);
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        // No wait is needed here. The refusal is the return value of the call itself, so timer and
        // state are settled when signIn is back.
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        // The page reports the refusal itself and takes input again.
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), GetString(QStringLiteral("UNKNOWN_ERROR")));
        QVERIFY(m_login->accountEdit()->isEnabled());
        QVERIFY(mainLog().contains(QStringLiteral("auth init failed!")));
        // A new start works.
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
    }

    void wrongPasswordIsReported()
    {
        QVERIFY(openLogin());
        signIn(QStringLiteral("demo"), QStringLiteral("not-the-password"));
        // The state is Idle again once the failure has been handled. Waiting for the engine
        // afterwards gives a second, unwanted report the time to reach the page before the calls
        // are counted.
        QTRY_COMPARE_WITH_TIMEOUT(m_login->loginState(), State::Idle, kWait);
        QVERIFY(EngineFixture::waitIdle());
        // Each recorded call is a list of its arguments. This expects one call with one argument,
        // so a failure reported twice would not pass.
        QCOMPARE(m_page->calls(QStringLiteral("on_login_res")),
            QVariantList { QVariant(QVariantList { GetString(QStringLiteral("LOGIN_ERROR")) }) });
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), GetString(QStringLiteral("LOGIN_ERROR")));
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QVERIFY(m_login->isVisible());
        QVERIFY(!mainWindow()->isVisible());
        // The store keeps nothing of a failed login.
        QCOMPARE(AccountStore::GetAccounts(), std::vector<std::string> { std::string() });
    }

    // With a world the engine could not use, the right password is not called wrong.
    void signingInWithoutAWorldSaysSo()
    {
        // This world has a zone but no accounts and is refused, and the good one loaded by init no
        // longer counts. The login then fails for want of a world and not for its password.
        QVERIFY(!m_control->loadWorld(QStringLiteral(R"({"zones": [{"zoneId": 1}]})")));
        QVERIFY(openLogin());
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_COMPARE_WITH_TIMEOUT(m_login->loginState(), State::Idle, kWait);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), GetString(QStringLiteral("SIM_WORLD_NOT_LOADED")));
        QVERIFY(GetString(QStringLiteral("SIM_WORLD_NOT_LOADED")) != GetString(QStringLiteral("LOGIN_ERROR")));
        QVERIFY(m_login->isVisible());
        QVERIFY(!mainWindow()->isVisible());
    }

    void failureNoticesReportTheirText_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        // The text depends on the notice and the result together. As a login answer 0x5000002
        // gives the general login error, as does a plain 7; the same 0x5000002 as a gate answer
        // gives the gate error.
        QTest::newRow("login timed out") << C_LOGIN_MSG << 0x1000002 << "LOGIN_TIMEOUT";
        QTest::newRow("login refused") << C_LOGIN_MSG << 0x5000002 << "LOGIN_ERROR";
        QTest::newRow("login, other") << C_LOGIN_MSG << 7 << "LOGIN_ERROR";
        QTest::newRow("gate refused") << C_GATE_LOGIN_MSG << 0x5000002 << "GATE_ERROR";
        QTest::newRow("login, no world") << C_LOGIN_MSG << SIM_WORLD_NOT_LOADED << "SIM_WORLD_NOT_LOADED";
    }

    void failureNoticesReportTheirText()
    {
        QFETCH(uint, code);
        QFETCH(int, result);
        QFETCH(QString, key);
        QVERIFY(openLogin());
        startSilentLogin();
        // The log still holds the login call that started this. It is emptied so that the calls
        // found below can only come from handling the failure.
        m_control->clearCallLog();
        EngineFixture::inject(code, simNoticeBlock(result));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(
            m_page->calls(QStringLiteral("on_login_res")), QVariantList { QVariant(QVariantList { GetString(key) }) });
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), GetString(key));
        QVERIFY(!GetString(key).isEmpty());
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        // The engine's login is cancelled first.
        QVERIFY(m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::stopLogin()")));
        QVERIFY(m_login->accountEdit()->isEnabled());
        // The flag belongs to a sign-on whose details were refused. A plain failure leaves it off,
        // and the edits then keep their text when they get the focus.
        QVERIFY(!m_login->errorInformation());
    }

    void signOnFailuresShowTheWholeText_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("key");
        // 0x80000005 is larger than an int can hold, so it is cast and travels as a negative
        // number; the client has to recognise it in that form.
        QTest::newRow("sign-on details") << int(0x80000005u) << "LOGIN_ERROR_INFO";
        QTest::newRow("sign-on, other") << 3 << "SSO_ERROR";
        QTest::newRow("sign-on, no world") << SIM_WORLD_NOT_LOADED << "SIM_WORLD_NOT_LOADED";
    }

    // A failed sign-on says what the user is to do next, more than the status line holds: the whole text comes
    // in a box over the window.
    void signOnFailuresShowTheWholeText()
    {
        QFETCH(int, result);
        QFETCH(QString, key);
        QVERIFY(openLogin());
        startSilentLogin();
        m_control->clearCallLog();
        EngineFixture::inject(C_SSO_LOGIN_MSG, simNoticeBlock(result));
        QVERIFY(EngineFixture::waitIdle());
        expectSignOnBox(key);
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        QVERIFY(m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::stopLogin()")));
        QVERIFY(m_login->accountEdit()->isEnabled());
        QCOMPARE(m_login->errorInformation(), key == QLatin1String("LOGIN_ERROR_INFO"));
    }

    void successfulAnswersKeepTheTimeOutUntilTheGateLogin()
    {
        QVERIFY(openLogin());
        startSilentLogin();
        // Kept to compare with later: a successful login answer must leave the time-out as it is,
        // because the gate login is still to come.
        const int timer = m_login->timeoutTimerId();
        QVERIFY(timer != 0);
        EngineFixture::inject(C_LOGIN_MSG, simNoticeBlock(0));
        EngineFixture::inject(C_SSO_LOGIN_MSG, simNoticeBlock(0));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_login->timeoutTimerId(), timer);
        QCOMPARE(m_login->loginState(), State::SigningIn);
        QVERIFY(m_page->calls(QStringLiteral("on_login_res")).isEmpty());
        // Whatever its result, the gate login stops the time-out.
        EngineFixture::inject(C_GATE_LOGIN_MSG, simNoticeBlock(0x4000002));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_login->timeoutTimerId(), 0);
    }

    void silentEngineTimesOut()
    {
        // 30 s become 150 ms.
        AppClock::setSpeedUp(200);
        QVERIFY(openLogin());
        startSilentLogin();
        QVERIFY(m_login->timeoutTimerId() != 0);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes().size(), 1, kWait);
        QCOMPARE(boxText(openBoxes().first()),
            QStringLiteral("The login timed out. Please check your network connection and try again."));
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        // The busy sign is checked twice: the window must have called the page with the text 0,
        // and the page's own variable must have followed.
        QVERIFY(m_page->calls(QStringLiteral("on_show_loading")).contains(QVariantList { QStringLiteral("0") }));
        QCOMPARE(m_page->eval(QStringLiteral("loading")).toBool(), false);
        QVERIFY(m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::stopLogin()")));

        // Answers that arrive after the time-out belong to no login.
        m_control->clearCallLog();
        // A client that still thought a login was running would take these answers for a success,
        // show the main window and ask for the channel list.
        deliverLateSuccess();
        QVERIFY(!mainWindow()->isVisible());
        QCOMPARE(m_login->loginState(), State::Idle);
        QVERIFY(!m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::reqChannelList()")));
    }

    // A login whose answer waits for the engine's world waits without a time-out, and its busy sign says what it
    // waits for; once the engine answers, the time-out counts from then.
    void worldReadHoldsTheTimeOut_data()
    {
        QTest::addColumn<uint>("code");
        QTest::newRow("login") << uint(C_LOGIN_MSG);
        QTest::newRow("sign-on") << uint(C_SSO_LOGIN_MSG);
    }
    void worldReadHoldsTheTimeOut()
    {
        QFETCH(uint, code);
        QVERIFY(openLogin());
        startSilentLogin();
        // The notice that the world is still being read is no result. The window stays in
        // SigningIn with its busy sign on, and only the timer is taken away.
        EngineFixture::inject(code, simNoticeBlock(SIM_WORLD_READING));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), GetString(QStringLiteral("SIM_WORLD_READING")));
        QCOMPARE(m_page->eval(QStringLiteral("loading")).toBool(), true);
        QCOMPARE(m_login->loginState(), State::SigningIn);
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QVERIFY(m_page->calls(QStringLiteral("on_login_res")).isEmpty());

        // 30 s from now become 150 ms.
        AppClock::setSpeedUp(200);
        EngineFixture::inject(code, simNoticeBlock(0));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(m_login->timeoutTimerId() != 0);
        QCOMPARE(
            m_page->text(QStringLiteral("#statusText")), m_page->eval(QStringLiteral("texts.signingIn")).toString());
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes().size(), 1, kWait);
        QCOMPARE(boxText(openBoxes().first()), GetString(QStringLiteral("IDS_LOGIN_TIMEOUT_TIP")));
    }

    void stoppedLoginIgnoresLateAnswers()
    {
        QVERIFY(openLogin());
        startSilentLogin();
        // While the login runs the button cancels it.
        QVERIFY(m_page->click(QStringLiteral("#btnLogin")));
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        QVERIFY(m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::stopLogin()")));
        m_control->clearCallLog();
        deliverLateSuccess();
        QVERIFY(!mainWindow()->isVisible());
        QVERIFY(m_login->isVisible());
        QVERIFY(!m_control->callLog().contains(QStringLiteral("ZelAudioClientApp::reqChannelList()")));
    }

    void secondStartIsRefusedWhileOneRuns()
    {
        QVERIFY(openLogin());
        startSilentLogin();
        const int timer = m_login->timeoutTimerId();
        // The page's button would cancel here, so the start is called directly through the page's
        // login object. It must come back false and leave the first login with its timer and its
        // single engine call.
        QCOMPARE(m_page->eval(QStringLiteral("login.start_login('demo', 'demo123')")).toBool(), false);
        QCOMPARE(m_login->timeoutTimerId(), timer);
        QCOMPARE(m_login->loginState(), State::SigningIn);
        QCOMPARE(countStarting(m_control->callLog(), QStringLiteral("ZelAudioClientApp::login(")), 1);
        // Enter while the login runs does not start another.
        QTest::keyClick(m_login, Qt::Key_Return);
        QCOMPARE(countStarting(m_control->callLog(), QStringLiteral("ZelAudioClientApp::login(")), 1);
    }

    void tooOldPlatformDeclinedLeavesTheWindow()
    {
        QVERIFY(openLogin());
        startSilentLogin();
        // The answerer is set up before the notice arrives, so it is there when the question
        // opens; false stands for declining.
        BoxAnswerer answer(false);
        EngineFixture::inject(C_LOGIN_MSG, simNoticeBlock(int(0x80000009u)));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), kWait);
        QCOMPARE(answer.texts.value(0),
            QStringLiteral(
                "This version of Halvi is too old to sign in. Please download and install the new version."));
        QTRY_VERIFY(m_page->calls(QStringLiteral("on_show_loading")).contains(QVariantList { QStringLiteral("0") }));
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QVERIFY(m_login->isVisible());
        QVERIFY(m_openedUrls.isEmpty());
        QVERIFY(!quitRequested());
    }

    // ---- Saved passwords ----

    void theKeyboardStartsInTheFirstEditToFill_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("no account saved: the account") << false;
        QTest::newRow("the last account filled: its password") << true;
    }

    void theKeyboardStartsInTheFirstEditToFill()
    {
        QFETCH(bool, saved);
        if (saved) {
            AccountStore::AddAccountPwd("demo", "demo123");
            clientApp()->setSavePassword(true);
        }
        QVERIFY(openLogin());
        QVERIFY(QTest::qWaitForWindowActive(m_login));
        QWidget *expected = saved ? static_cast<QWidget *>(m_login->passwordEdit()) : m_login->accountEdit();
        // The focus may move only after the page has filled the edits, so it is waited for. With a
        // saved account the name is already there and the next thing to type is the password.
        QTRY_COMPARE(QApplication::focusWidget(), expected);
    }

    // An account picked from the drop-down list leaves the keyboard in the password: the password typed next and
    // Return sign in, as does Return alone over a saved password.
    void aPickedAccountLeavesTheKeyboardInThePassword_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("login");
        QTest::newRow("its password not saved") << "guest"
                                                << "guest123"
                                                << R"(ZelAudioClientApp::login(0, 5, "guest", 8, ***, 0, 0))";
        QTest::newRow("its password saved") << "demo"
                                            << ""
                                            << R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))";
    }

    void aPickedAccountLeavesTheKeyboardInThePassword()
    {
        QFETCH(QString, account);
        QFETCH(QString, typed);
        QFETCH(QString, login);
        // demo the last to sign in, so the window starts with it filled.
        AccountStore::AddAccount("guest");
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        QVERIFY(openLogin());
        // Qt has a focus widget only in an active window, so the window is made active before the
        // keyboard is looked at.
        QApplication::setActiveWindow(m_login);
        QVERIFY(QTest::qWaitForWindowActive(m_login));
        QVERIFY(m_page->handClick(QStringLiteral("#accountMenuBtn")));
        QVERIFY(m_page->handClick(QStringLiteral("#accountList div[title='%1']").arg(account)));
        QCOMPARE(m_login->accountEdit()->text(), account);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_login->passwordEdit()));
        // The keys go to the window and not to an edit, so Qt itself hands them to whatever has
        // the focus. Had the click in the list taken the keyboard away, the password would not be
        // typed and the login line would differ.
        for (const QChar c : typed)
            QTest::keyClick(m_login->windowHandle(), c.toLatin1());
        QTest::keyClick(m_login->windowHandle(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QCOMPARE(countStarting(m_control->callLog(), QStringLiteral("ZelAudioClientApp::login(")), 1);
        QVERIFY(m_control->callLog().contains(login));
    }

    // The page around the edits is worked with the mouse: a click on a blank part of it, or on one of its choices,
    // leaves the keyboard in the edit the user types in; a click on a box's frame or on the lock beside the
    // password gives the keyboard to that box's edit, as a click on the edit does.
    void aClickBesideTheEditsLeavesTheKeyboardInOne_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QPoint>("within");
        QTest::addColumn<bool>("intoPassword");
        QTest::newRow("blank part") << "body" << QPoint(-1, -1) << false;
        QTest::newRow("avatar") << "#avatar" << QPoint(-1, -1) << false;
        QTest::newRow("save password") << "#savePwd" << QPoint(-1, -1) << false;
        QTest::newRow("password box, its frame") << "#passwordBox" << QPoint(1, 1) << true;
        QTest::newRow("password box, its lock") << "#passwordBox .side" << QPoint(-1, -1) << true;
        QTest::newRow("account box, its frame") << "#accountBox" << QPoint(1, 1) << false;
    }

    void aClickBesideTheEditsLeavesTheKeyboardInOne()
    {
        QFETCH(QString, clicked);
        QFETCH(QPoint, within);
        QFETCH(bool, intoPassword);
        QVERIFY(openLogin());
        QApplication::setActiveWindow(m_login);
        QVERIFY(QTest::qWaitForWindowActive(m_login));
        // With no account kept, the keyboard starts in the account.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_login->accountEdit()));
        // The point clicked: inside the element by `within` from its top left, or its centre (-1, -1); a blank part
        // lies right of the boxes, below the title.
        const QVariantList place = m_page
                                       ->eval(QStringLiteral("(function () { var r = document.querySelector('%1')"
                                                             ".getBoundingClientRect(); return [r.left, r.top, "
                                                             "r.width, r.height]; })()")
                                                  .arg(clicked))
                                       .toList();
        QCOMPARE(place.size(), 4);
        const QRect box(place.at(0).toInt(), place.at(1).toInt(), place.at(2).toInt(), place.at(3).toInt());
        QPoint point = within.x() < 0 ? box.center() : box.topLeft() + within;
        // The blank point is 20 pixels inside the body's right edge and 20 below its top. With a
        // body as wide as the 400 pixel view, right() is 399 and x becomes 379, well clear of the
        // account box, which ends at 311.
        if (clicked == QLatin1String("body"))
            point = QPoint(box.right() - 20, 20);
        QTest::mouseClick(m_page->view(), Qt::LeftButton, Qt::NoModifier, point);
        for (const char c : { 'a', 'b', 'c' })
            QTest::keyClick(m_login->windowHandle(), c);
        QLineEdit *typedInto
            = intoPassword ? static_cast<QLineEdit *>(m_login->passwordEdit()) : m_login->accountEdit();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(typedInto));
        QCOMPARE(typedInto->text(), QStringLiteral("abc"));
    }

    void savedPasswordNeverReachesThePage()
    {
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        QVERIFY(openLogin());
        // The page is given only this mark in place of the password. Sent back as the password, it
        // makes the client take the one saved for that account.
        const QString mark = logicLogin::savedPasswordMark();
        QCOMPARE(m_page->eval(QStringLiteral("login.get_pwd('demo')")).toString(), mark);
        QCOMPARE(m_page->eval(QStringLiteral("login.get_pwd('guest')")).toString(), QString());
        // The page filled the last account and the mark in place of its password.
        QCOMPARE(m_login->accountEdit()->text(), QStringLiteral("demo"));
        QCOMPARE(m_page->eval(QStringLiteral("password.text")).toString(), mark);
        // The page's whole document is searched, so the password may not stand in an attribute or
        // a script either.
        QVERIFY(!m_page->eval(QStringLiteral("document.documentElement.outerHTML")).toString().contains("demo123"));

        // Signing in with the mark uses the saved password: 7 bytes reached the engine.
        QVERIFY(m_page->click(QStringLiteral("#btnLogin")));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QVERIFY(
            m_control->callLog().contains(QStringLiteral(R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))")));
        // The sign-in was made with the mark, and saving must keep the real password instead of
        // storing the mark over it.
        QCOMPARE(AccountStore::GetPassword("demo"), std::string("demo123"));
    }

    void markOfAnotherAccountGivesNoPassword()
    {
        AccountStore::AddAccountPwd("demo", "demo123");
        QVERIFY(openLogin());
        const QString script
            = QStringLiteral("login.start_login('guest', \"%1\")").arg(jsString(logicLogin::savedPasswordMark()));
        QCOMPARE(m_page->eval(script).toBool(), false);
        // The mark stands for a password only under the account it was saved for. For guest the
        // engine is called with a password of length 0, the start fails and no timer is left
        // running.
        QVERIFY(
            m_control->callLog().contains(QStringLiteral(R"(ZelAudioClientApp::login(0, 5, "guest", 0, ***, 0, 0))")));
        QCOMPARE(m_login->timeoutTimerId(), 0);
    }

    void olderFileOffersItsPasswordOnlyToItsOwnName()
    {
        // init removed the list, so the older file is the sole source of accounts here. It holds
        // one name and the password that goes with it.
        QFile legacy(AccountStore::legacyPath());
        QVERIFY(legacy.open(QIODevice::WriteOnly));
        legacy.write(R"({"LastloginName":"demo","LastloginPwd":"demo123","version":1})");
        legacy.close();
        QVERIFY(openLogin());
        const QString mark = logicLogin::savedPasswordMark();
        QCOMPARE(m_page->eval(QStringLiteral("login.get_current_user()")).toStringList(), QStringList { "demo" });
        QCOMPARE(m_page->eval(QStringLiteral("login.get_pwd('demo')")).toString(), mark);
        QCOMPARE(m_page->eval(QStringLiteral("login.get_pwd('guest')")).toString(), QString());
        // The mark is the same text for both names, so the client must look at the name that comes
        // with it: under guest the start fails, under demo it finds the password of the file.
        const QString asGuest = QStringLiteral("login.start_login('guest', \"%1\")").arg(jsString(mark));
        QCOMPARE(m_page->eval(asGuest).toBool(), false);
        const QString asDemo = QStringLiteral("login.start_login('demo', \"%1\")").arg(jsString(mark));
        QCOMPARE(m_page->eval(asDemo).toBool(), true);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
    }

    void gateLoginKeepsThePagesChoices_data()
    {
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<bool>("autoLogin");
        QTest::newRow("save password") << true << false;
        QTest::newRow("save password and sign in automatically") << true << true;
        QTest::newRow("forget the password") << false << false;
    }

    void gateLoginKeepsThePagesChoices()
    {
        QFETCH(bool, savePassword);
        QFETCH(bool, autoLogin);
        // demo is stored first and with another password, so the end of the test can tell that the
        // account has moved behind guest and that the old password was replaced or removed.
        AccountStore::AddAccountPwd("demo", "old-password");
        AccountStore::AddAccount("guest");
        QVERIFY(openLogin());
        m_page->eval(QStringLiteral("document.getElementById('savePwd').checked = %1;"
                                    "document.getElementById('autoLogin').checked = %2;")
                         .arg(savePassword ? "true" : "false", autoLogin ? "true" : "false"));
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QCOMPARE(clientApp()->getSavePassword(), savePassword);
        QCOMPARE(clientApp()->getAutoLogin(), autoLogin);
        // The account moves to the end; its password is the new one, or none.
        QCOMPARE(AccountStore::GetAccounts(), (std::vector<std::string> { "guest", "demo" }));
        // In the row that forgets, even the old password has to be gone; it is not enough that the
        // new one is left unsaved.
        QCOMPARE(AccountStore::GetPassword("demo"), savePassword ? std::string("demo123") : std::string());
    }

    // "Save password" ticked while the key that protects saved passwords cannot be made: the account is remembered
    // without the password, and the user is told over the main window that the password alone was not kept, and
    // in which folder.
    void aPasswordThatCannotBeKeptIsTold()
    {
        // The block is a local of the test and lasts to its end, so it is still in force when the
        // password is to be saved after the sign-in.
        const halvi::test::BlockedKeyFolder blocked(halvi::test::BlockedKeyFolder::Way::FileForFolder);
        QVERIFY(blocked.isValid());
        QVERIFY(openLogin());
        m_page->eval(QStringLiteral("document.getElementById('savePwd').checked = true;"));
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        tipsWidget *box = waitForBox(kWait);
        QVERIFY(box);
        QCOMPARE(boxText(box),
            GetString(QStringLiteral("ACCOUNT_PASSWORD_NOT_SAVED"))
                .arg(QStringLiteral("demo"), halvi::test::BlockedKeyFolder::folder()));
        QVERIFY(boxText(box) != GetString(QStringLiteral("SETTINGS_NOT_SAVED")));
        QCOMPARE(box->parentWidget(), static_cast<QWidget *>(mainWindow()));
        QCOMPARE(AccountStore::GetAccounts(), std::vector<std::string> { "demo" });
        QVERIFY(!AccountStore::HasPassword("demo"));
    }

    // A saved password that cannot be read is no password: the page gets no mark for it. The box after the
    // sign-in says what could not be read, for which account or where the old list is kept (never over a list
    // kept before).
    void whatCouldNotBeReadIsTold_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("told");
        const QString list = AccountStore::listPath();
        // The expected texts are built from their keys, filled with the account and the key's
        // folder or with the name the old list is kept under: the list's path with .bad added, or
        // with -2.bad when .bad is taken.
        QTest::newRow("a key of other bytes")
            << int(Unread::OtherKey)
            << GetString(QStringLiteral("ACCOUNT_PASSWORD_NOT_READ"))
                   .arg(QStringLiteral("demo"), halvi::test::BlockedKeyFolder::folder());
        QTest::newRow("a damaged list") << int(Unread::DamagedList)
                                        << GetString(QStringLiteral("ACCOUNT_LIST_SET_ASIDE")).arg(list + ".bad");
        QTest::newRow("a list damaged again") << int(
            Unread::DamagedListKeptBefore) << GetString(QStringLiteral("ACCOUNT_LIST_SET_ASIDE")).arg(list + "-2.bad");
        QTest::newRow("a list of another form")
            << int(Unread::ListOfOtherForm)
            << GetString(QStringLiteral("ACCOUNT_LIST_SET_ASIDE_OTHER_FORM")).arg(list + ".bad");
    }
    void whatCouldNotBeReadIsTold()
    {
        QFETCH(int, unread);
        QFETCH(QString, told);
        const QString list = AccountStore::listPath();
        // The files kept aside are the test's to take away: a new sign-in keeps nothing over them.
        const auto removeKept = qScopeGuard([&list] {
            // Runs on each way out, a failed check included. A file left behind here would shift
            // the name chosen in the next row from .bad to -2.bad.
            QFile::remove(list + ".bad");
            QFile::remove(list + "-2.bad");
        });
        AccountStore::AddAccountPwd("guest", "guest123");
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        // Filled in only by the row that changes the key, yet declared out here so that the
        // changed key lasts through the sign-in. The passwords above were stored while the old key
        // was in place.
        std::optional<halvi::test::BlockedKeyFolder> key;
        const QByteArray saved = halvi::test::readBytes(list);
        switch (Unread(unread)) {
        case Unread::OtherKey:
            key.emplace(halvi::test::BlockedKeyFolder::Way::OtherKey);
            QVERIFY(key->isValid());
            break;
        case Unread::DamagedListKeptBefore:
            // With .bad already taken, the client has to choose the next name. The row then goes
            // on into the plain damage below.
            halvi::test::writeBytes(list + ".bad", "kept before");
            Q_FALLTHROUGH();
        case Unread::DamagedList:
            halvi::test::writeBytes(list, saved.left(saved.size() - 20));
            break;
        case Unread::ListOfOtherForm:
            // This is well-formed JSON naming the same accounts, but not in the form the client
            // writes, so it gets a text of its own and not the one for damage.
            halvi::test::writeBytes(list, R"([{"account":"guest","password":""},{"account":"demo","password":""}])");
            break;
        }
        QVERIFY(openLogin());
        QCOMPARE(m_page->eval(QStringLiteral("login.get_pwd('demo')")).toString(), QString());
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        tipsWidget *box = waitForBox(kWait);
        QVERIFY(box);
        QCOMPARE(boxText(box), told);
        QCOMPARE(box->parentWidget(), static_cast<QWidget *>(mainWindow()));
        halvi::test::closeBoxes();
        if (Unread(unread) == Unread::DamagedListKeptBefore)
            QCOMPARE(halvi::test::readBytes(list + ".bad"), QByteArray("kept before"));
    }

    void passwordsNeverReachTheLog()
    {
        // Internal mode logs every script the client runs in a page.
        CPlatformConfig::instance().GetStartParam()->internal = 1;
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        QVERIFY(openLogin());
        // guest123 is typed into the page and demo123 lies in the store, so the log is searched
        // for a typed password and for a saved one.
        signIn(QStringLiteral("guest"), QStringLiteral("guest123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        const QString log = mainLog();
        // This line proves that the log is being written; without it the two absences below would
        // prove nothing.
        QVERIFY(log.contains(QStringLiteral("click login btn.")));
        QVERIFY(!log.contains(QStringLiteral("guest123")));
        QVERIFY(!log.contains(QStringLiteral("demo123")));
    }

    // ---- Start-up roads ----

    void autoLoginSignsInWithTheSavedPassword()
    {
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        clientApp()->setAutoLogin(true);
        // Opening the window is all the test does. The sign-in has to start by itself from the two
        // settings and the saved password.
        QVERIFY(openLogin());
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QVERIFY(
            m_control->callLog().contains(QStringLiteral(R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))")));
    }

    void restartForAnotherUserSkipsAutomaticRoads()
    {
        AccountStore::AddAccountPwd("demo", "demo123");
        clientApp()->setSavePassword(true);
        clientApp()->setAutoLogin(true);
        // Both automatic roads are open here: a saved password with automatic sign-in, and a
        // sign-on file from the platform. The last argument has to close them both.
        setStart(true, writeSignOnFile(QStringLiteral("demo")), true);
        QVERIFY(openLogin());
        QVERIFY(m_login->isVisible());
        QCOMPARE(m_page->eval(QStringLiteral("login.is_autologin()")).toBool(), false);
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('autoLogin').checked")).toBool(), false);
        QVERIFY(EngineFixture::waitIdle());
        const QStringList log = m_control->callLog();
        QCOMPARE(countStarting(log, QStringLiteral("ZelAudioClientApp::ssoLogin(")), 0);
        QCOMPARE(countStarting(log, QStringLiteral("ZelAudioClientApp::login(")), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
    }

    void singleSignOnSignsInWithoutTheWindow()
    {
        AccountStore::AddAccountPwd("demo", "demo123");
        AccountStore::AddAccount("guest");
        setStart(true, writeSignOnFile(QStringLiteral("demo")), false);
        // The window is made directly and not through openLogin, because the counter must be
        // attached before anything could show the window.
        registry()->createLoginWnd();
        m_login = qobject_cast<loginWidget *>(registry()->getWnd(QStringLiteral("loginWidget")));
        QVERIFY(m_login);
        int shown = 0;
        ShowCounter counter(&shown);
        m_login->installEventFilter(&counter);
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        // isVisible alone would miss a window that flashed up and was hidden again; counting the
        // show events does not.
        QCOMPARE(shown, 0);
        QVERIFY(!m_login->isVisible());
        QCOMPARE(m_login->loginState(), State::HandedOver);
        const QStringList log = m_control->callLog();
        QVERIFY(log.contains(QStringLiteral("ZelAudioClientApp::ssoLogin(ptr, 0, 0)")));
        QCOMPARE(countStarting(log, QStringLiteral("ZelAudioClientApp::login(")), 0);
        // The account is remembered, and the password saved for it survives a login that had none.
        QCOMPARE(AccountStore::GetAccounts(), (std::vector<std::string> { "guest", "demo" }));
        QCOMPARE(AccountStore::GetPassword("demo"), std::string("demo123"));
    }

    void singleSignOnRefusalShowsTheWindow()
    {
        // The file itself is in order and is read, so the engine is asked and the refusal concerns
        // the name in it.
        setStart(true, writeSignOnFile(QStringLiteral("nobody")), false);
        QVERIFY(openLogin());
        QTRY_VERIFY_WITH_TIMEOUT(m_login->isVisible(), kWait);
        expectSignOnBox(QStringLiteral("LOGIN_ERROR_INFO"));
        halvi::test::closeBoxes();
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QVERIFY(m_login->errorInformation());

        // Until a gate login succeeds, focusing an edit asks the page to empty it.
        m_login->accountEdit()->setText(QStringLiteral("nobody"));
        m_login->passwordEdit()->setText(QStringLiteral("x"));
        // On focus the window only calls the page, and it is for the page's script to clear the
        // edit. Both are checked, the one call and the empty edit.
        focusIn(m_login->passwordEdit());
        QCOMPARE(m_page->calls(QStringLiteral("empty_pwd")).size(), 1);
        QCOMPARE(m_login->passwordEdit()->text(), QString());
        focusIn(m_login->accountEdit());
        QCOMPARE(m_page->calls(QStringLiteral("empty_object")).size(), 1);
        QCOMPARE(m_login->accountEdit()->text(), QString());

        // The manual road takes over.
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QVERIFY(!m_login->errorInformation());
        focusIn(m_login->accountEdit());
        // Still one call, the earlier one: after the successful gate login the flag is off and
        // focus leaves the edit alone.
        QCOMPARE(m_page->calls(QStringLiteral("empty_object")).size(), 1);
    }

    void singleSignOnThatCannotStartShowsTheWindow()
    {
        setStart(true, writeSignOnFile(QStringLiteral("demo")), false);
        // For ssoLogin a result of 0 means that it did not start. It is the other way round for
        // login, where startSilentLogin uses 0 for a call that was accepted.
        m_control->failNextCall(QStringLiteral("ssoLogin"), 0);
        QVERIFY(openLogin());
        expectSignOnBox(QStringLiteral("SSO_ERROR"));
        QCOMPARE(m_login->timeoutTimerId(), 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        // The sign-on road is tried once: a page prepared again does not start it a second time.
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(countStarting(m_control->callLog(), QStringLiteral("ZelAudioClientApp::ssoLogin(")), 1);
    }

    void signOnFilesThatSignNobodyIn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("tried");
        // Read, but naming nobody: the engine refuses the details.
        QTest::newRow("garbage") << "garbage"
                                 << "LOGIN_ERROR_INFO" << true;
        QTest::newRow("empty") << "empty"
                               << "LOGIN_ERROR_INFO" << true;
        // Not read at all: no sign-on is tried.
        QTest::newRow("missing") << "missing"
                                 << "SSO_FILE_ERROR" << false;
        QTest::newRow("a folder") << "folder"
                                  << "SSO_FILE_ERROR" << false;
        QTest::newRow("a FIFO") << "fifo"
                                << "SSO_FILE_ERROR" << false;
        QTest::newRow("oversize") << "oversize"
                                  << "SSO_FILE_ERROR" << false;
    }

    // However the sign-on file fails, the window comes with the whole reason; a file that is no file of its size
    // is not waited on.
    void signOnFilesThatSignNobodyIn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, tried);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sso.ini"));
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            // A plain open of a FIFO for reading blocks until someone opens it for writing, which
            // nobody does here. A client that simply opened the path would hang, so this row needs
            // the kind of file to be looked at first.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("garbage")) {
                // A fixed formula, so that each run writes the same bytes: i = 0 gives 13, i = 1
                // gives 7932 % 256 = 252. As 7919 is odd, each stretch of 256 bytes holds each
                // value once, zero bytes and line breaks included.
                QByteArray bytes;
                for (int i = 0; i < 4096; ++i)
                    bytes.append(char((i * 7919 + 13) % 256));
                QCOMPARE(file.write(bytes), qint64(bytes.size()));
            } else if (kind == QLatin1String("oversize")) {
                // One byte over the limit is the smallest size that must be refused. Resizing is
                // enough, since the content is not to be read.
                QVERIFY(file.resize(ProfileFile::MaxBytes + 1));
            }
        }
        setStart(true, path, false);
        QVERIFY(openLogin());
        QTRY_VERIFY_WITH_TIMEOUT(m_login->isVisible(), kWait);
        expectSignOnBox(key);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(countStarting(m_control->callLog(), QStringLiteral("ZelAudioClientApp::ssoLogin(")), tried ? 1 : 0);
        QCOMPARE(m_login->loginState(), State::Idle);
        QCOMPARE(m_login->timeoutTimerId(), 0);
    }

    // ---- Keyboard and window ----

    void keyboardRules()
    {
        QVERIFY(openLogin());
        QTest::keyClick(m_login, Qt::Key_Return);
        QCOMPARE(m_page->calls(QStringLiteral("login_by_key_down")).size(), 1);
        // With nothing typed the page asks for the account and starts nothing.
        QCOMPARE(m_login->loginState(), State::Idle);
        QVERIFY(!m_page->text(QStringLiteral("#statusText")).isEmpty());

        // Tab from the account stays among the native edits and the page hears nothing. Tab from
        // the password leaves them, so the page is called with the name of that edit and can move
        // on from there.
        QTest::keyClick(m_login->accountEdit(), Qt::Key_Tab);
        QCOMPARE(m_login->focusWidget(), static_cast<QWidget *>(m_login->passwordEdit()));
        QVERIFY(m_page->calls(QStringLiteral("on_tabpress")).isEmpty());
        QTest::keyClick(m_login->passwordEdit(), Qt::Key_Tab);
        QCOMPARE(m_page->calls(QStringLiteral("on_tabpress")),
            QVariantList { QVariant(QVariantList { QStringLiteral("plugin_pwd") }) });

        // A new account makes the password in the edit meaningless.
        m_login->passwordEdit()->setText(QStringLiteral("secret"));
        m_login->accountEdit()->setText(QStringLiteral("guest"));
        QCOMPARE(m_login->passwordEdit()->text(), QString());

        // Without an error, focus changes nothing.
        m_login->passwordEdit()->setText(QStringLiteral("secret"));
        focusIn(m_login->passwordEdit());
        QVERIFY(m_page->calls(QStringLiteral("empty_pwd")).isEmpty());
    }

    void editsLieOverThePage()
    {
        QVERIFY(openLogin());
        QCOMPARE(m_login->size(), QSize(402, 241));
        QCOMPARE(m_login->accountEdit()->parentWidget(), static_cast<QWidget *>(m_login->webView()));
        // The edits are children of the web view, so their places count from its corner. The
        // account box checked below begins at 99, 31 and is 26 high; the edit at 100, 32 with
        // height 24 leaves one pixel of frame above, below and at the left.
        QCOMPARE(m_login->accountEdit()->geometry(), QRect(100, 32, 188, 24));
        QCOMPARE(m_login->passwordEdit()->geometry(), QRect(100, 80, 188, 24));
        QCOMPARE(m_login->passwordEdit()->echoMode(), QLineEdit::Password);
        // One pixel of frame closes the sum: 1 + 400 + 1 gives the width 402, and 35 above the
        // page, 205 of page and 1 below it give the height 241.
        QCOMPARE(m_login->webView()->geometry(), QRect(1, 35, 400, 205));
        // The page's boxes frame the edits exactly.
        QCOMPARE(m_page
                     ->eval(QStringLiteral("(function(){var r=document.getElementById('accountBox')"
                                           ".getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()"))
                     .toList(),
            (QVariantList { 99, 31, 212, 26 }));
        // The page reads the edits' text.
        m_login->accountEdit()->setText(QStringLiteral("typed"));
        QCOMPARE(m_page->eval(QStringLiteral("plugin_account.text")).toString(), QStringLiteral("typed"));
    }

    // ---- Leaving the application (last: a quit request stays until the event loop runs once) ----

    void escapeKeepsTheWindowAndClosingQuits()
    {
        QVERIFY(openLogin());
        QTest::keyClick(m_login, Qt::Key_Escape);
        QVERIFY(m_login->isVisible());
        QVERIFY(!quitRequested());
        m_login->close();
        QVERIFY(quitRequested());
    }

    void tooOldPlatformAcceptedOpensTheDownloadAndQuits()
    {
        QVERIFY(openLogin());
        startSilentLogin();
        // true accepts the download. The address then arrives in m_openedUrls through the handler
        // set in initTestCase, and the client asks to quit.
        BoxAnswerer answer(true);
        EngineFixture::inject(C_LOGIN_MSG, simNoticeBlock(int(0x80000009u)));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), kWait);
        QTRY_COMPARE(m_openedUrls, QStringList { GetString(QStringLiteral("IDS_OFFICAL_UPDATE")) });
        QVERIFY(quitRequested());
        QCOMPARE(m_login->timeoutTimerId(), 0);
    }

private:
    // Counts how often a watched window is shown. The number belongs to the test and is written
    // through the pointer, so it must outlive the counter. Qt drops the filter by itself when the
    // counter is destroyed, even if the window lives on.
    class ShowCounter : public QObject
    {
    public:
        explicit ShowCounter(int *count)
            : m_count(count)
        { }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                ++*m_count;
            // false lets the event go on to the window; true would swallow it and keep the window
            // from handling its own show.
            return false;
        }

    private:
        int *m_count;
    };

    // Opens the login window with its page, then starts recording the page functions the tests ask
    // about. It returns false instead of using QVERIFY, since a failed QVERIFY returns only from
    // the function it stands in; the caller wraps the result in its own QVERIFY and so stops
    // there.
    bool openLogin()
    {
        m_login = halvi::test::openLoginPage(&m_page, kWait);
        if (!m_login)
            return false;
        for (const char *function :
            { "on_login_res", "on_show_loading", "login_by_key_down", "on_tabpress", "empty_pwd", "empty_object" }) {
            if (!m_page->record(QLatin1String(function)))
                return false;
        }
        return true;
    }

    // Types into the two edits as the user would and presses the page's button.
    void signIn(const QString &account, const QString &password)
    {
        QVERIFY(halvi::test::signInOnPage(m_login, *m_page, account, password));
    }

    // A login that the engine accepts but never answers.
    void startSilentLogin()
    {
        // The forced result of 0 counts as a started login, and no notice follows from the engine.
        // The test then injects the answers itself and decides when they come.
        m_control->failNextCall(QStringLiteral("login"), 0);
        signIn(QStringLiteral("demo"), QStringLiteral("demo123"));
        QCOMPARE(m_login->loginState(), State::SigningIn);
        QCOMPARE(m_page->eval(QStringLiteral("loading")).toBool(), true);
    }

    void deliverLateSuccess()
    {
        // The three notices stand in the order in which a login goes through them: login, gate
        // login, channel list. All are handed in before the wait, so the caller can check the
        // result at once.
        EngineFixture::inject(C_LOGIN_MSG, simNoticeBlock(0));
        EngineFixture::inject(C_GATE_LOGIN_MSG, simNoticeBlock(0));
        EngineFixture::inject(C_CHANNEL_GETLIST_MSG, simNoticeBlock(0));
        QVERIFY(EngineFixture::waitIdle());
    }

    static void focusIn(QWidget *edit)
    {
        // The event is sent straight to the edit without moving the real focus, so the rule can be
        // tested even if the window is not active.
        QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &event);
    }

    // One box over the login window, and in it the whole text of the key; the status line cuts nothing as it
    // says nothing.
    void expectSignOnBox(const QString &key)
    {
        tipsWidget *box = waitForBox(kWait);
        QVERIFY2(box, "a box over the login window");
        QCOMPARE(box->parentWidget(), static_cast<QWidget *>(m_login));
        QVERIFY(!GetString(key).isEmpty());
        QCOMPARE(boxText(box), GetString(key));
        QVERIFY(m_login->isVisible());
        QCOMPARE(m_page->text(QStringLiteral("#statusText")), QString());
    }

    QString writeSignOnFile(const QString &userName)
    {
        // The path is the same each time and the file is emptied on opening, so the name of an
        // earlier test does not remain. If it cannot be opened, the path returned is empty.
        const QString path = m_appDir.filePath(QStringLiteral("sso.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        // The name is written as Base64 of its UTF-8 bytes, so demo becomes ZGVtbw==. The file
        // object goes at the end of the function and closes the file, so the bytes are on disk
        // before the client reads them.
        file.write("[userinfo]\r\nusername=" + userName.toUtf8().toBase64() + "\r\nuserid=0\r\n");
        return path;
    }

    // Whether QCoreApplication::quit was called: an event loop started afterwards ends at once. The request
    // is then cleared by running the application's loop once, so later tests get working event loops.
    static bool quitRequested()
    {
        QEventLoop probe;
        // Without a quit request the probe runs the full 200 ms and ends with 1. With one, exec
        // returns at once with another value. The timer is tied to the probe, so in that case it
        // goes with it and does not touch it afterwards.
        QTimer::singleShot(200, &probe, [&probe] { probe.exit(1); });
        const bool requested = probe.exec() != 1;
        if (requested) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        return requested;
    }

    // The folder is removed with its contents when the test object goes, and so not before
    // cleanupTestCase has shut the client down.
    QTemporaryDir m_appDir;
    ISimControl *m_control = nullptr;
    // Belongs to the registry and not to this class; it may be used from the opening of the window
    // until cleanup empties the registry.
    loginWidget *m_login = nullptr;
    std::unique_ptr<PageHarness> m_page;
    QStringList m_openedUrls;
};

HALVI_SHELL_TEST_MAIN(tst_loginWidget)
#include "tst_loginWidget.moc"

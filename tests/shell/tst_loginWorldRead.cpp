// Signing in while the simulated engine still reads its world, held unread by its hold file: the login window's
// busy sign says that the world is being read, and no time-out runs while the engine cannot answer (here it would
// end a sign-in after 6 s); once the world is in, the sign-in goes on to the main window.
#include "LoginPage.h"
#include "ShellTestMain.h"
#include "support/MachinePace.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"

#include "app/AudioApplication.h"
#include "engine/sim/SimControl.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/wndManager.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using halvi::test::app;
using halvi::test::openBoxes;
using halvi::test::PageHarness;

namespace {

const int kWait = halvi::test::MachinePace::paced(30000);

mainframe *mainWindow()
{
    return qobject_cast<mainframe *>(registry()->getWnd(QStringLiteral("MainWidget")));
}

} // namespace

class tst_loginWorldRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile hold(holdPath());
        QVERIFY(hold.open(QIODevice::WriteOnly));
        hold.close();
        // Before the engine is made: it reads its world from then on.
        qputenv("HALVI_SIM_WORLD_HOLD", QFile::encodeName(holdPath()));
        QVERIFY(app().getAppLogic()->loadDll());
        QVERIFY(app().initAppDll());
        m_control = loadSimControl();
        QVERIFY(m_control);
    }

    void cleanupTestCase()
    {
        QFile::remove(holdPath());
        if (m_control)
            QVERIFY(m_control->waitIdle(kWait));
        m_page.reset();
        registry()->removeAllWnd();
        app().uninitApp();
        AppClock::setSpeedUp(1);
    }

    void signInWaitsForTheWorldWithoutTimingOut()
    {
        // 30 s become 6 s: longer than the engine's word can take to come on a busy machine.
        AppClock::setSpeedUp(5);
        registry()->createMainWnd();
        loginWidget *login = halvi::test::openLoginPage(&m_page, kWait);
        QVERIFY(login);
        QVERIFY(halvi::test::signInOnPage(login, *m_page, QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_page->text(QStringLiteral("#statusText")), GetString(QStringLiteral("SIM_WORLD_READING")), kWait);
        QCOMPARE(login->loginState(), loginWidget::LoginState::SigningIn);
        // No time-out runs while the engine cannot answer.
        QCOMPARE(login->timeoutTimerId(), 0);
        QVERIFY(openBoxes().isEmpty());
        QCOMPARE(m_page->eval(QStringLiteral("loading")).toBool(), true);
        QVERIFY(QFile::exists(holdPath()));

        QVERIFY(QFile::remove(holdPath()));
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && mainWindow()->isVisible(), kWait);
        QCOMPARE(login->loginState(), loginWidget::LoginState::HandedOver);
        QVERIFY(openBoxes().isEmpty());
        const QStringList calls = m_control->callLog();
        QVERIFY(calls.contains(QStringLiteral("ZelAudioClientApp::reqChannelList()")));
    }

private:
    QString holdPath() const { return m_dir.filePath(QStringLiteral("hold-world")); }

    QTemporaryDir m_dir;
    ISimControl *m_control = nullptr;
    std::unique_ptr<PageHarness> m_page;
};

HALVI_SHELL_TEST_MAIN(tst_loginWorldRead)
#include "tst_loginWorldRead.moc"

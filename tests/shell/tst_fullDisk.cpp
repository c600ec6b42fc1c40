// Choices the user makes at sign-in and at the main window's close button, on a disk that is full: the folder of
// the client's own files is a real file system with no byte left. A change that cannot be kept is told; a choice
// that needs nothing kept is carried out.
#include "LoginPage.h"
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/FullFileSystem.h"
#include "support/MachinePace.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/TestApp.h"
#include "support/TestFiles.h"
#include "tests/engine/SimEngineFixture.h"

#include "app/AccountStore.h"
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"
#include "shell/ShellWindowFactories.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/small/exittipWidget.h"

#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using halvi::test::app;
using halvi::test::PageHarness;
using halvi::test::readBytes;

namespace {

const int kWait = halvi::test::MachinePace::paced(10000);

halvi::test::FullFileSystem *g_disk = nullptr;

mainframe *mainWindow()
{
    return qobject_cast<mainframe *>(registry()->getWnd(QStringLiteral("MainWidget")));
}

} // namespace

class tst_fullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_disk->isValid())
            QSKIP(qPrintable(g_disk->why()));
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(app().getAppLogic()->loadDll());
        QVERIFY(app().initAppDll());
        QVERIFY(loadSimControl());
    }

    void cleanupTestCase()
    {
        registry()->removeAllWnd();
        app().uninitApp();
    }

    void init()
    {
        QVERIFY(g_disk->empty());
        QVERIFY(halvi::test::EngineFixture::loadWorld(simtest::testWorld()));
        QFile::remove(AccountStore::listPath());
        registry()->createMainWnd();
    }

    void cleanup()
    {
        for (tipsWidget *box : halvi::test::openBoxes())
            box->close();
        QVERIFY(halvi::test::EngineFixture::waitIdle());
        m_page.reset();
        registry()->removeAllWnd();
        QVERIFY(g_disk->empty());
    }

    void aSignInWhoseAccountCannotBeKeptIsTold_data()
    {
        QTest::addColumn<bool>("savedBefore");
        QTest::addColumn<bool>("savePassword");
        // The user unticks "Save password": the password saved before stays on the disk.
        QTest::newRow("a saved password to forget") << true << false;
        // A new password to save: it is not there at the next start.
        QTest::newRow("a password to save") << false << true;
    }

    // The sign-in goes on to the main window; the user is told over it that the account was not remembered, in
    // which folder, and the list of accounts is as it was. The login window goes soon after the main window came:
    // the box stays.
    void aSignInWhoseAccountCannotBeKeptIsTold()
    {
        QFETCH(bool, savedBefore);
        QFETCH(bool, savePassword);
        if (savedBefore)
            QVERIFY(AccountStore::AddAccountPwd("demo", "demo123"));
        else
            QVERIFY(AccountStore::AddAccount("demo"));
        const QByteArray before = readBytes(AccountStore::listPath());
        QVERIFY(g_disk->fill());

        loginWidget *login = halvi::test::openLoginPage(&m_page, kWait);
        QVERIFY(login);
        m_page->eval(QStringLiteral("document.getElementById('savePwd').checked = %1;")
                         .arg(savePassword ? QStringLiteral("true") : QStringLiteral("false")));
        QVERIFY(halvi::test::signInOnPage(login, *m_page, QStringLiteral("demo"), QStringLiteral("demo123")));

        QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->isVisible(), kWait);
        QString folder = GetUserDataDir();
        folder.chop(1);
        QTRY_COMPARE_WITH_TIMEOUT(halvi::test::boxTexts(),
            QStringList { GetString(QStringLiteral("ACCOUNT_LIST_NOT_SAVED")).arg(QStringLiteral("demo"), folder) },
            kWait);
        QCOMPARE(readBytes(AccountStore::listPath()), before);

        const QPointer<tipsWidget> box = halvi::test::openBoxes().value(0);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), static_cast<QWidget *>(mainWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(!registry()->getWnd(QStringLiteral("loginWidget")), kWait);
        halvi::test::settleWindows();
        QVERIFY(box && box->isVisible());
    }

    void aChoiceOnTheDiskThatIsFull_data()
    {
        QTest::addColumn<bool>("remember");
        // Remembering needs the choice written: it is refused, the question stays and the user is told.
        QTest::newRow("remembered") << true;
        // For this close only: nothing needs writing, so it is carried out.
        QTest::newRow("not remembered") << false;
    }

    void aChoiceOnTheDiskThatIsFull()
    {
        QFETCH(bool, remember);
        clientApp()->setExitOption(0);
        clientApp()->setExitRemembered(false);
        QVERIFY(g_disk->fill());

        exittipWidget tip;
        QStringList told;
        bool acted = false;
        bool settled = false;
        QTimer::singleShot(0, &tip, [&] {
            PageHarness page(tip.webView());
            if (page.waitLoaded() && page.waitFor(QStringLiteral("choiceShown"))) {
                acted = true;
                page.eval(QStringLiteral("document.getElementById('optTray').click();"
                                         "document.getElementById('remember').checked = %1;"
                                         "document.getElementById('btnOk').click();")
                              .arg(remember ? QStringLiteral("true") : QStringLiteral("false")));
                settled
                    = QTest::qWaitFor([&] { return !tip.isVisible() || !halvi::test::boxTexts().isEmpty(); }, kWait);
                told = halvi::test::boxTexts();
                halvi::test::closeBoxes();
            }
            if (tip.isVisible())
                tip.reject();
        });
        tip.setModal(true);
        tip.exec();
        QVERIFY(acted);
        QVERIFY(settled);
        if (remember) {
            QCOMPARE(told, QStringList { GetString(QStringLiteral("SETTINGS_NOT_SAVED")) });
            QVERIFY(tip.cancelled());
        } else {
            QCOMPARE(told, QStringList());
            QVERIFY(!tip.cancelled());
            QCOMPARE(tip.option(), exittipWidget::kMinimiseToTray);
        }
        QVERIFY(!clientApp()->getExitRemembered());
    }

private:
    QTemporaryDir m_appDir;
    std::unique_ptr<PageHarness> m_page;
};

int main(int argc, char **argv)
{
    // A user who may not mount runs the suite in namespaces of its own, where it may.
    const int ranInOwnNamespaces = halvi::test::FullFileSystem::runInOwnNamespaces(argv);
    if (ranInOwnNamespaces >= 0)
        return ranInOwnNamespaces;
    halvi::test::TestUserFolders userFolders;
    // Before any thread starts: the folder of the client's own files, and of the engine's options, is the small
    // file system.
    halvi::test::FullFileSystem disk(DesktopShell::userDataFolder());
    g_disk = &disk;
    CLogManager::SetApplicationDir(userFolders.logAppFolder());
    AudioApplication app(argc, argv);
    registerShellWindowFactories(*app.getWndManager());
    tst_fullDisk tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_fullDisk.moc"

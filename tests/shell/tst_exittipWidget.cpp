/*
 * Tests the question asked when the main window is closed: whether to quit or go to the tray, and
 * whether to remember the answer. The choice is stored by the engine, so the tests read it back
 * through clientApp and also compare the engine's log of calls. The dialog normally runs its own
 * modal loop, and runModal queues the page actions before entering it. Before each test the stored
 * choice is set to the tray, remembered, and the call log is emptied; a test that stores nothing
 * must find those values unchanged.
 */
#include "ShellTestMain.h"
#include "support/PageHarness.h"

#include "support/BlockedOptionsFile.h"
#include "support/EngineFixture.h"
#include "support/MainLog.h"
#include "support/OpenBoxes.h"
#include "support/TestApp.h"

#include "app/CLogManager.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "shell/small/exittipWidget.h"

#include <QTimer>
#include <QtTest>

#include <functional>

using halvi::test::EngineFixture;

using halvi::test::PageHarness;

class tst_exittipWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The main log, which names a choice the engine did not keep.
        QVERIFY(CLogManager::Init(QString()));
        m_engine = EngineFixture::engine();
        // Later tests use this pointer unchecked, so a missing engine has to stop the run here.
        QVERIFY(m_engine);
    }

    void init()
    {
        // The stored choice before each test: minimise to the tray, remembered.
        clientApp()->setExitOption(1);
        clientApp()->setExitRemembered(true);
        // Cleared last, so that the two setters above do not count among the calls a test
        // compares.
        m_engine->clearCallLog();
    }

    void thePageShowsTheStoredChoice_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("tray, remembered") << 1 << true;
        QTest::newRow("quit, not remembered") << 0 << false;
    }

    void thePageShowsTheStoredChoice()
    {
        QFETCH(int, option);
        QFETCH(bool, remembered);
        // Stored before the dialog is built, so that its page finds this choice when it asks for
        // it.
        clientApp()->setExitOption(uint8_t(option));
        clientApp()->setExitRemembered(remembered);

        exittipWidget tip;
        QCOMPARE(tip.capital(), GetString(QStringLiteral("EXIT_HINT")));
        QCOMPARE(tip.minimumSize(), QSize(356, 217));
        QCOMPARE(tip.maximumSize(), QSize(356, 217));
        tip.show();
        PageHarness page(tip.webView());
        QVERIFY(page.waitLoaded());
        QVERIFY(page.waitFor(QStringLiteral("choiceShown")));
        // Option 1 is the tray and option 0 is quitting, so exactly one of the two buttons may be
        // checked.
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('optTray').checked")).toBool(), option == 1);
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('optQuit').checked")).toBool(), option == 0);
        QCOMPARE(page.eval(QStringLiteral("document.getElementById('remember').checked")).toBool(), remembered);
    }

    void applyStoresTheChoice_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<uint>("option");

        QTest::newRow("quit, remembered") << "optQuit" << true << 0u;
        QTest::newRow("tray, remembered") << "optTray" << true << 1u;
        // Not remembering still stores the option, and clears the stored remember flag.
        QTest::newRow("quit, not remembered") << "optQuit" << false << 0u;
        QTest::newRow("tray, not remembered") << "optTray" << false << 1u;
    }

    void applyStoresTheChoice()
    {
        QFETCH(QString, choose);
        QFETCH(bool, remember);
        QFETCH(uint, option);

        exittipWidget tip;
        // The remember box is set directly instead of clicked. It starts out checked because of
        // init, and a click would flip it rather than give it the row's value.
        const QString script = QStringLiteral("document.getElementById('%1').click();"
                                              "document.getElementById('remember').checked = %2;"
                                              "document.getElementById('btnOk').click();")
                                   .arg(choose, remember ? QStringLiteral("true") : QStringLiteral("false"));
        // Returns after the dialog's loop has ended, so its result and the stored values can be
        // read directly below.
        runModal(tip, [script](PageHarness &page) { page.eval(script); });

        QVERIFY(!tip.cancelled());
        QCOMPARE(tip.option(), uint32_t(option));
        QCOMPARE(tip.saveChoice(), remember);
        // Comparing with a list of one entry also proves that the setter was called once and not
        // repeated.
        QCOMPARE(EngineFixture::calls(QStringLiteral("setExitRemembered")),
            QStringList { remember ? QStringLiteral("(true)") : QStringLiteral("(false)") });
        QCOMPARE(
            EngineFixture::calls(QStringLiteral("setExitOption")), QStringList { QStringLiteral("(%1)").arg(option) });
        QCOMPARE(uint(clientApp()->getExitOption()), option);
        QCOMPARE(clientApp()->getExitRemembered(), remember);
    }

    // A choice the engine cannot store (a folder stands where its options file should be): the user is told over
    // the question, which stays open and is not applied; the stored choice stays and the main log says what was
    // lost.
    void aChoiceThatCannotBeStoredKeepsTheQuestion()
    {
        halvi::test::BlockedOptionsFile blocked;
        QVERIFY(blocked.isValid());
        // The log may already hold text from earlier tests. Only what is added after this position
        // is searched.
        const int logFrom = halvi::test::mainLog().size();
        // The results are kept in flags and checked after the dialog has ended. A failing QVERIFY
        // inside the lambda would only leave the lambda, and would skip closing the boxes.
        bool told = false;
        bool stayed = false;
        exittipWidget tip;
        runModal(tip, [&tip, &told, &stayed](PageHarness &page) {
            page.eval(QStringLiteral("document.getElementById('optQuit').click();"
                                     "document.getElementById('remember').checked = true;"
                                     "document.getElementById('btnOk').click();"));
            told = QTest::qWaitFor([] {
                return halvi::test::boxTexts() == QStringList { GetString(QStringLiteral("SETTINGS_NOT_SAVED")) };
            });
            stayed = tip.isVisible();
            // The message box has to go before runModal can end the dialog underneath it.
            halvi::test::closeBoxes();
        });
        QVERIFY(told);
        QVERIFY(stayed);
        // The dialog was still open when the action returned, so runModal rejected it, and that
        // counts as cancelled.
        QVERIFY(tip.cancelled());
        QCOMPARE(uint(clientApp()->getExitOption()), 1u);
        QVERIFY(clientApp()->getExitRemembered());
        const QString logged = halvi::test::mainLog().mid(logFrom);
        QVERIFY2(
            logged.contains(QStringLiteral("the engine did not keep the close-button choice")), qPrintable(logged));
    }

    void anOptionIsStoredInOneByte()
    {
        exittipWidget tip;
        // 257 is 256 + 1, so its low byte is 1. The dialog keeps the full 257 as its option, while
        // the engine receives 1.
        runModal(tip, [](PageHarness &page) { page.eval(QStringLiteral("exitconfirm.btn_apply(257, false)")); });
        QVERIFY(!tip.cancelled());
        QCOMPARE(tip.option(), uint32_t(257));
        QCOMPARE(EngineFixture::calls(QStringLiteral("setExitOption")), QStringList { QStringLiteral("(1)") });
    }

    void cancellingStoresNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("cancel button") << "document.getElementById('btnCancel').click()";
        QTest::newRow("the page closes the window") << "exitconfirm.close()";
        QTest::newRow("the window's own close") << QString();
    }

    void cancellingStoresNothing()
    {
        QFETCH(QString, script);

        exittipWidget tip;
        runModal(tip, [&tip, script](PageHarness &page) {
            // A row without a script for the page closes the window from C++ instead.
            if (script.isEmpty())
                tip.close();
            else
                page.eval(script);
        });

        QVERIFY(tip.cancelled());
        // No calls at all are expected, not even ones that would store the same values again.
        QVERIFY(EngineFixture::calls(QStringLiteral("setExitOption")).isEmpty());
        QVERIFY(EngineFixture::calls(QStringLiteral("setExitRemembered")).isEmpty());
        QCOMPARE(uint(clientApp()->getExitOption()), 1u);
        QVERIFY(clientApp()->getExitRemembered());
    }

private:
    // Runs the dialog modal as the main window does and acts on its page once the page shows the choice.
    void runModal(exittipWidget &tip, std::function<void(PageHarness &)> action)
    {
        bool acted = false;
        // A timer of 0 fires once an event loop runs, which here is the one started by exec below.
        // Capturing acted by reference works because exec returns before this function does.
        QTimer::singleShot(0, &tip, [&tip, &acted, action] {
            PageHarness page(tip.webView());
            if (page.waitLoaded() && page.waitFor(QStringLiteral("choiceShown"))) {
                acted = true;
                action(page);
            }
            // Nothing to drive, or the action left it open: end the loop so the test fails instead of hanging.
            if (tip.isVisible())
                tip.reject();
        });
        tip.setModal(true);
        tip.exec();
        // Fails when the page never showed its choice. QVERIFY returns from this helper only, so
        // the calling test runs on but is already marked as failed.
        QVERIFY(acted);
    }

    ISimControl *m_engine = nullptr;
};

HALVI_SHELL_TEST_MAIN(tst_exittipWidget)
#include "tst_exittipWidget.moc"

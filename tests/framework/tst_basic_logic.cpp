/*
 * Tests the object that the client's pages use from script under the name "logic", first on its
 * own and then from a loaded page. On its own it is found by name in a registry that all instances
 * share, and it replaces text. For the page tests it has to be added to the view before the load,
 * because the page's script reads its properties while loading. What the page does is then checked
 * on the view, in the log file or in the notice that opens.
 */
#include "support/AppTestMain.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/WebresFixture.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/GetString.h"
#include "framework/basic_logic.h"
#include "framework/cusWebCtrl.h"
#include "framework/tipsWidget.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using halvi::test::PageHarness;
using halvi::test::WebresFixture;

namespace {

// The script copies the three properties into "seen" while the page loads. The copy keeps the
// values of that moment, whatever happens to the flags later.
const QString kPage = QStringLiteral("<html><body><script>"
                                     "var seen = { internal: logic.internal, inaddress: logic.inaddress,"
                                     "             enabled: logic.enable_view };"
                                     "</script></body></html>");

using halvi::test::openBoxes;

} // namespace

class tst_basic_logic : public QObject
{
    Q_OBJECT

private:
    WebresFixture m_pages;
    QUrl m_page;
    QTemporaryDir m_appDir;

private slots:
    void initTestCase()
    {
        m_page = m_pages.writePage(QStringLiteral("logic.html"), kPage);
        QVERIFY(m_page.isValid());
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
    }

    void cleanupTestCase() { CLogManager::WaitForCleanUp(); }

    void registry_findsByNameUntilTheObjectDies()
    {
        // Created on the heap so that it can be deleted in the middle of the test, while the other
        // object stays registered until the end.
        auto *chat = new basic_logic;
        basic_logic speed;
        chat->registerLogic(QStringLiteral("room.chatlogic"));
        speed.registerLogic(QStringLiteral("TestSpeedLogic"));
        QCOMPARE(basic_logic::findLogic(QStringLiteral("room.chatlogic")), chat);
        QCOMPARE(basic_logic::findLogic(QStringLiteral("TestSpeedLogic")), &speed);

        delete chat;
        QCOMPARE(basic_logic::findLogic(QStringLiteral("room.chatlogic")), nullptr);
        QCOMPARE(basic_logic::findLogic(QStringLiteral("TestSpeedLogic")), &speed);
        // findLogic() would also give null for an entry that was kept with a null pointer, so the
        // registry itself is checked to show that the name is gone.
        QVERIFY(!logicRegistry().contains(QStringLiteral("room.chatlogic")));
    }

    void registry_sameNameReplaces()
    {
        basic_logic first;
        basic_logic second;
        first.registerLogic(QStringLiteral("changeClothesLogic"));
        second.registerLogic(QStringLiteral("changeClothesLogic"));
        QCOMPARE(basic_logic::findLogic(QStringLiteral("changeClothesLogic")), &second);
    }

    void registry_replacedObjectDyingLeavesTheNewEntry()
    {
        // Declared outside the inner block so that it outlives "first". When "first" is destroyed
        // the name already belongs to this object, so a destructor may remove the entry only if it
        // still points to the dying object. Removing it by name alone would make the lookup below
        // return null.
        basic_logic second;
        {
            basic_logic first;
            first.registerLogic(QStringLiteral("changeClothesLogic"));
            second.registerLogic(QStringLiteral("changeClothesLogic"));
        }
        QCOMPARE(basic_logic::findLogic(QStringLiteral("changeClothesLogic")), &second);
    }

    void findLogic_unknownNameIsNull() { QCOMPARE(basic_logic::findLogic(QStringLiteral("no such logic")), nullptr); }

    void web_replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "a-b-a-b"
                                          << "b"
                                          << "c"
                                          << "a-c-a-c";
        QTest::newRow("case-sensitive") << "Hall hall"
                                        << "hall"
                                        << "room"
                                        << "Hall room";
        QTest::newRow("longer replacement") << "[smile]"
                                            << "[smile]"
                                            << "<img src=\"smile.png\">"
                                            << "<img src=\"smile.png\">";
        QTest::newRow("not found") << "abc"
                                   << "x"
                                   << "y"
                                   << "abc";
        // An empty search text has to leave the text alone. QString::replace() on its own would
        // insert the replacement around every character and turn "abc" into "-a-b-c-".
        QTest::newRow("empty source text") << "abc"
                                           << ""
                                           << "-"
                                           << "abc";
        QTest::newRow("to nothing") << "a b c"
                                    << " "
                                    << ""
                                    << "abc";
    }

    void web_replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        basic_logic logic;
        QCOMPARE(logic.web_replace(text, from, to), expected);
    }

    void page_readsTheStartUpFlags_data()
    {
        QTest::addColumn<int>("internal");
        QTest::addColumn<int>("inaddress");
        QTest::newRow("neither") << 0 << 0;
        QTest::newRow("debug mode") << 1 << 0;
        QTest::newRow("internal addresses") << 0 << 1;
    }

    void page_readsTheStartUpFlags()
    {
        QFETCH(int, internal);
        QFETCH(int, inaddress);
        StartParam *param = CPlatformConfig::instance().GetStartParam();
        // The whole structure is copied and written back after the load, since other code in the
        // process reads the same one.
        const StartParam saved = *param;
        param->internal = internal;
        param->inaddress = inaddress;

        PageHarness page;
        basic_logic logic;
        logic.view = page.view();
        page.view()->addJsObject(QStringLiteral("logic"), &logic);
        // Kept in a variable and checked only after the flags are restored, because a failing
        // QVERIFY would leave the function with the changed flags still set.
        const bool loaded = page.loadUrl(m_page);
        *param = saved;
        QVERIFY(loaded);
        // The flags are back to their old values by now, but "seen" still holds what the page read
        // during the load.
        QCOMPARE(page.eval(QStringLiteral("seen.internal")).toBool(), internal != 0);
        QCOMPARE(page.eval(QStringLiteral("seen.inaddress")).toBool(), inaddress != 0);
        // The dot is taken literally: as a regular expression it would match every character. Both
        // dots are replaced, whereas a plain replace() in JavaScript with a text pattern stops
        // after the first.
        QCOMPARE(page.eval(QStringLiteral("logic.web_replace('a.b.c', '.', '/')")).toString(), QStringLiteral("a/b/c"));
    }

    void enable_view_fromThePage()
    {
        PageHarness page;
        basic_logic logic;
        // The property acts on the widget in this member, so it has to be set for the page to
        // switch its own view off and on.
        logic.view = page.view();
        page.view()->addJsObject(QStringLiteral("logic"), &logic);
        QVERIFY(page.loadUrl(m_page));
        QCOMPARE(page.eval(QStringLiteral("seen.enabled")).toBool(), true);

        // A disabled widget gets no mouse or keyboard input, but its scripts still run. That is
        // why the property can still be read and set back to true afterwards.
        page.eval(QStringLiteral("logic.enable_view = false"));
        QVERIFY(!page.view()->isEnabled());
        QCOMPARE(page.eval(QStringLiteral("logic.enable_view")).toBool(), false);
        page.eval(QStringLiteral("logic.enable_view = true"));
        QVERIFY(page.view()->isEnabled());
    }

    void enable_view_withoutAView()
    {
        // No view is set here. The property then reads as true, and setting it to false is neither
        // stored nor an error.
        basic_logic logic;
        QVERIFY(logic.enable_view());
        logic.set_enable_view(false);
        QVERIFY(logic.enable_view());
    }

    void log_trace_writesThePagesTextAsData()
    {
        PageHarness page;
        basic_logic logic;
        page.view()->addJsObject(QStringLiteral("logic"), &logic);
        QVERIFY(page.loadUrl(m_page));
        // Full of printf conversions, "%n" among them, so a logger that used the page's text as
        // its format would look for arguments that were never passed. The line has to arrive in
        // the log character for character.
        const QString text = QStringLiteral("100% done %s %d %n %ls");
        page.eval(QStringLiteral("logic.log_trace('100% done %s %d %n %ls')"));

        QFile log(CLogManager::GetLogPath(true) + QStringLiteral("main.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(log.readAll());
        QVERIFY2(written.contains(QStringLiteral(" - ") + text), qPrintable(written));
    }

    void infomations_opensANoticeThatDoesNotBlock()
    {
        PageHarness page;
        basic_logic logic;
        page.view()->addJsObject(QStringLiteral("logic"), &logic);
        QVERIFY(page.loadUrl(m_page));
        // If the notice blocked, the script would not get to "window.after" until someone closed
        // the box, and the test would hang here.
        page.eval(QStringLiteral("logic.infomations('Saved.'); window.after = true"));
        QVERIFY(page.eval(QStringLiteral("window.after")).toBool());

        // The box may open only after the script has returned, so its arrival is waited for.
        QTRY_COMPARE(openBoxes().size(), 1);
        tipsWidget *box = openBoxes().first();
        QCOMPARE(box->capital(), GetString(QStringLiteral("IDS_HALL")));
        QCOMPARE(box->size(), QSize(320, 174));
        PageHarness alert(box->webView());
        QVERIFY(alert.waitFor(QStringLiteral("tipsInfo !== null")));
        QCOMPARE(alert.eval(QStringLiteral("tipsInfo.tipsType")).toInt(), 1);
        QCOMPARE(alert.eval(QStringLiteral("tipsInfo.btnType")).toInt(), 0);
        QCOMPARE(alert.text(QStringLiteral("#text")), QStringLiteral("Saved."));
        delete box;
    }
};

HALVI_APP_TEST_MAIN(tst_basic_logic)
#include "tst_basic_logic.moc"

// The keys users expect in the page dialogs, typed as the keyboard does (to the window, reaching whatever has the
// focus there): Escape closes the dialog while one of its text fields has the focus, Return in a field presses the
// dialog's default button, a text area keeps Return for its lines, and a click on a blank part of the dialog leaves
// the keyboard in the field.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/PageHarness.h"

#include "dialogs/groupinfosetWidget.h"
#include "dialogs/inputpassWidget.h"
#include "dialogs/userinfoWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "framework/cusWebCtrl.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using namespace dialogtest;
using halvi::test::PageHarness;

namespace {

enum class Dialog { Account, RoomSettings, GroupSettings, RoomPassword };

} // namespace

Q_DECLARE_METATYPE(Dialog)

class tst_dialogKeys : public QObject
{
    Q_OBJECT

    QPointer<SelfWnd> m_dialog;
    std::unique_ptr<PageHarness> m_page;

    // Opens the dialog as the main menu, the hall and the group menu do, and waits for its page.
    void open(Dialog dialog)
    {
        cusWebCtrl *view = nullptr;
        switch (dialog) {
        case Dialog::Account: {
            userinfoWidget *account = registry().createUserinfoWnd(0, kMe);
            m_dialog = account;
            view = account ? account->webView() : nullptr;
            break;
        }
        case Dialog::RoomSettings: {
            registry().showZoneinfosetWnd(kManaged, kManaged);
            auto *settings = registered<zoneinfosetWidget>("zoneinfosetWidget");
            m_dialog = settings;
            view = settings ? settings->webView() : nullptr;
            break;
        }
        case Dialog::GroupSettings: {
            registry().showGroupinfosetWnd(kManaged, kManagedSub, kMe);
            auto *settings = registered<groupinfosetWidget>("groupinfosetWidget");
            m_dialog = settings;
            view = settings ? settings->webView() : nullptr;
            break;
        }
        case Dialog::RoomPassword: {
            registry().showInputpassWnd(kClub, 0, 1);
            auto *password = registered<inputpassWidget>("inputpassWidget");
            m_dialog = password;
            view = password ? password->webView() : nullptr;
            break;
        }
        }
        QVERIFY(m_dialog && view);
        m_page = loadedPage(view);
        QVERIFY(m_page);
        QTRY_VERIFY(m_dialog->isVisible());
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        QVERIFY(EngineFixture::waitIdle());
        loadSimControl()->clearCallLog();
    }

    // Gives the field the focus as a click on it would: the view has the window's focus, the field the page's.
    void focusField(const QString &field)
    {
        m_page->view()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(m_page->view()->hasFocus());
        m_page->eval(QStringLiteral("document.getElementById('%1').focus(); 0").arg(field));
        QCOMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), field);
    }

    // Counts the presses of the default button instead of letting them act: the click is caught on its way down
    // to the button.
    void countOkPresses()
    {
        m_page->eval(
            QStringLiteral("window.okPresses = 0;"
                           "document.addEventListener('click', function (event) {"
                           "    if (event.target.id === 'btnOk') { ++window.okPresses; event.stopPropagation(); }"
                           "}, true); 0"));
    }

    void type(Qt::Key key) { QTest::keyClick(m_dialog->windowHandle(), key); }

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void init() { QVERIFY(enterZone(kManaged)); }

    void cleanup()
    {
        m_page.reset();
        QVERIFY(closeEverything());
    }

    void fields_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QString>("field");
        QTest::newRow("account, location") << Dialog::Account << QStringLiteral("location");
        QTest::newRow("account, birth date") << Dialog::Account << QStringLiteral("birthDate");
        QTest::newRow("room settings, name") << Dialog::RoomSettings << QStringLiteral("name");
        QTest::newRow("group settings, password") << Dialog::GroupSettings << QStringLiteral("set_password_content");
    }

    void escapeInAFieldClosesTheDialog_data() { fields_data(); }

    void escapeInAFieldClosesTheDialog()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, field);
        open(dialog);
        focusField(field);
        type(Qt::Key_Escape);
        QTRY_VERIFY(!m_dialog || !m_dialog->isVisible());
    }

    // Escape is the account dialog's Cancel, as its close button is: the camera preview stops and tried volumes go
    // back; hiding the window alone would leave the camera running.
    void escapeCancelsTheAccountDialog_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("in a field") << QStringLiteral("location");
        QTest::newRow("elsewhere on the page") << QString();
    }

    void escapeCancelsTheAccountDialog()
    {
        QFETCH(QString, field);
        open(Dialog::Account);
        if (!field.isEmpty())
            focusField(field);
        type(Qt::Key_Escape);
        QTRY_VERIFY(!m_dialog || !m_dialog->isVisible());
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("stopVideoCapture")).size(), 1);
    }

    void returnInAFieldPressesOk_data() { fields_data(); }

    void returnInAFieldPressesOk()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, field);
        open(dialog);
        countOkPresses();
        focusField(field);
        type(Qt::Key_Return);
        QVERIFY(m_page->waitFor(QStringLiteral("window.okPresses > 0")));
        QCOMPARE(m_page->eval(QStringLiteral("window.okPresses")).toInt(), 1);
        QVERIFY(m_dialog->isVisible());
    }

    // A click on a part of the dialog that is no field, control or label of a field leaves the keyboard in the
    // field, as in a desktop dialog: the keys typed next land there and Return presses the default button.
    void aClickOnABlankPartLeavesTheKeyboard_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("blank");
        QTest::newRow("room password, the room's name")
            << Dialog::RoomPassword << QStringLiteral("password") << QStringLiteral("#room");
        QTest::newRow("room password, the footer")
            << Dialog::RoomPassword << QStringLiteral("password") << QStringLiteral("#footer");
        QTest::newRow("room settings, the room's id")
            << Dialog::RoomSettings << QStringLiteral("name") << QStringLiteral("#id");
        QTest::newRow("room settings, a caption of no field")
            << Dialog::RoomSettings << QStringLiteral("card") << QStringLiteral("#tools .label");
        QTest::newRow("account, the account's name")
            << Dialog::Account << QStringLiteral("location") << QStringLiteral("#account");
        QTest::newRow("account, a label of no field")
            << Dialog::Account << QStringLiteral("birthDate") << QStringLiteral("#profile label:not([for])");
    }

    void aClickOnABlankPartLeavesTheKeyboard()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, field);
        QFETCH(QString, blank);
        open(dialog);
        countOkPresses();
        focusField(field);
        m_page->eval(QStringLiteral("document.getElementById('%1').value = ''; 0").arg(field));
        QVERIFY(m_page->handClick(blank));
        for (const QChar c : QStringLiteral("abc"))
            QTest::keyClick(m_dialog->windowHandle(), c.toLatin1());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('%1').value").arg(field)).toString(),
            QStringLiteral("abc"));
        type(Qt::Key_Return);
        QVERIFY(m_page->waitFor(QStringLiteral("window.okPresses > 0")));
        QCOMPARE(m_page->eval(QStringLiteral("window.okPresses")).toInt(), 1);
    }

    // A label hands the keyboard to its field, and a field clicked takes it, as before.
    void aClickOnALabelOrAFieldMovesTheKeyboard()
    {
        open(Dialog::RoomSettings);
        focusField(QStringLiteral("name"));
        QVERIFY(m_page->handClick(QStringLiteral("label[for='card']")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("card"));
        QVERIFY(m_page->handClick(QStringLiteral("#welcome")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("welcome"));
    }

    // A tab's page that comes up in place of the field's takes the keyboard out of the field: the keys typed next
    // change nothing out of sight. The field's page back, a click on it puts the keyboard there again.
    void anotherTabTakesTheKeyboardOutOfTheField()
    {
        open(Dialog::Account);
        focusField(QStringLiteral("location"));
        m_page->eval(QStringLiteral("document.getElementById('location').value = 'Porto'; 0"));
        QVERIFY(m_page->handClick(QStringLiteral("#tabs div[data-panel='system']")));
        QTRY_VERIFY(m_page->isShown(QStringLiteral("#system")));
        for (const QChar c : QStringLiteral("abc"))
            QTest::keyClick(m_dialog->windowHandle(), c.toLatin1());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('location').value")).toString(),
            QStringLiteral("Porto"));
        QVERIFY(m_page->handClick(QStringLiteral("#tabs div[data-panel='profile']")));
        QVERIFY(m_page->handClick(QStringLiteral("#location")));
        QTest::keyClick(m_dialog->windowHandle(), Qt::Key_End);
        QTest::keyClick(m_dialog->windowHandle(), 'x');
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('location').value")).toString(),
            QStringLiteral("Portox"));
    }

    // The welcome text takes Return as a new line; the dialog stays as it was.
    void returnInATextAreaIsALine()
    {
        open(Dialog::RoomSettings);
        countOkPresses();
        focusField(QStringLiteral("welcome"));
        m_page->eval(QStringLiteral("document.getElementById('welcome').value = 'one'; 0"));
        type(Qt::Key_End);
        type(Qt::Key_Return);
        for (const QChar c : QStringLiteral("two"))
            QTest::keyClick(m_dialog->windowHandle(), c.toLatin1());
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('welcome').value")).toString(),
            QStringLiteral("one\ntwo"));
        QCOMPARE(m_page->eval(QStringLiteral("window.okPresses")).toInt(), 0);
        QVERIFY(m_dialog->isVisible());
    }
};

HALVI_DIALOG_TEST_MAIN(tst_dialogKeys)
#include "tst_dialogKeys.moc"

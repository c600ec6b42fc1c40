#include "ShellTestMain.h"
#include "support/AppTestMain.h"
#include "support/FakeMainWnd.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "support/BlockedOptionsFile.h"
#include "support/EngineFixture.h"
#include "support/MainLog.h"
#include "support/TestApp.h"

#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "framework/GetString.h"
#include "framework/SelfWnd.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"
#include "shell/mainwindow/ManagerKeyMode.h"
#include "shell/mainwindow/QAudioKeySequenceEdit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using halvi::test::EngineFixture;

using halvi::test::PageHarness;

namespace {

// The main window as far as the dialog needs one: the slot it announces a new choice to.
class StubMainWindow : public halvi::test::FakeMainWnd
{
    Q_OBJECT

public:
    explicit StubMainWindow(QWidget *parent)
        : FakeMainWnd(parent)
    { }

    // One entry per announcement, as mode, code and name. The stub is rebuilt for each test, so
    // the list starts empty.
    QList<QVariantList> received;

    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname) override
    {
        received.append({ keytype, keycode, keyname });
    }
};

using halvi::test::openBoxes;

} // namespace

class tst_ManagerKeyMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The main log, which names a choice the engine did not keep.
        QVERIFY(CLogManager::Init(QString()));
        // Signatures that spell the alias uint32_t are looked up by that text, not by the type
        // behind it, so the name itself has to be registered.
        qRegisterMetaType<uint32_t>("uint32_t");
        m_engine = EngineFixture::engine();
        QVERIFY(m_engine);
    }

    void init()
    {
        // Takes the registry name MainWidget, under which the dialog's announcements reach the
        // stub; cleanup removes it again.
        m_main = registry()->replaceWnd<StubMainWindow>(QStringLiteral("MainWidget"), wndManager::Showing::Hidden);
        m_room = std::make_unique<QWidget>();
        // The room's lower edge lies at 80 + 200 = 280, which leaves space for the dialog to open
        // below it.
        m_room->setGeometry(100, 80, 400, 200);
        m_room->show();
        m_other = std::make_unique<QWidget>();
        m_other->setGeometry(600, 0, 100, 100);
        m_other->show();
        // Comes last, so that calls made during the set-up do not count as the test's own.
        m_engine->clearCallLog();
    }

    void cleanup()
    {
        // The dialogs are locals of the test functions and are gone by now, so the room does not
        // delete a child that lives on the stack.
        m_room.reset();
        m_other.reset();
        registry()->removeWnd(QStringLiteral("MainWidget"), true);
        // A box left open by a refusal would otherwise be counted by the next test that expects
        // exactly one.
        for (tipsWidget *box : openBoxes())
            delete box;
    }

    void toKeyCode_data()
    {
        QTest::addColumn<int>("combination");
        QTest::addColumn<uint>("code");

        // The lower 16 bits of a code hold the key and the bits above hold at most one modifier:
        // 0x10 for Shift, 0x11 for Ctrl, 0x12 for Alt. The numbers agree with the Windows
        // virtual-key codes.
        const int ctrl = Qt::CTRL, shift = Qt::SHIFT, alt = Qt::ALT, meta = Qt::META, num = Qt::KeypadModifier;
        QTest::newRow("F5") << int(Qt::Key_F5) << 116u;
        QTest::newRow("Q") << int(Qt::Key_Q) << 81u;
        QTest::newRow("7") << int(Qt::Key_7) << 55u;
        // 0x11 in the upper half and 0x41 for A give 0x110041, which is the decimal 1114177 that
        // the call log shows in later tests.
        QTest::newRow("Ctrl+A") << (ctrl | Qt::Key_A) << 0x110041u;
        QTest::newRow("Alt+F4") << (alt | Qt::Key_F4) << 0x120073u;
        // Qt reports the character typed, not the key, so the exclamation mark has to be led back
        // to the key 1, code 0x31, with Shift kept in the upper half.
        QTest::newRow("Shift+1, reported as !") << (shift | Qt::Key_Exclam) << 0x100031u;
        QTest::newRow("Shift+Tab, reported as Backtab") << (shift | Qt::Key_Backtab) << 0x100009u;
        // The keypad flag chooses another key code, 0x61 instead of 0x31, and does not count as a
        // modifier. That is why Ctrl with a keypad key still fits the stored form.
        QTest::newRow("keypad 1") << (num | Qt::Key_1) << 0x61u;
        QTest::newRow("Ctrl with keypad 1") << (ctrl | num | Qt::Key_1) << 0x110061u;
        QTest::newRow("Shift with keypad +") << (shift | num | Qt::Key_Plus) << 0x10006Bu;
        // Combinations the stored form cannot hold: one modifier and one key at most.
        QTest::newRow("Ctrl+Shift+A") << (ctrl | shift | Qt::Key_A) << 0u;
        QTest::newRow("Ctrl+Alt+Delete") << (ctrl | alt | Qt::Key_Delete) << 0u;
        QTest::newRow("Meta+A") << (meta | Qt::Key_A) << 0u;
        QTest::newRow("Ctrl alone") << ctrl << 0u;
        QTest::newRow("Ctrl+Shift alone") << (ctrl | shift) << 0u;
        // An unknown key makes the whole code 0; the modifier is not kept alone as 0x110000.
        QTest::newRow("Ctrl with a key the table lacks") << (ctrl | Qt::Key_Adiaeresis) << 0u;
        QTest::newRow("nothing") << 0 << 0u;
    }

    void toKeyCode()
    {
        QFETCH(int, combination);
        QFETCH(uint, code);
        // The cast gives both sides the column's type, which QCOMPARE needs.
        QCOMPARE(uint(ManagerKeyMode::toKeyCode(combination)), code);
    }

    void editorHoldsTheLastCombination_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("code");

        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << 0x110041u;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116u;
        QTest::newRow("Shift+1 keeps Shift") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0x100031u;
        QTest::newRow("keypad 1") << int(Qt::Key_1) << int(Qt::KeypadModifier) << 0x61u;
        QTest::newRow("Ctrl with keypad 1")
            << int(Qt::Key_1) << int(Qt::ControlModifier | Qt::KeypadModifier) << 0x110061u;
        // Tab normally moves the focus to the next widget; here the editor must take it as a key.
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9u;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0x100009u;
    }

    void editorHoldsTheLastCombination()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(uint, code);

        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        QAudioKeySequenceEdit *edit = dialog.keyEdit();
        QCOMPARE(edit->keySequence(), QKeySequence(Qt::Key_F2));
        // The Z must be replaced by the next press, not joined with it: a QKeySequence can hold up
        // to four combinations, but the dialog stores one, hence the count of 1 below.
        QTest::keyClick(edit, Qt::Key_Z);
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->keySequence().count(), 1);
        QCOMPARE(uint(ManagerKeyMode::toKeyCode(int(edit->keySequence()[0]))), code);
        // The name that is stored reads back as the same combination.
        const QString name = edit->keySequence().toString(QKeySequence::PortableText);
        // The name is written as portable text and read as native text, so both forms must agree
        // for the keypad rows too, or a stored name would come back as another key.
        QCOMPARE(QKeySequence::fromString(name, QKeySequence::NativeText), edit->keySequence());
    }

    void aModifierAloneKeepsTheCombination()
    {
        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        // Pressing Ctrl only begins a combination; letting it go without a further key must not
        // empty the editor or put Ctrl in it.
        QTest::keyPress(dialog.keyEdit(), Qt::Key_Control, Qt::ControlModifier);
        QTest::keyRelease(dialog.keyEdit(), Qt::Key_Control);
        QCOMPARE(dialog.keyEdit()->keySequence(), QKeySequence(Qt::Key_F2));
    }

    void setKeyMode_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<bool>("autoChecked");
        QTest::addColumn<bool>("holdChecked");
        QTest::addColumn<bool>("editorEnabled");

        QTest::newRow("automatic") << 0u << true << false << false;
        QTest::newRow("hold key") << 1u << false << true << true;
        // Another mode changes neither button: the dialog keeps showing hold key.
        QTest::newRow("unknown mode") << 5u << false << true << true;
    }

    void setKeyMode()
    {
        QFETCH(uint, mode);
        QFETCH(bool, autoChecked);
        QFETCH(bool, holdChecked);
        QFETCH(bool, editorEnabled);

        // Starting from hold key with Ctrl+A shows what setKeyMode really changes: mode 5 leaves
        // the buttons as they were, yet the key becomes F5 in each row, even when the editor ends
        // up disabled.
        ManagerKeyMode dialog(1, 0x110041, QStringLiteral("Ctrl+A"), m_room.get());
        dialog.setKeyMode(mode, 0x74, QStringLiteral("F5"));
        QCOMPARE(dialog.autoButton()->isChecked(), autoChecked);
        QCOMPARE(dialog.holdButton()->isChecked(), holdChecked);
        QCOMPARE(dialog.keyEdit()->isEnabled(), editorEnabled);
        QCOMPARE(dialog.keyEdit()->keySequence(), QKeySequence(Qt::Key_F5));
    }

    void theButtonsSwitchTheEditor()
    {
        ManagerKeyMode dialog(0, 0x71, QStringLiteral("F2"), m_room.get());
        open(dialog);
        QVERIFY(!dialog.keyEdit()->isEnabled());
        // A radio button only reacts inside its click area, the indicator and label. A point near
        // the left edge hits it, while the default centre of a wide button could miss.
        QTest::mouseClick(dialog.holdButton(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QVERIFY(dialog.holdButton()->isChecked());
        QVERIFY(dialog.keyEdit()->isEnabled());
        QTest::mouseClick(dialog.autoButton(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QVERIFY(dialog.autoButton()->isChecked());
        QVERIFY(!dialog.keyEdit()->isEnabled());
    }

    void aNewKeyIsStoredAndAnnouncedOnClosing()
    {
        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        // The spy sees the signal itself and the stub below sees its delivery to the main window,
        // so a broken connection shows up separately from a missing signal.
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        QTest::keyClick(dialog.keyEdit(), Qt::Key_A, Qt::ControlModifier);
        deactivate(dialog);

        // The log writes the code in decimal: 1114177 is 0x110041. Comparing the whole list also
        // proves that closing stored the key once, not twice.
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveHotkey")),
            QStringList { QStringLiteral("(1, 1114177, \"Ctrl+A\")") });
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.first(), (QVariantList { 1u, 0x110041u, QStringLiteral("Ctrl+A") }));
        QCOMPARE(m_main->received, (QList<QVariantList> { { 1u, 0x110041u, QStringLiteral("Ctrl+A") } }));

        // Both start at -1, so a getHotkey that reported success without writing them would fail
        // the comparisons.
        int32_t mode = -1, code = -1;
        // One byte more than the name length leaves space for the terminator, and the zero fill
        // ends the text that fromLatin1 reads.
        QByteArray name(AudioApplication::instance()->getClientApp()->getHotkeyNameLen() + 1, '\0');
        QVERIFY(AudioApplication::instance()->getClientApp()->getHotkey(&mode, &code, name.data()));
        QCOMPARE(mode, 1);
        QCOMPARE(code, 0x110041);
        QCOMPARE(QString::fromLatin1(name.constData()), QStringLiteral("Ctrl+A"));

        // Shown and closed again without a change: the new choice is the one in force, nothing is stored.
        m_engine->clearCallLog();
        open(dialog);
        deactivate(dialog);
        QVERIFY(EngineFixture::calls(QStringLiteral("saveHotkey")).isEmpty());
        // The spy was not cleared, so 1 is still the announcement from the first closing.
        QCOMPARE(announced.count(), 1);
    }

    // A key the engine cannot store (a folder stands where its options file should be): nothing is announced,
    // the user is told, the dialog shows the key still in force and the main log says what was lost.
    void aKeyThatCannotBeStoredIsToldAndNotTaken()
    {
        // The engine serves the whole run and may hold a key from an earlier test. F2 is stored
        // first, so that the key in force at the end is known.
        AudioApplication::instance()->getClientApp()->saveHotkey(1, 0x71, "F2");
        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        QTest::keyClick(dialog.keyEdit(), Qt::Key_A, Qt::ControlModifier);
        // Set up only now because the save above still had to succeed, and before deactivate
        // because closing is what tries to store Ctrl+A.
        halvi::test::BlockedOptionsFile blocked;
        QVERIFY(blocked.isValid());
        // Remembers where the log ends, so that the search below reads only what this closing adds
        // and not messages of earlier tests.
        const int logFrom = halvi::test::mainLog().size();
        deactivate(dialog);

        QTRY_COMPARE(openBoxes().size(), 1);
        PageHarness page(openBoxes().first()->webView());
        // The box's page gets its text after loading; reading #text before tipsInfo is set could
        // find it still empty.
        QVERIFY(page.waitFor(QStringLiteral("tipsInfo !== null")));
        QCOMPARE(page.text(QStringLiteral("#text")), GetString(QStringLiteral("SETTINGS_NOT_SAVED")));
        QCOMPARE(announced.count(), 0);
        QVERIFY(m_main->received.isEmpty());
        QCOMPARE(dialog.keyEdit()->keySequence(), QKeySequence(Qt::Key_F2));
        StoredHotkey stored;
        // Asks the engine again instead of trusting the dialog: after the failed save it must
        // still report 0x71, the code for F2.
        QVERIFY(StoredHotkey::read(AudioApplication::instance()->getClientApp(), &stored));
        QCOMPARE(stored.code, 0x71u);
        const QString logged = halvi::test::mainLog().mid(logFrom);
        QVERIFY2(logged.contains(QStringLiteral("the engine did not keep the talk key Ctrl+A")), qPrintable(logged));
    }

    void theSameChoiceStoresNothing()
    {
        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        // F2 is typed over F2: the dialog has to compare the choice itself, not note that a key
        // was pressed.
        QTest::keyClick(dialog.keyEdit(), Qt::Key_F2);
        deactivate(dialog);
        QVERIFY(EngineFixture::calls(QStringLiteral("saveHotkey")).isEmpty());
        QCOMPARE(announced.count(), 0);
        QVERIFY(m_main->received.isEmpty());
    }

    void switchingToAutomaticKeepsTheKey()
    {
        ManagerKeyMode dialog(1, 0x110041, QStringLiteral("Ctrl+A"), m_room.get());
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        QTest::mouseClick(dialog.autoButton(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        // Automatic mode disables the editor but does not clear it, and its content still goes
        // into the save below: mode 0 with the unchanged code 1114177.
        QCOMPARE(dialog.keyEdit()->keySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
        deactivate(dialog);
        QCOMPARE(EngineFixture::calls(QStringLiteral("saveHotkey")),
            QStringList { QStringLiteral("(0, 1114177, \"Ctrl+A\")") });
        QCOMPARE(announced.count(), 1);
    }

    void anEmptyEditorStoresNothingEvenForANewMode()
    {
        // No key is set at all: code 0 and an empty name. The switch to hold key alone is a
        // change, yet without a key the dialog neither stores nor announces it.
        ManagerKeyMode dialog(0, 0, QString(), m_room.get());
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        QTest::mouseClick(dialog.holdButton(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        deactivate(dialog);
        QVERIFY(EngineFixture::calls(QStringLiteral("saveHotkey")).isEmpty());
        QCOMPARE(announced.count(), 0);
    }

    void aCombinationTheFormCannotHoldIsRefused_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two modifiers") << int(Qt::ControlModifier | Qt::ShiftModifier) << "Ctrl+Shift+A";
        QTest::newRow("Meta") << int(Qt::MetaModifier) << "Meta+A";
    }

    void aCombinationTheFormCannotHoldIsRefused()
    {
        QFETCH(int, modifiers);
        QFETCH(QString, shown);

        ManagerKeyMode dialog(1, 0x71, QStringLiteral("F2"), m_room.get());
        QSignalSpy announced(&dialog, &ManagerKeyMode::updatekeymode);
        open(dialog);
        // Both rows give code 0 from toKeyCode. Unlike the empty editor, a combination is present
        // here, so the user is also told.
        QTest::keyClick(dialog.keyEdit(), Qt::Key_A, Qt::KeyboardModifiers(modifiers));
        deactivate(dialog);

        QVERIFY(EngineFixture::calls(QStringLiteral("saveHotkey")).isEmpty());
        QCOMPARE(announced.count(), 0);
        QVERIFY(m_main->received.isEmpty());
        // The user is told why, and the dialog shows the key still in force.
        QTRY_COMPARE(openBoxes().size(), 1);
        PageHarness page(openBoxes().first()->webView());
        QVERIFY(page.waitFor(QStringLiteral("tipsInfo !== null")));
        const QString text = page.text(QStringLiteral("#text"));
        // The box must quote the refused combination as the user would read it, for example
        // "Ctrl+Shift+A" with its quotation marks.
        QVERIFY2(text.contains(QLatin1Char('"') + shown + QLatin1Char('"')), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ctrl, Shift or Alt")));
        // The dialog is hidden by now but still exists as a local, so its state can be read: the
        // refused keys have given way to F2 and the mode is unchanged.
        QCOMPARE(dialog.keyEdit()->keySequence(), QKeySequence(Qt::Key_F2));
        QVERIFY(dialog.holdButton()->isChecked());
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("parent");
        QTest::addColumn<bool>("below");
        // Where the dialog meets the screen's side: 0 centred under the room, -1 at the left edge, 1 at the right.
        QTest::addColumn<int>("side");

        QTest::newRow("room high on the screen") << QRect(100, 80, 400, 200) << true << 0;
        // The room's bottom edge close to the screen's bottom: the dialog opens above that edge.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The room's lower edge lands at screen.bottom() - 240 + 220, 20 pixels above the screen's
        // end, too little for the dialog below it.
        QTest::newRow("room at the bottom of the screen") << QRect(100, screen.bottom() - 240, 400, 220) << false << 0;
        // A room mostly off the screen's side: the dialog stays whole on the screen.
        QTest::newRow("room past the left edge") << QRect(screen.left() - 300, 80, 400, 200) << true << -1;
        QTest::newRow("room past the right edge") << QRect(screen.right() - 150, 80, 400, 200) << true << 1;
        QTest::newRow("room past the bottom-right corner")
            << QRect(screen.right() - 150, screen.bottom() - 240, 400, 220) << false << 1;
    }

    void placement()
    {
        QFETCH(QRect, parent);
        QFETCH(bool, below);
        QFETCH(int, side);

        m_room->setGeometry(parent);
        // On X11 a new geometry may arrive with a delay; the expected place is computed from the
        // room, so it must have settled first.
        QTRY_COMPARE(m_room->geometry(), parent);
        ManagerKeyMode dialog(0, 0x71, QStringLiteral("F2"), m_room.get());
        open(dialog);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The middle of the room's lower edge. Its y is the first row below the room, so a dialog
        // whose top equals it touches the room without covering it.
        const QPoint edge = m_room->mapToGlobal(QPoint(m_room->width() / 2, m_room->height()));
        const QRect placed = dialog.frameGeometry();
        if (side == 0)
            QCOMPARE(placed.left(), edge.x() - dialog.width() / 2);
        else if (side < 0)
            QCOMPARE(placed.left(), screen.left());
        else
            QCOMPARE(placed.right(), screen.right());
        // In the second case top + height - 1 gives edge.y() - 35: the dialog's last row sits 35
        // pixels above the room's lower edge. With the edge 20 pixels above the screen's end, that
        // row ends up 55 above it.
        if (below)
            QCOMPARE(placed.top(), edge.y());
        else
            QCOMPARE(placed.top(), edge.y() - dialog.height() + 1 - 35);
        QVERIFY(placed.bottom() <= QGuiApplication::primaryScreen()->availableGeometry().bottom());
    }

    void theHighlightFollowsThePointer()
    {
        ManagerKeyMode dialog(0, 0x71, QStringLiteral("F2"), m_room.get());
        open(dialog);
        QWidget *bar = dialog.highlightBar();
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->size(), QSize(148, 23));

        // Button and editor share rows: the automatic button has the bar at y 5, the hold button
        // and the key editor both at y 30. With a height of 23 the two places do not overlap. The
        // editor is disabled in mode 0, but the bar still has to follow the pointer there.
        enter(dialog.autoButton());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->pos(), QPoint(1, 5));
        enter(dialog.keyEdit());
        QCOMPARE(bar->pos(), QPoint(1, 30));
        leave(dialog.keyEdit());
        QVERIFY(!bar->isVisible());
        enter(dialog.holdButton());
        QCOMPARE(bar->pos(), QPoint(1, 30));
        QVERIFY(bar->isVisible());
        // Leaving the dialog as a whole must hide the bar too, even though the hold button got no
        // leave event of its own.
        leave(&dialog);
        QVERIFY(!bar->isVisible());
    }

private:
    // Shows the dialog the way the room does and waits until it is the active window.
    void open(ManagerKeyMode &dialog)
    {
        dialog.show();
        // A dialog that never became active could not lose the activation, and deactivate would
        // then wait in vain.
        QTRY_VERIFY(dialog.isActiveWindow());
    }

    // Another window takes the activation; the dialog closes itself.
    void deactivate(ManagerKeyMode &dialog)
    {
        m_other->activateWindow();
        // Waits only until the dialog is hidden. The object stays alive in the test function,
        // which lets the tests inspect or reopen it afterwards.
        QTRY_VERIFY(!dialog.isVisible());
    }

    static void enter(QWidget *widget)
    {
        // The event is sent straight to the widget and handled before sendEvent returns, so the
        // result can be checked at once and without moving the real pointer.
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &event);
    }

    static void leave(QWidget *widget)
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }

    ISimControl *m_engine = nullptr;
    // Not owned here: the registry holds the stub, and the pointer is good only from init until
    // cleanup removes the window.
    StubMainWindow *m_main = nullptr;
    // Parent of the dialogs, so it has to outlive the ones a test creates.
    std::unique_ptr<QWidget> m_room;
    std::unique_ptr<QWidget> m_other;
};

HALVI_SHELL_TEST_MAIN(tst_ManagerKeyMode)
#include "tst_ManagerKeyMode.moc"

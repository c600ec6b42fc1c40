// The program's tips come while the user types: the room link's and the daily sign-in's bubble over the head bar,
// and the fading "copied" tip over the tree. They leave the keyboard where it was, and go at a click elsewhere in
// the program or when the program loses the activation.
#include "framework/fades_widget.h"
#include "shell/mainwindow/diffTipWidget.h"

#include "support/TestMain.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using TipMaker = std::function<QWidget *(QWidget *owner)>;

// A window where the user types, active, its edit holding the keyboard.
struct TypingWindow
{
    TypingWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        edit->setFocus();
    }

    QWidget window;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

QWidget *linkTip(QWidget *owner)
{
    auto *tip = new diffTipWidget(
        owner, QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/settings/flytips.png"));
    tip->move(owner->mapToGlobal(QPoint(20, 20)));
    tip->show();
    return tip;
}

QWidget *copiedTip(QWidget *owner)
{
    return new fades_widget(QStringLiteral("Copied"), QRect(owner->mapToGlobal(QPoint(20, 20)), QSize(120, 30)), 3);
}

} // namespace

Q_DECLARE_METATYPE(TipMaker)

class tst_TipCloser : public QObject
{
    Q_OBJECT

private slots:
    void tips_data()
    {
        QTest::addColumn<TipMaker>("make");
        QTest::addColumn<bool>("toolTipWindow");
        QTest::newRow("room link's bubble") << TipMaker(linkTip) << true;
        QTest::newRow("fading copied tip") << TipMaker(copiedTip) << false;
    }

    // Shown and gone again, the tip never held the keyboard: the window and its edit keep it, so what the user
    // types next goes there.
    void keysStayWhereTheUserTypes_data() { tips_data(); }
    void keysStayWhereTheUserTypes()
    {
        QFETCH(TipMaker, make);
        QFETCH(bool, toolTipWindow);
        if (!toolTipWindow && QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("The offscreen platform activates every window it shows but a tool tip; a real X server shows it.");
        TypingWindow typing;
        QVERIFY(QTest::qWaitForWindowActive(&typing.window));
        QPointer<QWidget> tip = make(&typing.window);
        QVERIFY(tip && tip->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), typing.window.windowHandle());
        tip->hide();
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::focusWindow(), typing.window.windowHandle());
        QCOMPARE(QApplication::focusWidget(), typing.edit);
        // Keys go where the window system sends them: to the program's focus window.
        for (char key : { 'h', 'i' })
            QTest::keyClick(QGuiApplication::focusWindow(), key);
        QCOMPARE(typing.edit->text(), QStringLiteral("hi"));
        delete tip.data();
    }

    // A click anywhere else in the program hides it at once; one on the tip itself does not.
    void aClickElsewhereHidesIt_data() { tips_data(); }
    void aClickElsewhereHidesIt()
    {
        QFETCH(TipMaker, make);
        TypingWindow typing;
        QVERIFY(QTest::qWaitForWindowActive(&typing.window));
        QPointer<QWidget> tip = make(&typing.window);
        QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(tip->isVisible());
        QTest::mouseClick(typing.other, Qt::LeftButton);
        QVERIFY(!tip->isVisible());
        // Shown again, it goes again at the next click.
        tip->show();
        QTest::mouseClick(typing.edit, Qt::LeftButton);
        QVERIFY(!tip->isVisible());
        delete tip.data();
    }

    // The user turns to another program: the tip goes.
    void losingTheActivationHidesIt_data() { tips_data(); }
    void losingTheActivationHidesIt()
    {
        QFETCH(TipMaker, make);
        TypingWindow typing;
        QVERIFY(QTest::qWaitForWindowActive(&typing.window));
        QPointer<QWidget> tip = make(&typing.window);
        QVERIFY(tip->isVisible());
        // What the window system tells the program when another one takes the activation.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!tip->isVisible());
        delete tip.data();
    }
};

HALVI_TEST_MAIN(tst_TipCloser)
#include "tst_TipCloser.moc"

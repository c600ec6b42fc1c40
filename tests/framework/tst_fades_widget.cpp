/*
 * Exercises a short-lived tip window from construction to deletion. The fade tests take the tip's
 * own opacity animation and move its clock by hand, so no test waits in real time. A QPointer
 * tells when the tip is gone, and deferred deletions are delivered explicitly because these tests
 * run no event loop of their own.
 */
#include "framework/fades_widget.h"

#include "support/TestMain.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

class TestFadesWidget : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheTip();
    void fadesOverTheSecondsThenDeletesItself();
    void losingTheFocusHidesAtOnce();
    void textIsShownAsTyped();
};

void TestFadesWidget::buildsTheTip()
{
    QWidget owner;
    auto *tip = new fades_widget(QStringLiteral("Copied"), QRect(40, 50, 120, 30), 3, &owner);
    QPointer<fades_widget> guard(tip);
    QCOMPARE(tip->objectName(), QStringLiteral("fades_widget"));
    QCOMPARE(tip->styleSheet(), QStringLiteral("background-color:#2B2B2B;color:white"));
    QCOMPARE(tip->size(), QSize(120, 30));
    // Equal minimum and maximum sizes mean that the user cannot resize the tip.
    QCOMPARE(tip->minimumSize(), tip->maximumSize());
    QCOMPARE(tip->pos(), QPoint(40, 50));
    // 0x80b is Qt::Tool (0xb) combined with Qt::FramelessWindowHint (0x800).
    QCOMPARE(int(tip->windowFlags()), 0x80b);
    QVERIFY(tip->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(tip->isVisible());

    auto *layout = qobject_cast<QVBoxLayout *>(tip->layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    const QList<QLabel *> labels = tip->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->text(), QStringLiteral("Copied"));
    QCOMPARE(labels.first()->alignment(), Qt::AlignCenter);
}

void TestFadesWidget::fadesOverTheSecondsThenDeletesItself()
{
    QPointer<fades_widget> tip = new fades_widget(QStringLiteral("x"), QRect(0, 0, 50, 20), 3, nullptr);
    QPropertyAnimation *fade = tip->animation();
    QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
    QCOMPARE(fade->targetObject(), tip.data());
    // The constructor takes seconds and the animation milliseconds: 3 becomes 3000.
    QCOMPARE(fade->duration(), 3000);
    QCOMPARE(fade->startValue().toDouble(), 1.0);
    QCOMPARE(fade->endValue().toDouble(), 0.0);
    QCOMPARE(fade->state(), QAbstractAnimation::Running);

    // Jump the animation to its end instead of waiting three seconds.
    fade->setCurrentTime(2999);
    QVERIFY(tip);
    fade->setCurrentTime(3000);
    // deleteLater() only posts an event; sending the DeferredDelete events here carries it out, so
    // the pointer can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(tip.isNull());
}

void TestFadesWidget::losingTheFocusHidesAtOnce()
{
    QPointer<fades_widget> tip = new fades_widget(QStringLiteral("x"), QRect(0, 0, 50, 20), 3, nullptr);
    QVERIFY(tip->isVisible());
    // The event is made by hand, so the test doesn't depend on the window system granting or
    // moving the focus. sendEvent() returns after the handler has run.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(tip, &out);
    QVERIFY(!tip->isVisible());
    // The fade still ends it.
    tip->animation()->setCurrentTime(3000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(tip.isNull());
}

void TestFadesWidget::textIsShownAsTyped()
{
    QWidget owner;
    auto *tip = new fades_widget(QStringLiteral("<b>bold</b>"), QRect(0, 0, 50, 20), 1, &owner);
    // Left at its default, Qt::AutoText, a QLabel would take this string for rich text and drop
    // the tags.
    QCOMPARE(tip->findChild<QLabel *>()->textFormat(), Qt::PlainText);
}

HALVI_TEST_MAIN(TestFadesWidget)
#include "tst_fades_widget.moc"

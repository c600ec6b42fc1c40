/*
 * Checks the window that registry()->showSysinfoWnd() opens for a given text: its fixed size, its
 * read-only field, how markup is shown, and that a picture named in the text is not read from
 * disk. Unlike a window that is created first and loaded later, this one gets its text and is
 * visible in a single call. Tests find it again under its registered name, which cleanup() also
 * uses to remove it.
 */
#include "ShellTestMain.h"

#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "shell/small/sysinfoWidget.h"
#include "support/TestApp.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

} // namespace

class tst_sysinfoWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { registry()->removeWnd(QStringLiteral("sysinfoWidget"), true); }

    void theTextIsShownReadOnly()
    {
        const QString text = QStringLiteral("OS: Linux\nCPU: 4 cores");
        sysinfoWidget *window = registry()->showSysinfoWnd(text);
        QVERIFY(window);
        QCOMPARE(registry()->getWnd(QStringLiteral("sysinfoWidget")), window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->capital(), GetString(QStringLiteral("IDS_SYSINFO")));
        QCOMPARE(window->minimumSize(), QSize(568, 384));
        QCOMPARE(window->maximumSize(), QSize(568, 384));
        QVERIFY(window->findChildren<cusWebCtrl *>().isEmpty());

        QTextEdit *field = window->textField();
        // With a window of 568 by 384 this leaves 15 pixels at the right (568 - 15 - 538) and 15
        // at the bottom (384 - 30 - 339).
        QCOMPARE(field->geometry(), QRect(15, 30, 538, 339));
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->toPlainText(), text);

        // Typing, deleting and pasting are tried in turn, and the text has to come through
        // unchanged.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("typed"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->toPlainText(), text);
    }

    void richTextIsInterpreted()
    {
        sysinfoWidget *window = registry()->showSysinfoWnd(QStringLiteral("<b>CPU</b>: 4 cores<br>RAM: 8 GB"));
        // The bold tags vanish and the line break tag comes back as a newline in the plain text.
        QCOMPARE(window->textField()->toPlainText(), QStringLiteral("CPU: 4 cores\nRAM: 8 GB"));
    }

    void theTextLoadsNoFiles()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("picture.png"));
        // A real, readable picture is needed; with a missing file the last check would pass for
        // the wrong reason.
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        const QUrl url = QUrl::fromLocalFile(picture);
        const QString text = QStringLiteral("Host <img src=\"%1\">").arg(url.toString());

        // A plain text field would read the file the text names.
        QTextEdit plain;
        plain.setText(text);
        QVERIFY(plain.document()->resource(QTextDocument::ImageResource, url).isValid());

        sysinfoWidget *window = registry()->showSysinfoWnd(text);
        QCoreApplication::processEvents();
        // resource() asks for the picture if the document does not hold it yet, so an invalid
        // result means the field declined to load it.
        QVERIFY(!window->textField()->document()->resource(QTextDocument::ImageResource, url).isValid());
    }

    void aNewTextReplacesTheWindow()
    {
        QPointer<sysinfoWidget> first = registry()->showSysinfoWnd(QStringLiteral("first"));
        sysinfoWidget *second = registry()->showSysinfoWnd(QStringLiteral("second"));
        QCOMPARE(registry()->getWnd(QStringLiteral("sysinfoWidget")), second);
        QCOMPARE(second->textField()->toPlainText(), QStringLiteral("second"));
        // The registry already returns the second window, while the first may be deleted later
        // from the event loop, so the check is retried.
        QTRY_VERIFY(first.isNull());
    }
};

HALVI_SHELL_TEST_MAIN(tst_sysinfoWidget)
#include "tst_sysinfoWidget.moc"

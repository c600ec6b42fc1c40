/*
 * Checks that a picture tip takes the size of its picture and refuses to show without one.
 */
#include "support/TestMain.h"

#include "shell/mainwindow/diffTipWidget.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QtTest>

class tst_diffTipWidget : public QObject
{
    Q_OBJECT

private slots:
    // A tip whose picture is missing would show as an empty box: it stays hidden.
    void aTipWithoutItsPictureStaysHidden()
    {
        diffTipWidget tip(nullptr, QStringLiteral("/no/such/picture.png"));
        tip.show();
        QVERIFY(!tip.isVisible());
    }

    void aTipTakesItsPicturesSize()
    {
        diffTipWidget tip(
            nullptr, QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/settings/flytips.png"));
        // Checked first so that a picture missing from the application's folder is reported as
        // such and not as a tip that fails to show.
        QVERIFY(!tip.pixmap().isNull());
        tip.show();
        QVERIFY(tip.isVisible());
        QCOMPARE(tip.size(), tip.pixmap().size());
    }
};

HALVI_TEST_MAIN(tst_diffTipWidget)
#include "tst_diffTipWidget.moc"

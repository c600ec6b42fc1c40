#include "ShellTestMain.h"

#include "app/AudioApplication.h"
#include "framework/RoomTicket.h"
#include "shell/mainwindow/ImageButton.h"
#include "shell/mainwindow/headToolBar.h"
#include "shell/mainwindow/headWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class tst_headWidget : public QObject
{
    Q_OBJECT

private slots:
    void zoneNameWidthIsBounded();
    void uncollectHiddenAtStart();
    void webBaseIsSecure_data();
    void webBaseIsSecure();
    void roomLinkHasTicketForm();
    void signinUrlEncodesTarget();
    void toolBarPictures();
};

void tst_headWidget::zoneNameWidthIsBounded()
{
    headWidget bar;
    QCOMPARE(bar.zoneNameLabel()->minimumWidth(), 50);
    QCOMPARE(bar.zoneNameLabel()->maximumWidth(), 195);
    bar.zoneNameLabel()->setText(QString(300, QLatin1Char('x')));
    bar.resize(800, 39);
    bar.show();
    QVERIFY(bar.zoneNameLabel()->width() <= 195);
}

void tst_headWidget::uncollectHiddenAtStart()
{
    headWidget bar;
    QVERIFY(bar.uncollectButton()->isHidden());
    QVERIFY(!bar.collectButton()->isHidden());
    QCOMPARE(bar.save_zone(), 0u); // no room logic: nothing happens
}

void tst_headWidget::webBaseIsSecure_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    QTest::newRow("bare host") << "gate.halvi.example:8000"
                               << "https://gate.halvi.example:8000";
    QTest::newRow("plain http") << "http://www.halvi.example/"
                                << "https://www.halvi.example";
    QTest::newRow("https kept") << "https://www.halvi.example"
                                << "https://www.halvi.example";
}

void tst_headWidget::webBaseIsSecure()
{
    QFETCH(QString, text);
    QFETCH(QString, base);
    QCOMPARE(webBase(text), base);
}

void tst_headWidget::roomLinkHasTicketForm()
{
    const QString text = roomTicketText(12345678901ull, 4000000000u, 77ull);
    QVERIFY2(text.endsWith(QStringLiteral("/live/ticket-12345678901-4000000000-77.html")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(ID:4000000000")));
    QVERIFY(text.contains(QStringLiteral(" https://")));
    QVERIFY(text.size() <= 1023);
}

void tst_headWidget::signinUrlEncodesTarget()
{
    const QString url = headWidget::signinUrl(42);
    QVERIFY2(url.startsWith(QStringLiteral("https://")), qPrintable(url));
    const QString marker = QStringLiteral("/plat/login?ReturnUrl=");
    QVERIFY(url.contains(marker));
    const QString target = url.mid(url.indexOf(marker) + marker.size());
    QVERIFY(!target.contains(QLatin1Char('/')) && !target.contains(QLatin1Char('?')));
    QVERIFY(QUrl::fromPercentEncoding(target.toLatin1()).endsWith(QStringLiteral("/plat/user/signin?zoneid=42")));
}

void tst_headWidget::toolBarPictures()
{
    headToolBar bar;
    QCOMPARE(bar.size(), QSize(105, 18));
    QCOMPARE(bar.feedbackButton()->size(), QPixmap(QStringLiteral(":/client/settings_normal.png")).size());
    QVERIFY(!QPixmap(QStringLiteral(":/client/settings_normal.png")).isNull());
    QVERIFY(bar.logoutButton()->isHidden());
}

HALVI_SHELL_TEST_MAIN(tst_headWidget)
#include "tst_headWidget.moc"

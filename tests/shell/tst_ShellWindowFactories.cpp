// The shell's answers to the registry's window requests, registered as the client's start-up does.
#include "support/AppTestMain.h"
#include "support/TestApp.h"

#include "framework/wndManager.h"
#include "shell/ShellWindowFactories.h"
#include "shell/login/loginWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "shell/small/aboutWidget.h"
#include "shell/small/singinWidget.h"
#include "shell/small/sysinfoWidget.h"

#include <QPointer>
#include <QtTest>

#include <functional>

namespace {

struct ShellRequest
{
    QString name;
    std::function<QWidget *()> request;
    const QMetaObject *windowClass;
    bool visible;
};

QList<ShellRequest> shellRequests()
{
    return {
        { QStringLiteral("loginWidget"), [] { return registry()->createLoginWnd(); }, &loginWidget::staticMetaObject,
            false },
        { QStringLiteral("singinWidget"), [] { return registry()->createSinginWnd(); }, &singinWidget::staticMetaObject,
            false },
        { QStringLiteral("aboutWidget"), [] { return registry()->showAboutWnd(); }, &aboutWidget::staticMetaObject,
            true },
        { QStringLiteral("sysinfoWidget"), [] { return registry()->showSysinfoWnd(QStringLiteral("4 cores")); },
            &sysinfoWidget::staticMetaObject, true },
    };
}

} // namespace

class tst_ShellWindowFactories : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { registry()->removeAllWnd(); }

    // Before the shell registers its factories nothing opens; afterwards each request builds its window class,
    // registers it under its name and shows it as its rule says, and a second request leaves exactly one.
    void eachShellRequestOpensItsWindowOnceRegistered()
    {
        for (const ShellRequest &row : shellRequests()) {
            QVERIFY2(!row.request(), qPrintable(row.name));
            QVERIFY(!registry()->getWnd(row.name));
        }

        registerShellWindowFactories(*registry());

        for (const ShellRequest &row : shellRequests()) {
            QPointer<QWidget> first = row.request();
            QVERIFY2(first, qPrintable(row.name));
            QCOMPARE(first->metaObject(), row.windowClass);
            QCOMPARE(registry()->getWnd(row.name), first.data());
            QCOMPARE(first->isVisible(), row.visible);

            QWidget *second = row.request();
            QVERIFY(second);
            QTRY_VERIFY2(first.isNull(), qPrintable(row.name));
            QCOMPARE(registry()->getWnd(row.name), second);
        }
    }

    // The main window is built once for the run: asked again, the registered one is shown.
    void theMainWindowIsBuiltOnce()
    {
        registerShellWindowFactories(*registry());
        mainframe *main = registry()->createMainWnd();
        QVERIFY(main);
        QCOMPARE(registry()->getWnd(QStringLiteral("MainWidget")), main);
        QVERIFY(!main->isVisible());
        QCOMPARE(registry()->mainWndInterface(), static_cast<IMainWnd *>(main));

        QCOMPARE(registry()->createMainWnd(), main);
        QVERIFY(main->isVisible());
    }
};

HALVI_APP_TEST_MAIN(tst_ShellWindowFactories)

#include "tst_ShellWindowFactories.moc"

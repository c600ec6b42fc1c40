// Shows the message box on a real X server and saves what the screen shows of it, as the user would see it.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"
#include "support/WindowShot.h"

#include "app/AudioApplication.h"
#include "framework/tipsWidget.h"
#include "framework/wndManager.h"

#include <QApplication>

using halvi::test::PageHarness;

namespace {

tipsWidget *openBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<tipsWidget *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class shot_roomAlert : public QObject
{
    Q_OBJECT

private:
    void shoot(const QString &file)
    {
        QTRY_VERIFY(openBox());
        tipsWidget *box = openBox();
        {
            PageHarness page(box->webView());
            QVERIFY(page.waitFor(QStringLiteral("tipsInfo !== null")));
            halvi::test::shootWindow(box, file, QSize(320, 174));
            if (QTest::currentTestFailed())
                return;
            page.eval(QStringLiteral("document.getElementById('btnOk').click()"));
        }
    }

    void saveShot(const QString &text, int tipsType, int btnType, bool neverShow, const QString &file)
    {
        wndManager *registry = AudioApplication::instance()->getWndManager();
        QTimer::singleShot(0, [this, file] {
            shoot(file);
            // Whatever happened, the box must not stay open and block the suite.
            if (tipsWidget *box = openBox())
                box->close();
        });
        registry->showMessageBox(
            nullptr, text, QString(), tipsType, btnType, neverShow, 318, 143, QString(), QString(), 0);
        // A notice returns at once: wait for the shot to be taken and the box to be closed.
        QTRY_VERIFY_WITH_TIMEOUT(!openBox(), 10000);
    }

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void question()
    {
        saveShot(QStringLiteral("You are in another room. Leave it and enter this one?"), 1, 1, true,
            QStringLiteral("roomAlert.png"));
    }

    void warning()
    {
        saveShot(QStringLiteral("This room needs a password."), 2, 0, false, QStringLiteral("roomAlert-warning.png"));
    }
};

HALVI_APP_TEST_MAIN(shot_roomAlert)
#include "shot_roomAlert.moc"

// Shows each room dialog on a real X server with its page filled from the simulated engine and saves what the
// screen shows of it, as the user would see it.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/WindowShot.h"

#include "app/CLogManager.h"
#include "dialogs/changeClothesWidget.h"
#include "framework/ImageGate.h"
#include "framework/cusWebCtrl.h"

#include <QGuiApplication>
#include <QtTest>

#include <functional>

using namespace dialogtest;

// How a row opens its dialog.
using Opener = std::function<void()>;
// Lets an Opener travel in a QVariant, which addColumn<Opener>() and QFETCH need; it has to stand
// outside any namespace and before their first use.
Q_DECLARE_METATYPE(Opener)

class shot_dialogs : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all rows. There is no per-test init or cleanup here, so the sign-in, the
    // entered room and the file chooser set below serve each row and the skin shot.
    void initTestCase()
    {
        // The shots are taken off a real screen, so another platform plugin, such as offscreen,
        // stops the run here: when initTestCase fails, QtTest runs none of the tests.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(enterZone(kManaged));
        // Stands in for the file chooser: a click on a picture page's choose button gets this path
        // at once, with no user needed. The path starts at the executable's folder, so the img
        // folder has to lie beside the test binary.
        ImageGate::setDialog([](QWidget *, const QString &, const QString &) {
            return QCoreApplication::applicationDirPath() + QStringLiteral("/img/room/1001_cover.png");
        });
    }

    // Each row gives the name the dialog is registered under, the size its shot must have and how
    // to open it. The openers are only stored here and run later, in dialogs(). Several rows share
    // a window name, so the row tag, which names the saved file, must be unique.
    void dialogs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Opener>("open");
        QTest::newRow("roomInfo") << "zoneinfoWidget" << QSize(452, 211)
                                  << Opener([] { registry().showZoneinfoWnd(kManaged, kManaged); });
        QTest::newRow("roomSet") << "zoneinfosetWidget" << QSize(552, 383)
                                 << Opener([] { registry().showZoneinfosetWnd(kManaged, kManaged); });
        // This sub-room is the one the simulated world gives a member restriction, a user limit of
        // 20 and chat rules, so the page has values to show.
        QTest::newRow("roomChildrenInfo")
            << "groupinfoWidget" << QSize(402, 381)
            << Opener([] { registry().showGroupinfoWnd(kManaged, kManagedFull); });
        QTest::newRow("subRoomSettings")
            << "groupinfosetWidget" << QSize(552, 383)
            << Opener([] { registry().showGroupinfosetWnd(kManaged, kManagedFull, kMe); });
        QTest::newRow("createSubRoom")
            << "creategroupWidget" << QSize(492, 381)
            << Opener([] { registry().showCreategroupWnd(kManaged, 0, kManaged); });
        QTest::newRow("createRoom") << "createzoneWidget" << QSize(400, 208)
                                    << Opener([] { registry().showCreatezoneWnd(2, 1010); });
        QTest::newRow("createRoomSuccess")
            << "createzoneresWidget" << QSize(400, 208)
            << Opener([] { registry().showCreatezoneresWnd(1010, QStringLiteral("Demo's room #1")); });
        QTest::newRow("roomInputPass") << "inputpassWidget" << QSize(344, 183)
                                       << Opener([] { registry().showInputpassWnd(kClub, 0, 1); });
        QTest::newRow("kickAlert") << "kickuserWidget" << QSize(324, 215) << Opener([] {
            registry().showKickuserWnd(kManaged, kManaged, kMe, kMira, QStringLiteral("Mira"));
        });
        QTest::newRow("changeRoomHead") << "changeimgWidget" << QSize(562, 383)
                                        << Opener([] { registry().showChangeimgWnd(1, kManaged, 0); });
        // The first argument picks the kind of picture: 0 goes with a user id in the last place, 1
        // with a room id in the second.
        QTest::newRow("changeMyHead") << "changeimgWidget" << QSize(562, 383)
                                      << Opener([] { registry().showChangeimgWnd(0, 0, kMe); });
        QTest::newRow("userSet") << "userinfoWidget" << QSize(564, 383)
                                 << Opener([] { registry().createUserinfoWnd(0, kMe); });
        QTest::newRow("userSetDevices") << "userinfoWidget" << QSize(564, 383)
                                        << Opener([] { registry().createUserinfoWnd(3, kMe); });
        QTest::newRow("userSetSystem") << "userinfoWidget" << QSize(564, 383)
                                       << Opener([] { registry().createUserinfoWnd(2, kMe); });
        // The helper's result is dropped: it waits for the engine's answers before it returns, and
        // a dialog that did not open is caught by the lookup in dialogs().
        QTest::newRow("TaSettings") << "userinfoWidget" << QSize(564, 383)
                                    << Opener([] { openOtherUserInfo(kMira); });
        QTest::newRow("testMic") << "trymicoWidget" << QSize(389, 303)
                                 << Opener([] { registry().showTrymicoWnd(0, 0); });
        QTest::newRow("blackAlert") << "addblackWidget" << QSize(324, 213) << Opener([] {
            registry().showAddblackWnd(kManaged, kManaged, kMe, kMira, QString());
        });
    }

    void dialogs()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(Opener, open);
        // The dialog must be registered by the time the opener returns, since the lookup that
        // follows does not wait.
        open();
        QWidget *dialog = registry().getWnd(name);
        QVERIFY(dialog);
        // Found by object name, because the rows open dialogs of different classes and only the
        // plain QWidget is known here.
        auto *view = dialog->findChild<cusWebCtrl *>(QStringLiteral("webView"));
        QVERIFY(view);
        const auto page = loadedPage(view);
        QVERIFY(page);
        // The picture pages show a chosen picture with the square over it.
        if (name == QStringLiteral("changeimgWidget")) {
            // The click only starts the choice; the square appears once the picture has been read,
            // so the shot has to wait for it.
            QVERIFY(page->click(QStringLiteral("#btnChoose")));
            QVERIFY(page->waitFor(QStringLiteral("document.getElementById('frame').style.display === ''")));
        }
        // A dialog that shows itself once its page is ready is shown by now.
        QTRY_VERIFY(dialog->isVisible());
        // Being visible does not mean being painted: this keeps the event loop turning so the
        // page's content can reach the screen before the capture.
        QTest::qWait(300);
        QSize shot;
        // An empty string means success. The tag completes the name, so the row "roomInfo" is
        // saved as dialog_roomInfo.png.
        const QString error = halvi::test::saveWindowShot(
            dialog, QStringLiteral(HALVI_SCREENSHOT_DIR "/dialog_%1.png").arg(QTest::currentDataTag()), &shot);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Compared after saving, so a dialog of the wrong size still leaves its picture to look
        // at.
        QCOMPARE(shot, size);
        dialog->close();
    }

    // The skin dialog, as the main window sizes it.
    void skin()
    {
        // Made directly instead of through the window registry, so it needs no lookup by name and
        // goes away with this function.
        changeClothesWidget dialog;
        dialog.setFixedSize(463, 373);
        dialog.show();
        // The harness is needed only for the wait and is dropped at the end of this statement.
        QVERIFY(loadedPage(dialog.webView()));
        QSize shot;
        const QString error
            = halvi::test::saveWindowShot(&dialog, QStringLiteral(HALVI_SCREENSHOT_DIR "/dialog_skin.png"), &shot);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(shot, QSize(463, 373));
    }
};

HALVI_DIALOG_TEST_MAIN(shot_dialogs)
#include "shot_dialogs.moc"

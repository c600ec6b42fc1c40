#include "support/AppTestMain.h"

#include "ShellTestEngine.h"

#include "app/AudioApplication.h"
#include "engine/include/NoticeCodes.h"
#include "framework/wndManager.h"
#include "shell/hallWidget.h"
#include "shell/headWidget.h"
#include "shell/mainframe.h"
#include "shell/pop_Mgr.h"

#include <QtTest>

class tst_hallWidget : public QObject
{
    Q_OBJECT

private slots:
    void theMainWindowHoldsTheHallView()
    {
        AudioApplication::instance()->getWndManager()->createMainWnd();
        auto *main = qobject_cast<mainframe *>(AudioApplication::instance()->getWndManager()->getWnd("MainWidget"));
        QVERIFY(main);
        QVERIFY(main->findChild<hallWidget *>(QStringLiteral("hall.view")));
        // The room's head bar waits, hidden, until a room is entered.
        auto *head = main->findChild<headWidget *>(QStringLiteral("Head"));
        QVERIFY(head);
        QVERIFY(!head->isVisibleTo(main));
    }

    // The engine's pop-up notice travels engine thread → application queue → registry → main window → hall
    // view → pop-up manager, which shows the message and acknowledges it.
    void aPopUpNoticeFromTheEngineOpensAPopUp()
    {
        ISimControl *engine = shelltest::engine();
        QVERIFY(engine);
        AudioApplication::instance()->getWndManager()->createMainWnd();
        engine->clearCallLog();
        const int before = pop_Mgr::instance()->count();
        engine->injectSysPop(77, 0, QByteArray("Maintenance tonight."), QByteArray());
        QTRY_COMPARE(pop_Mgr::instance()->count(), before + 1);
        QTRY_VERIFY(!shelltest::calls(engine, QStringLiteral("ackSysPop")).isEmpty());
        pop_Mgr::instance()->RemoveAllWnd();
    }

    void otherNoticesOpenNothing()
    {
        hallWidget hall;
        const int before = pop_Mgr::instance()->count();
        QByteArray block(kNoticeBlockSize, '\0');
        hall.onServerMsg(C_SYS_POP_NOTIFY, nullptr);
        hall.onServerMsg(C_ENTER_ZOON_MSG, reinterpret_cast<DataHead *>(block.data()));
        // A pop-up notice shorter than its layout is dropped.
        hall.onServerMsg(C_SYS_POP_NOTIFY, reinterpret_cast<DataHead *>(block.data()));
        QCOMPARE(pop_Mgr::instance()->count(), before);
    }
};

HALVI_APP_TEST_MAIN(tst_hallWidget)
#include "tst_hallWidget.moc"

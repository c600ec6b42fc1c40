// The room window as the room view builds it: sizes that hold when the window is resized, the widgets that
// start hidden, the mic panel's captions and wiring, the trees' settings, the image lists and the talk hook.
#include "support/AppTestMain.h"

#include "framework/ExpandBtn.h"
#include "framework/cusWebCtrl.h"
#include "live/vedioStageWidget.h"
#include "room/roomWidget.h"
#include "zelui/UIRichEdit.h"
#include "zelui/UIVTreeScene.h"
#include "zelui/ZelImageList.h"

#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QtTest>

#include <memory>

namespace {

QWidget *child(const roomWidget &room, const char *name)
{
    return room.findChild<QWidget *>(QLatin1String(name));
}

} // namespace

class tst_roomWidgetLayout : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_room = std::make_unique<roomWidget>();
        m_room->resize(952, 648);
        m_room->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_room.get()));
    }

    void cleanup() { m_room.reset(); }

    void fixedSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");

        QTest::newRow("mic band") << QStringLiteral("micwidget") << QSize(260, 40);
        QTest::newRow("user list header") << QStringLiteral("leftviewwidget") << QSize(260, 41);
        QTest::newRow("left panel width") << QStringLiteral("leftmainwidget") << QSize(260, -1);
        QTest::newRow("notice") << QStringLiteral("noticeview") << QSize(-1, 246);
        QTest::newRow("mic card") << QStringLiteral("micardview") << QSize(-1, 246);
        QTest::newRow("white block") << QStringLiteral("BlackWidget") << QSize(-1, 246);
    }

    // The sizes hold at the smallest window and at a large one.
    void fixedSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);

        QWidget *widget = m_room->findChild<QWidget *>(name);
        QVERIFY(widget);
        for (const QSize &window : { QSize(952, 648), QSize(1400, 1000) }) {
            m_room->resize(window);
            QTRY_COMPARE(m_room->size(), window);
            if (size.width() >= 0) {
                QCOMPARE(widget->minimumWidth(), size.width());
                QCOMPARE(widget->maximumWidth(), size.width());
            }
            if (size.height() >= 0) {
                QCOMPARE(widget->minimumHeight(), size.height());
                QCOMPARE(widget->maximumHeight(), size.height());
            }
            // The panes that start hidden are measured by their limits; the shown ones are laid out at them.
            if (widget->isVisible()) {
                if (size.width() >= 0)
                    QCOMPARE(widget->width(), size.width());
                if (size.height() >= 0)
                    QCOMPARE(widget->height(), size.height());
            }
        }
    }

    void neverBelowTheMinimum()
    {
        m_room->resize(400, 300);
        QCOMPARE(m_room->size(), QSize(952, 648));
        QCOMPARE(m_room->minimumSize(), QSize(952, 648));
    }

    void panesFitTheSmallestRoom_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pane");

        QTest::newRow("notice") << QStringLiteral("noticeview") << QStringLiteral("rightmainwidget");
        QTest::newRow("mic card") << QStringLiteral("micardview") << QStringLiteral("rightmainwidget");
        QTest::newRow("white block") << QStringLiteral("BlackWidget") << QStringLiteral("rightmainwidget");
        QTest::newRow("chat") << QStringLiteral("InterView") << QStringLiteral("rightmainwidget");
        QTest::newRow("line") << QStringLiteral("frameVLine") << QStringLiteral("rightmainwidget");
        QTest::newRow("right pane") << QStringLiteral("rightmainwidget") << QStringLiteral("Root");
        QTest::newRow("left pane") << QStringLiteral("leftmainwidget") << QStringLiteral("Root");
        QTest::newRow("mic band") << QStringLiteral("micwidget") << QStringLiteral("leftmainwidget");
        QTest::newRow("bottom bar") << QStringLiteral("bottomWidgetGroup") << QStringLiteral("Root");
    }

    // At the smallest room the main window allows, each pane shown as the room shows it lies across the width of
    // the pane that holds it: nothing at its right edge (the notice's Edit, Save and Cancel) is cut off.
    void panesFitTheSmallestRoom()
    {
        QFETCH(QString, name);
        QFETCH(QString, pane);

        QWidget *widget = m_room->findChild<QWidget *>(name);
        QWidget *holder = m_room->findChild<QWidget *>(pane);
        QVERIFY(widget && holder);
        // A group without a live stage: its entry hides the stage's game panel.
        m_room->widgets().gamePanel->hide();
        widget->show();
        m_room->resize(m_room->minimumSize());
        QTRY_COMPARE(m_room->size(), QSize(952, 648));
        QTRY_VERIFY(widget->isVisible());
        const auto place = [&](QWidget *w) { return QRect(w->mapTo(m_room.get(), QPoint(0, 0)), w->size()); };
        const auto inside = [&] {
            return place(widget).left() >= place(holder).left() && place(widget).right() <= place(holder).right();
        };
        // The layout settles on the next turns of the event loop.
        QTRY_VERIFY2(inside(),
            qPrintable(QStringLiteral("%1 spans %2..%3 in a pane of %4..%5")
                           .arg(name)
                           .arg(place(widget).left())
                           .arg(place(widget).right())
                           .arg(place(holder).left())
                           .arg(place(holder).right())));
    }

    // The left pane is no splitter a user could drag. The manager list starts at its 100 pixels and keeps
    // them; every extra pixel of height goes to the user list.
    void userListsShareTheHeight()
    {
        auto *left = m_room->findChild<QSplitter *>(QStringLiteral("leftmainlayout"));
        QCOMPARE(left->handleWidth(), 0);
        auto *lists = m_room->findChild<QSplitter *>(QStringLiteral("vl_usr"));
        QVERIFY(lists);
        QCOMPARE(lists->widget(0), m_room->widgets().managerPanel);
        QCOMPARE(lists->widget(1), m_room->widgets().usr_listview);

        QWidget *managers = m_room->widgets().managerPanel;
        QWidget *users = m_room->widgets().usr_listview;
        managers->show();
        for (int height : { 648, 900 }) {
            m_room->resize(952, height);
            QTRY_COMPARE(m_room->height(), height);
            // The manager list keeps 100 pixels, the user list has the rest of the splitter.
            QTRY_COMPARE(lists->sizes(), (QList<int> { 100, lists->height() - 100 - lists->handleWidth() }));
            QCOMPARE(managers->height(), 100);
            QCOMPARE(users->height(), lists->height() - 101);
        }
    }

    void hiddenAfterBuilding()
    {
        const RoomWidgets &ui = m_room->widgets();
        for (int pair = 0; pair < 4; ++pair) {
            QVERIFY(!ui.micButtons[2 * pair]->isHidden());
            QVERIFY(ui.micButtons[2 * pair + 1]->isHidden());
        }
        QVERIFY(ui.collpase_gameview_btn->isHidden());
        QVERIFY(ui.expandStrip->isHidden());
        QVERIFY(ui.stage_vedio->isHidden());
        QVERIFY(ui.notice_inputBox->isHidden());
        // The chat pages take input in their own box: the native ones stay out of sight over the chat lines.
        QVERIFY(ui.chat_inputBox->isHidden());
        QVERIFY(ui.gameplay_inputBox->isHidden());
        QCOMPARE(ui.chat_inputBox->parentWidget(), ui.InterView);
        QCOMPARE(ui.gameplay_inputBox->parentWidget(), ui.gameChatView);
        QVERIFY(ui.managerPanel->isHidden());
        QVERIFY(!ui.expand_gameview_btn->isHidden());
        QCOMPARE(ui.notice_inputBox->textLimit(), 3000);
        QCOMPARE(ui.chat_inputBox->textLimit(), 256);
        QCOMPARE(ui.gameplay_inputBox->textLimit(), 256);
        QCOMPARE(ui.notice_inputBox->parentWidget(), ui.noticeview);
    }

    // "主持" and "弃麦" carry their captions and style but no slot; the other six each reach one.
    void micPanelCaptionsAndWiring()
    {
        const RoomWidgets &ui = m_room->widgets();
        const QStringList captions { "主持", "弃麦", "控麦", "放麦", "禁麦", "开麦", "抢麦", "下麦" };
        using Slot = void (roomWidget::*)();
        const Slot wired[8] { nullptr, nullptr, &roomWidget::on_chipin, &roomWidget::on_unchipin,
            &roomWidget::on_forbid, &roomWidget::on_unforbid, &roomWidget::on_mic, &roomWidget::off_mic };
        for (int i = 0; i < 8; ++i) {
            QPushButton *button = ui.micButtons[i];
            QCOMPARE(button->text(), captions.at(i));
            QVERIFY(button->styleSheet().contains(QStringLiteral("#DE5B21")));
            // Taking the button's connections apart shows them: its own slot, then nothing else.
            if (wired[i])
                QVERIFY2(QObject::disconnect(button, &QPushButton::clicked, m_room.get(), wired[i]),
                    qPrintable(captions.at(i)));
            QVERIFY2(!QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr), qPrintable(captions.at(i)));
        }
        QCOMPARE(ui.mcb_mode->text(), QStringLiteral("麦序模式"));
        QVERIFY(ui.mcb_time->text().isEmpty());
    }

    void toolTips()
    {
        QCOMPARE(child(*m_room, "mgr_location")->toolTip(), QStringLiteral("定位自己"));
        QCOMPARE(child(*m_room, "mgr_expand_mgrlist")->toolTip(), QStringLiteral("管理员"));
        QCOMPARE(child(*m_room, "mgr_expand_usrlist")->toolTip(), QStringLiteral("Collapse all groups"));
    }

    // Each tree view shows a scene of its own, drawn with the one "room" image list.
    void treesShareTheRoomImageList()
    {
        ZelImageList *list = m_room->getImageList(QStringLiteral("room"));
        QCOMPARE(m_room->getImageList(QStringLiteral("room")), list);
        for (const char *name : { "usr_listview", "micqueue_listview", "mgr_listview" }) {
            auto *view = m_room->findChild<QGraphicsView *>(QLatin1String(name));
            auto *scene = qobject_cast<UIVTreeScene *>(view->scene());
            QVERIFY2(scene, name);
            QCOMPARE(scene->parent(), view);
            QCOMPARE(scene->imageList(), list);
            QCOMPARE(scene->itemHeight(), 26);
            QCOMPARE(scene->color(1), QColor(212, 243, 244, 128));
            QCOMPARE(scene->color(2), QColor(212, 243, 244, 255));
            QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            // More rows than a list shows (the mic queue's third, a long manager list) are reached by scrolling.
            QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        }
        QCOMPARE(m_room->userTree()->scrollPolicy(), 1);
        QVERIFY(m_room->userTree()->dragEnabled());
    }

    // Construction leaves the user panel shown and the user tree expanded, nothing else marked.
    void initialFlags()
    {
        QCOMPARE(m_room->treeFlags(), roomWidget::kTreeExpanded);
        QCOMPARE(m_room->viewFlags(), roomWidget::kViewUserPanelShown);
    }

    void destroyingRemovesTheTalkHook()
    {
        AudioApplication *app = AudioApplication::instance();
        m_room->enableTalkKeyHook(true);
        QPointer<KeyWatcher> alive(app->hKeyboardHook);
        QVERIFY(alive);
        m_room.reset();
        QVERIFY(!alive);
        QVERIFY(!app->hKeyboardHook);
        // Without a hook there is nothing to remove.
        roomWidget other;
        Q_UNUSED(other)
        QVERIFY(!app->hKeyboardHook);
    }

private:
    std::unique_ptr<roomWidget> m_room;
};

HALVI_APP_TEST_MAIN(tst_roomWidgetLayout)
#include "tst_roomWidgetLayout.moc"

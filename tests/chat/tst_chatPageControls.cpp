// Every control beside a chat page's box leaves the keyboard with the box: after a hand's click on it (the window
// hands the keyboard to the page under the pointer, as the window system does), the control has done its work
// once, the keys typed into the window land in the box, and Return there works the control no second time. The
// room chat, the live-video chat, the private chat and the stage, each with page objects that stand for the client
// and record what the page asks of it.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "framework/PageDialog.h"
#include "framework/WebPluginFactory.h"
#include "zelui/UIRichEdit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
#include <QUrl>
#include <QWebSettings>
#include <QWindow>
#include <QtTest>

#include <memory>

using halvi::test::PageHarness;

namespace {

// What the page asked of the client, one line a call, oldest first.
QStringList g_acts;

void act(const QString &line)
{
    g_acts.append(line);
}

} // namespace

// The room's chat page object ("chat"), and the private chat's ("privatechat") and the stage's ("StageInit"):
// each takes a line it is sent, keeps the font it is given and answers it.
class ChatHost : public QObject
{
    Q_OBJECT
public:
    QVariantMap font;

    // The window a control opened, while it is open.
    std::unique_ptr<QWidget> window;

    void reset()
    {
        m_opensAWindow = false;
        window.reset();
        font = QVariantMap { { "fontSize", 15 }, { "fontColor", 0 }, { "fontBold", false }, { "fontItalic", false },
            { "fontUnderline", false }, { "forbidAlter", false } };
    }

signals:
    void on_recv_msg(uint type, QString content);

public slots:
    bool send_msg(QString properties, QString content)
    {
        Q_UNUSED(properties)
        act(QStringLiteral("send %1").arg(content));
        return true;
    }
    // The stage's: the line inside its properties.
    bool send_msg(QString properties)
    {
        const QVariantMap line
            = QJsonDocument::fromJson(QUrl::fromPercentEncoding(properties.toUtf8()).toUtf8()).object().toVariantMap();
        act(QStringLiteral("send %1").arg(line.value(QStringLiteral("content")).toString()));
        return true;
    }
    QVariant get_font_info() { return font; }
    void set_font_info(uint type, uint value)
    {
        act(QStringLiteral("font %1 %2").arg(type).arg(value));
        static const char *const keys[] = { "fontSize", "fontColor", "fontBold", "fontItalic", "fontUnderline" };
        if (type < 5)
            font.insert(QLatin1String(keys[type]), type == 0 ? QVariant(value + 3) : QVariant(value));
    }
    QVariant is_send_board_msg() { return false; }
    qulonglong get_room_wnd() { return 0; }
    void send_boardmsg(QString content) { act(QStringLiteral("board %1").arg(content)); }
    QString auto_detect_url(QString urls) { return urls.toHtmlEscaped(); }
    QVariant base64_decode(QString text) { return AudioApplication::base64Decode(text); }
    void notice_card_switch(int pane) { act(QStringLiteral("pane %1").arg(pane)); }
    void pull_down(bool down) { act(down ? QStringLiteral("pull down") : QStringLiteral("pull up")); }
    // The private chat's.
    QVariant getUserInfo() { return QVariantMap { { "uname", "Mira" } }; }
    void setCaption(QString caption) { Q_UNUSED(caption) }
    QVariant getFriendMsg() { return QVariantList(); }
    QVariant friendisingroup() { return true; }
    QVariant get_user_id() { return 10001; }
    // A control the page puts beside the box later; one may open a window of its own, which takes the keyboard.
    void later()
    {
        act(QStringLiteral("later"));
        if (!m_opensAWindow)
            return;
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void laterOpensAWindow() { m_opensAWindow = true; }

private:
    bool m_opensAWindow = false;
};

// The chat pages' free flowers ("freegift").
class GiftHost : public QObject
{
    Q_OBJECT
public slots:
    uint sendFlowerNums(qulonglong giftId, qulonglong count)
    {
        act(QStringLiteral("gift %1 x%2").arg(giftId).arg(count));
        return 0;
    }
    qulonglong getGiftNums(qulonglong giftId)
    {
        Q_UNUSED(giftId)
        return 3;
    }
    qulonglong getremaintime() { return 0; }
};

enum class Page { RoomChat, LiveChat, PrivateChat, Stage };
Q_DECLARE_METATYPE(Page)

class tst_chatPageControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageHarness> m_page;
    ChatHost m_chat;
    GiftHost m_gift;
    Page m_kind = Page::RoomChat;
    // The private chat's box, the client's own laid over the page.
    UIRichEdit *m_privateBox = nullptr;

    QWidget *window() const { return m_page->view()->window(); }

    // The editor the user types in, for the pages whose box is the client's; null for the stage's own field.
    QWidget *editor() const
    {
        if (m_kind == Page::PrivateChat)
            return m_privateBox->get_editctrl();
        if (m_kind == Page::Stage)
            return nullptr;
        QWidget *box = m_page->view()->findChild<QWidget *>(QStringLiteral("plugin-richedit"));
        return box ? box->findChild<QTextEdit *>(QStringLiteral("plugin.richedit")) : nullptr;
    }

    bool boxHasTheKeyboard()
    {
        if (QWidget *edit = editor())
            return edit->hasFocus();
        return m_page->view()->hasFocus()
            && m_page->eval(QStringLiteral("document.activeElement.id")).toString() == QLatin1String("sendtext");
    }

    QString boxText()
    {
        if (m_kind == Page::Stage)
            return m_page->eval(QStringLiteral("document.getElementById('sendtext').value")).toString();
        if (m_kind == Page::PrivateChat)
            return m_privateBox->text();
        return m_page->eval(QStringLiteral("String(chatPage.inputBox().text())")).toString();
    }

    void load(Page kind)
    {
        m_kind = kind;
        m_page = std::make_unique<PageHarness>();
        cusWebCtrl *view = m_page->view();
        view->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        view->page()->setPluginFactory(WebPluginFactory::instance());
        QString name;
        switch (kind) {
        case Page::RoomChat:
        case Page::LiveChat:
            name = kind == Page::RoomChat ? QStringLiteral("chat") : QStringLiteral("gameVideoChat");
            view->addJsObject(QStringLiteral("chat"), &m_chat);
            view->addJsObject(QStringLiteral("freegift"), &m_gift);
            break;
        case Page::PrivateChat:
            // The private chat window's view and the place of its box.
            name = QStringLiteral("pm-chat");
            view->resize(430, 341);
            view->addJsObject(QStringLiteral("privatechat"), &m_chat);
            view->addJsObject(QStringLiteral("chat"), &m_chat);
            m_privateBox = PageDialog::addInputBox(view, QRect(7, 297, 346, 39), 0);
            break;
        case Page::Stage:
            name = QStringLiteral("video/index.html");
            view->resize(640, 480);
            view->addJsObject(QStringLiteral("StageInit"), &m_chat);
            break;
        }
        QVERIFY(m_page->load(name));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete'")));
        if (kind == Page::RoomChat || kind == Page::LiveChat)
            QVERIFY(m_page->waitFor(QStringLiteral("chatPage.inputBox() !== null")));
        QWidget *top = window();
        top->show();
        QApplication::setActiveWindow(top);
        QVERIFY(QTest::qWaitForWindowActive(top));
    }

    // Into the box, as a hand's click there puts the keyboard.
    void intoTheBox()
    {
        if (QWidget *edit = editor())
            QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        else
            QVERIFY(m_page->handClick(QStringLiteral("#sendtext")));
        QTRY_VERIFY(boxHasTheKeyboard());
    }

    // A line among the chat's lines, #read, to click on.
    void addALineToRead()
    {
        m_page->eval(QStringLiteral("(function () {"
                                    "  var line = document.createElement('div');"
                                    "  line.id = 'read';"
                                    "  line.textContent = 'A line to read';"
                                    "  document.getElementById('messages').appendChild(line);"
                                    "})()"));
    }

    // Keys typed into the window, as a keyboard does: they reach whatever has the keyboard there.
    void typeIntoTheWindow(const QString &text)
    {
        QWindow *handle = window()->windowHandle();
        for (const QChar c : text)
            QTest::keyClick(handle, c.toLatin1());
    }

private slots:
    void initTestCase() { qRegisterMetaType<Page>(); }

    void init()
    {
        g_acts.clear();
        m_chat.reset();
    }

    void cleanup()
    {
        m_page.reset();
        m_privateBox = nullptr;
    }

    // The page, a script that sets it up, the controls clicked in turn (the size box opens its list, which the size
    // is picked from), a line in the box before (Send sends only what the box holds), and what the client was asked
    // for: once, or nothing.
    void aControlLeavesTheKeyboardWithTheBox_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("asked");
        const QString size = QStringLiteral(".sizelist [data-size='14']");
        const struct
        {
            const char *name;
            Page page;
        } chats[] = { { "room chat", Page::RoomChat }, { "live chat", Page::LiveChat },
            { "private chat", Page::PrivateChat } };
        for (const auto &chat : chats) {
            const auto row = [&](const char *control, const QStringList &clicks, const char *before,
                                 const char *asked) {
                QTest::addRow("%s, %s", chat.name, control)
                    << chat.page << QString() << clicks << QString::fromLatin1(before) << QString::fromLatin1(asked);
            };
            row("bold", { "#font_bold" }, "", "font 2 1");
            row("italic", { "#font_italic" }, "", "font 3 1");
            row("underline", { "#font_underline" }, "", "font 4 1");
            row("colour", { "#font_color" }, "", "font 1 1");
            row("size", { "#font_size", size }, "", "font 0 14");
            row("send", { "#sendbutton" }, "first", "send first");
            row("a control added later", { "#later" }, "", "later");
            if (chat.page != Page::PrivateChat)
                row("gift", { "#flowerbar" }, "", "gift 1 x1");
        }
        QTest::newRow("room chat, notice tab") << Page::RoomChat << "" << QStringList { "#tab_notice" } << ""
                                               << "pane 1";
        QTest::newRow("room chat, card tab") << Page::RoomChat << "" << QStringList { "#tab_card" } << ""
                                             << "pane 0";
        QTest::newRow("room chat, hide the pane") << Page::RoomChat << "" << QStringList { "#pulldown" } << ""
                                                  << "pull up";
        QTest::newRow("room chat, a control that opens a window")
            << Page::RoomChat << "chat.laterOpensAWindow()" << QStringList { "#later" } << ""
            << "later";
        QTest::newRow("private chat, a control that opens a window")
            << Page::PrivateChat << "chat.laterOpensAWindow()" << QStringList { "#later" } << ""
            << "later";
        QTest::newRow("private chat, send while the peer is away")
            << Page::PrivateChat << "on_enable_btn('0')" << QStringList { "#sendbutton" } << "first"
            << "";
        QTest::newRow("stage, send") << Page::Stage << "" << QStringList { "#sendbutton" } << "first"
                                     << "send first";
        QTest::newRow("stage, a control added later") << Page::Stage << "" << QStringList { "#later" } << ""
                                                      << "later";
    }

    void aControlLeavesTheKeyboardWithTheBox()
    {
        QFETCH(Page, page);
        QFETCH(QString, setup);
        QFETCH(QStringList, clicks);
        QFETCH(QString, before);
        QFETCH(QString, asked);
        const QStringList once = asked.isEmpty() ? QStringList() : QStringList { asked };
        load(page);
        if (QTest::currentTestFailed())
            return;
        // A control the page puts beside its box after it was laid out: in the font bar, or in the stage's send
        // area left of its field.
        const bool stage = page == Page::Stage;
        m_page->eval(QStringLiteral("(function () {"
                                    "  var later = document.createElement('button');"
                                    "  later.id = 'later';"
                                    "  later.textContent = 'later';"
                                    "  later.style.cssText = '%3';"
                                    "  later.addEventListener('click', function () { bridge.object('%1').later(); });"
                                    "  document.getElementById('%2').appendChild(later);"
                                    "})()")
                         .arg(stage ? QStringLiteral("StageInit") : QStringLiteral("chat"),
                             stage ? QStringLiteral("sendarea") : QStringLiteral("fontbar"),
                             stage ? QStringLiteral("position: absolute; left: 0; top: 0; width: 8px; height: 40px; "
                                                    "min-width: 0; padding: 0;")
                                   : QString()));
        m_page->eval(setup);
        intoTheBox();
        typeIntoTheWindow(before);
        QCOMPARE(boxText(), before);

        for (const QString &control : clicks)
            QVERIFY2(m_page->handClick(control), qPrintable(control));
        QCOMPARE(g_acts, once);
        if (m_chat.window) {
            // The window the control opened has the keyboard until it closes; then the window manager makes the
            // chat's window the active one again.
            QVERIFY(QTest::qWaitForWindowActive(m_chat.window.get()));
            QVERIFY(!boxHasTheKeyboard());
            m_chat.window.reset();
            QApplication::setActiveWindow(window());
            QVERIFY(QTest::qWaitForWindowActive(window()));
        }
        QTRY_VERIFY(boxHasTheKeyboard());
        // A line sent left the box, one that was not stays; the next keys are typed on into the box, and their Return
        // is the box's: the stage's field sends on Return, the other boxes leave that to the room view or the window
        // that hosts them.
        const QString left = asked.startsWith(QLatin1String("send")) ? QString() : before;
        QTRY_COMPARE(boxText(), left);
        typeIntoTheWindow(QStringLiteral("next"));
        QCOMPARE(boxText(), left + QStringLiteral("next"));
        QTest::keyClick(window()->windowHandle(), Qt::Key_Return);
        if (page == Page::Stage)
            QCOMPARE(g_acts, once + QStringList { QStringLiteral("send next") });
        else
            QCOMPARE(g_acts, once);
    }

    // The lines are read and clicked, not typed in: a click on one leaves the keyboard with the box, and the keys
    // typed next land there.
    void aClickOnTheLinesLeavesTheKeyboardWithTheBox_data()
    {
        QTest::addColumn<Page>("page");
        QTest::newRow("room chat") << Page::RoomChat;
        QTest::newRow("live chat") << Page::LiveChat;
        QTest::newRow("private chat") << Page::PrivateChat;
        QTest::newRow("stage") << Page::Stage;
    }

    void aClickOnTheLinesLeavesTheKeyboardWithTheBox()
    {
        QFETCH(Page, page);
        load(page);
        if (QTest::currentTestFailed())
            return;
        addALineToRead();
        intoTheBox();
        typeIntoTheWindow(QStringLiteral("first"));
        QVERIFY(m_page->handClick(QStringLiteral("#read")));
        QTRY_VERIFY(boxHasTheKeyboard());
        typeIntoTheWindow(QStringLiteral(" next"));
        QCOMPARE(boxText(), QStringLiteral("first next"));
    }

    // Typing in the room chat's broadcast line, a click on the lines leaves the keyboard in the broadcast line.
    void aClickOnTheLinesLeavesTheKeyboardInTheBroadcastLine()
    {
        load(Page::RoomChat);
        if (QTest::currentTestFailed())
            return;
        addALineToRead();
        m_page->eval(QStringLiteral("document.getElementById('boardline').style.display = 'block'"));
        QVERIFY(m_page->handClick(QStringLiteral("#boardtext")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("boardtext"));
        typeIntoTheWindow(QStringLiteral("all"));
        QVERIFY(m_page->handClick(QStringLiteral("#read")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("boardtext"));
        typeIntoTheWindow(QStringLiteral(" aboard"));
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('boardtext').value")).toString(),
            QStringLiteral("all aboard"));
    }
};

HALVI_APP_TEST_MAIN(tst_chatPageControls)
#include "tst_chatPageControls.moc"

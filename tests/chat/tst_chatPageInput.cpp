// The chat page's input: the client's rich-text box embedded in the real chat pages. What the box holds is
// sent as typed through the page object and the box empties once the page object took it; a line it held back
// stays for the next Return; blank input is not sent; pasted content joins what the box holds; the font bar's
// font shows in the box; a group change empties it.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "framework/WebPluginFactory.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>
#include <QWebSettings>
#include <QtTest>

using halvi::test::PageHarness;

// Stands for the room's chat page object: keeps what the page sends, takes it or holds it back as told, and
// answers the font it is given.
class PageChat : public QObject
{
    Q_OBJECT
public:
    QStringList sent;
    QVariantMap font;
    bool takes = true;

    void reset()
    {
        sent.clear();
        takes = true;
        font = QVariantMap { { "fontSize", 15 }, { "fontColor", 0 }, { "fontBold", false }, { "fontItalic", false },
            { "fontUnderline", false }, { "forbidAlter", false } };
    }

public slots:
    bool send_msg(QString propery, QString content)
    {
        Q_UNUSED(propery)
        sent.append(content);
        return takes;
    }
    QVariant get_font_info() { return font; }
    void set_font_info(uint type, uint value)
    {
        if (type == 2)
            font.insert(QStringLiteral("fontBold"), value != 0);
        else if (type == 1)
            font.insert(QStringLiteral("fontColor"), value);
    }
    QVariant is_send_board_msg() { return false; }
    qulonglong get_room_wnd() { return 0; }
    void send_boardmsg(QString content) { Q_UNUSED(content) }
    QString auto_detect_url(QString urls) { return urls.toHtmlEscaped(); }
    QVariant base64_decode(QString text) { return AudioApplication::base64Decode(text); }
};

class tst_chatPageInput : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PageHarness> m_page;
    PageChat m_chat;

    QTextEdit *editor() const
    {
        QWidget *box = m_page->view()->findChild<QWidget *>(QStringLiteral("plugin-richedit"));
        return box ? box->findChild<QTextEdit *>(QStringLiteral("plugin.richedit")) : nullptr;
    }

    QString boxText() { return m_page->eval(QStringLiteral("String(chatPage.inputBox().text())")).toString(); }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("room chat") << "chat";
        QTest::newRow("live-video chat") << "gameVideoChat";
    }

    void init()
    {
        QFETCH_GLOBAL(QString, page);
        m_chat.reset();
        m_page = std::make_unique<PageHarness>();
        m_page->view()->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        m_page->view()->page()->setPluginFactory(WebPluginFactory::instance());
        m_page->view()->addJsObject(QStringLiteral("chat"), &m_chat);
        QVERIFY(m_page->load(page));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete' && chatPage.inputBox() !== null")));
        QVERIFY(editor());
    }

    void cleanup() { m_page.reset(); }

    void sendButton_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("a line") << "hello room" << QStringList { "hello room" };
        QTest::newRow("markup goes as typed") << "a <b>x</b> & \"q\"" << QStringList { "a <b>x</b> & \"q\"" };
        QTest::newRow("blanks only") << " \t\u3000 " << QStringList();
        QTest::newRow("nothing") << "" << QStringList();
    }

    void sendButton()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        editor()->insertPlainText(typed);
        QCOMPARE(boxText(), typed);
        QVERIFY(m_page->click(QStringLiteral("#sendbutton")));
        QCOMPARE(m_chat.sent, sent);
        // A sent line leaves the box; an unsent one stays for the user to finish.
        if (sent.isEmpty())
            QCOMPARE(boxText(), typed);
        else
            QTRY_COMPARE(editor()->toPlainText(), QString());
    }

    // After a click on the send button the keyboard is back in the box, whether the line went, was held back or
    // was blank, so the next keys land there; the same in the broadcast line after its button.
    void theKeyboardIsBackAfterASend_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("takes");
        QTest::newRow("sent") << "hello" << true;
        QTest::newRow("held back") << "hello" << false;
        QTest::newRow("blank") << " " << true;
    }

    void theKeyboardIsBackAfterASend()
    {
        QFETCH(QString, typed);
        QFETCH(bool, takes);
        QWidget *window = m_page->view()->window();
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        editor()->insertPlainText(typed);
        m_chat.takes = takes;
        // A press on the page gives the view the keyboard, as the window system does for a hand's click.
        m_page->view()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!editor()->hasFocus());
        QVERIFY(m_page->click(QStringLiteral("#sendbutton")));
        QTRY_VERIFY(editor()->hasFocus());
        QTest::keyClicks(editor(), QStringLiteral("next"));
        QVERIFY(boxText().endsWith(QStringLiteral("next")));

        m_page->eval(QStringLiteral("document.getElementById('boardline').style.display = 'block'"));
        QVERIFY(m_page->click(QStringLiteral("#boardtext")));
        m_page->view()->setFocus(Qt::MouseFocusReason);
        QVERIFY(m_page->click(QStringLiteral("#boardsend")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("document.activeElement.id")).toString(), QStringLiteral("boardtext"));
    }

    // The box takes no more than the chat sends of a line (511 characters), however the text comes: nothing it
    // shows is cut off when it is sent.
    void theBoxHoldsNoMoreThanALine_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("pasted markup through the page") << "page";
    }

    void theBoxHoldsNoMoreThanALine()
    {
        QFETCH(QString, road);
        QString line;
        for (int i = 0; line.size() < 600; ++i)
            line += QString::number(i % 10);
        if (road == QLatin1String("typed")) {
            QTest::keyClicks(editor(), line);
        } else if (road == QLatin1String("pasted")) {
            auto *data = new QMimeData;
            data->setText(line);
            QApplication::clipboard()->setMimeData(data);
            editor()->paste();
        } else {
            m_page->eval(QStringLiteral("insert_content_richedit('%1')").arg(AudioApplication::base64Encode(line)));
        }
        QCOMPARE(editor()->toPlainText(), line.left(511));
        m_page->eval(QStringLiteral("on_enter_send_msg()"));
        QCOMPARE(m_chat.sent, QStringList { line.left(511) });
    }

    // A line the client held back (sent too soon after the one before) stays in the box; Return a moment later
    // sends it and empties the box.
    void heldBackLineStays()
    {
        QTest::keyClicks(editor(), QStringLiteral("second line"));
        m_chat.takes = false;
        m_page->eval(QStringLiteral("on_enter_send_msg()"));
        QCOMPARE(m_chat.sent, QStringList { QStringLiteral("second line") });
        QCOMPARE(boxText(), QStringLiteral("second line"));
        m_chat.takes = true;
        m_page->eval(QStringLiteral("on_enter_send_msg()"));
        QCOMPARE(m_chat.sent, QStringList({ QStringLiteral("second line"), QStringLiteral("second line") }));
        QTRY_COMPARE(editor()->toPlainText(), QString());
    }

    void pastedContentJoinsTheInput()
    {
        QTest::keyClicks(editor(), QStringLiteral("ab "));
        const QString html = QStringLiteral("<b>one</b><br>two &lt;i&gt;");
        m_page->eval(QStringLiteral("insert_content_richedit('%1')").arg(AudioApplication::base64Encode(html)));
        QCOMPARE(boxText(), QStringLiteral("ab onetwo <i>"));
        m_page->eval(QStringLiteral("on_enter_send_msg()"));
        QCOMPARE(m_chat.sent, QStringList { QStringLiteral("ab onetwo <i>") });
    }

    void fontBarShowsInTheBox()
    {
        QVERIFY(!m_page->eval(QStringLiteral("chatPage.inputBox().fbold")).toBool());
        QVERIFY(m_page->click(QStringLiteral("#font_bold")));
        QVERIFY(m_page->click(QStringLiteral("#font_color")));
        QVERIFY(m_page->eval(QStringLiteral("chatPage.inputBox().fbold")).toBool());
        QCOMPARE(m_page->eval(QStringLiteral("chatPage.inputBox().fontcolor")).toString(), QStringLiteral("#DE5B21"));
        QTest::keyClicks(editor(), QStringLiteral("x"));
        QVERIFY(editor()->currentCharFormat().fontWeight() > QFont::Normal);
    }

    void groupChangeEmptiesTheInput()
    {
        QTest::keyClicks(editor(), QStringLiteral("left over"));
        m_page->eval(QStringLiteral("on_page_close(\"1\")"));
        QTRY_COMPARE(editor()->toPlainText(), QString());
        QVERIFY(m_chat.sent.isEmpty());
    }
};

HALVI_APP_TEST_MAIN(tst_chatPageInput)
#include "tst_chatPageInput.moc"

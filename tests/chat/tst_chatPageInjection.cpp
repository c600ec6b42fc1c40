// Script injection into the real chat page: every vector arrives through the roads the client uses (a chat
// body, a sender's name, a tip line, a broadcast line) and must stay text; the same markup put in with a plain
// innerHTML calls the probe, which proves each vector live.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"
#include "support/ScriptProbe.h"

#include "app/AudioApplication.h"
#include "chat/chatLogic.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

using halvi::test::PageHarness;

using Probe = halvi::test::ScriptProbe;

namespace {

QString encoded(const QJsonObject &object)
{
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
}

// Fires what a user's pointer would: a mouse-over on every element of the container and a click on every link
// that is not a web or jump link.
QString poke(const QString &container)
{
    return QStringLiteral("(function(){var c=document.getElementById('%1');var all=c.getElementsByTagName('*');"
                          "for(var i=0;i<all.length;i++){var e=document.createEvent('MouseEvents');"
                          "e.initMouseEvent('mouseover',true,true,window,0,0,0,0,0,false,false,false,false,0,null);"
                          "all[i].dispatchEvent(e);}"
                          "var a=c.getElementsByTagName('a');for(var j=0;j<a.length;j++){"
                          "var h=String(a[j].getAttribute('href')||'');"
                          "if(!/^(https?:|ghop$)/.test(h))a[j].click();}})()")
        .arg(container);
}

} // namespace

class tst_chatPageInjection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PageHarness> m_page;
    chatLogic m_chat;
    Probe m_probe;

private slots:
    void init()
    {
        m_page = std::make_unique<PageHarness>();
        m_chat.view = m_page->view();
        m_page->view()->addJsObject(QStringLiteral("chat"), &m_chat);
        m_page->view()->addJsObject(QStringLiteral("probe"), &m_probe);
        QVERIFY(m_page->load(QStringLiteral("chat")));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete' && !!chatPage.list")));
        m_probe.hits = 0;
    }

    void cleanup()
    {
        m_chat.view = nullptr;
        m_page.reset();
    }

    // The page as a user sees it, saved beside the application directory for a look.
    void pageShot()
    {
        QJsonObject message;
        message.insert(QStringLiteral("sendusername"), QStringLiteral("Mira"));
        message.insert(QStringLiteral("senduserid"), 20001);
        message.insert(QStringLiteral("fontcolor"), 6);
        message.insert(QStringLiteral("fontsize"), 14);
        message.insert(QStringLiteral("content"),
            QStringLiteral("Hello [smile] see www.example.org or <a gid=1001001type=\"jump\" zid=1001 "
                           "href=\"ghop\">Music corner</a> <b>not bold</b>"));
        m_chat.on_recv_msg(0, encoded(message));
        QJsonObject tip;
        tip.insert(QStringLiteral("iconindex"), 1);
        tip.insert(QStringLiteral("rgbvalue"), QStringLiteral("#de5b21"));
        tip.insert(QStringLiteral("content"), QStringLiteral("Please keep the chat friendly."));
        m_chat.on_recv_msg(1, encoded(tip));
        m_chat.on_recv_broadcast(QStringLiteral("Room broadcast:Open stage at nine!"));
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages a[type=jump]').length")).toInt(), 1);
        QCOMPARE(
            m_page->eval(QStringLiteral("document.querySelectorAll('#messages a[target=_blank]').length")).toInt(), 1);
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages img.emo').length")).toInt(), 1);
        // A jump link enters its group through the page object.
        QList<uint64_t> groups;
        connect(&m_chat, &chatLogic::change_group, this, [&groups](uint64_t id) { groups.append(id); });
        m_page->eval(QStringLiteral("document.querySelector('#messages a[type=jump]').click()"));
        QCOMPARE(groups, QList<uint64_t> { 1001001 });
        // The sender's name opens his user menu.
        QList<quint64> menus;
        connect(&m_chat, &chatLogic::Call_UserMenu, this, [&menus](quint64 id) { menus.append(id); });
        QVERIFY(m_page->click(QStringLiteral("#messages .message .name")));
        QCOMPARE(menus, QList<quint64> { 20001 });
        m_page->view()->resize(520, 420);
        QVERIFY(
            m_page->view()->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/../chat_page.png")));
    }

    void vectors_data()
    {
        QTest::addColumn<QString>("vector");
        QTest::addColumn<QString>("raw"); // the markup a page would insert without the sanitiser; empty: none

        const QString img = QStringLiteral("<img src=\"nothing.png\" onerror=\"probe.hit()\">");
        QTest::newRow("event handler") << img << img;
        QTest::newRow("javascript link") << "<a href=\"javascript:probe.hit()\">x</a>"
                                         << "<a href=\"javascript:probe.hit()\">x</a>";
        QTest::newRow("data url") << "<img src=\"data:image/png;base64,AAAA\" onerror=\"probe.hit()\">"
                                  << "<img src=\"data:image/png;base64,AAAA\" onerror=\"probe.hit()\">";
        QTest::newRow("quote leaving an href") << "http://x.org/\" onmouseover=\"probe.hit()\" x=\""
                                               << "<a href=\"http://x.org/\" onmouseover=\"probe.hit()\" x=\"\">x</a>";
        QTest::newRow("forged jump link")
            << "<a gid=1 type=\"jump\" zid=2 href=\"ghop\" onmouseover=\"probe.hit()\">g</a>"
            << "<a gid=1 type=\"jump\" zid=2 href=\"ghop\" onmouseover=\"probe.hit()\">g</a>";
        QTest::newRow("closing script") << "</script><script>probe.hit()</script>" + img
                                        << "</script><script>probe.hit()</script>" + img;
        QTest::newRow("line separator") << QString(QChar(0x2028)) + "\");probe.hit();(\"" + img
                                        << QString(QChar(0x2028)) + img;
        QTest::newRow("entity-encoded markup") << "&lt;img src=\"nothing.png\" onerror=\"probe.hit()\"&gt;" << img;
        QTest::newRow("object of our widget type")
            << "<object type=\"application/zelvo-widget\" data=\"x\"><param name=\"a\" value=\"b\"></object>"
            << QString();
        QTest::newRow("embed of our input type")
            << "<embed type=\"application/zelvo-richedit\" src=\"x\">" << QString();
    }

    void vectors()
    {
        QFETCH(QString, vector);
        QFETCH(QString, raw);

        // A chat body and a sender's name.
        QJsonObject message;
        message.insert(QStringLiteral("sendusername"), vector.left(15));
        message.insert(QStringLiteral("senduserid"), 20001);
        message.insert(QStringLiteral("content"), vector);
        m_chat.on_recv_msg(0, encoded(message));
        // A tip line (a group name in an operator's line) and a broadcast line.
        QJsonObject tip;
        tip.insert(QStringLiteral("iconindex"), 1);
        tip.insert(QStringLiteral("rgbvalue"), QStringLiteral("#6d9495"));
        tip.insert(QStringLiteral("content"), QStringLiteral("Group ") + vector);
        m_chat.on_recv_msg(1, encoded(tip));
        m_chat.on_recv_broadcast(QStringLiteral("Room broadcast:") + vector);
        m_page->eval(poke(QStringLiteral("messages")));

        // The text shows as given, and the only links are web links and jump links.
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages .message').length")).toInt(), 1);
        QCOMPARE(m_page->text(QStringLiteral("#messages .message .body")), vector);
        QCOMPARE(m_page->text(QStringLiteral("#messages .message .name")), vector.left(15));
        QCOMPARE(m_page->text(QStringLiteral("#messages .tip")), QStringLiteral("Group ") + vector);
        QCOMPARE(m_page->text(QStringLiteral("#messages .broadcast")), QStringLiteral("Room broadcast:") + vector);
        QCOMPARE(m_page
                     ->eval(QStringLiteral("(function(){var a=document.querySelectorAll('#messages a');"
                                           "for(var i=0;i<a.length;i++){var h=String(a[i].getAttribute('href'));"
                                           "if(!/^https?:\\/\\//.test(h)&&h!=='ghop')return false;}return true;})()"))
                     .toBool(),
            true);
        QCOMPARE(m_page
                     ->eval(QStringLiteral("document.querySelectorAll('#messages object, #messages embed, "
                                           "#messages script, #messages [onerror], #messages [onmouseover]')"
                                           ".length"))
                     .toInt(),
            0);

        if (raw.isEmpty()) {
            QCOMPARE(m_probe.hits, 0);
            return;
        }
        // The same markup through a plain innerHTML runs: the probe is called, and by then anything the chat
        // page had run would have been called before it.
        m_page->eval(QStringLiteral("(function(){var d=document.createElement('div');d.id='raw';"
                                    "document.body.appendChild(d);d.innerHTML=\"%1\";})()")
                         .arg(jsString(raw)));
        m_page->eval(poke(QStringLiteral("raw")));
        QTRY_VERIFY_WITH_TIMEOUT(m_probe.hits >= 1, 5000);
        m_page->eval(QStringLiteral("1"));
        QCoreApplication::processEvents();
        QCOMPARE(m_probe.hits, 1);
    }
};

HALVI_APP_TEST_MAIN(tst_chatPageInjection)
#include "tst_chatPageInjection.moc"

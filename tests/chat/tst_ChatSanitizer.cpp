/*
 * Feeds message bodies to the chat sanitizer and checks the HTML that comes back. initTestCase
 * first writes an emoticon table with one entry into a temporary folder and loads it; the chat
 * tests then build their sanitizers on that shared table and folder, while the broadcast test
 * works without either. Typed markup is expected back as escaped text, whereas web addresses, jump
 * links and the table's pictures come back as newly written tags.
 */
#include "support/TestMain.h"

#include "chat/ChatSanitizer.h"
#include "framework/EmotionTable.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_ChatSanitizer : public QObject
{
    Q_OBJECT

private:
    // Holds emotion.xml and is also the base folder given to the sanitizers, so expected picture
    // addresses must start from its path. It is deleted together with the test object.
    QTemporaryDir m_dir;
    EmotionTable m_emotions;

    // Builds the picture tag expected for a file under the temporary folder, as a file URL. The
    // picture itself is never created, because only the text of the tag is compared.
    QString emo(const QString &file) const
    {
        return QStringLiteral("<img class=\"emo\" src=\"") + QUrl::fromLocalFile(m_dir.path() + "/" + file).toString()
            + QStringLiteral("\">");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath("emotion.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><config>"
                   "<emotion><id>1</id><file>webres/images/def/smile.png</file><shortcut>[smile]</shortcut></emotion>"
                   "</config>");
        // Closing flushes the buffered text to disk; the table is loaded by file name and could
        // otherwise find an incomplete file.
        file.close();
        m_emotions.load(file.fileName());
        // A failure here stops the run before the other tests, which would otherwise report
        // missing pictures instead of a table that did not load.
        QCOMPARE(m_emotions.items().size(), 1);
    }

    void chatBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("html");
        // The link up to its href value; a row appends the address, the closing quote and bracket,
        // the label and the end tag.
        const QString a = QStringLiteral("<a target=\"_blank\" href=\"");
        QTest::newRow("plain") << "hello there"
                               << "hello there";
        QTest::newRow("markup is text") << "<b onclick=\"x()\">hi</b>"
                                        << "&lt;b onclick=&quot;x()&quot;&gt;hi&lt;/b&gt;";
        QTest::newRow("entities stay as typed") << "&lt;script&gt;"
                                                << "&amp;lt;script&amp;gt;";
        QTest::newRow("www completed, blank ends it")
            << "see www.example.org now"
            << "see " + a + "http://www.example.org\">www.example.org</a> now";
        QTest::newRow("upper-case scheme kept")
            << "HTTP://Example.org" << a + "HTTP://Example.org\">HTTP://Example.org</a>";
        QTest::newRow("address up to the end") << "go https://x.org/a?b=1"
                                               << "go " + a + "https://x.org/a?b=1\">https://x.org/a?b=1</a>";
        QTest::newRow("non-ASCII ends it") << QString::fromUtf8("http://x.org\xE4\xBD\xA0")
                                           << a + QString::fromUtf8("http://x.org\">http://x.org</a>\xE4\xBD\xA0");
        // The whole body stays text, so the typed quote cannot close an href and start an
        // attribute of its own.
        QTest::newRow("a quote makes no address") << "http://x.org\"onmouseover=\"alert(1)"
                                                  << "http://x.org&quot;onmouseover=&quot;alert(1)";
        QTest::newRow("javascript is text") << "javascript:alert(1)"
                                            << "javascript:alert(1)";
        QTest::newRow("data is text") << "data:text/html,<script>"
                                      << "data:text/html,&lt;script&gt;";
        QTest::newRow("anchor of the sender is text") << "<a href=\"javascript:x()\">c</a>"
                                                      << "&lt;a href=&quot;javascript:x()&quot;&gt;c&lt;/a&gt;";
        // The digits of gid run straight into "type" here, and the result still has quoted ids and
        // a space between the attributes.
        QTest::newRow("jump link rebuilt") << "<a gid=1001001type=\"jump\" zid=1001 href=\"ghop\">Music</a>"
                                           << "<a gid=\"1001001\" type=\"jump\" zid=\"1001\" href=\"ghop\">Music</a>";
        // The body really holds a backslash before each quote; the rebuilt tag has none.
        QTest::newRow("jump link with escaped quotes")
            << "<a gid=\\\"7\\\" type=\\\"jump\\\" zid=\\\"9\\\" href=\\\"ghop\\\">g</a>"
            << "<a gid=\"7\" type=\"jump\" zid=\"9\" href=\"ghop\">g</a>";
        QTest::newRow("jump link label escaped")
            << "<a gid=1 type=\"jump\" zid=2 href=\"ghop\">a&b\"</a>"
            << "<a gid=\"1\" type=\"jump\" zid=\"2\" href=\"ghop\">a&amp;b&quot;</a>";
        QTest::newRow("forged jump link with a handler is text")
            << "<a gid=1 onclick=\"x()\" type=\"jump\" zid=2 href=\"ghop\">g</a>"
            << "&lt;a gid=1 onclick=&quot;x()&quot; type=&quot;jump&quot; zid=2 href=&quot;ghop&quot;&gt;g&lt;/a&gt;";
        QTest::newRow("jump link ids must be digits")
            << "<a gid=1x type=\"jump\" zid=2 href=\"ghop\">g</a>"
            << "&lt;a gid=1x type=&quot;jump&quot; zid=2 href=&quot;ghop&quot;&gt;g&lt;/a&gt;";
        QTest::newRow("object of our plug-in type is text")
            << "<object type=\"application/zelvo-widget\"></object>"
            << "&lt;object type=&quot;application/zelvo-widget&quot;&gt;&lt;/object&gt;";
        // Older JavaScript engines end a line at U+2028 inside a string literal, so code that puts
        // this result into a script has to escape it there.
        QTest::newRow("line separator stays a character")
            << QString("a") + QChar(0x2028) + "b" << QString("a") + QChar(0x2028) + "b";
    }

    void chatBody()
    {
        QFETCH(QString, body);
        const ChatSanitizer sanitizer(&m_emotions, m_dir.path());
        QTEST(sanitizer.sanitize(body), "html");
    }

    void emoticonsOfTheTableOnly()
    {
        const ChatSanitizer sanitizer(&m_emotions, m_dir.path());
        QCOMPARE(sanitizer.sanitize("hi[smile]"), "hi" + emo("webres/images/def/smile.png"));
        // The sender's folder "/somewhere" is replaced by the sanitizer's own, so the picture is
        // loaded from the local copy.
        QCOMPARE(sanitizer.sanitize("<img src=\"file:///somewhere/webres/images/def/smile.png\">"),
            emo("webres/images/def/smile.png"));
        // A picture that is not the table's, or one with more attributes, is text.
        QCOMPARE(sanitizer.sanitize("<img src=\"http://x.org/a.png\">"),
            QString("&lt;img src=&quot;") + "<a target=\"_blank\" href=\"http://x.org/a.png&quot;&gt;\">"
                + "http://x.org/a.png&quot;&gt;</a>");
        QVERIFY(!sanitizer.sanitize("<img src=\"webres/images/def/smile.png\" onerror=\"x()\">").contains("<img"));
        // Without a table nothing becomes a picture.
        QCOMPARE(ChatSanitizer(nullptr, QString()).sanitize("[smile]"), QStringLiteral("[smile]"));
    }

    void broadcastBoundary()
    {
        // With no table there are no emoticons, so "<img " matters here only as the end of an
        // address.
        const ChatSanitizer sanitizer(nullptr, QString());
        // A broadcast address runs over "<" and "&nbsp;" and stops at "<img ".
        QCOMPARE(sanitizer.sanitize("http://a.org/p&nbsp;x", ChatSanitizer::Boundary::Broadcast),
            "<a target=\"_blank\" href=\"http://a.org/p&amp;nbsp;x\">http://a.org/p&amp;nbsp;x</a>");
        // The same body as above: in chat the address ends before "&nbsp;", and the rest follows
        // the link as escaped text.
        QCOMPARE(sanitizer.sanitize("http://a.org/p&nbsp;x", ChatSanitizer::Boundary::Chat),
            "<a target=\"_blank\" href=\"http://a.org/p\">http://a.org/p</a>&amp;nbsp;x");
        QCOMPARE(sanitizer.sanitize("http://a.org/p<img src", ChatSanitizer::Boundary::Broadcast),
            "<a target=\"_blank\" href=\"http://a.org/p\">http://a.org/p</a>&lt;img src");
    }
};

HALVI_TEST_MAIN(tst_ChatSanitizer)
#include "tst_ChatSanitizer.moc"

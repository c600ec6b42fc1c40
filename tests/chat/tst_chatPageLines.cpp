// How the real chat page keeps its lines: every line stays in the page and is shown when scrolled to, sections far
// from the view keep no layout, lines of one font share their style and emoticons of one kind share one picture.
#include "support/AppTestMain.h"
#include "support/HeldLoad.h"
#include "support/PageHarness.h"

#include "app/AudioApplication.h"
#include "chat/chatLogic.h"
#include "framework/cusWebCtrl.h"
#include "zelui/TextEscapes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebPage>
#include <QtTest>

using halvi::test::HeldLoad;
using halvi::test::PageHarness;

namespace {

QString encoded(const QJsonObject &object)
{
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))));
}

// Whether every folded section stands exactly as high as its lines laid out at the page's width (measured on a copy,
// so the page is left as it was), and at least one section is folded.
const QString kFoldedHeightsHold
    = QStringLiteral("(function () {"
                     "  var list = chatPage.list, ok = true, n = 0;"
                     "  for (var b = list.firstChild; b; b = b.nextSibling) {"
                     "    if (b.className !== 'lines folded') continue;"
                     "    var c = b.cloneNode(true); c.className = 'lines'; c.style.height = '';"
                     "    list.appendChild(c); var h = c.offsetHeight; list.removeChild(c);"
                     "    ok = ok && b.style.height === h + 'px'; ++n;"
                     "  }"
                     "  return ok && n > 0;"
                     "})()");

QJsonObject message(const QString &content)
{
    return QJsonObject { { QStringLiteral("sendusername"), QStringLiteral("Mira") },
        { QStringLiteral("senduserid"), 20001 }, { QStringLiteral("content"), content } };
}

} // namespace

class tst_chatPageLines : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PageHarness> m_page;
    chatLogic m_chat;

    // Tip lines through the page's own entry, as the client calls it: "Line <n>" and the words.
    void addTips(int count, const QString &words = QString())
    {
        m_page->eval(
            QStringLiteral("for (var i = 0; i < %1; ++i)"
                           "  on_recv_msg('1', encodeURIComponent(JSON.stringify({ content: 'Line ' + i + '%2' })));")
                .arg(count)
                .arg(jsString(words)));
    }
    int folded()
    {
        return m_page->eval(QStringLiteral("document.querySelectorAll('#messages .folded').length")).toInt();
    }

private slots:
    void init()
    {
        m_page = std::make_unique<PageHarness>();
        m_page->view()->resize(520, 420);
        m_chat.view = m_page->view();
        m_page->view()->addJsObject(QStringLiteral("chat"), &m_chat);
        QVERIFY(m_page->load(QStringLiteral("chat")));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete' && !!chatPage.list")));
    }

    void cleanup()
    {
        m_chat.view = nullptr;
        m_page.reset();
    }

    // The panel is told things while its page still loads (a room entered: the chat cleared, then its first
    // lines): script calls and line calls reach the page once it has loaded, each once, in the order made.
    void callsWhileThePageLoadsArriveInOrder()
    {
        PageHarness page;
        HeldLoad held(page.view()->page(), QStringLiteral("chat.js"));
        chatLogic chat;
        chat.view = page.view();
        page.view()->addJsObject(QStringLiteral("chat"), &chat);
        page.view()->loadUrl(PageHarness::pageUrl(QStringLiteral("chat")));
        const auto tip = [](const QString &words) {
            return encoded(QJsonObject { { QStringLiteral("content"), words } });
        };
        chat.on_recv_msg(1, tip(QStringLiteral("from the room before")));
        chat.on_page_close(0);
        chat.on_recv_msg(1, tip(QStringLiteral("first")));
        QTRY_VERIFY(held.holding());
        chat.on_recv_broadcast(QStringLiteral("second"));
        chat.on_recv_msg(1, tip(QStringLiteral("third")));
        held.release();
        QVERIFY(page.waitLoaded());
        QCOMPARE(page.eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#messages .tip, "
                                          "#messages .broadcast'), function (e) { return e.textContent; })"))
                     .toStringList(),
            (QStringList { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
        chat.view = nullptr;
    }

    // A flower given to someone is a line of the chat like any other: the lines that come after it stand below it.
    void aGivenFlowerStandsInTheOrderOfTheLines()
    {
        addTips(1, QStringLiteral(" before"));
        const QJsonObject gift { { QStringLiteral("username"), QStringLiteral("Sofia") },
            { QStringLiteral("text"), QStringLiteral("gave flowers") }, { QStringLiteral("giftnum"), 1 } };
        m_page->eval(QStringLiteral("anchorRecvFlowerNumsChanged('%1')").arg(jsString(encoded(gift))));
        addTips(1, QStringLiteral(" after"));
        QCOMPARE(m_page->eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#messages .tip, "
                                             "#messages .gift'), function (e) { return e.textContent; })"))
                     .toStringList(),
            (QStringList { QStringLiteral("Line 0 before"), QStringLiteral("Sofia gave flowers x1"),
                QStringLiteral("Line 0 after") }));
    }

    // Another group of the room keeps the chat; entering or leaving a room empties it, and new lines follow.
    void reopeningThePanel_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("kept");
        QTest::newRow("group change") << 1 << 300;
        QTest::newRow("room entered or left") << 0 << 0;
    }
    void reopeningThePanel()
    {
        QFETCH(int, flag);
        QFETCH(int, kept);
        addTips(300);
        m_chat.on_page_close(flag);
        const QString count = QStringLiteral("document.querySelectorAll('#messages .tip').length");
        QCOMPARE(m_page->eval(count).toInt(), kept);
        addTips(1, QStringLiteral(" after"));
        QCOMPARE(m_page->eval(count).toInt(), kept + 1);
        QVERIFY(m_page
                    ->eval(QStringLiteral("var all = document.querySelectorAll('#messages .tip');"
                                          "all[all.length - 1].textContent"))
                    .toString()
                    .endsWith(QStringLiteral("Line 0 after")));
    }

    void sectionsFarFromTheViewFoldAndComeBack()
    {
        addTips(1000);
        // The reader stays at the newest line; the sections far above it fold, the section still filling never does.
        QTRY_VERIFY(folded() >= 3);
        QCOMPARE(m_page->eval(QStringLiteral("chatPage.section.className")).toString(), QStringLiteral("lines"));
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages .tip').length")).toInt(), 1000);
        QCOMPARE(m_page->text(QStringLiteral("#messages .tip")), QStringLiteral("Line 0"));
        QVERIFY(!m_page->isShown(QStringLiteral("#messages .tip")));
        // A folded section stands as high as its lines.
        QVERIFY(m_page->eval(kFoldedHeightsHold).toBool());
        m_page->eval(QStringLiteral("chatPage.list.scrollTop = 0;"));

        // At the top, the first lines are shown again and the newest sections fold.
        QTRY_VERIFY(m_page->isShown(QStringLiteral("#messages .tip")));
        QTRY_COMPARE(m_page->eval(QStringLiteral("chatPage.list.lastChild.previousSibling.className")).toString(),
            QStringLiteral("lines folded"));
        QCOMPARE(
            m_page->eval(QStringLiteral("chatPage.list.firstChild.className")).toString(), QStringLiteral("lines"));
        QCOMPARE(m_page->eval(QStringLiteral("chatPage.lineCount")).toInt() >= 1000, true);
    }

    // A reader scrolls up through the whole chat in steps just under half the view's height: once the page has
    // taken each step in, the view shows lines from its top to its bottom, never the bare height of a folded
    // section.
    void aReaderScrollingUpAlwaysSeesLines()
    {
        addTips(1000);
        QTRY_VERIFY(folded() >= 3);
        const QString step
            = QStringLiteral("var l = chatPage.list;"
                             "l.scrollTop = Math.max(0, l.scrollTop - Math.floor(l.clientHeight / 2) + 1);"
                             "l.scrollTop");
        // Empty when a line is the element at points down the view's left side (below the list's padding).
        const QString gap = QStringLiteral(R"((function () {
                var l = chatPage.list, area = l.getBoundingClientRect();
                for (var y = area.top + 12; y < area.top + l.clientHeight - 12; y += 10) {
                    var hit = document.elementFromPoint(area.left + 20, y);
                    if (!hit || !hit.classList.contains('tip'))
                        return 'at ' + Math.round(y - area.top) + ' of the view, scrolled to ' + l.scrollTop + ': '
                            + (hit ? hit.tagName + '.' + hit.className : 'nothing');
                }
                return '';
            })())");
        int steps = 0;
        int top = 0;
        do {
            top = m_page->eval(step).toInt();
            QTRY_COMPARE(m_page->eval(gap).toString(), QString());
            ++steps;
        } while (top > 0 && steps < 1000);
        QCOMPARE(top, 0);
        QVERIFY(steps > 20);
    }

    void aResizeMeasuresTheFoldedSectionsAgain()
    {
        addTips(1000, QStringLiteral(" of a chat that goes on and on"));
        QTRY_VERIFY(folded() >= 3);
        QVERIFY(m_page->eval(kFoldedHeightsHold).toBool());
        // Narrower, the lines wrap: the heights measured at the old width no longer hold until the sections are
        // measured again.
        m_page->view()->page()->setViewportSize(QSize(140, 420));
        QVERIFY(!m_page->eval(kFoldedHeightsHold).toBool());
        QTRY_VERIFY(m_page->eval(kFoldedHeightsHold).toBool());
        QVERIFY(folded() >= 3);
    }

    void aMessageTakesItsFontFromClasses_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<QString>("ownStyle");
        QTest::addColumn<QString>("fontSize");
        QTest::addColumn<QString>("face");
        QTest::newRow("the default font") << 12 << 0 << 0 << "body c0 s12" << QString() << "12px" << QString();
        QTest::newRow("a font bar size, colour and all styles")
            << 14 << 6 << 7 << "body c6 s14 bold italic underline" << QString() << "14px" << QString();
        QTest::newRow("a size of its own") << 20 << 1 << 0 << "body c1"
                                           << "font-size: 20px;"
                                           << "20px" << QString();
        QTest::newRow("a size past the largest") << 40 << 2 << 0 << "body c2"
                                                 << "font-size: 28px;"
                                                 << "28px" << QString();
        QTest::newRow("a colour past the palette") << 9 << 12 << 0 << "body c0 s9" << QString() << "9px" << QString();
        QTest::newRow("a face name") << 12 << 0 << 0 << "body c0 s12"
                                     << "font-family: Verdana;"
                                     << "12px"
                                     << "Verdana";
        QTest::newRow("a face name with a size of its own") << 16 << 0 << 0 << "body c0"
                                                            << "font-size: 16px; font-family: Verdana;"
                                                            << "16px"
                                                            << "Verdana";
        // A face name is a family, never more style: what is not one is left out.
        QTest::newRow("a face name carrying a style") << 12 << 0 << 0 << "body c0 s12" << QString() << "12px"
                                                      << "x; color: red\"><b>y</b>";
    }

    void aMessageTakesItsFontFromClasses()
    {
        QFETCH(int, size);
        QFETCH(int, colour);
        QFETCH(int, style);
        QFETCH(QString, classes);
        QFETCH(QString, ownStyle);
        QFETCH(QString, fontSize);
        QFETCH(QString, face);
        QJsonObject line = message(QStringLiteral("hello"));
        if (!face.isEmpty())
            line.insert(QStringLiteral("fontname"), face);
        line.insert(QStringLiteral("fontsize"), size);
        line.insert(QStringLiteral("fontcolor"), colour);
        line.insert(QStringLiteral("fontstyle"), style);
        m_chat.on_recv_msg(0, encoded(line));
        const QString body = QStringLiteral("document.querySelector('#messages .body')");
        QCOMPARE(m_page->eval(body + QStringLiteral(".className")).toString(), classes);
        QCOMPARE(m_page->eval(body + QStringLiteral(".getAttribute('style')")).toString(), ownStyle);
        QCOMPARE(m_page->eval(QStringLiteral("getComputedStyle(%1).fontSize").arg(body)).toString(), fontSize);
        const int shown = colour >= 0 && colour < 9 ? colour : 0;
        QCOMPARE(m_page
                     ->eval(QStringLiteral("getComputedStyle(%1).color === getComputedStyle("
                                           "  (function () { var e = document.createElement('span');"
                                           "    e.style.color = chatPage.palette[%2]; document.body.appendChild(e);"
                                           "    return e; })()).color")
                                .arg(body)
                                .arg(shown))
                     .toBool(),
            true);
        QCOMPARE(m_page->eval(QStringLiteral("getComputedStyle(%1).fontWeight").arg(body)).toString(),
            QString((style & 1) ? "bold" : "normal"));
        QCOMPARE(m_page->eval(QStringLiteral("getComputedStyle(%1).fontStyle").arg(body)).toString(),
            QString((style & 2) ? "italic" : "normal"));
    }

    void emoticonsOfAKindShareOnePicture()
    {
        m_chat.on_recv_msg(0, encoded(message(QStringLiteral("Hello [smile] and [smile]"))));
        m_chat.on_recv_msg(0, encoded(message(QStringLiteral("[smile] again"))));
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages img.emo').length")).toInt(), 3);
        // No element loads a picture of its own; all three take the one rule of their kind.
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#messages img[src]').length")).toInt(), 0);
        const QString kinds = QStringLiteral(
            "(function () { var k = {}; var all = document.querySelectorAll('#messages img.emo');"
            "  for (var i = 0; i < all.length; ++i) k[all[i].className] = true; return Object.keys(k).join('|'); })()");
        QCOMPARE(m_page->eval(kinds).toString(), QStringLiteral("emo emo0"));
        QCOMPARE(m_page->eval(QStringLiteral("chatPage.emoticonSheet.sheet.cssRules.length")).toInt(), 1);
        const QString content
            = m_page->eval(QStringLiteral("getComputedStyle(document.querySelector('#messages img.emo')).content"))
                  .toString();
        QVERIFY2(content.contains(QStringLiteral("file:")) && content.contains(QStringLiteral("smile")),
            qPrintable(content));
        QVERIFY(m_page->isShown(QStringLiteral("#messages img.emo")));
    }

    void anAddressThatCannotStandInARuleKeepsItsElement_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("a web address") << "<img class=\"emo\" src=\"http://example.org/a.png\">";
        QTest::newRow("a quote") << "<img class=\"emo\" src=\"file:///a&quot;) x.png\">";
        QTest::newRow("a backslash") << "<img class=\"emo\" src=\"file:///a\\b.png\">";
        QTest::newRow("a blank") << "<img class=\"emo\" src=\"file:///a b.png\">";
    }

    void anAddressThatCannotStandInARuleKeepsItsElement()
    {
        QFETCH(QString, markup);
        QCOMPARE(
            m_page->eval(QStringLiteral("chatPage.shareEmoticons('%1')").arg(jsString(markup))).toString(), markup);
        QCOMPARE(m_page->eval(QStringLiteral("chatPage.emoticonSheet === null")).toBool(), true);
    }
};

HALVI_APP_TEST_MAIN(tst_chatPageLines)
#include "tst_chatPageLines.moc"

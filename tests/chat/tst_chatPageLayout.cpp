// The chat pages' message list as the reader sees it: the newest line lies wholly inside the list's visible
// area and nothing of the page (the board line offered to managers, the input area) lies over it, after few
// and many lines, with the board line shown and hidden; a reader who scrolled up to read is left there.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"

#include <QtTest>

using halvi::test::PageHarness;

// Stands for the room's chat page object as far as the list and the board line ask it.
class LayoutChat : public QObject
{
    Q_OBJECT
public:
    bool board = false;

public slots:
    QVariant is_send_board_msg() { return board; }
    QVariant get_font_info() { return QVariant(); }
    qulonglong get_room_wnd() { return 0; }
    QString auto_detect_url(QString urls) { return urls.toHtmlEscaped(); }
};

class tst_chatPageLayout : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PageHarness> m_page;
    LayoutChat m_chat;

    // Hands the page tip lines as the client does: percent-encoded JSON.
    void addLines(int count)
    {
        m_page->eval(QStringLiteral("for (var i = 0; i < %1; ++i) on_recv_msg('1', encodeURIComponent("
                                    "JSON.stringify({ content: 'line ' + i + ' of the room chat, long enough to "
                                    "wrap on a narrow pane once or twice', rgbvalue: '#425354' })));")
                         .arg(count));
    }

    // Empty when the newest line lies inside the list's visible area and is the top element at points across
    // it; otherwise what is wrong.
    QString newestLineProblem()
    {
        return m_page
            ->eval(QStringLiteral(R"((function () {
                var list = document.getElementById('messages');
                var lines = list.querySelectorAll('.tip');
                var line = lines[lines.length - 1];
                if (!line)
                    return 'no line';
                var box = line.getBoundingClientRect();
                var area = list.getBoundingClientRect();
                var top = area.top + list.clientTop;
                var bottom = top + list.clientHeight;
                if (box.top < top - 0.5 || box.bottom > bottom + 0.5)
                    return 'line ' + box.top + '-' + box.bottom + ' outside ' + top + '-' + bottom;
                var ys = [box.top + 1, (box.top + box.bottom) / 2, box.bottom - 1];
                var xs = [box.left + 2, (box.left + box.right) / 2];
                for (var i = 0; i < ys.length; ++i) {
                    for (var j = 0; j < xs.length; ++j) {
                        var hit = document.elementFromPoint(xs[j], ys[i]);
                        if (hit !== line && !line.contains(hit) && hit !== list)
                            return 'covered at ' + xs[j] + ',' + ys[i] + ' by ' + (hit ? hit.id || hit.tagName : 'nothing');
                    }
                }
                return '';
            })())"))
            .toString();
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        QTest::newRow("room chat") << "chat" << QSize(800, 600);
        QTest::newRow("room chat, narrow pane") << "chat" << QSize(320, 300);
        QTest::newRow("live-video chat") << "gameVideoChat" << QSize(300, 420);
    }

    void init()
    {
        QFETCH_GLOBAL(QString, page);
        QFETCH_GLOBAL(QSize, size);
        m_chat.board = false;
        m_page = std::make_unique<PageHarness>();
        m_page->view()->resize(size);
        m_page->view()->addJsObject(QStringLiteral("chat"), &m_chat);
        QVERIFY(m_page->load(page));
        QVERIFY(m_page->waitFor(QStringLiteral("document.readyState === 'complete'")));
    }

    void cleanup() { m_page.reset(); }

    void newestLineIsInView_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<int>("lines");
        for (bool board : { false, true }) {
            for (int lines : { 1, 30, 300 })
                QTest::addRow("%s, %d lines", board ? "board line" : "no board line", lines) << board << lines;
        }
    }

    void newestLineIsInView()
    {
        QFETCH(bool, board);
        QFETCH(int, lines);
        m_chat.board = board;
        m_page->eval(QStringLiteral("on_boardmsg_display()"));
        QCOMPARE(m_page->isShown(QStringLiteral("#boardline")), board);
        addLines(lines);
        QCOMPARE(newestLineProblem(), QString());
    }

    // The board line coming or going after the lines keeps the newest one in view.
    void boardLineShownLater()
    {
        addLines(30);
        m_chat.board = true;
        m_page->eval(QStringLiteral("on_boardmsg_display()"));
        QVERIFY(m_page->isShown(QStringLiteral("#boardline")));
        QCOMPARE(newestLineProblem(), QString());
        addLines(1);
        QCOMPARE(newestLineProblem(), QString());
        m_chat.board = false;
        m_page->eval(QStringLiteral("on_boardmsg_display()"));
        QCOMPARE(newestLineProblem(), QString());
    }

    // The view changes size under a reader at the end, as when the pane above the chat is hidden and shown
    // again or the window is resized: he stays at the end, and the lines that come after keep coming into view.
    // A reader scrolled up stays where he reads through the same changes.
    void theEndStaysInViewThroughResizes_data()
    {
        QTest::addColumn<QList<QSize>>("changes");
        QTest::addColumn<bool>("scrolledUp");
        const QList<QSize> paneHiddenAndShown { QSize(0, 150), QSize(0, -150) };
        QTest::newRow("taller, then back") << paneHiddenAndShown << false;
        QTest::newRow("shorter") << QList<QSize> { QSize(0, -120) } << false;
        QTest::newRow("narrower, then back") << QList<QSize> { QSize(-60, 0), QSize(60, 0) } << false;
        QTest::newRow("scrolled up, taller, then back") << paneHiddenAndShown << true;
    }

    void theEndStaysInViewThroughResizes()
    {
        QFETCH(QList<QSize>, changes);
        QFETCH(bool, scrolledUp);
        QWidget *view = m_page->view();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        addLines(60);
        QCOMPARE(newestLineProblem(), QString());
        const QString scrollTop = QStringLiteral("document.getElementById('messages').scrollTop");
        if (scrolledUp)
            m_page->eval(scrollTop + QStringLiteral(" = 40"));

        for (const QSize &change : changes) {
            const QSize size = view->size() + change;
            view->resize(size);
            QVERIFY(m_page->waitFor(QStringLiteral("window.innerWidth === %1 && window.innerHeight === %2")
                                        .arg(size.width())
                                        .arg(size.height())));
            addLines(1);
            if (scrolledUp)
                QCOMPARE(m_page->eval(scrollTop).toInt(), 40);
            else
                QCOMPARE(newestLineProblem(), QString());
        }
        // The sections laid out again, as the page does a moment after its size changed.
        m_page->eval(QStringLiteral("chatPage.unfoldAll()"));
        addLines(1);
        if (scrolledUp)
            QCOMPARE(m_page->eval(scrollTop).toInt(), 40);
        else
            QCOMPARE(newestLineProblem(), QString());
    }

    // A reader scrolled up stays where he reads when lines arrive.
    void readerScrolledUpStays()
    {
        m_chat.board = true;
        m_page->eval(QStringLiteral("on_boardmsg_display()"));
        addLines(60);
        m_page->eval(QStringLiteral("document.getElementById('messages').scrollTop = 40"));
        addLines(5);
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('messages').scrollTop")).toInt(), 40);
    }
};

HALVI_APP_TEST_MAIN(tst_chatPageLayout)
#include "tst_chatPageLayout.moc"

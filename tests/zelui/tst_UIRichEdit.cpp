/*
 * Checks a text input box: what it accepts, what it would send and what it asks of its page. The
 * tests type, paste and insert through the inner editor from get_editctrl() and read the result
 * with text(). The two agree for plain text but differ once a room link is present, since text()
 * gives the link as markup. The send mode decides what Return does: in mode 0 it asks for sending,
 * in mode 1 it breaks the line. Paste tests also pass through the application's clipboard.
 */
#include "zelui/UIRichEdit.h"

#include "support/TestMain.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextEdit>

class TestUIRichEdit : public QObject
{
    Q_OBJECT

private slots:
    void textRoundTrip();
    void limitCutsWhatIsTypedBeyond();
    void limitCutsAnExistingText();
    void limitCountsARoomLinkAsItsMarkup();
    void returnAsksTheWindowToSend_data();
    void returnAsksTheWindowToSend();
    void focusGoesToTheEditor();
    void sendModeDecidesAboutLineBreaks_data();
    void sendModeDecidesAboutLineBreaks();
    void pastedLinesBecomeOneInSendMode0();
    void pastedPicturesGoToThePage();
    void roomLinkIsSentAsMarkup();
    void emptyTextForgetsTheLinks();
    void heightFollowsTheTextWithinTheRange();
    void fontSynchronisation();
    void contentChangesAskThePage();
};

void TestUIRichEdit::textRoundTrip()
{
    UIRichEdit box;
    QVERIFY(box.get_editctrl());
    box.set_text(QStringLiteral("hello <b>there</b>"));
    // Markup typed by the user is kept as typed; receivers sanitise.
    QCOMPARE(box.text(), QStringLiteral("hello <b>there</b>"));
    // The editor shows the tags as characters, so the text was not parsed as rich text on its way
    // in.
    QCOMPARE(box.get_editctrl()->toPlainText(), QStringLiteral("hello <b>there</b>"));
    box.set_text(QString());
    // QString treats null and empty as equal, so either one passes.
    QCOMPARE(box.text(), QString());
}

void TestUIRichEdit::limitCutsWhatIsTypedBeyond()
{
    UIRichEdit box;
    box.limit_text(5);
    box.set_text(QStringLiteral("abc"));
    // Three characters are present and the limit is five, so d and e get in and f, g and h are
    // dropped.
    QTest::keyClicks(box.get_editctrl(), QStringLiteral("defgh"));
    QCOMPARE(box.text(), QStringLiteral("abcde"));

    // Inserting in the middle keeps the text after the cursor.
    QTextCursor cursor = box.get_editctrl()->textCursor();
    // The box is full when XY goes in after the a. What must give way is the insertion, not the
    // tail: aXYbc would be wrong.
    cursor.setPosition(1);
    box.get_editctrl()->setTextCursor(cursor);
    box.get_editctrl()->textCursor().insertText(QStringLiteral("XY"));
    QCOMPARE(box.text(), QStringLiteral("abcde"));
    box.set_text(QStringLiteral("0123456789"));
    QCOMPARE(box.text(), QStringLiteral("01234"));
}

void TestUIRichEdit::limitCutsAnExistingText()
{
    UIRichEdit box;
    box.set_text(QStringLiteral("0123456789"));
    // A lower limit cuts the present text at once, without waiting for the next change.
    box.limit_text(4);
    QCOMPARE(box.text(), QStringLiteral("0123"));
    // Zero means no limit, as the 300 characters show.
    box.limit_text(0);
    box.set_text(QString(300, QLatin1Char('x')));
    QCOMPARE(box.text().size(), 300);
}

// The limit is on what the box sends: a room link counts as its markup, one that would not fit is not inserted,
// and what is typed after it stops where the markup and the text reach the limit.
void TestUIRichEdit::limitCountsARoomLinkAsItsMarkup()
{
    UIRichEdit box;
    box.limit_text(70);
    box.insert_hyperlink(QStringLiteral("Hall"), QString(), QVariant(qulonglong(7)));
    // The markup's length is measured with nothing else in the box. The bounds make sure it is
    // longer than the visible text and still leaves room for typing below the limit of 70.
    const int markup = box.text().size();
    QVERIFY(markup > 40 && markup < 70);
    // Seventy letters are too many whatever the markup takes; exactly 70 - markup of them may
    // stay.
    QTest::keyClicks(box.get_editctrl(), QString(70, QLatin1Char('z')));
    QCOMPARE(box.text().size(), 70);
    QCOMPARE(box.text().count(QLatin1Char('z')), 70 - markup);
    // The box is full now, so the second link must be refused as a whole; a part of its markup
    // would be of no use to a receiver.
    box.insert_hyperlink(QStringLiteral("Other"), QString(), QVariant(qulonglong(8)));
    QVERIFY(!box.get_editctrl()->toPlainText().contains(QStringLiteral("Other")));
    QCOMPARE(box.text().size(), 70);
}

void TestUIRichEdit::returnAsksTheWindowToSend_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("requests");
    // Return and the keypad's Enter each ask once, which makes 2 in mode 0.
    QTest::newRow("send mode 0") << 0 << 2;
    QTest::newRow("send mode 1") << 1 << 0;
}

void TestUIRichEdit::returnAsksTheWindowToSend()
{
    QFETCH(int, mode);
    QFETCH(int, requests);
    UIRichEdit box;
    box.set_send_mode(mode);
    QSignalSpy asked(&box, &UIRichEdit::sendRequested);
    QTest::keyClicks(box.get_editctrl(), QStringLiteral("a"));
    QTest::keyClick(box.get_editctrl(), Qt::Key_Return);
    QTest::keyClick(box.get_editctrl(), Qt::Key_Enter);
    QCOMPARE(asked.count(), requests);
}

// The keyboard given to the box (its page asks for it after a click on its send button) reaches the editor.
void TestUIRichEdit::focusGoesToTheEditor()
{
    QWidget window;
    // Another widget takes the focus first, so the editor cannot simply have had it since the
    // window opened.
    auto *other = new QLineEdit(&window);
    auto *box = new UIRichEdit(&window);
    box->move(0, 40);
    window.show();
    // hasFocus() is true only in the active window, so the test waits for activation before it
    // moves the focus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Called by name through the meta-object, which finds only slots and invokable methods.
    QVERIFY(QMetaObject::invokeMethod(box, "setFocus"));
    QTRY_VERIFY(box->get_editctrl()->hasFocus());
}

void TestUIRichEdit::sendModeDecidesAboutLineBreaks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::newRow("send mode 0") << 0 << QStringLiteral("ab");
    QTest::newRow("send mode 1") << 1 << QStringLiteral("a\nb");
}

void TestUIRichEdit::sendModeDecidesAboutLineBreaks()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    UIRichEdit box;
    box.set_send_mode(mode);
    QTest::keyClicks(box.get_editctrl(), QStringLiteral("a"));
    QTest::keyClick(box.get_editctrl(), Qt::Key_Return);
    QTest::keyClick(box.get_editctrl(), Qt::Key_Enter);
    QTest::keyClicks(box.get_editctrl(), QStringLiteral("b"));
    QString content = box.text();
    // In mode 1 the two keys give two breaks, and folding pairs turns a, two newlines, b into the
    // expected single newline. In mode 0 there is nothing to fold.
    content.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    QCOMPARE(content, text);
}

void TestUIRichEdit::pastedLinesBecomeOneInSendMode0()
{
    UIRichEdit box;
    auto *data = new QMimeData;
    data->setText(QStringLiteral("one\r\ntwo\nthree"));
    // The clipboard takes ownership of the mime data, so the test does not delete it.
    QApplication::clipboard()->setMimeData(data);
    box.get_editctrl()->paste();
    // No send mode was set, so this is the box's initial behaviour: both kinds of line break
    // vanish and no space takes their place.
    QCOMPARE(box.text(), QStringLiteral("onetwothree"));
}

void TestUIRichEdit::pastedPicturesGoToThePage()
{
    UIRichEdit box;
    QSignalSpy pasted(&box, &UIRichEdit::insert_content_richedit);
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<p>x<img src=\"webres/images/def/1.gif\"></p>"));
    data->setText(QStringLiteral("x"));
    QApplication::clipboard()->setMimeData(data);
    box.get_editctrl()->paste();
    QCOMPARE(pasted.count(), 1);
    QVERIFY(pasted.at(0).at(0).toString().contains(QLatin1String("<img")));
    // Content with a picture is handed over whole; not even the x that came with it enters the
    // box.
    QCOMPARE(box.text(), QString());
}

void TestUIRichEdit::roomLinkIsSentAsMarkup()
{
    UIRichEdit box;
    box.set_text(QStringLiteral("join "));
    // The link goes in at the cursor, which therefore has to stand behind the text set above.
    box.get_editctrl()->moveCursor(QTextCursor::End);
    box.insert_hyperlink(QStringLiteral("Big <Hall> 1"), QStringLiteral("ignored"), QVariant(qulonglong(1234)));
    // The spaces are gone from the room's name, and the second argument appears neither here nor
    // in the markup.
    QCOMPARE(box.get_editctrl()->toPlainText(), QStringLiteral("join >>房间【Big<Hall>1】"));
    // In the markup the angle brackets are escaped, so a room name cannot form a tag, and a space
    // follows the link that the editor does not show.
    QCOMPARE(box.text(),
        QStringLiteral("join <a gid=\"1234\" type=\"jump\" href=\"ghop\">&gt;&gt;房间【Big&lt;Hall&gt;1】"
                       "</a> "));
}

void TestUIRichEdit::emptyTextForgetsTheLinks()
{
    UIRichEdit box;
    box.insert_hyperlink(QStringLiteral("Hall"), QString(), QVariant(qulonglong(7)));
    box.set_text(QString());
    // This is exactly what a link to Hall looks like in the editor. If the box still remembered
    // the link, text() would return markup instead of these characters.
    box.set_text(QStringLiteral(">>房间【Hall】"));
    QCOMPARE(box.text(), QStringLiteral(">>房间【Hall】"));
}

void TestUIRichEdit::heightFollowsTheTextWithinTheRange()
{
    QWidget page;
    page.resize(400, 400);
    UIRichEdit box(&page);
    box.setGeometry(39, 303, 330, 39);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    box.set_height_rang(31, 45);
    QVERIFY(box.height() >= 31 && box.height() <= 45);
    // Mode 1 keeps line breaks, so eight lines press the height against the upper bound of 45, and
    // the empty text brings it down to 31.
    box.set_send_mode(1);
    box.set_text(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    QCOMPARE(box.height(), 45);
    box.set_text(QString());
    QCOMPARE(box.height(), 31);

    UIRichEdit fixed;
    // Equal bounds fix the height, also for a box that has no parent and was never shown.
    fixed.set_height_rang(140, 140);
    QCOMPARE(fixed.height(), 140);
    QCOMPARE(fixed.minimumHeight(), 140);
    QCOMPARE(fixed.maximumHeight(), 140);
}

void TestUIRichEdit::fontSynchronisation()
{
    UIRichEdit box;
    QFont big = box.font();
    big.setPixelSize(31);
    box.setFont(big);
    QVERIFY(box.get_editctrl()->document()->defaultFont().pixelSize() != 31);
    box.syn_font(true);
    QCOMPARE(box.get_editctrl()->document()->defaultFont().pixelSize(), 31);
    QFont small = box.font();
    // Once synchronisation is on, a later setFont() reaches the editor by itself, both the
    // document's default and the format used for what is typed next.
    small.setPixelSize(9);
    box.setFont(small);
    QCOMPARE(box.get_editctrl()->document()->defaultFont().pixelSize(), 9);
    QCOMPARE(box.get_editctrl()->currentCharFormat().font().pixelSize(), 9);
}

void TestUIRichEdit::contentChangesAskThePage()
{
    UIRichEdit box;
    QSignalSpy asked(&box, &UIRichEdit::envalue);
    QTest::keyClicks(box.get_editctrl(), QStringLiteral("a"));
    // One key may change the content more than once, so only a lower bound is checked, and the
    // last signal for its text.
    QVERIFY(asked.count() >= 1);
    QCOMPARE(asked.last().at(0).toString(), QStringLiteral("on_textchanged()"));
}

HALVI_TEST_MAIN(TestUIRichEdit)
#include "tst_UIRichEdit.moc"

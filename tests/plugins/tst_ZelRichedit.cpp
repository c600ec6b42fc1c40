// The input box plug-in, loaded from the client's plug-in folder through the plug-in factory and driven the
// way a page and a host drive it: parameters, slots, properties and the host's members bound by signature.
#include "support/PageHarness.h"
#include "support/TestMain.h"
#include "support/WebresFixture.h"

#include "framework/LinkText.h"
#include "framework/ObjectHandleMap.h"
#include "framework/WebPluginFactory.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMovie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <memory>

using halvi::test::PageHarness;
using halvi::test::WebresFixture;

namespace {

// The type under which the factory finds the box; the test pages below name the same one in their
// object elements.
const QString kMime = QStringLiteral("application/zelvo-richedit");

// A host with every member the box binds to: it keeps the scripts it was asked to run and, when it has a
// view, runs them there.
class BoxHost : public QWidget
{
    Q_OBJECT

public:
    // The scripts in the order of the calls, recorded whether or not there is a view to run them.
    QStringList scripts;
    // One entry per notification: the key the box reported and the editor it handed over. Its size
    // tells how often a box has bound itself to this host.
    QList<QPair<QString, QWidget *>> editors;
    int resizes = 0;
    // Not owned. While it is null, scripts are recorded but not run, and call_js returns an
    // invalid value.
    cusWebCtrl *view = nullptr;

signals:
    // The box binds to these members by their signature at run time. A changed name or parameter
    // type still compiles, but the box no longer finds the member.
    bool is_urlcontent();
    void addlink(QString name, QString type, QVariant data);
    void set_inputfocus();

public slots:
    QVariant call_js(QString script)
    {
        scripts.append(script);
        return view ? view->EnvalueJs(script) : QVariant();
    }
    void richedit_ptrnotify(QString key, QWidget *editor) { editors.append({ key, editor }); }

protected:
    // Counts delivered resize events, not calls of resize(). Qt holds them back for a hidden
    // widget, so a test that counts has to show the host first.
    void resizeEvent(QResizeEvent *event) override
    {
        ++resizes;
        QWidget::resizeEvent(event);
    }
};

// Names and values belong together by index, in the order in which the box is to apply them. The
// caller owns the box. The result is null if the factory made nothing or something that is no
// widget, which initTestCase checks once for all tests.
std::unique_ptr<QWidget> createBox(const QStringList &names = {}, const QStringList &values = {})
{
    WebPluginFactory *factory = WebPluginFactory::instance();
    factory->plugins();
    QObject *made = factory->create(kMime, QUrl(), names, values);
    return std::unique_ptr<QWidget>(qobject_cast<QWidget *>(made));
}

// Hosts are passed to the box as a number from the handle map, not as an address.
qulonglong handleOf(QObject *object)
{
    return ObjectHandleMap::instance()->handleOf(object);
}

// Looked up by type, because the line editor's object name is not fixed: the "id" parameter
// replaces it.
QLineEdit *lineEditor(QWidget *box)
{
    return box->findChild<QLineEdit *>();
}
QTextBrowser *richEditor(QWidget *box)
{
    return box->findChild<QTextBrowser *>(QStringLiteral("plugin.richedit"));
}
// The editor the user types in for the box's control type.
QWidget *editorFor(QWidget *box, const QString &ctrltype)
{
    // Anything but "simple" yields the rich editor, so "password" must not be passed here although
    // that type uses the line editor. The cast gives both branches one type.
    return ctrltype == QLatin1String("simple") ? static_cast<QWidget *>(lineEditor(box)) : richEditor(box);
}
QLabel *hintLabel(QWidget *box)
{
    return box->findChild<QLabel *>(QStringLiteral("hinttext"));
}

// The box's class lives in the plug-in and is unknown at compile time, so its slots are called by
// name. If the call fails the result stays empty, which a test expecting empty text could not tell
// apart.
QString text(QObject *box)
{
    QString result;
    QMetaObject::invokeMethod(box, "text", Qt::DirectConnection, Q_RETURN_ARG(QString, result));
    return result;
}

bool hasUrl(QObject *box)
{
    bool result = false;
    // If the slot cannot be called, the false set above remains and reads as "no address".
    QMetaObject::invokeMethod(box, "has_urlstring", Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

QTextCharFormat currentFormat(QObject *box)
{
    QTextCharFormat format;
    QMetaObject::invokeMethod(box, "currentCharFormat", Qt::DirectConnection, Q_RETURN_ARG(QTextCharFormat, format));
    return format;
}

// The argument type has to be exactly qulonglong, as the slot is matched by the type's name.
void setHost(QObject *box, qulonglong handle)
{
    QMetaObject::invokeMethod(box, "set_parent", Qt::DirectConnection, Q_ARG(qulonglong, handle));
}

// The image formats of the rich editor's emoticons, one per emoticon.
QList<QTextImageFormat> emoticons(QTextBrowser *editor)
{
    // Qt joins neighbouring characters of equal format into one fragment. Five equal emoticons
    // side by side are one fragment of length 5, so its format is added once per character and not
    // once per fragment.
    QList<QTextImageFormat> found;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat()) {
                for (int i = 0; i < it.fragment().length(); ++i)
                    found.append(it.fragment().charFormat().toImageFormat());
            }
        }
    }
    return found;
}

// A document that keeps the address of every resource it is asked to load, then loads it as the editor would.
class CountingDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;
    // In the order of the requests, repeats included.
    QList<QUrl> loads;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        // Recorded before the load, so an address that cannot be loaded shows up as well.
        loads.append(name);
        return QTextDocument::loadResource(type, name);
    }
};

} // namespace

// Each test makes boxes of its own, so they share nothing but the two pictures and the system
// clipboard. The box is driven by slot and property names, and its inner editors are reached as
// child widgets.
class tst_ZelRichedit : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the picture paths stay valid through all tests and the
    // folder goes away at the end.
    QTemporaryDir m_pictures;
    QString m_smile;
    // The emoticon table's smile as the application directory ships it.
    static QString tableSmile()
    {
        // Computed on each call, as the application's folder is known only once the application
        // object exists.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/def/smile.png");
    }
    QString m_wink;

private slots:
    void initTestCase()
    {
        QVERIFY(m_pictures.isValid());
        m_smile = m_pictures.filePath(QStringLiteral("smile.png"));
        m_wink = m_pictures.filePath(QStringLiteral("wink.png"));
        // Two small files with different contents stand in for emoticons. Neither lies in the
        // application's own emoticon folder, which the paste tests rely on.
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::yellow);
        QVERIFY(picture.save(m_smile));
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_wink));
        // QtTest skips all test functions when initTestCase fails, so a missing plug-in gives this
        // one message instead of a null pointer in each test.
        QVERIFY2(createBox(), "the text box library is in the client's plug-in folder");
    }

    void freshBoxIsAnEmptyRichEditor()
    {
        auto box = createBox();
        // A child counts as visible only when its parents are shown too, so the box is shown
        // before the editors are asked.
        box->show();
        QVERIFY(richEditor(box.get())->isVisible());
        QVERIFY(!lineEditor(box.get())->isVisible());
        // The hint label is shown even though it has no text yet.
        QVERIFY(hintLabel(box.get())->isVisible());
        QVERIFY(hintLabel(box.get())->text().isEmpty());
        QCOMPARE(box->objectName(), QStringLiteral("plugin-richedit"));
    }

    void parameters_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        // A part the line editor's style sheet has to contain. An empty one marks a row in which
        // nothing is applied and the rich editor stays in use.
        QTest::addColumn<QString>("lineStyleHas");
        QTest::addColumn<int>("echoMode");
        // Parameters are applied one after the other and the later one sets the style. Password
        // after line height leaves 22 pixels, the 30 being lost; the next row turns the order
        // round and keeps the 30.
        QTest::newRow("line height, then password: the password style")
            << QStringList { "lineheight", "ctrltype" } << QStringList { "30", "password" }
            << "height: 22px;border:1px solid #9c9c9c;" << int(QLineEdit::Password);
        // 2 is the number of QLineEdit::Password, so this rule holds while the editor shows dots.
        QTest::newRow("password, then line height: 30 pixels, no border")
            << QStringList { "ctrltype", "lineheight" } << QStringList { "password", "30" }
            << "QLineEdit[echoMode=\"2\"]{height: 30px;border:0px solid #9c9c9c;};" << int(QLineEdit::Password);
        QTest::newRow("simple with line height")
            << QStringList { "ctrltype", "lineheight" } << QStringList { "simple", "26" }
            << "QLineEdit{ height: 26px;border:0px" << int(QLineEdit::Normal);
        // Names and values are compared with their case. "CtrlType" is no known name and
        // "Password" no known value, so the type set first, "simple", stays with normal echo.
        QTest::newRow("unknown type changes nothing")
            << QStringList { "ctrltype", "CtrlType", "ctrltype" } << QStringList { "simple", "password", "Password" }
            << "height: 22px" << int(QLineEdit::Normal);
        QTest::newRow("values missing: nothing applied")
            << QStringList { "ctrltype", "lineheight" } << QStringList {} << "" << int(QLineEdit::Normal);
    }

    void parameters()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QString, lineStyleHas);
        QFETCH(int, echoMode);
        auto box = createBox(names, values);
        QLineEdit *line = lineEditor(box.get());
        // Each string contains the empty one, so this row needs checks of its own.
        if (lineStyleHas.isEmpty()) {
            QVERIFY(line->styleSheet().isEmpty());
            // The box is not shown in this test, so isVisible() would be false for both editors.
            // isHidden() tells which one was hidden on purpose.
            QVERIFY(line->isHidden());
            return;
        }
        QVERIFY2(line->styleSheet().contains(lineStyleHas), qPrintable(line->styleSheet()));
        QCOMPARE(int(line->echoMode()), echoMode);
        QVERIFY(!line->isHidden());
        QVERIFY(richEditor(box.get())->isHidden());
    }

    void imageHeightKeepsItsLowByte()
    {
        // Only the low byte of the height counts: 300 - 256 = 44. The picture itself is 8 by 8, so
        // the 44 for both sides can come from nowhere else.
        auto box = createBox({ "imageheight", "id", "hinttext" }, { "300", "chat", "Say something" });
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/wx"));
        const QList<QTextImageFormat> images = emoticons(richEditor(box.get()));
        QCOMPARE(images.size(), 1);
        QCOMPARE(int(images.first().width()), 44);
        QCOMPARE(int(images.first().height()), 44);
        // The id names the line editor even in rich mode, where that editor is not in use.
        QCOMPARE(lineEditor(box.get())->objectName(), QStringLiteral("chat"));
        QCOMPARE(box->property("hinttext").toString(), QStringLiteral("Say something"));
    }

    void echoModeTakesQtModesOnly_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("password") << 2u << int(QLineEdit::Password);
        QTest::newRow("password on edit") << 3u << int(QLineEdit::PasswordEchoOnEdit);
        QTest::newRow("no echo") << 1u << int(QLineEdit::NoEcho);
        // Qt's modes run from 0 to 3, so 4 is the first value past them.
        QTest::newRow("4 is no mode") << 4u << int(QLineEdit::Normal);
        // As a signed int this would be -1 and pass a check for an upper bound alone.
        QTest::newRow("large") << 0xFFFFFFFFu << int(QLineEdit::Normal);
    }

    void echoModeTakesQtModesOnly()
    {
        QFETCH(uint, mode);
        QFETCH(int, expected);
        // A simple box starts with normal echo, so a refused mode shows as Normal, unchanged.
        auto box = createBox({ "ctrltype" }, { "simple" });
        QMetaObject::invokeMethod(box.get(), "setEchoMode", Q_ARG(uint, mode));
        QCOMPARE(int(lineEditor(box.get())->echoMode()), expected);
    }

    void widthNudgesTheHostOnce()
    {
        BoxHost host;
        host.resize(700, 40);
        host.show();
        // Once the host is on the screen its first resize has been delivered, and later ones
        // arrive during the call. Otherwise the count taken below would be off.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto box = createBox();
        setHost(box.get(), handleOf(&host));
        const int before = host.resizes;
        QMetaObject::invokeMethod(box.get(), "set_width", Q_ARG(uint, 100u));
        // 576 is the lower bound of the width, so the 100 asked for is raised to it.
        QCOMPARE(box->width(), 576);
        // The nudge is two resizes, away from the size and back to it, so the host ends at the 700
        // by 40 it had.
        QCOMPARE(host.resizes, before + 2);
        QCOMPARE(host.size(), QSize(700, 40));
        // Within the 50 ms the width still changes, but the host is left alone.
        QMetaObject::invokeMethod(box.get(), "set_width", Q_ARG(uint, 800u));
        QCOMPARE(box->width(), 800);
        QCOMPARE(host.resizes, before + 2);
        // Each try calls set_width again, until the 50 ms are over and a call nudges the host a
        // second time: two more resizes, so four in all. A further evaluation right after that
        // falls into the new quiet time and adds nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            (QMetaObject::invokeMethod(box.get(), "set_width", Q_ARG(uint, 900u)), host.resizes == before + 4), 2000);
    }

    void widthWithoutHost()
    {
        auto box = createBox();
        // One below the bound is raised to 576, while 1000 is taken as it is. With no host set
        // there is nothing to nudge, and the width has to change all the same.
        QMetaObject::invokeMethod(box.get(), "set_width", Q_ARG(uint, 575u));
        QCOMPARE(box->width(), 576);
        QMetaObject::invokeMethod(box.get(), "set_width", Q_ARG(uint, 1000u));
        QCOMPARE(box->width(), 1000);
    }

    void returnCallsTheLoginAndStillReachesTheEditor()
    {
        auto box = createBox({ "ctrltype" }, { "simple" });
        // The signal is named as text because the box's class is not known here.
        QSignalSpy scripts(box.get(), SIGNAL(envalue(QString)));
        QSignalSpy returned(lineEditor(box.get()), &QLineEdit::returnPressed);
        QTest::keyClick(lineEditor(box.get()), Qt::Key_Return);
        QTest::keyClick(lineEditor(box.get()), Qt::Key_Enter);
        // Return and the keypad's Enter are different keys in Qt; each has to ask for the login
        // once.
        QCOMPARE(scripts.count(), 2);
        QCOMPARE(scripts.at(0).at(0).toString(), QStringLiteral("login_by_key_down()"));
        // The line editor's own signal fires too, so the box watches the key without swallowing
        // it.
        QCOMPARE(returned.count(), 2);
    }

    void passwordFocusTurnsInputMethodsOff()
    {
        BoxHost host;
        auto box = createBox({ "ctrltype" }, { "password" });
        setHost(box.get(), handleOf(&host));
        QLineEdit *line = lineEditor(box.get());
        QVERIFY(line->testAttribute(Qt::WA_InputMethodEnabled));
        // The focus events are sent by hand because nothing is shown here and no real focus change
        // would take place.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(line, &in);
        // Input methods are off just while the password field has the focus; the focus-out below
        // has to bring them back.
        QVERIFY(!line->testAttribute(Qt::WA_InputMethodEnabled));
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(line, &out);
        QVERIFY(line->testAttribute(Qt::WA_InputMethodEnabled));
    }

    void hostWiring()
    {
        BoxHost first;
        BoxHost second;
        auto box = createBox({ "id", "ctrltype" }, { "chat_inputBox", "simple" });
        setHost(box.get(), handleOf(&first));
        // The first good host stays for the box's lifetime in this test: the second call changes
        // nothing, as the empty lists of the second host show.
        setHost(box.get(), handleOf(&second));
        QCOMPARE(first.editors.size(), 1);
        QCOMPARE(first.editors.first().first, QStringLiteral("chat_inputBox"));
        QCOMPARE(first.editors.first().second, lineEditor(box.get()));
        // setText emits the change signal like typing does, so the host is asked to run the page's
        // function once, with the id as its argument.
        lineEditor(box.get())->setText(QStringLiteral("hi"));
        QCOMPARE(first.scripts, QStringList { QStringLiteral("on_textchanged(\"chat_inputBox\")") });
        QVERIFY(second.scripts.isEmpty());
        QVERIFY(second.editors.isEmpty());
    }

    void hostByHandleOnly_data()
    {
        // Which kind of bad number is passed before the good one.
        QTest::addColumn<QString>("kind");
        QTest::newRow("a live widget's address") << "address";
        QTest::newRow("a stale handle") << "stale";
        QTest::newRow("zero") << "zero";
    }

    // Only a live handle names a host; after a refused one a later good one still counts.
    void hostByHandleOnly()
    {
        QFETCH(QString, kind);
        BoxHost host;
        auto box = createBox({ "ctrltype" }, { "simple" });
        qulonglong handle = 0;
        if (kind == QLatin1String("address")) {
            // The widget behind this address is alive, so a box that took the number for a pointer
            // would bind to it, and the checks below would see the notification.
            handle = qulonglong(quintptr(&host));
        } else if (kind == QLatin1String("stale")) {
            // Destroyed at the end of this branch, before the box is given its number, which by
            // then names nothing.
            auto gone = std::make_unique<BoxHost>();
            handle = handleOf(gone.get());
        }
        setHost(box.get(), handle);
        // A change of text would reach the host as a script if the box had bound to it.
        lineEditor(box.get())->setText(QStringLiteral("x"));
        QVERIFY(host.scripts.isEmpty());
        QVERIFY(host.editors.isEmpty());

        // A refused number does not use up the single binding, or this good one would be ignored
        // like the second host in hostWiring.
        setHost(box.get(), handleOf(&host));
        QCOMPARE(host.editors.size(), 1);
    }

    void inputFocusOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("ctrltype");
        QTest::newRow("rich") << "richedit";
        QTest::newRow("simple") << "simple";
    }

    void inputFocusOnlyWhileShown()
    {
        QFETCH(QString, ctrltype);
        BoxHost host;
        host.resize(600, 60);
        auto box = createBox({ "ctrltype" }, { ctrltype });
        // The host is now the box's parent while the unique_ptr still owns the box. That works
        // because the box is declared after the host and so destroyed first, taking itself off the
        // host. In the other order both would delete it.
        box->setParent(&host);
        QLineEdit other(&host);
        other.move(0, 40);
        setHost(box.get(), handleOf(&host));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        box->hide();
        // The keyboard is given to another field while the box is hidden. The host's request must
        // not pull it over to an editor nobody can see.
        other.setFocus();
        emit host.set_inputfocus();
        QCOMPARE(host.focusWidget(), &other);
        box->show();
        emit host.set_inputfocus();
        // The keyboard goes to the editor in use: what the user types next lands in the box.
        QWidget *editor = editorFor(box.get(), ctrltype);
        // The host's own focus widget is asked, not the application's, because the window is on
        // the screen but need not be the active one.
        QCOMPARE(host.focusWidget(), editor);
        QTest::keyClicks(host.focusWidget(), QStringLiteral("hi"));
        QCOMPARE(text(box.get()), QStringLiteral("hi"));
    }

    // The page's view hides the box for a moment while a layout clips it out, and Qt hands the keyboard to the
    // window's next widget. Shown again, the box has the keyboard back, unless the user put it elsewhere meanwhile.
    void keyboardBackOnceShownAgain_data()
    {
        QTest::addColumn<QString>("ctrltype");
        // True when the user clicks into another field while the box is hidden, in which case the
        // box has to leave the keyboard there.
        QTest::addColumn<bool>("userMovedIt");
        QTest::newRow("rich") << "richedit" << false;
        QTest::newRow("simple") << "simple" << false;
        QTest::newRow("rich, the user clicked elsewhere") << "richedit" << true;
        QTest::newRow("simple, the user clicked elsewhere") << "simple" << true;
    }

    void keyboardBackOnceShownAgain()
    {
        QFETCH(QString, ctrltype);
        QFETCH(bool, userMovedIt);
        BoxHost host;
        host.resize(600, 120);
        auto box = createBox({ "ctrltype" }, { ctrltype });
        box->setParent(&host);
        // Takes the keyboard when the box is hidden, as the window's next widget. It stands apart
        // from the field the user picks, so a key that lands here by mistake is noticed.
        QLineEdit next(&host);
        next.move(0, 40);
        QLineEdit chosen(&host);
        chosen.move(0, 80);
        host.show();
        // The application has a focus widget only while one of its windows is active, so being on
        // the screen is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QWidget *editor = editorFor(box.get(), ctrltype);
        editor->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), editor);

        box->hide();
        // Makes sure that hiding the box did take the keyboard away; otherwise getting it back
        // would prove nothing.
        QVERIFY(QApplication::focusWidget() != editor);
        if (userMovedIt)
            chosen.setFocus(Qt::MouseFocusReason);
        box->show();
        // The cast to the common base lets both branches have one type.
        QWidget *const expected = userMovedIt ? static_cast<QWidget *>(&chosen) : editor;
        QCOMPARE(QApplication::focusWidget(), expected);
        // Keys typed now, as a keyboard types them into the window, land there.
        for (const char c : { 'h', 'i' })
            QTest::keyClick(host.windowHandle(), c);
        QCOMPARE(text(box.get()), userMovedIt ? QString() : QStringLiteral("hi"));
        QCOMPARE(chosen.text(), userMovedIt ? QStringLiteral("hi") : QString());
        // Neither outcome allows a key to end up in the widget that held the keyboard only because
        // the box was hidden.
        QVERIFY(next.text().isEmpty());
    }

    // Hidden with the window (minimised) or without the keyboard, the box takes nothing when shown again.
    void keyboardLeftAloneWhenTheBoxDidNotHaveIt()
    {
        BoxHost host;
        host.resize(600, 80);
        auto box = createBox();
        box->setParent(&host);
        QLineEdit other(&host);
        other.move(0, 40);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // The other field has the keyboard before the box is hidden, so hiding the box takes
        // nothing from it and showing it must not claim anything.
        other.setFocus(Qt::MouseFocusReason);
        box->hide();
        box->show();
        QCOMPARE(QApplication::focusWidget(), &other);
    }

    // In a page, the view hides the box while the view is too small to show it and shows it once it is large
    // enough again: the keys typed after that land in the box, not in the window's next widget.
    void keyboardBackOnceThePageShowsTheBoxAgain()
    {
        WebresFixture pages;
        // The empty block pushes the box down to between 300 and 330 pixels. A view 400 high shows
        // it, and one 200 high cuts it off completely.
        const QUrl url = pages.writePage(QStringLiteral("inputbox.html"),
            QStringLiteral("<html><body style='margin:0'><div style='height:300px'></div>"
                           "<object id='box' type='application/zelvo-richedit' width='600' height='30'>"
                           "<param name='ctrltype' value='richedit'></object></body></html>"));
        QWidget window;
        auto *view = new cusWebCtrl(&window);
        view->setObjectName(QStringLiteral("page"));
        // Plug-ins and the factory have to be set before the page is loaded, as the page asks for
        // the box while it is being laid out.
        view->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        view->page()->setPluginFactory(WebPluginFactory::instance());
        view->setGeometry(0, 0, 640, 400);
        auto *next = new QLineEdit(&window);
        next->setGeometry(0, 410, 200, 24);
        window.resize(640, 440);
        PageHarness harness(view);
        QVERIFY(harness.loadUrl(url));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTextBrowser *editor = nullptr;
        // The page creates the box during layout, which may come after the load has finished, so
        // it is awaited.
        QTRY_VERIFY((editor = view->findChild<QTextBrowser *>(QStringLiteral("plugin.richedit"))) != nullptr);
        QTRY_VERIFY(editor->isVisible());
        editor->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), editor);

        // Too small to show the box, then large again, as a window is while it is maximised or restored.
        view->resize(640, 200);
        // The view hides the box in a later layout, not within resize(), hence the wait here and
        // after growing again.
        QTRY_VERIFY(!editor->isVisible());
        view->resize(640, 400);
        QTRY_VERIFY(editor->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        for (const char c : { 'o', 'k' })
            QTest::keyClick(window.windowHandle(), c);
        // Both keys were sent to the window and not to the editor, so they show where the window
        // itself directs the typing.
        QCOMPARE(editor->toPlainText(), QStringLiteral("ok"));
        QVERIFY(next->text().isEmpty());
    }

    void hostSignalsWhileShown()
    {
        BoxHost host;
        auto box = createBox();
        setHost(box.get(), handleOf(&host));
        box->show();
        // The number in the variant becomes the link's gid, and the name appears between the
        // brackets of the displayed text.
        emit host.addlink(QStringLiteral("Lobby"), QStringLiteral("jump"), QVariant(qulonglong(7)));
        QCOMPARE(
            text(box.get()), QStringLiteral("<a gid=\"7\" type=\"jump\" href=\"ghop\">&gt;&gt;房间【Lobby】</a> "));
        box->hide();
        // Sent while the box is hidden, the link has to be dropped and not kept for later.
        emit host.addlink(QStringLiteral("Other"), QStringLiteral("jump"), QVariant(qulonglong(8)));
        QVERIFY(!text(box.get()).contains(QStringLiteral("Other")));
    }

    // A page names the host of a box that is already in view: the host's links and focus requests reach it.
    void hostNamedWhileShown()
    {
        BoxHost host;
        host.resize(600, 60);
        auto box = createBox();
        box->setParent(&host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The box is already visible when it learns of its host, so no show event follows that
        // could make the connections.
        setHost(box.get(), handleOf(&host));
        emit host.addlink(QStringLiteral("Lobby"), QStringLiteral("jump"), QVariant(qulonglong(7)));
        QCOMPARE(
            text(box.get()), QStringLiteral("<a gid=\"7\" type=\"jump\" href=\"ghop\">&gt;&gt;房间【Lobby】</a> "));
        emit host.set_inputfocus();
        QCOMPARE(host.focusWidget(), richEditor(box.get()));
        // Still one binding each: hidden and shown again, a link arrives once.
        box->hide();
        box->show();
        QMetaObject::invokeMethod(box.get(), "set_text", Q_ARG(QString, QString()));
        // Emptying may finish after the call returns, so the text is awaited before the next link
        // is added.
        QTRY_VERIFY(richEditor(box.get())->toPlainText().isEmpty());
        emit host.addlink(QStringLiteral("Nook"), QStringLiteral("jump"), QVariant(qulonglong(8)));
        // A binding doubled by hiding and showing would leave the link here twice.
        QCOMPARE(richEditor(box.get())->toPlainText(), QStringLiteral(">>房间【Nook】"));
    }

    // The id is the page's own text: it reaches the page's function as the same text, whatever it holds.
    void idReachesThePageIntact()
    {
        WebresFixture pages;
        const QUrl url = pages.writePage(QStringLiteral("box.html"),
            QStringLiteral("<html><body><script>var got = []; var hacked = false;"
                           "function on_textchanged(id) { got.push(id); return true; }</script></body></html>"));
        PageHarness harness;
        QVERIFY(harness.loadUrl(url));
        BoxHost host;
        // With a view set, the host runs the box's scripts in the real page, so the check covers
        // what the script engine makes of them.
        host.view = harness.view();
        // Holds a quote, a backslash, a line break and U+2028, which may also end a line in a
        // script, together with text that closes a string and a call. If the id left its string
        // anywhere, the page's "hacked" would become true or the script would not run at all.
        const QString id = QStringLiteral("a\"b\\c\nd'); hacked = true; ('\u2028e");
        auto box = createBox({ "id", "ctrltype" }, { id, "simple" });
        setHost(box.get(), handleOf(&host));
        lineEditor(box.get())->setText(QStringLiteral("typed"));
        // Exactly one call: none would mean that the script did not parse.
        QCOMPARE(harness.eval(QStringLiteral("got.length")).toInt(), 1);
        QCOMPARE(harness.eval(QStringLiteral("got[0]")).toString(), id);
        QCOMPARE(harness.eval(QStringLiteral("hacked")).toBool(), false);
    }

    // The id goes into the page's script through the one script-string escaper: a tab, "&", "%" or a
    // script end in it reach the page's function as typed.
    void idWithAnyTextReachesThePage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        // The entity has to arrive as five characters and not be turned into a plain ampersand.
        QTest::newRow("ampersand") << QStringLiteral("R&D &amp;");
        // Place markers such as %1 are replaced by QString::arg, so an id holding them would be
        // damaged if it went through a second replacement.
        QTest::newRow("percent") << QStringLiteral("100%1 %2");
        // Inside a page's source this would end the script element, whatever string it stands in.
        QTest::newRow("script end") << QStringLiteral("</script><b>x</b>");
        QTest::newRow("control character") << QStringLiteral("a\u0001b\u007f");
    }

    void idWithAnyTextReachesThePage()
    {
        QFETCH(QString, id);
        WebresFixture pages;
        const QUrl url = pages.writePage(QStringLiteral("box.html"),
            QStringLiteral("<html><body><script>var got = [];"
                           "function on_textchanged(id) { got.push(id); return true; }</script></body></html>"));
        PageHarness harness;
        QVERIFY(harness.loadUrl(url));
        BoxHost host;
        host.view = harness.view();
        auto box = createBox({ "id", "ctrltype" }, { id, "simple" });
        setHost(box.get(), handleOf(&host));
        lineEditor(box.get())->setText(QStringLiteral("typed"));
        QCOMPARE(harness.eval(QStringLiteral("got.length")).toInt(), 1);
        QCOMPARE(harness.eval(QStringLiteral("got[0]")).toString(), id);
    }

    // A page embeds the box through the client's plug-in factory and drives it from its script.
    void embeddedInAPage()
    {
        WebresFixture pages;
        const QUrl url = pages.writePage(QStringLiteral("inputbox.html"),
            QStringLiteral("<html><body><object id='box' type='application/zelvo-richedit' width='600' height='30'>"
                           "<param name='ctrltype' value='simple'><param name='id' value='chat_inputBox'>"
                           "<param name='hinttext' value='Say hello'></object>"
                           "<script>var changed = [];"
                           "function on_textchanged(id) { changed.push(id); }</script></body></html>"));
        PageHarness harness;
        harness.view()->settings()->setAttribute(QWebSettings::PluginsEnabled, true);
        harness.view()->page()->setPluginFactory(WebPluginFactory::instance());
        QVERIFY(harness.loadUrl(url));
        // The element exists before the box behind it does; its slots can be called once set_text
        // shows up as a function.
        QVERIFY(harness.waitFor(QStringLiteral("typeof document.getElementById('box').set_text == 'function'")));
        QCOMPARE(harness.eval(QStringLiteral("document.getElementById('box').hinttext")).toString(),
            QStringLiteral("Say hello"));

        BoxHost host;
        host.view = harness.view();
        // The host crosses the script as a plain number, the same way a page passes it.
        harness.eval(QStringLiteral("document.getElementById('box').set_parent(%1)").arg(handleOf(&host)));
        // In a simple box markup is ordinary text, so it has to be read back unchanged. Setting it
        // also triggers the page's change function, checked below.
        harness.eval(QStringLiteral("document.getElementById('box').set_text('typed <b>')"));
        QCOMPARE(harness.eval(QStringLiteral("document.getElementById('box').text()")).toString(),
            QStringLiteral("typed <b>"));
        QCOMPARE(harness.eval(QStringLiteral("changed.join(',')")).toString(), QStringLiteral("chat_inputBox"));
        // The box's own number stands for it, never its address.
        const qulonglong own
            = harness.eval(QStringLiteral("document.getElementById('box').get_widget()")).toULongLong();
        // Zero would mean no object, and a number below the limit comes from the handle map.
        QVERIFY(own != 0 && own < ObjectHandleMap::kLimit);
        QVERIFY(qobject_cast<QWidget *>(ObjectHandleMap::instance()->objectOf(own)));
    }

    // Content of the rich editor.

    void emoticonLimit_data()
    {
        QTest::addColumn<uint>("limit");
        // Equal emoticons side by side merge into one fragment of the document, so a count by
        // fragments would take five or seven of them for one.
        QTest::addColumn<bool>("samePicture");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5 of 7 different") << 5u << false << "/1/2/3/4/5 after";
        QTest::newRow("5 of 7 equal side by side") << 5u << true << "/s/s/s/s/s after";
        // Zero is a real limit that lets no emoticon in, not a sign for "no limit".
        QTest::newRow("none") << 0u << false << " after";
        QTest::newRow("all") << 9u << false << "/1/2/3/4/5/6/7 after";
    }

    void emoticonLimit()
    {
        QFETCH(uint, limit);
        QFETCH(bool, samePicture);
        QFETCH(QString, expected);
        auto box = createBox();
        box->setProperty("maximage", limit);
        for (int i = 1; i <= 7; ++i) {
            // Without samePicture the two pictures alternate, odd numbers taking the smile, so
            // that neighbours differ and each stays a fragment of its own.
            const QString path = samePicture || i % 2 ? m_smile : m_wink;
            const QString shortcut = samePicture ? QStringLiteral("/s") : QStringLiteral("/%1").arg(i);
            QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, path), Q_ARG(QString, shortcut));
        }
        // Goes in at the caret, behind the last emoticon taken, and shows that the limit does not
        // cut ordinary text.
        richEditor(box.get())->textCursor().insertText(QStringLiteral(" after"));
        QCOMPARE(text(box.get()), expected);
        // The box shows what the line sends: an emoticon past the limit is not inserted at all.
        QCOMPARE(emoticons(richEditor(box.get())).size(), int(expected.count(QLatin1Char('/'))));
        QCOMPARE(box->property("maximage").toUInt(), limit);
    }

    // Five emoticons a line, by the emoticon button or pasted: the sixth is not shown, and once one is deleted a
    // new one goes in again.
    void noMoreEmoticonsThanTheLineSends_data()
    {
        QTest::addColumn<int>("inserted"); // by the emoticon button
        QTest::addColumn<int>("pasted"); // the table's smile, pasted after them in one piece of markup
        QTest::newRow("the fifth by the button") << 5 << 0;
        QTest::newRow("the sixth by the button") << 6 << 0;
        QTest::newRow("the sixth pasted") << 5 << 1;
        QTest::newRow("three pasted onto four") << 4 << 3;
        QTest::newRow("seven pasted") << 0 << 7;
    }

    void noMoreEmoticonsThanTheLineSends()
    {
        QFETCH(int, inserted);
        QFETCH(int, pasted);
        // Without the shipped picture the paste rows would fail for a reason that has nothing to
        // do with the limit.
        QVERIFY(QFileInfo::exists(tableSmile()));
        auto box = createBox();
        QTextBrowser *editor = richEditor(box.get());
        // No limit is set on this box, so its default of five applies.
        for (int i = 1; i <= inserted; ++i)
            QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, i % 2 ? m_smile : m_wink),
                Q_ARG(QString, QStringLiteral("/%1").arg(i)));
        if (pasted > 0) {
            QString html;
            for (int i = 0; i < pasted; ++i)
                html += QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(tableSmile()).toString());
            // The clipboard takes ownership of the data, so it is not deleted here.
            auto *data = new QMimeData;
            data->setHtml(html);
            data->setText(QString());
            QApplication::clipboard()->setMimeData(data);
            editor->paste();
        }
        // Each row offers at least five emoticons, so the box is full afterwards in all of them.
        constexpr int shown = 5;
        QString sent;
        for (int i = 1; i <= qMin(inserted, shown); ++i)
            sent += QStringLiteral("/%1").arg(i);
        // A pasted emoticon is sent as "[smile]", filling up what the button left free. Four by
        // the button and three pasted give "/1/2/3/4[smile]", the last two pasted ones being
        // dropped.
        sent += QStringLiteral("[smile]").repeated(shown - qMin(inserted, shown));
        QCOMPARE(emoticons(editor).size(), shown);
        QCOMPARE(text(box.get()), sent);

        // The last one deleted, the button puts one in again, where the caret is.
        editor->moveCursor(QTextCursor::End);
        // The places are counted from what the box holds now, not from what was ever inserted, so
        // one deletion makes room for one more.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_wink), Q_ARG(QString, "/again"));
        QCOMPARE(emoticons(editor).size(), shown);
        QVERIFY2(text(box.get()).endsWith(QStringLiteral("/again")), qPrintable(text(box.get())));
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/more"));
        QCOMPARE(emoticons(editor).size(), shown);
        QVERIFY(!text(box.get()).contains(QStringLiteral("/more")));
    }

    void maximageKeepsItsLowByte()
    {
        auto box = createBox();
        // Like the image height, the limit keeps its low byte: 258 - 256 = 2.
        box->setProperty("maximage", 258u);
        QCOMPARE(box->property("maximage").toUInt(), 2u);
    }

    void emoticonsOnlyInRichMode()
    {
        auto box = createBox({ "ctrltype" }, { "simple" });
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/s"));
        QVERIFY(emoticons(richEditor(box.get())).isEmpty());
        // The call must not leave an animation behind for a picture that was not inserted.
        QVERIFY(box->findChildren<QMovie *>().isEmpty());
    }

    // The same picture inserted again replaces its animation rather than leaving the old one running.
    void oneAnimationPerPicture()
    {
        auto box = createBox();
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/s"));
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_wink), Q_ARG(QString, "/w"));
        // The smile went in three times and the wink once: one animation for each file, so two and
        // not four.
        QCOMPARE(box->findChildren<QMovie *>().size(), 2);
    }

    void roomLinkGoesOutAsItsMarkup()
    {
        auto box = createBox();
        // The blank, the wide blank U+3000 and the tab are all taken out of the name, leaving
        // "ab". The type is left empty and goes out as "jump".
        QMetaObject::invokeMethod(box.get(), "insert_hyperlink", Q_ARG(QString, QStringLiteral("a b\u3000\t")),
            Q_ARG(QString, QString()), Q_ARG(QVariant, QVariant(1234)));
        QCOMPARE(richEditor(box.get())->toPlainText(), QStringLiteral(">>房间【ab】"));
        QCOMPARE(
            text(box.get()), QStringLiteral("<a gid=\"1234\" type=\"jump\" href=\"ghop\">&gt;&gt;房间【ab】</a> "));
    }

    // The room's name stands in the link's markup as text: "&", quotes and angle brackets are escaped.
    void roomLinkNameIsHtmlText()
    {
        auto box = createBox();
        QMetaObject::invokeMethod(box.get(), "insert_hyperlink", Q_ARG(QString, QStringLiteral("R&D\"<i>'")),
            Q_ARG(QString, QString()), Q_ARG(QVariant, QVariant(7)));
        // The user sees the name as it is; the escaping belongs to the markup that is sent.
        QCOMPARE(richEditor(box.get())->toPlainText(), QStringLiteral(">>房间【R&D\"<i>'】"));
        QCOMPARE(text(box.get()),
            QStringLiteral(
                "<a gid=\"7\" type=\"jump\" href=\"ghop\">&gt;&gt;房间【R&amp;D&quot;&lt;i&gt;&#39;】</a> "));
    }

    // A box bounded by the page takes no more than its bound of what it sends: what is typed or pasted beyond
    // stops at it, a room link or an emoticon that would not fit is not shown, and nothing shown is ever cut.
    void theBoundStopsWhatTheLineCannotSend_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("typed") << "typed";
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("set by the page") << "set";
        QTest::newRow("a room link at the end") << "link";
        QTest::newRow("an emoticon at the end") << "emoticon";
    }

    void theBoundStopsWhatTheLineCannotSend()
    {
        QFETCH(QString, road);
        // The bound is 40 and the text offered 60, so typing, pasting and setting all have to stop
        // at the 40th character.
        auto box = createBox({ "maxlength" }, { "40" });
        auto *editor = richEditor(box.get());
        const QString long60 = QString(60, QLatin1Char('x'));
        if (road == QLatin1String("typed")) {
            QTest::keyClicks(editor, long60);
        } else if (road == QLatin1String("pasted")) {
            auto *data = new QMimeData;
            data->setText(long60);
            QApplication::clipboard()->setMimeData(data);
            editor->paste();
        } else if (road == QLatin1String("set")) {
            QMetaObject::invokeMethod(box.get(), "set_text", Q_ARG(QString, long60));
        } else {
            // 38 characters leave room for two, too few for the shortcut "/smile" with its six and
            // for a link's markup.
            QTest::keyClicks(editor, QString(38, QLatin1Char('x')));
            if (road == QLatin1String("link"))
                QMetaObject::invokeMethod(box.get(), "insert_hyperlink", Q_ARG(QString, QStringLiteral("ab")),
                    Q_ARG(QString, QString()), Q_ARG(QVariant, QVariant(9)));
            else
                QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/smile"));
            // What did not fit is not shown at all, rather than a part of it going out as plain text.
            QCOMPARE(editor->toPlainText(), QString(38, QLatin1Char('x')));
            QCOMPARE(text(box.get()), QString(38, QLatin1Char('x')));
            QVERIFY(emoticons(editor).isEmpty());
            return;
        }
        QCOMPARE(text(box.get()), QString(40, QLatin1Char('x')));
        // What is seen and what is sent have to be the same text, with nothing cut off on sending.
        QCOMPARE(editor->toPlainText(), text(box.get()));
    }

    // Under the bound a room link counts as the markup it is sent as.
    void aRoomLinkCountsAsItsMarkup()
    {
        auto box = createBox({ "maxlength" }, { "80" });
        QMetaObject::invokeMethod(box.get(), "insert_hyperlink", Q_ARG(QString, QStringLiteral("ab")),
            Q_ARG(QString, QString()), Q_ARG(QVariant, QVariant(9)));
        const int markup = text(box.get()).size();
        // The link shows as eight characters but is sent as 54, so this fails if the displayed
        // text were what counts.
        QVERIFY(markup > 40);
        QTest::keyClicks(richEditor(box.get()), QString(80, QLatin1Char('z')));
        QCOMPARE(text(box.get()).size(), 80);
        QVERIFY(text(box.get()).startsWith(QStringLiteral("<a gid=\"9\"")));
        // The markup's 54 characters leave 80 - 54 = 26 for the letters typed after it, although
        // 80 were typed.
        QCOMPARE(text(box.get()).count(QLatin1Char('z')), 80 - markup);
    }

    void typedMarkupGoesOutAsTyped()
    {
        auto box = createBox();
        // Typed angle brackets are not taken for markup and are not escaped either; only a link
        // the box inserted goes out as markup.
        QTest::keyClicks(richEditor(box.get()), QStringLiteral("1 < 2 <b>"));
        QCOMPARE(text(box.get()), QStringLiteral("1 < 2 <b>"));
    }

    void fontSizeIsTakenAsPixels()
    {
        auto box = createBox();
        box->setProperty("fontsize", 16u);
        QFont font = QApplication::font();
        font.setPointSize(20);
        // The size asked for is a height in pixels, and the property reads back in points. The
        // ratio comes from the application's font at 20 points: if that were 32 pixels high, 16
        // pixels would give 16 * 20 / 32 = 10 points. The fraction is cut off.
        const uint expected = uint(16.0 * 20.0 / QFontMetrics(font).height());
        QCOMPARE(box->property("fontsize").toUInt(), expected);
        // If the two numbers were equal, the test could not tell a conversion from a value passed
        // straight through.
        QVERIFY(expected != 16u);
    }

    void fontStyles()
    {
        auto box = createBox();
        // The names are spelled as the box declares them. setProperty with another spelling would
        // just add a new property to the object, and the styles would stay as they are.
        for (const char *name : { "fbold", "fitatic", "funderline" }) {
            QVERIFY(!box->property(name).toBool());
            box->setProperty(name, true);
            QVERIFY2(box->property(name).toBool(), name);
            box->setProperty(name, false);
            QVERIFY2(!box->property(name).toBool(), name);
        }
    }

    void fontColour_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("six digits") << "#FF0000" << QColor(255, 0, 0);
        QTest::newRow("name in capitals") << "RED" << QColor(255, 0, 0);
        // The box has its own list of names: here green is full green, while Qt's own colour of
        // that name is (0, 128, 0).
        QTest::newRow("green is lime") << "Green" << QColor(0, 255, 0);
        QTest::newRow("a listed name") << "RoyalBlue" << QColor(65, 105, 225);
        // The digits are read in pairs, each up to its first character that is no hexadecimal
        // digit: "1G" gives 1, "00" gives 0 and "x0" gives 0.
        QTest::newRow("reading stops at a non-digit") << "#1G00x0" << QColor(1, 0, 0);
        QTest::newRow("three digits") << "#F00" << QColor();
        // Qt knows this name, so the row fails if unlisted names were passed on to it.
        QTest::newRow("unlisted name") << "teal" << QColor();
    }

    void fontColour()
    {
        QFETCH(QString, written);
        QFETCH(QColor, colour);
        auto box = createBox();
        box->setProperty("fontcolor", written);
        // The property returns the text as it was written, even when no colour could be read from
        // it.
        QCOMPARE(box->property("fontcolor").toString(), written);
        const QColor merged = currentFormat(box.get()).foreground().color();
        // Validity is compared first, because a row without a colour has no value to compare.
        QCOMPARE(merged.isValid(), colour.isValid());
        if (colour.isValid())
            QCOMPARE(merged, colour);
    }

    void emptyingTheBox()
    {
        auto box = createBox();
        QMetaObject::invokeMethod(box.get(), "insert_image", Q_ARG(QString, m_smile), Q_ARG(QString, "/s"));
        QMetaObject::invokeMethod(box.get(), "insert_hyperlink", Q_ARG(QString, QStringLiteral("ab")),
            Q_ARG(QString, QString()), Q_ARG(QVariant, QVariant(9)));
        // The emoticon has an animation and the link has none.
        QCOMPARE(box->findChildren<QMovie *>().size(), 1);
        QMetaObject::invokeMethod(box.get(), "set_text", Q_ARG(QString, QString()));
        // The animations have to be gone as soon as the call returns, while the document itself
        // may be emptied a little later and is awaited.
        QVERIFY(box->findChildren<QMovie *>().isEmpty());
        QTRY_VERIFY(richEditor(box.get())->document()->isEmpty());
        // The link is forgotten: its display text typed again is plain text.
        richEditor(box.get())->textCursor().insertText(QStringLiteral(">>房间【ab】"));
        // If the link were still known, this text would go out as its markup.
        QCOMPARE(text(box.get()), QStringLiteral(">>房间【ab】"));
    }

    // The page empties the box when a line was sent; the keys the user goes on typing right after stay, in the
    // box's colour.
    void keysTypedRightAfterEmptyingStay()
    {
        auto box = createBox();
        box->show();
        box->setProperty("fontcolor", QStringLiteral("#FF0000"));
        QTest::keyClicks(richEditor(box.get()), QStringLiteral("first line"));
        QMetaObject::invokeMethod(box.get(), "set_text", Q_ARG(QString, QString()));
        // Typed without returning to the event loop first, so these keys arrive before anything
        // the emptying has put off.
        QTest::keyClicks(richEditor(box.get()), QStringLiteral("second"));
        // Whatever was left to do after the emptying has had its turn.
        QTest::qWait(100);
        QCOMPARE(text(box.get()), QStringLiteral("second"));
        QTextCursor typed(richEditor(box.get())->document());
        // A cursor reports the format of the character before it, so position 1 reads the first
        // letter.
        typed.setPosition(1);
        QCOMPARE(typed.charFormat().foreground().color(), QColor(255, 0, 0));
    }

    void setTextInLineModes()
    {
        auto box = createBox({ "ctrltype" }, { "password" });
        QMetaObject::invokeMethod(box.get(), "set_text", Q_ARG(QString, QStringLiteral("secret")));
        QCOMPARE(lineEditor(box.get())->text(), QStringLiteral("secret"));
        QCOMPARE(text(box.get()), QStringLiteral("secret"));
        // In the line modes the text must not appear in the hidden rich editor, least of all a
        // password in plain letters.
        QVERIFY(richEditor(box.get())->toPlainText().isEmpty());
    }

    // The box's web-address test and the chat's agree.
    void webAddress_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("address");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
        QTest::newRow("bare www") << "www.example.com" << true;
        QTest::newRow("blanks around") << "  www.example.com  " << true;
        QTest::newRow("http") << "http://example.com/a" << true;
        QTest::newRow("http www") << "http://www.example.com" << true;
        QTest::newRow("https www") << "https://www.example.com" << true;
        QTest::newRow("capital scheme") << "HTTP://example.com" << true;
        // The address need not stand at the start; text before it does not matter.
        QTest::newRow("text before") << "see http://example.com" << true;
        QTest::newRow("plain text") << "hello there" << false;
        QTest::newRow("a colon only") << "note: this" << false;
    }

    void webAddress()
    {
        QFETCH(QString, content);
        QFETCH(bool, address);
        auto box = createBox({ "ctrltype" }, { "simple" });
        lineEditor(box.get())->setText(content);
        QCOMPARE(hasUrl(box.get()), address);
        // The same row is put to the shared function, so the two cannot drift apart unnoticed.
        QCOMPARE(isUrlText(content), address);
    }

    // The editor's own menu speaks the client's language, the shortcut texts kept after the labels.
    void contextMenuIsTranslated()
    {
        auto box = createBox();
        box->show();
        richEditor(box.get())->setPlainText(QStringLiteral("some text"));
        // With text selected, the menu's entries for cutting, copying and deleting have something
        // to act on.
        richEditor(box.get())->selectAll();
        QStringList texts;
        // The menu keeps the call below from returning until it is closed. The timer fires while
        // it is open, reads the entries and closes it; without that the test would hang.
        QTimer::singleShot(0, [&texts] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    texts.append(action->text());
            }
            menu->close();
        });
        QMetaObject::invokeMethod(box.get(), "richedit_custommenu", Q_ARG(QPoint, QPoint(5, 5)));
        // Stays empty if no menu was open when the timer fired, so that case fails here and not
        // with a misleading message further down.
        QVERIFY(!texts.isEmpty());
        QVERIFY2(texts.first().startsWith(QStringLiteral("撤销(&U)")), qPrintable(texts.join('|')));
        for (const QString &label : { QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                 QStringLiteral("粘贴(&P)"), QStringLiteral("删除"), QStringLiteral("选择全部") }) {
            // The labels are compared by their start, as a shortcut text may follow.
            bool found = false;
            for (const QString &text : texts)
                found = found || text.startsWith(label);
            QVERIFY2(found, qPrintable(label + QStringLiteral(" in ") + texts.join('|')));
        }
        const QString copy = texts.filter(QStringLiteral("复制(&C)")).value(0);
        // The shortcut is taken from Qt in its native spelling and not written out, since it
        // depends on the platform.
        QVERIFY2(copy.contains(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText)), qPrintable(copy));
    }

    // Pasted markup keeps its text and the table's emoticons only; nothing it names outside the application's
    // pictures is ever asked for, whatever it says about the emoticon folder.
    void pastedHtmlKeepsTextAndTableEmoticons_data()
    {
        const QString smile = QUrl::fromLocalFile(tableSmile()).toString();
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        // This picture exists and could be loaded, so it has to be left out because of where it
        // lies and not because it is missing.
        QTest::newRow("local file") << "<p>a<img src=\"" + QUrl::fromLocalFile(m_smile).toString() + "\">b</p>"
                                    << "ab" << 0;
        QTest::newRow("remote address") << "a<img src=\"http://example.invalid/x.png\">b"
                                        << "ab" << 0;
        QTest::newRow("data address") << "a<img src=\"data:image/png;base64,iVBORw0KGgo=\">b"
                                      << "ab" << 0;
        QTest::newRow("script link") << "<a href=\"javascript:alert(1)\">go</a> now"
                                     << "go now" << 0;
        // The emoticon folder's name in an attribute, or in the comment of the next row, says
        // nothing about the picture beside it. The picture's own address decides.
        QTest::newRow("marker in an attribute")
            << "<span title=\"webres/images/def\">t</span><img src=\"http://example.invalid/y.png\">"
            << "t" << 0;
        QTest::newRow("marker in a comment") << "<!-- webres/images/def/smile.png --><img src=\"file:///etc/passwd\">t"
                                             << "t" << 0;
        QTest::newRow("table emoticon") << "a<img src=\"" + smile + "\">b"
                                        << "ab" << 1;
        QTest::newRow("table emoticon beside others") << "<p>x<img src=\"" + smile
                + "\"><img src=\"http://example.invalid/z.png\"><img src=\"" + smile + "\"></p><p>y</p>"
                                                      << "xy" << 2;
        // Cleaned up, this path leads to the table's smile, but it is not written as the table
        // names it, so the picture is dropped.
        QTest::newRow("table folder, other name") << "a<img src=\"" + smile + "/../../def/smile.png\">b"
                                                  << "ab" << 0;
        // A relative address depends on the folder it is read from, so it does not count as the
        // table's file.
        QTest::newRow("table file named relatively") << "a<img src=\"webres/images/def/smile.png\">b"
                                                     << "ab" << 0;
    }

    void pastedHtmlKeepsTextAndTableEmoticons()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(int, pictures);
        QVERIFY(QFileInfo::exists(tableSmile()));
        auto box = createBox();
        QTextBrowser *editor = richEditor(box.get());
        auto *document = new CountingDocument(editor);
        // Has to replace the editor's document before the paste, or the requests would go to the
        // old one unseen. The editor is its parent and deletes it.
        editor->setDocument(document);

        auto *data = new QMimeData;
        data->setHtml(html);
        data->setText(text);
        QApplication::clipboard()->setMimeData(data);
        editor->paste();
        editor->resize(400, 60);
        // Painting makes the editor lay out the text and ask for its pictures, so addresses that
        // are fetched only for display are recorded too.
        editor->grab();

        QString shown = editor->toPlainText();
        // An emoticon stands in the plain text as this one character, which is taken out so that
        // just the words are compared.
        shown.remove(QChar(QChar::ObjectReplacementCharacter));
        QCOMPARE(shown, text);
        const QList<QTextImageFormat> images = emoticons(editor);
        QCOMPARE(images.size(), pictures);
        // Those that remain have to name the table's own file, not merely be right in number.
        for (const QTextImageFormat &image : images)
            QCOMPARE(QUrl(image.name()).toLocalFile(), tableSmile());
        const QString pictureFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/");
        // Covers requests that led to no picture as well, since the document notes an address
        // before it loads it.
        for (const QUrl &load : document->loads)
            QVERIFY2(load.isLocalFile() && load.toLocalFile().startsWith(pictureFolder), qPrintable(load.toString()));
    }

    // Markup without a table emoticon pastes its plain text, on one line.
    void pastedHtmlWithoutEmoticonsIsItsText()
    {
        auto box = createBox();
        auto *data = new QMimeData;
        data->setHtml(QStringLiteral("<b>bold</b><img src=\"http://example.invalid/x.png\"><br>next"));
        // The clipboard offers both forms with a line break between the words. The box has a
        // single line, so they join as "boldnext".
        data->setText(QStringLiteral("bold\nnext"));
        QApplication::clipboard()->setMimeData(data);
        richEditor(box.get())->paste();
        QCOMPARE(text(box.get()), QStringLiteral("boldnext"));
        QVERIFY(emoticons(richEditor(box.get())).isEmpty());
    }

    void pastedLinesBecomeOne()
    {
        auto box = createBox();
        auto *data = new QMimeData;
        data->setText(QStringLiteral("first\r\nsecond\nthird"));
        QApplication::clipboard()->setMimeData(data);
        richEditor(box.get())->paste();
        // Both kinds of line break vanish, the carriage return included, and no blank is put in
        // their place.
        QCOMPARE(text(box.get()), QStringLiteral("firstsecondthird"));
    }
};

HALVI_TEST_MAIN(tst_ZelRichedit)
#include "tst_ZelRichedit.moc"

/*
 * Drives the ShockwaveFlash control with a test movie, which plays as a web page inside the
 * control's movie view. Loading finishes later than LoadMovie returns, so tests of a running movie
 * mostly go through loadTestMovie first. From there requests go in as invoke text through
 * CallFunction, and what comes out is seen either as signals of the control or in the page's own
 * lists, received and keys, read with evaluate. Two subclasses watch the keyboard hook and the
 * control's destruction during a load.
 */
#include "flash/FlashInvoke.h"
#include "flash/ShockwaveFlash.h"

#include "support/TestUserFolders.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <memory>

using ShockwaveFlashObjects::FlashInvoke;
using ShockwaveFlashObjects::ShockwaveFlash;

namespace {

QString testMovie()
{
    return QStringLiteral(HALVI_TEST_SOURCE_DIR "/flash/movie/TestMovie.swf");
}

// Runs the script straight in the page, past the control, so a test can see what the page got
// independently of CallFunction.
QVariant evaluate(ShockwaveFlash &flash, const QString &script)
{
    return flash.movieView()->page()->mainFrame()->evaluateJavaScript(script);
}

bool loadTestMovie(ShockwaveFlash &flash)
{
    // The spy is connected before the load starts, so its end cannot be missed. The signal's one
    // argument tells whether the page loaded, and isMovieLoaded must agree.
    QSignalSpy loaded(flash.movieView(), &QWebView::loadFinished);
    flash.LoadMovie(0, testMovie());
    return loaded.wait(10000) && loaded.first().first().toBool() && flash.isMovieLoaded();
}

// A control whose keyboard hook keeps every key from the movie.
class KeyKeepingFlash : public ShockwaveFlash
{
public:
    bool translateKeyEvent(int message, int keycode) const override
    {
        seen.append(qMakePair(message, keycode));
        return false;
    }
    mutable QList<QPair<int, int>> seen;
};

// Whether a control had begun to go, and the signals of its movie view that reached it then; outlives the control.
struct LateSignals
{
    bool going = false;
    QStringList received;
};

// A control with a slot on its movie view's load, as the control itself has.
class GoingFlash : public ShockwaveFlash
{
public:
    explicit GoingFlash(LateSignals &late)
        : m_late(late)
    {
        // With this as its context, the connection lasts until the base destructors cut it, after
        // this class's own destructor has run. The lambda therefore holds the test's LateSignals
        // by reference and uses no member of the control.
        connect(movieView(), &QWebView::loadFinished, this, [&late] {
            if (late.going)
                late.received << QStringLiteral("loadFinished");
        });
    }
    // The derived destructor runs first, so the flag is up before any base class takes down the
    // movie view.
    ~GoingFlash() override { m_late.going = true; }

private:
    LateSignals &m_late;
};

} // namespace

class tst_ShockwaveFlash : public QObject
{
    Q_OBJECT

private slots:
    void classIdChooses_data()
    {
        QTest::addColumn<QString>("classId");
        QTest::addColumn<bool>("bound");
        QTest::newRow("as given") << QString::fromLatin1(ShockwaveFlash::kClassId) << true;
        // Neither the case of the letters nor the braces decide whether an id matches.
        QTest::newRow("upper case, no braces") << QStringLiteral("D27CDB6E-AE6D-11CF-96B8-444553540000") << true;
        QTest::newRow("another control") << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void classIdChooses()
    {
        QFETCH(QString, classId);
        QFETCH(bool, bound);
        ShockwaveFlash flash;
        QCOMPARE(flash.setControl(classId), bound);
        QCOMPARE(flash.isNull(), !bound);
        if (!bound) {
            QSignalSpy exceptions(&flash, &ShockwaveFlash::exception);
            // A control that is not bound reports the load as an exception later on, so the count
            // is polled, and no page is chosen.
            flash.LoadMovie(0, testMovie());
            QTRY_COMPARE(exceptions.count(), 1);
            QVERIFY(flash.moviePage().isEmpty());
        }
    }

    void propertiesAreKept()
    {
        ShockwaveFlash flash;
        flash.setProperty("WMode", QStringLiteral("transparent"));
        flash.setProperty("Menu", false);
        QCOMPARE(flash.property("WMode").toString(), QStringLiteral("transparent"));
        QCOMPARE(flash.property("Menu").toBool(), false);
    }

    void moviePlaysThePageBesideIt()
    {
        ShockwaveFlash flash;
        QVERIFY(loadTestMovie(flash));
        // The page is found by the movie's own path with html in place of swf.
        QCOMPARE(flash.moviePage().toLocalFile(), QStringLiteral(HALVI_TEST_SOURCE_DIR "/flash/movie/TestMovie.html"));
        flash.Play();
        QVERIFY(flash.isPlaying());
        flash.Stop();
        QVERIFY(!flash.isPlaying());
    }

    // The movie that cannot play raises an exception after the call returns, so a listener connected afterwards
    // hears it; the widget stays usable.
    void unloadableMovieRaisesException_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/folder/WebPlayer.swf");
        // The invalid top-level domain is reserved and never resolves, so this row needs no
        // network.
        QTest::newRow("remote") << QStringLiteral("http://example.invalid/WebPlayer.swf");
        QTest::newRow("not a movie") << QStringLiteral(HALVI_TEST_SOURCE_DIR "/flash/movie/TestMovie.html");
    }
    void unloadableMovieRaisesException()
    {
        QFETCH(QString, url);
        ShockwaveFlash flash;
        flash.LoadMovie(0, url);
        QSignalSpy exceptions(&flash, &ShockwaveFlash::exception);
        QTRY_COMPARE(exceptions.count(), 1);
        QCOMPARE(exceptions.first().at(0).toInt(), int(ShockwaveFlash::kMovieNotLoadable));
        QVERIFY(!flash.isMovieLoaded());
        QCOMPARE(
            flash.CallFunction(FlashInvoke::toXml(QStringLiteral("setParam"), { QStringLiteral("x") })), QString());
    }

    // What the host hands the movie arrives as the same values, whatever characters they hold; what the movie
    // hands back arrives as the same invoke text.
    void callsTravelExactly_data()
    {
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote and angle")
            << QVariantList { QStringLiteral("a\"b<c>&d'") }
            << QStringLiteral("<invoke name=\"echo\" returntype=\"xml\"><arguments><string>a&quot;b&lt;c&gt;&amp;d'"
                              "</string></arguments></invoke>");
        QTest::newRow("script text")
            << QVariantList { QStringLiteral("');alert(1);//"), QStringLiteral("</string><true/>") }
            << QStringLiteral("<invoke name=\"echo\" returntype=\"xml\"><arguments><string>');alert(1);//</string>"
                              "<string>&lt;/string&gt;&lt;true/&gt;</string></arguments></invoke>");
        QTest::newRow("bools and a number")
            << QVariantList { true, false, 2 }
            << QStringLiteral("<invoke name=\"echo\" returntype=\"xml\"><arguments><true/><false/><number>2</number>"
                              "</arguments></invoke>");
        QTest::newRow("none") << QVariantList {} << QStringLiteral("<invoke name=\"echo\" returntype=\"xml\"/>");
    }
    void callsTravelExactly()
    {
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        ShockwaveFlash flash;
        QVERIFY(loadTestMovie(flash));
        QSignalSpy calls(&flash, &ShockwaveFlash::FlashCall);
        QSignalSpy generic(&flash, &ShockwaveFlash::signal);
        // The page's replay function calls the host back with the name and arguments that follow,
        // so one request tests both directions: echo and its arguments go in as values and come
        // out as a FlashCall.
        QVariantList replay { QStringLiteral("echo") };
        replay += arguments;
        QCOMPARE(
            flash.CallFunction(FlashInvoke::toXml(QStringLiteral("replay"), replay)), QStringLiteral("<undefined/>"));
        // No waiting here: the page's call back to the host happens while CallFunction runs.
        QCOMPARE(calls.count(), 1);
        QCOMPARE(calls.first().first().toString(), expected);
        // The generic signal reports the same event a second time, with the signature of the
        // specific one as its first argument.
        QCOMPARE(generic.count(), 1);
        QCOMPARE(generic.first().first().toString(), QStringLiteral("FlashCall(QString)"));

        FlashInvoke read;
        QVERIFY(FlashInvoke::fromXml(expected, &read));
        QCOMPARE(read.name, QStringLiteral("echo"));
        QCOMPARE(read.arguments.size(), arguments.size());
        // Compared as text, so the number 2 need not come back in the type it was given in.
        for (int i = 0; i < arguments.size(); ++i)
            QCOMPARE(read.arguments.at(i).toString(), arguments.at(i).toString());
    }

    // Calls made right after loading wait for the page and then reach it in order, once each; calls held for a
    // movie that is replaced never reach the next one.
    void callsWhileLoadingWaitForTheMovie()
    {
        ShockwaveFlash flash;
        QSignalSpy loaded(flash.movieView(), &QWebView::loadFinished);
        flash.LoadMovie(0, testMovie());
        // The result is empty because the page is not there to answer yet. The malformed request
        // that follows is dropped and does not hold up the two around it.
        QCOMPARE(flash.CallFunction(FlashInvoke::toXml(QStringLiteral("first"), { 1 })), QString());
        QCOMPARE(flash.CallFunction(QStringLiteral("<invoke")), QString());
        QCOMPARE(flash.CallFunction(FlashInvoke::toXml(QStringLiteral("second"), {})), QString());
        QVERIFY(loaded.wait(10000));
        QVERIFY(flash.isMovieLoaded());
        QCOMPARE(evaluate(flash, QStringLiteral("received.join('|')")).toString(),
            QStringLiteral("[\"first\",[1]]|[\"second\",[]]"));

        flash.CallFunction(FlashInvoke::toXml(QStringLiteral("stale"), {}));
        // The stale call reached the first page as its third entry; it must not turn up in the
        // pages loaded next.
        QCOMPARE(evaluate(flash, QStringLiteral("received.length")).toInt(), 3);
        loaded.clear();
        flash.LoadMovie(0, testMovie());
        // Held for a load that the next line replaces, so it is thrown away with it.
        flash.CallFunction(FlashInvoke::toXml(QStringLiteral("dropped"), {}));
        flash.LoadMovie(0, testMovie());
        flash.CallFunction(FlashInvoke::toXml(QStringLiteral("kept"), {}));
        // Polls the state rather than the signal, since the replaced load may report an end of its
        // own.
        QTRY_VERIFY(flash.isMovieLoaded());
        QCOMPARE(evaluate(flash, QStringLiteral("received.join('|')")).toString(), QStringLiteral("[\"kept\",[]]"));
        // Only the page now playing answers.
        QSignalSpy calls(&flash, &ShockwaveFlash::FlashCall);
        flash.CallFunction(FlashInvoke::toXml(QStringLiteral("replay"), { QStringLiteral("echo") }));
        QCOMPARE(calls.count(), 1);
    }

    // Host calls reach the page as values: a name that is script text is only a name.
    // A control that goes while its movie loads: the end of the load, reported as the movie view goes after the
    // control's members, reaches none of the control's slots.
    void destroyedWhileTheMovieLoads()
    {
        // Declared before the control, so it is still there when the control's destructor and any
        // late signal write to it.
        LateSignals late;
        auto flash = std::make_unique<GoingFlash>(late);
        QSignalSpy started(flash->movieView(), &QWebView::loadStarted);
        flash->LoadMovie(0, testMovie());
        // loadStarted may have come during LoadMovie already, and wait would then look for another
        // one; so the count is checked first.
        QVERIFY(started.count() == 1 || started.wait());
        QVERIFY(!flash->isMovieLoaded());
        flash.reset();
        QVERIFY2(late.received.isEmpty(),
            qPrintable(QStringLiteral("came after: ") + late.received.join(QStringLiteral(", "))));
    }

    void hostCallsAreValuesNotScript()
    {
        ShockwaveFlash flash;
        QVERIFY(loadTestMovie(flash));
        // Pasted into a script between quotation marks, this name would close the string and set
        // window.hacked. As a value it arrives unchanged in the page's received list.
        const QString name = QStringLiteral("x\"); window.hacked = 1; (\"");
        flash.CallFunction(FlashInvoke::toXml(name, { QStringLiteral("v<1>") }));
        QCOMPARE(evaluate(flash, QStringLiteral("String(window.hacked)")).toString(), QStringLiteral("undefined"));
        QCOMPARE(evaluate(flash, QStringLiteral("received[received.length - 1]")).toString(),
            QString::fromUtf8(QJsonDocument(QJsonArray { name, QJsonArray { QStringLiteral("v<1>") } })
                                  .toJson(QJsonDocument::Compact)));
    }

    void requestsThatAreNotInvokesAreRefused_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("other root") << QStringLiteral("<call name=\"setParam\"/>");
        QTest::newRow("no name") << QStringLiteral("<invoke returntype=\"xml\"/>");
        QTest::newRow("broken") << QStringLiteral("<invoke name=\"setParam\"><arguments>");
        QTest::newRow("empty") << QString();
    }
    void requestsThatAreNotInvokesAreRefused()
    {
        QFETCH(QString, request);
        ShockwaveFlash flash;
        // The movie is loaded first, so the empty result below means a refusal and not a call held
        // back for later.
        QVERIFY(loadTestMovie(flash));
        QCOMPARE(flash.CallFunction(request), QString());
        QCOMPARE(evaluate(flash, QStringLiteral("received.length")).toInt(), 0);
    }

    void movieCommandsArriveAsFsCommand()
    {
        ShockwaveFlash flash;
        QVERIFY(loadTestMovie(flash));
        QSignalSpy commands(&flash, &ShockwaveFlash::FSCommand);
        flash.CallFunction(
            FlashInvoke::toXml(QStringLiteral("fscommand"), { QStringLiteral("maxWindow"), QStringLiteral("true") }));
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.first().at(0).toString(), QStringLiteral("maxWindow"));
        QCOMPARE(commands.first().at(1).toString(), QStringLiteral("true"));
    }

    // The keyboard hook sees the key as a key message and a virtual-key code; a key it refuses never reaches the
    // movie, while a plain control lets every key through.
    void keyboardHookDecides()
    {
        KeyKeepingFlash keeping;
        QVERIFY(loadTestMovie(keeping));
        // With Alt held the key comes as the system variants of the key messages: 0x104 for the
        // press and 0x105 for the release, with 0x73 as the virtual-key code of F4.
        QTest::keyClick(keeping.movieView(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(keeping.seen.contains(qMakePair(0x105, 0x73)));
        QVERIFY(keeping.seen.contains(qMakePair(0x104, 0x73)));
        QCOMPARE(evaluate(keeping, QStringLiteral("keys.length")).toInt(), 0);

        ShockwaveFlash plain;
        QVERIFY(loadTestMovie(plain));
        QTest::keyClick(plain.movieView(), Qt::Key_A);
        // 65 is the key code of A; the page's list is polled until the release has arrived.
        QTRY_VERIFY(evaluate(plain, QStringLiteral("keys.join(',')")).toString().contains(QStringLiteral("up:65")));
    }

    void rendersTheMovie()
    {
        ShockwaveFlash flash;
        // Sized before the load, because the picture is expected to have the size of the control.
        flash.resize(64, 48);
        QVERIFY(loadTestMovie(flash));
        const QImage picture = flash.renderMovie();
        QCOMPARE(picture.size(), QSize(64, 48));
        // The test movie is black.
        QCOMPARE(QColor(picture.pixel(10, 10)), QColor(Qt::black));
    }
};

int main(int argc, char **argv)
{
    // Set up before the application exists and torn down after it, since locals go in reverse
    // order.
    halvi::test::TestUserFolders folders;
    QApplication app(argc, argv);
    tst_ShockwaveFlash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ShockwaveFlash.moc"

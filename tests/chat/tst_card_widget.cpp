// The mic-card picture dialog on its page: which places are open, the batch of changes in the engine's order, its
// answers and its time limit on the test clock, and the pictures it refuses to read.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/GuiTurns.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"
#include "support/PictureFiles.h"
#include "support/PoolHold.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"

#include "chat/ChatWindowFactories.h"
#include "chat/card_widget.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/ImageGate.h"
#include "framework/wndManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <memory>

using halvi::test::EngineFixture;
using halvi::test::PageHarness;
using halvi::test::TestClock;

namespace {

QString cardWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo",
                      "micCard": {"pictures": [11, 12, 13], "level": 7}}]
    })");
}

} // namespace

class tst_card_widget : public QObject
{
    Q_OBJECT

    std::unique_ptr<card_widget> m_card;
    std::unique_ptr<PageHarness> m_page;
    QTemporaryDir m_files;
    QString m_chooserAnswer;

    QString picture(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    // The user picks the file with the dialog's own chooser.
    void choose(const QString &path)
    {
        m_chooserAnswer = path;
        QCOMPARE(m_card->btn_select_file().toString(), path);
    }
    QStringList results()
    {
        QStringList list;
        for (const QVariant &call : m_page->calls(QStringLiteral("on_opt_result")))
            list.append(call.toStringList().join(QLatin1Char(',')));
        return list;
    }
    static QString upload(int id, const QString &file)
    {
        return QStringLiteral(
            R"({"type": 1, "index": %1, "img": "%2", "left": 0, "top": 0, "width": 50, "height": 30})")
            .arg(id)
            .arg(file);
    }

private slots:
    void initTestCase()
    {
        ImageGate::setDialog([this](QWidget *, const QString &, const QString &) { return m_chooserAnswer; });
    }
    void cleanupTestCase() { ImageGate::setDialog(ImageGate::Dialog()); }

    void init()
    {
        QVERIFY(EngineFixture::signedIn(cardWorld()));
        m_card.reset(new card_widget(0, 0, 0, 0));
        m_page.reset(new PageHarness(m_card->view()));
        QVERIFY(m_page->waitLoaded());
        QVERIFY(m_page->waitFor(QStringLiteral("document.querySelectorAll('.place').length === 5")));
        QVERIFY(m_page->record(QStringLiteral("on_opt_result")));
        m_chooserAnswer.clear();
    }
    void cleanup()
    {
        halvi::test::closeBoxes();
        m_page.reset();
        m_card.reset();
    }

    // Level 7 opens places 0 and 1; the page shows only the pictures of open places.
    void openPlaces()
    {
        const QVariantList places = m_card->getcardinfo().toList();
        QCOMPARE(places.size(), 5);
        QCOMPARE(places.at(0).toMap().value(QStringLiteral("index")).toUInt(), 11u);
        QVERIFY(places.at(0)
                    .toMap()
                    .value(QStringLiteral("img"))
                    .toString()
                    .endsWith(QStringLiteral("/img/mic/10001_11.png")));
        QVERIFY(places.at(2).toMap().value(QStringLiteral("img")).toString().isEmpty());
        QCOMPARE(m_card->getuserinfo().toMap().value(QStringLiteral("level")).toULongLong(), 7ull);
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('.place.closed').length")).toInt(), 3);
    }

    // The array runs from its end, one task per picture, closed places skipped; each answer starts the next.
    void batchRunsReversedOnePerPicture()
    {
        const QString file = picture(QStringLiteral("a.png"), 120, 80);
        choose(file);
        m_card->commitask(QStringLiteral("[%1, {\"type\": 2, \"index\": 12}, {\"type\": 2, \"index\": 11},"
                                         " {\"type\": 2, \"index\": 13}]")
                              .arg(upload(11, file)));
        QVERIFY(m_card->batchRunning());
        QCOMPARE(EngineFixture::calls(QStringLiteral("deleteMicCardImage")), QStringList { QStringLiteral("(11)") });
        m_card->on_delete_result(11, true);
        QCOMPARE(EngineFixture::calls(QStringLiteral("deleteMicCardImage")).size(), 2);
        QCOMPARE(EngineFixture::calls(QStringLiteral("deleteMicCardImage")).last(), QStringLiteral("(12)"));
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
        // A batch runs: a second one is ignored.
        m_card->commitask(QStringLiteral("[{\"type\": 2, \"index\": 12}]"));
        QCOMPARE(EngineFixture::calls(QStringLiteral("deleteMicCardImage")).size(), 2);
        m_card->on_delete_result(12, true);
        // The upload of place 11 came before its delete in the array: only the delete ran.
        QCOMPARE(results(), QStringList { QStringLiteral("2,2,1") });
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
        QVERIFY(!m_card->batchRunning());
    }

    void uploadDoneAtOnce()
    {
        const QString file = picture(QStringLiteral("b.png"), 300, 200);
        choose(file);
        loadSimControl()->failNextCall(QStringLiteral("uploadMicCardImage"), 1);
        m_card->commitask(QStringLiteral("[%1]").arg(upload(12, file)));
        QTRY_COMPARE_WITH_TIMEOUT(results(), QStringList { QStringLiteral("1,1,1") }, 60000);
        // The cut, not the chosen file, is what goes up.
        QVERIFY(
            EngineFixture::calls(QStringLiteral("uploadMicCardImage")).first().contains(QStringLiteral("temp.png")));
    }

    void unansweredBatchTimesOut()
    {
        TestClock clock;
        clock.setSpeedUp(1000);
        m_card->commitask(QStringLiteral("[{\"type\": 2, \"index\": 11}]"));
        QVERIFY(m_card->batchRunning());
        QTRY_COMPARE_WITH_TIMEOUT(results(), QStringList { QStringLiteral("2,0,2") }, 60000);
        QVERIFY(!m_card->batchRunning());
    }

    void failedAnswerEndsTheBatch()
    {
        m_card->commitask(QStringLiteral("[{\"type\": 2, \"index\": 12}, {\"type\": 2, \"index\": 11}]"));
        m_card->on_delete_result(11, false);
        QCOMPARE(results(), QStringList { QStringLiteral("2,0,0") });
        QCOMPARE(EngineFixture::calls(QStringLiteral("deleteMicCardImage")).size(), 1);
    }

    // A picture the dialog may not read ends the batch at once as a refusal, and nothing is uploaded.
    void refusedPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not chosen") << "unchosen";
        QTest::newRow("4 MiB") << "big";
        QTest::newRow("text named .png") << "text";
        QTest::newRow("too many pixels") << "huge";
        QTest::newRow("empty cut") << "cut";
    }
    void refusedPictures()
    {
        QFETCH(QString, kind);
        QString file = picture(QStringLiteral("ok.png"), 100, 100);
        QString json = upload(11, file);
        if (kind == QLatin1String("big")) {
            QFile big(m_files.filePath(QStringLiteral("big.png")));
            QVERIFY(big.open(QIODevice::WriteOnly));
            QFile source(file);
            QVERIFY(source.open(QIODevice::ReadOnly));
            big.write(source.readAll() + QByteArray(4 * 1024 * 1024, '\0'));
            big.close();
            file = big.fileName();
            m_chooserAnswer = file;
            m_card->btn_select_file();
            json = upload(11, file);
        } else if (kind == QLatin1String("text")) {
            file = m_files.filePath(QStringLiteral("text.png"));
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture");
            text.close();
            m_chooserAnswer = file;
            m_card->btn_select_file();
            json = upload(11, file);
        } else if (kind == QLatin1String("huge")) {
            file = picture(QStringLiteral("huge.png"), 4097, 10);
            m_chooserAnswer = file;
            m_card->btn_select_file();
            json = upload(11, file);
        } else if (kind == QLatin1String("cut")) {
            choose(file);
            json = QStringLiteral(
                R"({"type": 1, "index": 11, "img": "%1", "left": 500, "top": 500, "width": 10, "height": 10})")
                       .arg(file);
        }
        halvi::test::closeBoxes();
        m_card->commitask(QStringLiteral("[%1]").arg(json));
        QTRY_COMPARE_WITH_TIMEOUT(results(), QStringList { QStringLiteral("1,0,0") }, 60000);
        QVERIFY(!m_card->batchRunning());
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
        // The box blames the file, since the client refused it.
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_MICIMG_NOT_TAKEN")) });
        halvi::test::closeBoxes();
    }

    // A JPEG cut short or with wrong bytes passes the chooser (its head is sound) but is no picture when it is cut:
    // the batch ends as a refusal of the file and nothing is uploaded, where the decoder would have sent grey.
    void brokenJpegIsNotUploaded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << halvi::test::truncatedJpeg();
        QTest::newRow("wrong bytes") << halvi::test::damagedJpeg();
    }

    void brokenJpegIsNotUploaded()
    {
        QFETCH(QByteArray, bytes);
        const QString file = m_files.filePath(QStringLiteral("broken.jpg"));
        halvi::test::writeBytes(file, bytes);
        choose(file);
        m_card->commitask(QStringLiteral("[%1]").arg(upload(11, file)));
        QTRY_COMPARE_WITH_TIMEOUT(results(), QStringList { QStringLiteral("1,0,0") }, 60000);
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_MICIMG_NOT_TAKEN")) });
        halvi::test::closeBoxes();
    }

    // The cut is read by a worker: while every worker is held the GUI keeps turning and nothing is sent; a batch
    // that times out meanwhile never sends the cut that comes in after it.
    void cutIsReadOffTheGuiThread()
    {
        const QString file = picture(QStringLiteral("card.png"), 4000, 3000);
        choose(file);
        TestClock clock;
        clock.setSpeedUp(1000);
        {
            halvi::test::PoolHold hold;
            QVERIFY(hold.holds());
            const halvi::test::GuiTurns turns;
            m_card->commitask(QStringLiteral("[%1]").arg(upload(11, file)));
            QTRY_VERIFY(turns.count() >= 50);
            QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
            // The batch's 20 s pass at a thousand times the speed.
            QTRY_COMPARE_WITH_TIMEOUT(results(), QStringList { QStringLiteral("1,0,2") }, 60000);
            halvi::test::closeBoxes();
        }
        QThreadPool::globalInstance()->waitForDone(60000);
        QCoreApplication::processEvents();
        QVERIFY(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).isEmpty());
    }

    // A picture the client takes but the engine refuses: the box says the server refused, not that the file is bad.
    void engineRefusalIsShownAsSuch()
    {
        const QString file = picture(QStringLiteral("ok.png"), 100, 100);
        choose(file);
        loadSimControl()->failNextCall(QStringLiteral("uploadMicCardImage"), -1);
        m_card->commitask(QStringLiteral("[%1]").arg(upload(11, file)));
        QTRY_COMPARE_WITH_TIMEOUT(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).size(), 1, 60000);
        QCOMPARE(results(), QStringList { QStringLiteral("1,0,0") });
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("IDS_UPLOAD_CARD_FAIL")) });
        halvi::test::closeBoxes();
    }

    // The demo world as shipped gives the demo user open places with no pictures yet, and takes an upload.
    void shippedDemoWorldTakesAnUpload()
    {
        QFile shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/data/simworld.json"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QVERIFY(EngineFixture::signedIn(QString::fromUtf8(shipped.readAll())));
        m_page.reset();
        m_card.reset(new card_widget(0, 0, 0, 0));
        m_page.reset(new PageHarness(m_card->view()));
        QVERIFY(m_page->waitLoaded());
        QVERIFY(m_page->record(QStringLiteral("on_opt_result")));
        const QVariantList places = m_card->getcardinfo().toList();
        QCOMPARE(places.size(), 5);
        const uint first = places.at(0).toMap().value(QStringLiteral("index")).toUInt();
        QVERIFY(first != 0);
        QVERIFY(places.at(0).toMap().value(QStringLiteral("img")).toString().isEmpty());
        const QString file = picture(QStringLiteral("ok.png"), 100, 100);
        choose(file);
        m_card->commitask(QStringLiteral("[%1]").arg(upload(int(first), file)));
        // The engine took the upload (its answer reaches the dialog through the room).
        QTRY_COMPARE_WITH_TIMEOUT(EngineFixture::calls(QStringLiteral("uploadMicCardImage")).size(), 1, 60000);
        QVERIFY(results().isEmpty());
        QVERIFY(m_card->batchRunning());
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // A choice over a limit is cleared at once, and the box names the limit it broke.
    void choiceOverALimitIsCleared_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("over 3 MB") << "bytes"
                                   << "IDS_MICIMGFILE_ERR";
        QTest::newRow("5000 pixels wide") << "wide"
                                          << "IDS_MICIMGSIDE_ERR";
        QTest::newRow("5000 pixels tall") << "tall"
                                          << "IDS_MICIMGSIDE_ERR";
    }
    void choiceOverALimitIsCleared()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        if (kind == QLatin1String("bytes")) {
            QFile big(m_files.filePath(QStringLiteral("large.png")));
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write(QByteArray(3 * 1024 * 1024 + 1, 'x'));
            big.close();
            m_chooserAnswer = big.fileName();
        } else {
            m_chooserAnswer = kind == QLatin1String("wide") ? picture(QStringLiteral("wide.png"), 5000, 20)
                                                            : picture(QStringLiteral("tall.png"), 20, 5000);
        }
        QCOMPARE(m_card->btn_select_file().toString(), QString());
        QVERIFY(halvi::test::waitForBox());
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(text) });
    }

    // The page shows a chosen picture whose name holds address characters, and keeps it as the place's change.
    void oddFileNamesOnThePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("hash") << "my #1.png";
        QTest::newRow("question mark") << "why?.png";
        QTest::newRow("percent") << "100%25 me.png";
        QTest::newRow("line break") << "two\nlines.png";
    }
    void oddFileNamesOnThePage()
    {
        QFETCH(QString, name);
        m_chooserAnswer = picture(name, 120, 80);
        m_page->eval(QStringLiteral("choose(0); 0"));
        QVERIFY(m_page->waitFor(QStringLiteral("places[0].change !== null")));
        QCOMPARE(m_page->eval(QStringLiteral("places[0].change.img")).toString(), m_chooserAnswer);
        QCOMPARE(m_page->eval(QStringLiteral("places[0].change.width")).toInt(), 120);
        QVERIFY(m_page->text(QStringLiteral("#status")).isEmpty());
    }

    // The page shows a chosen picture from a copy a worker reads: while every worker is held the GUI keeps turning
    // and the place waits; then it takes the picture at the file's own size. A JPEG cut short is no picture.
    void choiceIsShownFromACopyReadOffTheGuiThread()
    {
        m_chooserAnswer = picture(QStringLiteral("wide.png"), 4000, 2400);
        {
            halvi::test::PoolHold hold;
            QVERIFY(hold.holds());
            const halvi::test::GuiTurns turns;
            m_page->eval(QStringLiteral("choose(0); 0"));
            QTRY_VERIFY(turns.count() >= 50);
            QCOMPARE(m_page->eval(QStringLiteral("places[0].change === null")).toBool(), true);
            QCOMPARE(m_page->text(QStringLiteral("#status")), QStringLiteral("Reading the picture..."));
        }
        QVERIFY(m_page->waitFor(QStringLiteral("places[0].change !== null"), 60000));
        QCOMPARE(m_page->eval(QStringLiteral("places[0].change.width")).toInt(), 4000);
        QVERIFY(m_page->eval(QStringLiteral("document.querySelector('#place0 .frame').style.backgroundImage"))
                    .toString()
                    .contains(QStringLiteral("data:image/png;base64,")));
        m_chooserAnswer = m_files.filePath(QStringLiteral("short.jpg"));
        halvi::test::writeBytes(m_chooserAnswer, halvi::test::truncatedJpeg());
        m_page->eval(QStringLiteral("choose(1); 0"));
        QVERIFY(m_page->waitFor(QStringLiteral("document.getElementById('status').className === 'failed'"), 60000));
        QCOMPARE(m_page->text(QStringLiteral("#status")), QStringLiteral("That file is not a picture."));
        QCOMPARE(m_page->eval(QStringLiteral("places[1].change === null")).toBool(), true);
    }

    // A file that is no picture is refused where it is chosen, in the words of the picture dialogs: the page
    // never waits for a copy that will not come.
    void fileThatIsNoPictureIsRefusedAtTheChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named x.png") << "x.png" << QByteArray("just some text");
        QTest::newRow("empty x.jpg") << "x.jpg" << QByteArray();
        // A 1 x 1 GIF.
        QTest::newRow("GIF") << "x.gif"
                             << QByteArray::fromHex("474946383961010001008000"
                                                    "00ffffff00000021f90401000000002c00000000010001000002024401003b");
        QTest::newRow("a folder") << "folder.png" << QByteArray("folder");
    }
    void fileThatIsNoPictureIsRefusedAtTheChoice()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        m_chooserAnswer = m_files.filePath(name);
        if (bytes == "folder")
            QVERIFY(QDir().mkpath(m_chooserAnswer));
        else
            halvi::test::writeBytes(m_chooserAnswer, bytes);
        m_page->eval(QStringLiteral("choose(0); 0"));
        QVERIFY(halvi::test::waitForBox(60000));
        QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(QStringLiteral("CHANGE_IMG_NOT_PICTURE")) });
        QCOMPARE(m_page->eval(QStringLiteral("!pending[0]")).toBool(), true);
        QVERIFY(m_page->text(QStringLiteral("#status")).isEmpty());
        QVERIFY(m_card->findChildren<PictureRead *>().isEmpty());
        halvi::test::closeBoxes();
    }

    // Choices for two places in quick succession, both read while every worker is held: each place gets its own
    // picture. A newer choice for the same place drops the older one's read.
    void eachPlaceKeepsItsOwnChoice()
    {
        const QString first = picture(QStringLiteral("first.png"), 300, 180);
        const QString second = picture(QStringLiteral("second.png"), 200, 120);
        const QString dropped = picture(QStringLiteral("dropped.png"), 100, 60);
        {
            halvi::test::PoolHold hold;
            QVERIFY(hold.holds());
            m_chooserAnswer = dropped;
            m_page->eval(QStringLiteral("choose(0); 0"));
            m_chooserAnswer = first;
            m_page->eval(QStringLiteral("choose(0); 0"));
            m_chooserAnswer = second;
            m_page->eval(QStringLiteral("choose(1); 0"));
            QCOMPARE(m_card->findChildren<PictureRead *>().size(), 2);
            QCOMPARE(m_page->text(QStringLiteral("#status")), QStringLiteral("Reading the picture..."));
        }
        QVERIFY(m_page->waitFor(QStringLiteral("places[0].change !== null && places[1].change !== null"), 60000));
        QCOMPARE(m_page->eval(QStringLiteral("places[0].change.img")).toString(), first);
        QCOMPARE(m_page->eval(QStringLiteral("places[0].change.width")).toInt(), 300);
        QCOMPARE(m_page->eval(QStringLiteral("places[1].change.img")).toString(), second);
        QCOMPARE(m_page->eval(QStringLiteral("places[1].change.width")).toInt(), 200);
        QVERIFY(m_page->text(QStringLiteral("#status")).isEmpty());
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    // Pictures within the limits are taken as chosen, whatever their names hold.
    void choiceWithinTheLimitsIsKept()
    {
        choose(picture(QStringLiteral("4096.png"), 4096, 10));
        choose(picture(QStringLiteral("odd #1?%20 name.png"), 60, 60));
        QVERIFY(halvi::test::openBoxes().isEmpty());
    }

    void registryOpensIt()
    {
        registerChatWindowFactories(*registry());
        card_widget *window = registry()->showCardWnd(0, 0, 0, 0);
        QVERIFY(window);
        QCOMPARE(registry()->getWnd(QStringLiteral("card_widget")), window);
        QVERIFY(window->isModal() || window->windowModality() != Qt::NonModal);
        window->close();
        QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
    }
};

HALVI_APP_TEST_MAIN(tst_card_widget)
#include "tst_card_widget.moc"

// The report dialog on its page: what the page's report sends, the picture copy each report sends, the closes
// that send nothing, and the reports that cannot go out, which keep the dialog open with the reason.
#include "support/AppTestMain.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "chat/report_logic.h"
#include "chat/report_widget.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "framework/PeerPicture.h"
#include "zelui/TextEscapes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using halvi::test::EngineFixture;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kSofia = 20006;

QString reportWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [{"userId": 20006, "nickname": "Sofia", "micCard": {"pictures": [1, 2], "level": 12}}],
        "zones": [{"zoneId": 7, "serverId": 17, "name": "Cards",
            "groups": [{"groupId": 701, "name": "Cards", "default": true, "users": [20006]}]}]
    })");
}

// A card picture the client ships: "img/mic/20006_<n>.png".
QString cardPicture(int n)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/20006_%1.png").arg(n);
}

// The file URL of the copies' folder, as the page's helper writes it.
QString folderUrl()
{
    return QUrl::fromLocalFile(PeerPicture::folder() + QLatin1Char('/')).toString(QUrl::FullyEncoded);
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_report_widget : public QObject
{
    Q_OBJECT

    // A dialog on its loaded page, as the mic card opens it.
    report_widget *open(int index, const QString &picture)
    {
        auto *window = new report_widget(new report_logic(kSofia, uint32_t(index), 7, 701, picture));
        window->show();
        PageHarness page(window->view());
        [&] {
            QVERIFY(page.waitLoaded());
            QVERIFY(page.waitFor(QStringLiteral("typeof get_reportinfo === 'function'")));
        }();
        return window;
    }

    // Sets the page's report fields and confirms; the sendReport calls it caused. A report that went out closes
    // the window; one that could not stays open with a box of the reason's text (refusal), which is then closed
    // with the window.
    QStringList confirm(
        report_widget *window, const QString &script, bool *accepted = nullptr, const QString &refusal = QString())
    {
        PageHarness page(window->view());
        page.eval(script);
        QSignalSpy sent(window, &report_widget::sendreport);
        QPointer<report_widget> alive(window);
        window->btn_ok_click();
        if (refusal.isEmpty()) {
            [&] { QTRY_VERIFY(!alive); }();
        } else {
            [&] {
                QVERIFY(halvi::test::waitForBox());
                QCOMPARE(halvi::test::boxTexts(), QStringList { GetString(refusal) });
                QVERIFY(alive && window->isVisible());
            }();
            halvi::test::closeBoxes();
            if (alive)
                window->close();
            [&] { QTRY_VERIFY(!alive); }();
        }
        if (accepted)
            *accepted = sent.count() == 1;
        return EngineFixture::calls(QStringLiteral("sendReport"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(EngineFixture::signedIn(reportWorld()));
        QVERIFY(clientApp()->enterZone(17, 7, 0, nullptr, 0));
        QVERIFY(EngineFixture::waitIdle());
    }

    void init() { loadSimControl()->clearCallLog(); }

    void sendsThePageReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("sent");
        QTest::newRow("type as text") << "{\"type\": \"3\", \"desc\": \"spam\"}"
                                      << "3, 7, 701, \"spam\"";
        QTest::newRow("type as number, no desc") << "{\"type\": 3}"
                                                 << "0, 7, 701, \"\"";
        QTest::newRow("type not a number") << "{\"type\": \"x\", \"desc\": \"a <b> text\"}"
                                           << "0, 7, 701, \"a <b> text\"";
        QTest::newRow("no object") << "[1, 2]"
                                   << "";
        QTest::newRow("not JSON") << "nonsense"
                                  << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void sendsThePageReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, sent);
        report_widget *window = open(2, cardPicture(2));
        bool accepted = false;
        const QString script = QStringLiteral("window.get_reportinfo = function () { return %1; }; 0")
                                   .arg(report.isEmpty() ? QStringLiteral("\"\"") : QStringLiteral("'%1'").arg(report));
        const QStringList calls
            = confirm(window, script, &accepted, sent.isEmpty() ? QStringLiteral("IDS_REPORT_FAIL") : QString());
        if (sent.isEmpty()) {
            QVERIFY(calls.isEmpty());
            QVERIFY(!accepted);
            return;
        }
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().startsWith(QStringLiteral("(20006, 2, ") + sent), qPrintable(calls.first()));
        QVERIFY(calls.first().contains(QStringLiteral("temp_report.png")));
        QVERIFY(accepted);
    }

    void thePagesOwnChoicesAreSent()
    {
        report_widget *window = open(1, cardPicture(1));
        const QStringList calls = confirm(window,
            QStringLiteral("document.querySelector('input[value=\"4\"]').checked = true;"
                           "document.getElementById('desc').value = 'why'; 0"));
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().startsWith(QStringLiteral("(20006, 1, 4, 7, 701, \"why\"")), qPrintable(calls.first()));
    }

    // Each report sends its own picture, never the last one's.
    void eachReportSendsItsOwnPicture()
    {
        report_widget *first = open(1, cardPicture(1));
        QCOMPARE(digest(report_logic::reportFile()), digest(cardPicture(1)));
        confirm(first, QStringLiteral("0"));
        report_widget *second = open(2, QStringLiteral("file:///") + cardPicture(2).mid(1));
        QCOMPARE(digest(report_logic::reportFile()), digest(cardPicture(2)));
        QCOMPARE(confirm(second, QStringLiteral("0")).size(), 2);
    }

    // The page shows the client's copy of the picture it checked, never the file itself; on an empty cache the
    // copy is still being made when the page asks, and the page shows it once it is made.
    void thePageShowsTheCopyOnceMade()
    {
        const QDir copies(PeerPicture::folder());
        for (const QString &name : copies.entryList(QDir::Files))
            QVERIFY(QFile::remove(copies.filePath(name)));
        report_widget *window = open(2, cardPicture(2));
        PageHarness page(window->view());
        const QString shown = QStringLiteral("document.getElementById('picture').style.backgroundImage");
        QVERIFY2(page.waitFor(shown + QStringLiteral(".indexOf(") + QLatin1Char('"') + jsString(folderUrl())
                         + QLatin1Char('"') + QStringLiteral(") >= 0"),
                     halvi::test::MachinePace::paced(10000)),
            qPrintable(page.eval(shown).toString()));
        const QString copy = window->getimg().toString();
        QVERIFY(copy.startsWith(PeerPicture::folder() + QLatin1Char('/')));
        QVERIFY(page.eval(shown).toString().contains(QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded)));
        window->close();
    }

    // Only a card picture of the client is read: anything else leaves no copy, nothing is sent, and the dialog
    // says so instead of closing as if the report had gone out.
    void picturesOutsideTheCardFolderAreNotRead_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("elsewhere") << QStringLiteral("OUTSIDE");
        QTest::newRow("climbing out") << QCoreApplication::applicationDirPath()
                + QStringLiteral("/img/mic/../../webres/images/msgtitle.png");
        QTest::newRow("missing") << QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/none.png");
        QTest::newRow("empty") << QString();
    }
    void picturesOutsideTheCardFolderAreNotRead()
    {
        QFETCH(QString, picture);
        QTemporaryDir dir;
        if (picture == QLatin1String("OUTSIDE")) {
            picture = dir.filePath(QStringLiteral("x.png"));
            QVERIFY(QFile::copy(cardPicture(1), picture));
        }
        open(1, cardPicture(1))->close();
        QVERIFY(QFile::exists(report_logic::reportFile()));
        report_widget *window = open(1, picture);
        QVERIFY(!QFile::exists(report_logic::reportFile()));
        bool accepted = true;
        QVERIFY(confirm(window, QStringLiteral("0"), &accepted, QStringLiteral("IDS_REPORT_NO_PICTURE")).isEmpty());
        QVERIFY(!accepted);
    }

    // An engine that does not take the report leaves the dialog open with the failure, not closed as if sent.
    void anEngineRefusalKeepsTheDialog()
    {
        report_widget *window = open(1, cardPicture(1));
        loadSimControl()->failNextCall(QStringLiteral("sendReport"), 0);
        bool accepted = true;
        confirm(window, QStringLiteral("0"), &accepted, QStringLiteral("IDS_REPORT_FAIL"));
        QVERIFY(!accepted);
    }

    void theFramesCloseSendsNothing()
    {
        report_widget *window = open(1, cardPicture(1));
        QSignalSpy sent(window, &report_widget::sendreport);
        QPointer<report_widget> alive(window);
        window->close();
        QTRY_VERIFY(!alive);
        QCOMPARE(sent.count(), 0);
        QVERIFY(EngineFixture::calls(QStringLiteral("sendReport")).isEmpty());
    }
};

HALVI_APP_TEST_MAIN(tst_report_widget)
#include "tst_report_widget.moc"

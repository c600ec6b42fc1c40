// The mic card on its page: the mic state it shows, the speaker's texts, level, flowers, pictures and awards as
// the engine gives them, which picture answers and attribute notices refresh what, and the report with its
// cooldown on the application clock.
#include "support/AppTestMain.h"
#include "support/PageHarness.h"
#include "support/PictureFiles.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"

#include "RoomTestWorld.h"

#include "chat/report_widget.h"
#include "engine/include/MicCardRecord.h"
#include "engine/include/MicModeInfo.h"
#include "engine/sim/SimNotices.h"
#include "framework/GetString.h"
#include "framework/ImageGate.h"
#include "framework/PeerPicture.h"
#include "room/micard_logic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kSofia = 20006; // her card pictures 1 and 2 ship with the client
constexpr uint64_t kOmar = 20005; // a card whose third picture is not on disk

QString cardWorld()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo",
                      "location": "Lisbon", "signature": "Mine"}],
        "users": [
            {"userId": 20006, "nickname": "Sofia", "location": "Seville",
             "signature": "SIGNATURE",
             "flowers": 9, "micCard": {"pictures": [1, 2], "level": 12, "level2": 30},
             "awards": [[1, 1], [3, 1], [1, 2]]},
            {"userId": 20005, "nickname": "Omar", "micCard": {"pictures": [1, 0, 3], "level": 2},
             "awards": [[2, 2]]}
        ],
        "zones": [{"zoneId": 7, "serverId": 17, "name": "Cards", "managers": [{"userId": 10001, "identity": 6}],
            "groups": [{"groupId": 701, "name": "Cards", "appMode": 0, "default": true, "users": [20006, 20005]}]}]
    })")
        .replace(QStringLiteral("SIGNATURE"),
            QStringLiteral("\\\"); window.hacked = 1; (\\\" and a long tail that runs past its field"));
}

// A card picture of the suite's own application directory: "img/mic/20006_<n>.png".
QString cardPicture(int n)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/img/mic/20006_%1.png").arg(n);
}

// A new version of the file: its modification time moves a second on.
bool touch(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    const struct timespec times[2] = { status.st_atim, { status.st_mtim.tv_sec + 1, status.st_mtim.tv_nsec } };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

MicModeInfo mode(uint8_t kind, uint8_t open)
{
    MicModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.bytes[MicModeInfo::kModeOffset] = kind;
    info.bytes[MicModeInfo::kMicOpenOffset] = open;
    return info;
}

} // namespace

class tst_micard_logic : public QObject
{
    Q_OBJECT

    std::unique_ptr<PageHarness> m_page;
    std::unique_ptr<micard_logic> m_card;

    // The calls of a page function so far.
    int count(const char *function) { return m_page->calls(QLatin1String(function)).size(); }
    QString lastArg(const char *function, int index = 0)
    {
        const QVariantList calls = m_page->calls(QLatin1String(function));
        return calls.isEmpty() ? QStringLiteral("<none>") : calls.last().toList().value(index).toString();
    }
    // The card's pictures as last handed to the page: "number" and "path" of each, in slot order.
    QJsonArray shownPictures() { return QJsonDocument::fromJson(lastArg("on_set_images").toUtf8()).array(); }
    // The pictures on the page that loaded.
    int loadedPictures()
    {
        return m_page
            ->eval(QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('#images img'),"
                                  "function (img) { return img.complete && img.naturalWidth > 0; }).length"))
            .toInt();
    }

private slots:
    void init()
    {
        QVERIFY(EngineFixture::loadWorld(cardWorld()));
        QVERIFY(EngineFixture::signIn());
        QVERIFY(enterZone());
        m_page = std::make_unique<PageHarness>();
        m_card = std::make_unique<micard_logic>();
        m_page->view()->addJsObject(QStringLiteral("card"), m_card.get());
        QVERIFY(m_page->load(QStringLiteral("card")));
        m_card->view = m_page->view();
        for (const char *function : { "on_set_nobody", "on_set_forbid_mic", "on_set_free_mic", "on_set_use_mic",
                 "on_set_user_nick_name", "on_set_user_sign", "on_set_images", "on_set_report_status",
                 "on_set_user_award", "on_set_user_backgroud", "on_set_user_mic_level", "on_set_flower" })
            QVERIFY(m_page->record(QLatin1String(function)));
        m_card->setRoom(true, kZone, kLobby);
        // Until the group's mode record arrives the card takes the mic to be free.
        const MicModeInfo series = mode(3, 1);
        m_card->setMicMode(&series);
        EngineFixture::engine()->clearCallLog();
    }

    void cleanup()
    {
        m_card.reset();
        m_page.reset();
        QVERIFY(EngineFixture::waitIdle());
    }

    void micStates()
    {
        QCOMPARE(count("on_set_nobody"), 1);
        m_card->setChipIn(true);
        QCOMPARE(count("on_set_forbid_mic"), 1);
        m_card->setChipIn(false);
        m_card->setSpeaker(kSofia);
        QCOMPARE(count("on_set_use_mic"), 1);
        const MicModeInfo free = mode(1, 1);
        m_card->setMicMode(&free);
        QCOMPARE(count("on_set_free_mic"), 1);
        QCOMPARE(m_card->micuserid(), qulonglong(0));
        const MicModeInfo closed = mode(3, 0);
        m_card->setMicMode(&closed);
        QCOMPARE(count("on_set_forbid_mic"), 2);
    }

    void theSpeakersCard()
    {
        m_card->setSpeaker(kSofia);
        QCOMPARE(m_page->text(QStringLiteral("#nick")), QStringLiteral("Sofia"));
        QCOMPARE(m_page->text(QStringLiteral("#location")), QStringLiteral("Seville"));
        QCOMPARE(m_page->text(QStringLiteral("#level")), QStringLiteral("12"));
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("9"));
        // The signature's quotes stay text, and the text stays within its 32-unit field.
        const QString sign = m_page->text(QStringLiteral("#sign"));
        QVERIFY(sign.startsWith(QStringLiteral("\"); window.hacked = 1;")));
        QVERIFY2(sign.size() <= 32 && sign.endsWith(QStringLiteral(" and a")), qPrintable(sign));
        QVERIFY(!m_page->eval(QStringLiteral("window.hacked === 1")).toBool());
        // Both shipped pictures pass their checksum and show, in slot order, as the client's copies once they
        // are made; the report button shows.
        QTRY_COMPARE(shownPictures().size(), 2);
        const QJsonArray pictures = shownPictures();
        const QString copies = PeerPicture::folder() + QLatin1Char('/');
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(pictures.at(i)[QStringLiteral("number")].toInt(), i + 1);
            const QString path = pictures.at(i)[QStringLiteral("path")].toString();
            QVERIFY2(path.startsWith(copies), qPrintable(path));
        }
        QCOMPARE(lastArg("on_set_report_status"), QStringLiteral("true"));
        QCOMPARE(m_page->eval(QStringLiteral("document.getElementById('images').getElementsByTagName('img').length"))
                     .toInt(),
            2);
        // Two badges after the cleared row; the background once.
        QCOMPARE(count("on_set_user_award"), 3);
        QVERIFY(lastArg("on_set_user_award").endsWith(QStringLiteral("/award/heart.png")));
        QCOMPARE(count("on_set_user_backgroud"), 1);
        QVERIFY(lastArg("on_set_user_backgroud").contains(QStringLiteral("/award/")));
        // The same speaker again refreshes nothing.
        m_card->setSpeaker(kSofia);
        QCOMPARE(count("on_set_user_nick_name"), 1);
    }

    // A slot whose picture is not on disk is left out; one whose file does not match its checksum is dropped.
    void missingAndAlteredPictures()
    {
        m_card->setSpeaker(kOmar);
        QCOMPARE(lastArg("on_set_images"), QStringLiteral("[]"));
        QCOMPARE(lastArg("on_set_report_status"), QStringLiteral("false"));
        m_card->setSpeaker(kSofia);
        QTRY_COMPARE(shownPictures().size(), 2);
        // Unchanged files are not read for their checksums again.
        EngineFixture::engine()->clearCallLog();
        m_card->refresh(6, false);
        QCOMPARE(shownPictures().size(), 2);
        QCOMPARE(EngineFixture::calls(QStringLiteral("getFileCrc")), QStringList());
        // The first picture's file changed and no longer matches the card's checksum.
        QVERIFY(touch(cardPicture(1)));
        EngineFixture::engine()->failNextCall(QStringLiteral("getFileCrc"), 1);
        m_card->refresh(6, false);
        const QJsonArray pictures = shownPictures();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first()[QStringLiteral("number")].toInt(), 2);
        QCOMPARE(lastArg("on_set_report_status"), QStringLiteral("true"));
    }

    // A file larger than a card picture may be is not read for its checksum on the GUI thread, nor shown.
    void aPictureLargerThanACardTakesIsNotRead()
    {
        const QString picture = cardPicture(2);
        const QByteArray shipped = halvi::test::readBytes(picture);
        QVERIFY(halvi::test::writeSparse(picture, shipped, ImageGate::kCardLimits.bytes + 1));
        m_card->setSpeaker(kSofia);
        QTRY_COMPARE(shownPictures().size(), 1);
        QCOMPARE(shownPictures().first()[QStringLiteral("number")].toInt(), 1);
        for (const QString &call : EngineFixture::calls(QStringLiteral("getFileCrc")))
            QVERIFY2(!call.contains(QStringLiteral("20006_2")), qPrintable(call));
        QVERIFY(QFile::remove(picture));
        halvi::test::writeBytes(picture, shipped);
    }

    // The copies' folder may hold any sign in its path, in the user's cache under a home of any name: every card
    // picture shows, and a click selects the picture clicked, which a report then names.
    void anyCachePathShowsTheCardsPictures_data()
    {
        QTest::addColumn<QString>("cache"); // the cache folder's name below the suite's home
        QTest::newRow("bar") << "cache|home";
        QTest::newRow("bars and pluses") << "|a+b|+|";
        QTest::newRow("JSON's signs") << "q\"[1],{\"path\": \\x}";
        QTest::newRow("an address's signs") << "%7C #?a=b&c";
    }

    void anyCachePathShowsTheCardsPictures()
    {
        QFETCH(QString, cache);
        const QByteArray before = qgetenv("XDG_CACHE_HOME");
        const QString home = QDir::homePath();
        // The client's one instance takes its folder once: a new one for the new cache folder, and again after.
        const auto anotherCache = [](const QByteArray &folder) {
            qputenv("XDG_CACHE_HOME", folder);
            delete PeerPicture::instance();
        };
        const auto restore = qScopeGuard([&] { anotherCache(before); });
        anotherCache(QFile::encodeName(home + QLatin1Char('/') + cache));
        QVERIFY2(PeerPicture::folder().startsWith(home + QLatin1Char('/') + cache + QLatin1Char('/')),
            qPrintable(PeerPicture::folder()));

        m_card->setSpeaker(kSofia);
        QTRY_COMPARE(shownPictures().size(), 2);
        QVERIFY(shownPictures().at(1)[QStringLiteral("path")].toString().contains(cache));
        QTRY_COMPARE(loadedPictures(), 2);
        QCOMPARE(m_page->eval(QStringLiteral("document.querySelectorAll('#images img')[1].dataset.number")).toString(),
            QStringLiteral("2"));

        QVERIFY(m_page->click(QStringLiteral("#images img:nth-child(2)")));
        const QString borders = QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#images img'),"
                                               "function (img) { return img.style.borderColor; }).join(' ')");
        QTRY_COMPARE(m_page->eval(borders).toString(), QStringLiteral("rgb(200, 216, 216) rgb(222, 91, 33)"));
        QVERIFY(m_page->click(QStringLiteral("#report")));
        QTRY_VERIFY(m_card->reportWindow());
        QCOMPARE(m_card->reportWindow()->data()->index(), 2u);
        QCOMPARE(m_card->reportWindow()->data()->picture(), cardPicture(2));
        m_card->reportWindow()->close();
        QTRY_VERIFY(!m_card->reportWindow());
    }

    // A card record of somebody else changes nothing.
    void anotherUsersCardRecord()
    {
        m_card->setSpeaker(kSofia);
        const int before = count("on_set_images");
        MicCardRecord record;
        QVERIFY(clientApp()->getUserLevel(kOmar, &record));
        EngineFixture::engine()->clearCallLog();
        m_card->onMicardInfo(NoticeReader(record.bytes, int(sizeof record)));
        QCOMPARE(count("on_set_images"), before);
        QVERIFY(EngineFixture::calls(QStringLiteral("getUserLevel")).isEmpty());
    }

    void attributeCodes_data()
    {
        QTest::addColumn<uint>("count");
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<int>("cardReads");
        QTest::newRow("two picture codes read the card once") << 2u << QByteArray("\x09\x0c", 2) << 1;
        QTest::newRow("level and level tip") << 2u << QByteArray("\x0e\x10", 2) << 2;
        QTest::newRow("unknown codes") << 3u << QByteArray("\x01\x02\x03", 3) << 0;
        QTest::newRow("a count past the data") << 100000u << QByteArray("\x0e", 1) << 1;
    }

    void attributeCodes()
    {
        QFETCH(uint, count);
        QFETCH(QByteArray, codes);
        QFETCH(int, cardReads);
        m_card->setSpeaker(kSofia);
        EngineFixture::engine()->clearCallLog();
        const QByteArray block = zelsim::micUserAwardNotice(kSofia, count, codes).toBlock();
        m_card->onUserAttrChanged(NoticeReader(reinterpret_cast<const DataHead *>(block.constData())));
        QCOMPARE(EngineFixture::calls(QStringLiteral("getUserLevel")).size(), cardReads);
        const QByteArray otherBlock = zelsim::micUserAwardNotice(kOmar, count, codes).toBlock();
        m_card->onUserAttrChanged(NoticeReader(reinterpret_cast<const DataHead *>(otherBlock.constData())));
        QCOMPARE(EngineFixture::calls(QStringLiteral("getUserLevel")).size(), cardReads);
    }

    void awardsBackgroundOnlyOnChange()
    {
        m_card->setSpeaker(kOmar);
        QCOMPARE(count("on_set_user_award"), 1);
        QCOMPARE(lastArg("on_set_user_award"), QString());
        QCOMPARE(count("on_set_user_backgroud"), 1);
        m_card->refresh(9, false);
        QCOMPARE(count("on_set_user_award"), 2);
        QCOMPARE(count("on_set_user_backgroud"), 1);
    }

    void reloadRepaintsWithPictures()
    {
        m_card->setSpeaker(kSofia);
        const int before = count("on_set_images");
        QVERIFY(m_page->loadUrl(PageHarness::pageUrl(QStringLiteral("card")), true));
        QVERIFY(m_page->record(QStringLiteral("on_set_images")));
        m_card->load_finish(true);
        QCOMPARE(count("on_set_images"), 1);
        QVERIFY(before >= 1);
    }

    void flowersOfTheCardUserOnly()
    {
        m_card->setSpeaker(kSofia);
        m_card->setFlowers(kOmar, 77);
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("9"));
        m_card->setFlowers(kSofia, 77);
        QCOMPARE(m_page->text(QStringLiteral("#flowers")), QStringLiteral("77"));
    }

    void reportCooldown_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<QString>("left");
        QTest::newRow("299 s after") << 299 << QStringLiteral("1") + GetString(QStringLiteral("IDS_SECOND"));
        QTest::newRow("60 s left") << 240
                                   << QStringLiteral("1") + GetString(QStringLiteral("IDS_MINUTE"))
                + QStringLiteral("0") + GetString(QStringLiteral("IDS_SECOND"));
    }

    void reportCooldown()
    {
        QFETCH(int, elapsed);
        QFETCH(QString, left);
        halvi::test::TestClock clock;
        QSignalSpy lines(m_card.get(), &micard_logic::Chat_AppendText);
        m_card->setSpeaker(kSofia);
        m_card->sendreporthandle();
        m_card->onReportResult(0);
        lines.clear();
        clock.advance(elapsed * 1000);
        m_card->report(0, QStringLiteral("x"));
        QVERIFY(!m_card->reportWindow());
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.first().at(0).toString(), GetString(QStringLiteral("IDS_REPORT_LIMIT")).arg(left));
        QCOMPARE(lines.first().at(2).toString(), QStringLiteral("#6d9495"));
    }

    // One report window at a time; it deletes itself when closed and the card forgets it.
    void reportWindow()
    {
        m_card->setSpeaker(kSofia);
        m_card->report(1, QStringLiteral("/a.png"));
        QPointer<report_widget> window = m_card->reportWindow();
        QVERIFY(window);
        QVERIFY(window->isModal() || window->windowModality() == Qt::ApplicationModal);
        QCOMPARE(window->data()->userId(), qulonglong(kSofia));
        QCOMPARE(window->data()->zoneId(), uint32_t(kZone));
        QCOMPARE(window->data()->groupId(), qulonglong(kLobby));
        m_card->report(2, QStringLiteral("/b.png"));
        QCOMPARE(m_card->reportWindow(), window.data());
        window->close();
        QTRY_VERIFY(!window);
        QVERIFY(!m_card->reportWindow());
        m_card->report(1, QStringLiteral("/a.png"));
        QVERIFY(m_card->reportWindow());
        emit m_card->reportWindow()->sendreport();
        // The cooldown waits for the engine to accept the report.
        QCOMPARE(m_card->cooldownLeft(), 0);
        m_card->onReportResult(0);
        QCOMPARE(m_card->cooldownLeft(), micard_logic::kReportCooldown);
        m_card->setRoom(false, 0, 0);
        QTRY_VERIFY(!m_card->reportWindow());
    }

    // The engine's answer that a report arrived gives the user a confirmation line; it starts no cooldown when
    // the card sent no report.
    void reportAnswer()
    {
        QSignalSpy lines(m_card.get(), &micard_logic::Chat_AppendText);
        m_card->onReportResult(0);
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.first().at(0).toString(), GetString(QStringLiteral("IDS_REPORT_SENT")));
        QCOMPARE(lines.first().at(2).toString(), QStringLiteral("#6d9495"));
        QCOMPARE(m_card->cooldownLeft(), 0);
    }

    // A report handed to the engine holds the next one back until its answer: the window does not open again,
    // the user is told why. A refusal frees the user at once, an acceptance starts the cooldown, and a room left
    // takes the answer with it.
    void oneReportOnItsWay_data()
    {
        QTest::addColumn<int>("answer"); // -1: the room is left before any answer
        QTest::addColumn<int>("cooldown");
        QTest::newRow("accepted") << 0 << int(micard_logic::kReportCooldown);
        QTest::newRow("refused") << 1 << 0;
        QTest::newRow("room left") << -1 << 0;
    }

    void oneReportOnItsWay()
    {
        QFETCH(int, answer);
        QFETCH(int, cooldown);
        halvi::test::TestClock clock;
        m_card->setSpeaker(kSofia);
        m_card->report(1, QStringLiteral("/a.png"));
        QPointer<report_widget> window = m_card->reportWindow();
        QVERIFY(window);
        emit window->sendreport();
        window->close();
        QTRY_VERIFY(!window);

        QSignalSpy lines(m_card.get(), &micard_logic::Chat_AppendText);
        m_card->report(1, QStringLiteral("/a.png"));
        QVERIFY(!m_card->reportWindow());
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.first().at(0).toString(), GetString(QStringLiteral("IDS_REPORT_PENDING")));

        if (answer < 0) {
            m_card->setRoom(false, 0, 0);
            m_card->setRoom(true, kZone, kLobby);
            m_card->setSpeaker(kSofia);
        } else {
            m_card->onReportResult(answer);
        }
        QCOMPARE(m_card->cooldownLeft(), cooldown);
        m_card->report(1, QStringLiteral("/a.png"));
        QCOMPARE(!m_card->reportWindow(), cooldown != 0);
        if (m_card->reportWindow())
            m_card->reportWindow()->close();
    }

    void reqmicAsksTheRoom()
    {
        QSignalSpy asked(m_card.get(), &micard_logic::reqmicsignal);
        m_card->reqmic();
        QCOMPARE(asked.count(), 1);
        m_card->setSpeaker(kMe);
        m_card->setChipIn(true);
        m_card->reqmic();
        QCOMPARE(asked.count(), 1);
    }
};

HALVI_APP_TEST_MAIN(tst_micard_logic)
#include "tst_micard_logic.moc"

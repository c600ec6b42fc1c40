// The hall page object against the simulated engine: the four zone lists and their maps, the own user, the
// picture paths, the page pushes and the anchor rooms.
#include "ShellTestMain.h"

#include "tst_hallFixture.h"

#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/PeerPicture.h"
#include "shell/hall/hallLogic.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QUrl>

using namespace halltest;

using ZoneNumbers = QList<QPair<uint64_t, uint32_t>>;
using IdList = std::vector<uint64_t>;
Q_DECLARE_METATYPE(ZoneNumbers)
Q_DECLARE_METATYPE(IdList)

namespace {

QString appDir()
{
    return QCoreApplication::applicationDirPath();
}

// A file that exists for the life of the object.
class TempFile
{
public:
    explicit TempFile(const QString &path)
        : m_path(path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(path, "PNG");
    }
    ~TempFile() { QFile::remove(m_path); }

private:
    QString m_path;
};

// The data of a notice as the engine builds it.
QByteArray noticeData(zelsim::SimNotice notice)
{
    const QByteArray block = notice.toBlock();
    const int length = qFromLittleEndian<quint16>(block.constData() + 2);
    return block.mid(int(sizeof(DataHead)), length);
}

// One anchor room record of notice 1040.
QByteArray anchorRoom(uint64_t anchor, const QString &nick, uint32_t number, uint32_t zone, uint64_t group,
    const QString &groupName, uint32_t model)
{
    return noticeData(zelsim::anchorRoomListNotice({ { anchor, nick, number, zone, group, groupName, model } }));
}

QJsonArray decodedRooms(hallLogic &logic)
{
    const QString text = logic.web_get_private_custom();
    return QJsonDocument::fromJson(QByteArray::fromPercentEncoding(text.toLatin1())).array();
}

} // namespace

class tst_hallLogic : public QObject
{
    Q_OBJECT

private:
    ISimControl *m_engine = nullptr;

private slots:
    void init()
    {
        m_engine = EngineFixture::signedIn(world());
        QVERIFY(m_engine);
    }

    void cleanup() { closeBoxes(); }

    // The counts the page gets are the shipped world's own, for each of the four lists.
    void listCountsMatchTheShippedWorld()
    {
        QFile file(appDir() + QStringLiteral("/data/simworld.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray json = file.readAll();
        const QJsonObject world = QJsonDocument::fromJson(json).object();
        QJsonObject demo;
        for (const QJsonValue &a : world.value("accounts").toArray()) {
            if (a.toObject().value("account").toString() == QLatin1String("demo"))
                demo = a.toObject();
        }
        uint publicCount = 0;
        uint ownCount = 0;
        for (const QJsonValue &z : world.value("zones").toArray()) {
            publicCount += z.toObject().value("public").toBool(true) ? 1 : 0;
            ownCount += z.toObject().value("owner").toInt() == demo.value("userId").toInt() ? 1 : 0;
        }
        QVERIFY(EngineFixture::loadWorld(QString::fromUtf8(json)));
        m_engine->setAnswerDelay(0);
        QCOMPARE(clientApp()->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        EngineFixture::waitIdle();

        hallLogic logic;
        QCOMPARE(logic.get_publiczone_count(), publicCount);
        QCOMPARE(logic.get_myzone_count(), ownCount);
        QCOMPARE(logic.get_savezone_count(), uint(demo.value("savedZones").toArray().size()));
        QCOMPARE(logic.get_recentzone_count(), uint(demo.value("recentZones").toArray().size()));
        QVERIFY(logic.get_publiczone_count() > 0 && logic.get_myzone_count() > 0);
        QVERIFY(logic.get_savezone_count() > 0 && logic.get_recentzone_count() > 0);
    }

    void zoneMaps_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<uint>("zoneId");
        QTest::addColumn<QString>("descriptionKey");

        QTest::newRow("own") << "get_myzone_on_index" << 504u << "zone_desc;";
        QTest::newRow("saved") << "get_savezone_on_index" << 501u << "zone_desc;";
        QTest::newRow("recent") << "get_recentzone_on_index" << 503u << "zone_desc;";
        QTest::newRow("public") << "get_publiczone_on_index" << 501u << "zone_desc";
    }

    // The page reads the own, saved and recent lists' description under "zone_desc;" and the public
    // list's under "zone_desc"; the public list shows covers, the others the zone pictures.
    void zoneMaps()
    {
        QFETCH(QString, reader);
        QFETCH(uint, zoneId);
        QFETCH(QString, descriptionKey);

        hallLogic logic;
        QVariant answer;
        QVERIFY(QMetaObject::invokeMethod(
            &logic, reader.toLatin1().constData(), Q_RETURN_ARG(QVariant, answer), Q_ARG(uint, 0)));
        const QVariantMap map = answer.toMap();
        QCOMPARE(map.value("zoneid").toUInt(), zoneId);
        const QStringList keys { "imagepath", "zone_member", "zonename", "zoneid", descriptionKey };
        QCOMPARE(map.keys(), [&] {
            QStringList k = keys;
            k.sort();
            return k;
        }());
        const bool isPublic = descriptionKey == QLatin1String("zone_desc");
        QCOMPARE(map.value("imagepath").toString(),
            appDir() + (isPublic ? "/webres/images/room.png" : "/webres/images/hall/zoneiconbig.png"));
        if (zoneId == 501) {
            QCOMPARE(map.value("zonename").toString(), QStringLiteral("Open hall"));
            QCOMPARE(map.value(descriptionKey).toString(), QStringLiteral("Come in."));
            QCOMPARE(map.value("zone_member").toUInt(), 9u);
        }

        // Past the end of the list the page gets no map.
        QVERIFY(QMetaObject::invokeMethod(
            &logic, reader.toLatin1().constData(), Q_RETURN_ARG(QVariant, answer), Q_ARG(uint, 99)));
        QVERIFY(!answer.isValid());
    }

    void savedZoneById()
    {
        hallLogic logic;
        QCOMPARE(logic.get_myzone_on_id(501).toMap().value("zoneid").toUInt(), 501u);
        QVERIFY(!logic.get_myzone_on_id(502).isValid());
        QVERIFY(logic.is_zone_saved(501));
        QVERIFY(!logic.is_zone_saved(502));
        QCOMPARE(logic.get_zone_usernum(501), 9u);
        QCOMPARE(logic.get_zone_usernum(999), 0u);
    }

    // A picture file on disk takes the place of the hall's default as the client's copy of it, once made; a
    // picture extension that is not 1 to 8 letters and digits never becomes part of a path, even when such a file
    // exists.
    void picturePaths()
    {
        hallLogic logic;
        const QString rooms = appDir() + QStringLiteral("/img/room/");
        QCOMPARE(logic.zoneIconPath(501), appDir() + "/webres/images/hall/zoneiconbig.png");
        QCOMPARE(logic.zoneCoverPath(501), appDir() + "/webres/images/room.png");
        {
            TempFile icon(rooms + "501.png");
            TempFile cover(rooms + "501_cover.png");
            QCOMPARE(logic.zoneIconPath(501), appDir() + "/webres/images/hall/zoneiconbig.png");
            const QString copies = PeerPicture::folder() + QLatin1Char('/');
            QTRY_VERIFY(logic.zoneIconPath(501).startsWith(copies));
            QTRY_VERIFY(logic.zoneCoverPath(501).startsWith(copies));
            QVERIFY(logic.zoneIconPath(501) != logic.zoneCoverPath(501));
            QCOMPARE(logic.get_savezone_on_index(0).toMap().value("imagepath").toString(), logic.zoneIconPath(501));
            QCOMPARE(logic.get_publiczone_on_index(0).toMap().value("imagepath").toString(), logic.zoneCoverPath(501));
        }
        // A picture that is gone is not shown by its copy.
        QCOMPARE(logic.zoneIconPath(501), appDir() + "/webres/images/hall/zoneiconbig.png");
        QCOMPARE(logic.zoneCoverPath(501), appDir() + "/webres/images/room.png");
        TempFile odd(rooms + "505.../x");
        QCOMPARE(logic.zoneIconPath(505), appDir() + "/webres/images/hall/zoneiconbig.png");
        QVERIFY(logic.zonePicturePath(505).isEmpty());
        QDir(rooms + "505..").removeRecursively();
        // A zone the engine does not know has the default picture too.
        QCOMPARE(logic.zoneIconPath(999), appDir() + "/webres/images/hall/zoneiconbig.png");
    }

    void pictureExtensions_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("png") << "png" << true;
        QTest::newRow("upper and digits") << "JPG2" << true;
        QTest::newRow("eight") << "abcdefgh" << true;
        QTest::newRow("nine") << "abcdefghi" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent folder") << "../x" << false;
        QTest::newRow("separator") << "p/ng" << false;
        QTest::newRow("dot") << "tar.gz" << false;
        QTest::newRow("space") << "pn g" << false;
        QTest::newRow("letter outside ASCII") << QString::fromUtf8("p\u00e9g") << false;
    }

    void pictureExtensions()
    {
        QFETCH(QString, extension);
        QFETCH(bool, accepted);
        QCOMPARE(CZoneRecord::isPictureExtension(extension), accepted);
    }

    void ownInformation_data()
    {
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("pictureFile");
        QTest::addColumn<QString>("picture");
        QTest::newRow("male, no picture") << 1 << false << "/webres/images/hall/pic.png";
        QTest::newRow("female, no picture") << 0 << false << "/webres/images/hall/female.png";
        QTest::newRow("with picture") << 1 << true << QString();
    }

    void ownInformation()
    {
        QFETCH(int, sex);
        QFETCH(bool, pictureFile);
        QFETCH(QString, picture);

        QString text = world();
        text.replace(QStringLiteral("\"sex\": 1,"),
            QStringLiteral("\"sex\": %1, \"pictureExtension\": \"jpg\", \"pictureId\": 3,").arg(sex));
        QVERIFY(EngineFixture::loadWorld(text));
        m_engine->setAnswerDelay(0);
        QCOMPARE(clientApp()->login(0, 4, u"demo", 7, "demo123", 0, 0), 0);
        EngineFixture::waitIdle();
        std::unique_ptr<TempFile> file;
        if (pictureFile)
            file = std::make_unique<TempFile>(appDir() + "/img/user/10001.jpg");

        hallLogic logic;
        const QVariantMap me = logic.my_local_info().toMap();
        QCOMPARE(me.value("id").toULongLong(), 10001ull);
        QCOMPARE(me.value("name").toString(), QStringLiteral("Demo"));
        QCOMPARE(me.value("experience").toUInt(), 77u);
        QCOMPARE(me.value("bUserSex").toUInt(), uint(sex));
        if (pictureFile)
            QTRY_VERIFY(logic.my_local_info().toMap().value("imagepath").toString().startsWith(PeerPicture::folder()));
        else
            QCOMPARE(me.value("imagepath").toString(), appDir() + picture);
        QCOMPARE(logic.getMyUserId(), uint64_t(10001));
    }

    void nothingBeforeLogin()
    {
        QVERIFY(EngineFixture::loadWorld(world()));
        hallLogic logic;
        QVERIFY(!logic.my_local_info().isValid());
        QCOMPARE(logic.getMyUserId(), uint64_t(0));
        QCOMPARE(logic.get_myzone_count(), 0u);
    }

    // Outside a room the page still gets a map: zone 0 with the default picture.
    void currentZoneOutsideARoom()
    {
        hallLogic logic;
        const QVariantMap map = logic.get_current_zoneinfo().toMap();
        QCOMPARE(map.value("zoneid").toUInt(), 0u);
        QCOMPARE(map.value("imagepath").toString(), appDir() + "/webres/images/hall/zoneiconbig.png");
        QVERIFY(map.contains("zone_desc;"));
    }

    void zoneInformationIsReadAsUtf8()
    {
        hallLogic logic;
        const QString json = logic.property("zoneinfo_json").toString();
        QVERIFY(json.contains(QString::fromUtf8("Caf\u00e9 \u266b")));
    }

    void pageSizeWithoutAWidgetParent()
    {
        hallLogic logic;
        QCOMPARE(logic.window_width(), 1024u);
        QCOMPARE(logic.window_height(), 768u);
    }

    void baseAndErrorTexts()
    {
        hallLogic logic;
        QCOMPARE(logic.base64decode_string(AudioApplication::base64Encode(QString::fromUtf8("Caf\u00e9"))).toString(),
            QString::fromUtf8("Caf\u00e9"));
        QCOMPARE(logic.get_errcode(0x4000016), GetString("GATE_ERROR_ENTER_NEED_PASS_WORD"));
        QCOMPARE(logic.create_zone(), 0u);
    }

    void userNumbersText_data()
    {
        QTest::addColumn<ZoneNumbers>("numbers");
        QTest::addColumn<QString>("call");
        QTest::newRow("empty") << ZoneNumbers {} << "on_time_refeash_zonenum()";
        QTest::newRow("ascending zone id") << ZoneNumbers { { 5, 9 }, { 3, 7 } } << "on_time_refeash_zonenum(3:7|5:9)";
        QTest::newRow("one") << ZoneNumbers { { 4000000000u, 0 } } << "on_time_refeash_zonenum(4000000000:0)";
    }

    void userNumbersText()
    {
        QFETCH(ZoneNumbers, numbers);
        QFETCH(QString, call);
        HallOnPage view;
        QVERIFY(view.load());
        std::map<uint64_t, uint32_t> map;
        for (const auto &pair : numbers)
            map[pair.first] = pair.second;
        view.hall.logic()->on_time_refeash_zonenum(map);
        QCOMPARE(view.take(), QStringList { call });
    }

    // Texts from the engine reach the page as the literal they are: quotes, backslashes and line breaks
    // cannot end it.
    void pushedTextsStayInTheirLiteral()
    {
        HallOnPage view;
        QVERIFY(view.load());
        QByteArray zone(1628, '\0');
        zone.replace(0, 4, u32(504));
        zone.replace(4, 256, text16(QStringLiteral("A \"B\" \\ C"), 128));
        zone.replace(320, 512, text16(QStringLiteral("line\n\"two\"');alert(1);//"), 256));
        zone.replace(1612, 4, u32(3));
        ChannelInfo record;
        std::memcpy(&record, zone.constData(), sizeof record);
        view.hall.logic()->on_update_myroom_info(record);
        const QString expected = QStringLiteral("on_update_myroom_info(504,%1,line\n\"two\"');alert(1);//,3,%2)")
                                     .arg(AudioApplication::base64Encode(QStringLiteral("A \"B\" \\ C")),
                                         appDir() + "/webres/images/hall/zoneiconbig.png");
        QCOMPARE(view.take(), QStringList { expected });
    }

    void ownRoomPushes()
    {
        HallOnPage view;
        QVERIFY(view.load());
        hallLogic *logic = view.hall.logic();
        logic->on_delete_myroom(504);
        logic->update_score_grade(12);
        logic->unreadmsgcome(2);
        logic->on_roomimage_complete(505); // no usable extension: nothing
        logic->on_roomimage_complete(501); // no file: the default picture
        QCOMPARE(view.take(),
            (QStringList { "on_delete_myroom(504)", "update_score_grade(12)", "msgflash(2)",
                "on_roomimage_complete(501," + appDir() + "/webres/images/hall/zoneiconbig.png)" }));
        // A picture is pushed as the client's copy once it is made.
        TempFile icon(appDir() + QStringLiteral("/img/room/501.png"));
        logic->on_roomimage_complete(501);
        QStringList pushed;
        QTRY_VERIFY((pushed += view.take(), pushed.size() == 2));
        QCOMPARE(pushed.at(0), "on_roomimage_complete(501," + appDir() + "/webres/images/hall/zoneiconbig.png)");
        QVERIFY(pushed.at(1).startsWith("on_roomimage_complete(501," + PeerPicture::folder() + "/"));
    }

    // A second question before the answer or the time-out asks the engine nothing.
    void createQuestionOnce()
    {
        HallOnPage view;
        QVERIFY(view.load());
        m_engine->setAnswerDelay(200);
        hallLogic *logic = view.hall.logic();
        logic->query_create_zone();
        logic->query_create_zone();
        QVERIFY(logic->createQuestionPending());
        QCOMPARE(EngineFixture::calls("queryCreateZone").size(), 1);
        QCOMPARE(view.take(), QStringList { "on_show_loading(1)" });
        // The answer clears the question: the next one goes out.
        QTRY_VERIFY_WITH_TIMEOUT(!logic->createQuestionPending(), kWait);
        QCOMPARE(view.take(), QStringList { "on_show_loading(0)" });
        logic->query_create_zone();
        QCOMPARE(EngineFixture::calls("queryCreateZone").size(), 2);
        EngineFixture::waitIdle();
    }

    void anchorIdText_data()
    {
        QTest::addColumn<IdList>("ids");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << IdList {} << "";
        QTest::newRow("two, no grouping") << IdList { 5, 1000001 } << "5,1000001";
        QTest::newRow("largest") << IdList { 18446744073709551615ull } << "18446744073709551615";
    }

    void anchorIdText()
    {
        QFETCH(IdList, ids);
        QFETCH(QString, text);
        QCOMPARE(hallLogic::joinIds(ids), text);
    }

    // Rooms come back sorted by user number; the page's text is percent-encoded compact UTF-8 JSON whose
    // values are all texts, and names with quotes, percent signs and letters outside ASCII survive it.
    void anchorRoomsForThePage()
    {
        HallOnPage view;
        QVERIFY(view.load());
        const QString odd = QString::fromUtf8("\"Zo\u00eb\" 100% \u266b");
        QByteArray data = anchorRoom(7, "Seven", 30, 501, 50101, "Corner", 2)
            + anchorRoom(8, odd, 10, 501, 501, "Open hall", 1) + anchorRoom(9, "Nine", 20, 503, 503, "Club", 0);
        QByteArray storage;
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 0, data));
        QCOMPARE(view.take(), QStringList { "on_update_proom()" });

        const QString text = view.hall.logic()->web_get_private_custom();
        for (const QChar c : text)
            QVERIFY2(c.isLetterOrNumber() || QStringLiteral("-._~%").contains(c), qPrintable(text));
        const QJsonArray rooms = decodedRooms(*view.hall.logic());
        QCOMPARE(rooms.size(), 3);
        QStringList numbers;
        for (const QJsonValue &room : rooms)
            numbers << room.toObject().value("number").toString();
        QCOMPARE(numbers, (QStringList { "10", "20", "30" }));
        const QJsonObject first = rooms.at(0).toObject();
        QCOMPARE(first.value("nick").toString(), odd);
        QCOMPARE(first.value("anchor").toString(), QStringLiteral("8"));
        QCOMPARE(first.value("zid").toString(), QStringLiteral("501"));
        QCOMPARE(first.value("gid").toString(), QStringLiteral("501"));
        QCOMPARE(first.value("model").toString(), QStringLiteral("1"));
        QCOMPARE(first.value("groupname").toString(), QStringLiteral("Open hall"));

        // New numbers re-sort; one for an anchor without a room changes nothing but still updates the page.
        data = noticeData(zelsim::anchorUserNumNotice({ { 9, 5 }, { 77, 1 } }));
        view.hall.onServerMsg(C_ANCHOR_USERNUM_MSG, block(storage, 0, data));
        QCOMPARE(view.take(), QStringList { "on_update_proom()" });
        numbers.clear();
        for (const QJsonValue &room : decodedRooms(*view.hall.logic()))
            numbers << room.toObject().value("anchor").toString();
        QCOMPARE(numbers, (QStringList { "9", "8", "7" }));
    }

    void noAnchorRoomsIsAnEmptyArray()
    {
        hallLogic logic;
        QCOMPARE(logic.web_get_private_custom(), QStringLiteral("%5B%5D"));
    }

    // The counts come from the data length, clamped to the block: no record is read past it.
    void anchorCountsFollowTheDataLength()
    {
        HallOnPage view;
        QVERIFY(view.load());
        QByteArray storage;
        QByteArray data = anchorRoom(1, "A", 1, 501, 501, "G", 0) + anchorRoom(2, "B", 2, 501, 501, "G", 0);
        // A partial third record is not a record.
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 0, data + QByteArray(100, '\x01')));
        QCOMPARE(view.hall.logic()->anchorRooms().size(), size_t(2));

        // A head that claims more than the block holds: 8192 / 8 ids at most.
        DataHead *head = block(storage, 0, QByteArray(8192, '\0').replace(0, 8, u64(20003)));
        qToLittleEndian<quint16>(9000, reinterpret_cast<char *>(head) + 2);
        view.hall.onServerMsg(C_ANCHOR_IDS_NOTIFY, head);
        QCOMPARE(view.hall.logic()->anchorIds().size(), size_t(1024));
        QCOMPARE(view.hall.logic()->anchorIds().front(), uint64_t(20003));
    }

    // An empty anchor list changes nothing while none is stored; after a list, it clears the rooms once.
    void emptyAnchorList()
    {
        HallOnPage view;
        QVERIFY(view.load());
        QByteArray storage;
        view.hall.onServerMsg(C_ANCHOR_IDS_NOTIFY, block(storage, 0));
        EngineFixture::waitIdle();
        QVERIFY(EngineFixture::calls("reqAnchorRoomInfo").isEmpty());
        QVERIFY(view.take().isEmpty());

        // The engine answers with the rooms of the world's anchors.
        view.hall.onServerMsg(
            C_ANCHOR_IDS_NOTIFY, block(storage, 0, noticeData(zelsim::anchorIdsNotice({ 20003, 20001 }))));
        QCOMPARE(EngineFixture::calls("reqAnchorRoomInfo"), QStringList { "(\"20003,20001\")" });
        QTRY_COMPARE_WITH_TIMEOUT(view.hall.logic()->anchorRooms().size(), size_t(2), kWait);
        QCOMPARE(view.take(), QStringList { "on_update_proom()" });

        view.hall.onServerMsg(C_ANCHOR_IDS_NOTIFY, block(storage, 0));
        QVERIFY(view.hall.logic()->anchorRooms().empty());
        QCOMPARE(view.take(), QStringList { "on_update_proom()" });
        view.hall.onServerMsg(C_ANCHOR_IDS_NOTIFY, block(storage, 0));
        QVERIFY(view.take().isEmpty());
        QCOMPARE(EngineFixture::calls("reqAnchorRoomInfo").size(), 1);
    }

    // An answer without rooms keeps the refresh asking for them; repeated empty answers keep it asking, and
    // an answer with rooms stops it.
    void anchorReRequestIsSetNotToggled()
    {
        HallOnPage view;
        QVERIFY(view.load());
        hallLogic *logic = view.hall.logic();
        QByteArray storage;
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 0));
        QVERIFY(logic->anchorReRequest());
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 0));
        QVERIFY(logic->anchorReRequest());
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 0, anchorRoom(1, "A", 1, 501, 501, "G", 0)));
        QVERIFY(!logic->anchorReRequest());
        // A refused answer changes nothing.
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG, block(storage, 5));
        QVERIFY(!logic->anchorReRequest());
        QCOMPARE(logic->anchorRooms().size(), size_t(1));
    }

    // The hall refresh asks for the hall's numbers and for the stored rooms' numbers, in stored order.
    void refreshAsksForHallAndAnchorNumbers()
    {
        HallOnPage view;
        QVERIFY(view.load());
        hallLogic *logic = view.hall.logic();
        logic->refreshCounts();
        QCOMPARE(EngineFixture::calls("refreshHall").size(), 1);
        QVERIFY(EngineFixture::calls("reqAnchorUserNum").isEmpty());

        QByteArray storage;
        view.hall.onServerMsg(C_ANCHOR_ROOM_LIST_MSG,
            block(storage, 0,
                anchorRoom(20001, "Mira", 5, 501, 501, "G", 0) + anchorRoom(20003, "K", 1, 501, 50101, "C", 0)));
        logic->refreshCounts();
        QCOMPARE(EngineFixture::calls("reqAnchorUserNum"), QStringList { "(\"20003,20001\")" });
        EngineFixture::waitIdle();
    }
};

HALVI_SHELL_TEST_MAIN(tst_hallLogic)
#include "tst_hallLogic.moc"

/*
 * Checks how ProgramLists turns JSON text into three named lists of zones. The tests go through
 * Parse, LoadFile or ReadProgramList and then compare the names and sizes of the lists, and where
 * it matters the members of single zones. Valid JSON always gives the three lists in a fixed
 * order, with unusable parts left empty, while text that does not parse or a file that cannot be
 * read leaves the earlier lists in place. Each test makes its own ProgramLists, so no state passes
 * from one to another.
 */
#include "support/TestMain.h"
#include "tests/app/StdStringCompare.h"

#include "app/ProgramLists.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The lists stand in another order than kOrder, so the order of the result cannot come from the
// text. Two entries of myprogram are not objects. The creator is 2^53 + 1, which a double cannot
// hold, so reading it through one would give a number lower by 1.
const char kFullText[] = R"({
  "recentprogram": [
    {"zoneid": 3, "zonename": "recent"}
  ],
  "myprogram": [
    {"zoneid": 1001, "serverid": 7, "maxusernum": 300, "channelid": 12, "appmodel": 2, "blockflag": 1,
     "indentity": -4, "creator": 9007199254740993, "defaultgroup": 18446744073709551611, "zonename": "Lounge \u2605",
     "createtime": "2014-05-06", "zone_desc": "desc", "zone_img": "img.png"},
    "not a zone",
    17,
    {"zoneid": 2}
  ],
  "reserveprogram": []
})";

// Gives the names in the order in which the lists are kept, so one comparison with kOrder checks
// count, names and order together.
QStringList names(const ProgramLists &lists)
{
    QStringList result;
    for (const ProgramList &list : lists.lists())
        result << QString::fromStdString(list.name);
    return result;
}

// The counts stand in the same order as names: {2, 0, 1} means two zones in myprogram, none in
// reserveprogram and one in recentprogram.
QList<int> sizes(const ProgramLists &lists)
{
    QList<int> result;
    for (const ProgramList &list : lists.lists())
        result << int(list.zones.size());
    return result;
}

const QStringList kOrder = { "myprogram", "reserveprogram", "recentprogram" };

} // namespace

class TestProgramLists : public QObject
{
    Q_OBJECT

private slots:
    void parseReadsListsInFixedOrder();
    void parseAlwaysGivesThreeLists_data();
    void parseAlwaysGivesThreeLists();
    void zoneMemberOfWrongKindLeftEmpty_data();
    void zoneMemberOfWrongKindLeftEmpty();
    void idsReadAsTheZoneRecordReadsThem_data();
    void idsReadAsTheZoneRecordReadsThem();
    void parseErrorKeepsLists();
    void parseReplacesLists();
    void readProgramListWithoutMemberKeepsList();
    void loadFile();
    void loadFileFailures();
};

void TestProgramLists::parseReadsListsInFixedOrder()
{
    ProgramLists lists;
    QVERIFY(lists.Parse(kFullText));
    QCOMPARE(names(lists), kOrder);
    // myprogram has four entries in the text. The string and the number 17 are skipped, which
    // leaves two zones and puts {"zoneid": 2} at index 1.
    QCOMPARE(sizes(lists), QList<int>({ 2, 0, 1 }));

    const ZoneRecord &zone = lists.lists()[0].zones[0];
    QCOMPARE(zone.zoneid, 1001);
    QCOMPARE(zone.serverid, 7);
    QCOMPARE(zone.maxusernum, 300);
    QCOMPARE(zone.channelid, 12);
    QCOMPARE(zone.appmodel, 2);
    QCOMPARE(zone.blockflag, 1);
    QCOMPARE(zone.indentity, -4);
    QCOMPARE(zone.creator, uint64_t(9007199254740993ull));
    // Converting -5 to an unsigned 64-bit number gives 2^64 - 5, which is the 18446744073709551611
    // of the text.
    QCOMPARE(zone.defaultgroup, uint64_t(-5));
    QCOMPARE(zone.zonename, std::string("Lounge \xe2\x98\x85"));
    QCOMPARE(zone.createtime, std::string("2014-05-06"));
    QCOMPARE(zone.zone_desc, std::string("desc"));
    QCOMPARE(zone.zone_img, std::string("img.png"));

    // Every member is optional.
    const ZoneRecord &bare = lists.lists()[0].zones[1];
    QCOMPARE(bare.zoneid, 2);
    QCOMPARE(bare.serverid, 0);
    QCOMPARE(bare.creator, uint64_t(0));
    QCOMPARE(bare.zonename, std::string());
    QCOMPARE(lists.lists()[2].zones[0].zonename, std::string("recent"));
}

// Each text is valid JSON, so Parse must succeed even though there is nothing to take from it: an
// unknown member, members of the wrong type, or a root that is no object. In the array row the
// inner myprogram must not be found.
void TestProgramLists::parseAlwaysGivesThreeLists_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("other members") << QByteArray("{\"favourites\":[{\"zoneid\":1}]}");
    QTest::newRow("lists not arrays") << QByteArray("{\"myprogram\":{\"zoneid\":1},\"reserveprogram\":\"x\","
                                                    "\"recentprogram\":null}");
    QTest::newRow("root is an array") << QByteArray("[{\"myprogram\":[{\"zoneid\":1}]}]");
    QTest::newRow("root is a number") << QByteArray("0");
}

void TestProgramLists::parseAlwaysGivesThreeLists()
{
    QFETCH(QByteArray, text);
    ProgramLists lists;
    QVERIFY(lists.Parse(text.toStdString()));
    QCOMPARE(names(lists), kOrder);
    QCOMPARE(sizes(lists), QList<int>({ 0, 0, 0 }));
}

void TestProgramLists::zoneMemberOfWrongKindLeftEmpty_data()
{
    QTest::addColumn<QByteArray>("zone");
    // 2147483648 is one more than a 32-bit int can hold, and -2147483649 in the next row is one
    // less. They must give 0 and not a wrapped or clamped number.
    QTest::newRow("int too large") << QByteArray("{\"zoneid\":2147483648}");
    QTest::newRow("int too small") << QByteArray("{\"serverid\":-2147483649}");
    QTest::newRow("int fractional") << QByteArray("{\"maxusernum\":1.5}");
    QTest::newRow("int as string") << QByteArray("{\"channelid\":\"12\"}");
    QTest::newRow("id negative") << QByteArray("{\"creator\":-1}");
    // This is 2^64, one past the largest unsigned 64-bit value.
    QTest::newRow("id past 64-bit") << QByteArray("{\"defaultgroup\":18446744073709551616}");
    QTest::newRow("id fractional") << QByteArray("{\"defaultgroup\":0.5}");
    QTest::newRow("id as string") << QByteArray("{\"creator\":\"1\"}");
    QTest::newRow("string as number") << QByteArray("{\"zonename\":5,\"zone_img\":null}");
    QTest::newRow("string as object") << QByteArray("{\"zone_desc\":{},\"createtime\":[]}");
}

void TestProgramLists::zoneMemberOfWrongKindLeftEmpty()
{
    QFETCH(QByteArray, zone);
    ProgramLists lists;
    QVERIFY(lists.Parse("{\"reserveprogram\":[" + zone.toStdString() + "]}"));
    // The zone itself is kept, and only the member of the wrong kind stays at its default. All the
    // members are compared, as each row spoils different ones.
    QCOMPARE(sizes(lists), QList<int>({ 0, 1, 0 }));
    const ZoneRecord &read = lists.lists()[1].zones[0];
    QCOMPARE(read.zoneid, 0);
    QCOMPARE(read.serverid, 0);
    QCOMPARE(read.maxusernum, 0);
    QCOMPARE(read.channelid, 0);
    QCOMPARE(read.creator, uint64_t(0));
    QCOMPARE(read.defaultgroup, uint64_t(0));
    QCOMPARE(read.zonename, std::string());
    QCOMPARE(read.createtime, std::string());
    QCOMPARE(read.zone_desc, std::string());
    QCOMPARE(read.zone_img, std::string());
}

void TestProgramLists::idsReadAsTheZoneRecordReadsThem_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<quint64>("expected");
    QTest::newRow("zero") << QByteArray("0") << quint64(0);
    // 2^63 fits an unsigned 64-bit number but not a signed one, so a reader going through int64_t
    // would fail here. The next row is the upper end, 2^64 - 1.
    QTest::newRow("past signed 64-bit") << QByteArray("9223372036854775808") << quint64(9223372036854775808ull);
    QTest::newRow("largest") << QByteArray("18446744073709551615") << quint64(18446744073709551615ull);
    QTest::newRow("negative") << QByteArray("-5") << quint64(0);
    QTest::newRow("fractional") << QByteArray("2.5") << quint64(0);
}

// A zone the zone record writes reads back the same from a program list: both read its ids by one rule.
void TestProgramLists::idsReadAsTheZoneRecordReadsThem()
{
    QFETCH(QByteArray, id);
    QFETCH(quint64, expected);
    // One string is given to both readers, with the id in creator and in defaultgroup, so a
    // difference can only come from the way they read it.
    const std::string zone = "{\"zoneid\":1,\"creator\":" + id.toStdString() + ",\"defaultgroup\":" + id.toStdString()
        + ",\"serverid\":0,\"maxusernum\":0,\"channelid\":0,\"appmodel\":0,\"blockflag\":0,\"indentity\":0}";

    ProgramLists lists;
    QVERIFY(lists.Parse("{\"myprogram\":[" + zone + "]}"));
    const ZoneRecord &listed = lists.lists()[0].zones[0];
    QCOMPARE(listed.creator, uint64_t(expected));
    QCOMPARE(listed.defaultgroup, uint64_t(expected));

    ZInfoHelper record;
    std::string message;
    // The return value 0 is checked even for the negative and the fractional id: such an id
    // becomes 0 and does not make Decode fail.
    QCOMPARE(record.Decode(zone, message), 0);
    QCOMPARE(record.zone().creator, uint64_t(expected));
    QCOMPARE(record.zone().defaultgroup, uint64_t(expected));
}

void TestProgramLists::parseErrorKeepsLists()
{
    ProgramLists lists;
    QVERIFY(lists.Parse(kFullText));
    // The texts are an empty one, one that is cut off, one with two roots and a bare word. The
    // lists must outlast all four, so Parse may not clear them before it knows that the text is
    // valid.
    for (const char *broken : { "", "{\"myprogram\":[", "{} {}", "myprogram" })
        QVERIFY(!lists.Parse(broken));
    QCOMPARE(names(lists), kOrder);
    QCOMPARE(sizes(lists), QList<int>({ 2, 0, 1 }));
}

// A successful Parse does not merge. The second text names only reserveprogram, so the zones of
// the other two lists disappear and the sizes go from {2, 0, 1} to {0, 1, 0}.
void TestProgramLists::parseReplacesLists()
{
    ProgramLists lists;
    QVERIFY(lists.Parse(kFullText));
    QVERIFY(lists.Parse("{\"reserveprogram\":[{\"zoneid\":8}]}"));
    QCOMPARE(names(lists), kOrder);
    QCOMPARE(sizes(lists), QList<int>({ 0, 1, 0 }));
    QCOMPARE(lists.lists()[1].zones[0].zoneid, 8);
}

// Called directly, ReadProgramList leaves the zones alone when the document has no member of the
// list's name. Parse differs in its result: it empties a list the text leaves out.
void TestProgramLists::readProgramListWithoutMemberKeepsList()
{
    ProgramList list;
    list.name = "myprogram";
    list.zones.resize(2);
    rapidjson::Document document;
    document.Parse("{\"recentprogram\":[]}");
    ReadProgramList(document, list);
    QCOMPARE(int(list.zones.size()), 2);

    // When the member is there, its zones replace the old ones: the two placeholders give way to
    // one zone and do not add up to three.
    document.Parse("{\"myprogram\":[{\"zoneid\":4}]}");
    ReadProgramList(document, list);
    QCOMPARE(int(list.zones.size()), 1);
    QCOMPARE(list.zones[0].zoneid, 4);
}

void TestProgramLists::loadFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("programs.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kFullText);
    // Closing flushes the buffered text to the disk. Without it LoadFile could find the file empty
    // or cut short.
    file.close();

    ProgramLists lists;
    QVERIFY(lists.LoadFile(path));
    QCOMPARE(names(lists), kOrder);
    QCOMPARE(sizes(lists), QList<int>({ 2, 0, 1 }));
}

void TestProgramLists::loadFileFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ProgramLists lists;
    QVERIFY(lists.Parse(kFullText));

    QVERIFY(!lists.LoadFile(dir.filePath("missing.json")));
    // A folder exists at this path but cannot be read as a file, so it must count as a failure
    // just like the missing one.
    QVERIFY(!lists.LoadFile(dir.path()));

    const QString broken = dir.filePath("broken.json");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"myprogram\":[");
    file.close();
    QVERIFY(!lists.LoadFile(broken));

    const QString unreadable = dir.filePath("unreadable.json");
    QFile locked(unreadable);
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.write("{}");
    locked.close();
    // Only the right to write is left, so opening the file for reading fails for an ordinary user.
    QVERIFY(locked.setPermissions(QFileDevice::WriteOwner));
    // A process running as root can open the file all the same. The test tries it first and only
    // warns in that case, as LoadFile would rightly succeed.
    if (QFile(unreadable).open(QIODevice::ReadOnly))
        QWARN("running with rights that ignore file permissions; the unreadable case is not exercised");
    else
        QVERIFY(!lists.LoadFile(unreadable));

    // The sizes are those of the Parse at the start, so none of the failed loads has touched the
    // lists.
    QCOMPARE(sizes(lists), QList<int>({ 2, 0, 1 }));
}

HALVI_TEST_MAIN(TestProgramLists)
#include "tst_ProgramLists.moc"

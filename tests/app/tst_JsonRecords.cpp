/*
 * Tests the three concrete records, OptionWriter, OptionHelper and ZInfoHelper, through the Encode
 * and Decode they share. The exact encoded text fixes member names and order, and decoding that
 * text must restore the same values. In these records the strings are optional and the numbers
 * required, and a failure ends the reading at that member, so earlier ones stay changed. Several
 * tests therefore give the record known start values and check which of them survive.
 */
#include "support/TestMain.h"
#include "tests/app/StdStringCompare.h"

#include "app/OptionHelper.h"
#include "app/OptionWriter.h"
#include "app/ZInfoHelper.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// The comparison with std::string operands relies on the helper header included above. Test bodies
// follow below in the order of these declarations.
class TestJsonRecords : public QObject
{
    Q_OBJECT

private slots:
    void optionWriterWithoutVersion();
    void optionWriterNotJson();
    void optionWriterNonObjectRoot_data();
    void optionWriterNonObjectRoot();
    void optionWriterVersion_data();
    void optionWriterVersion();
    void optionWriterStringsOptional();
    void optionWriterNonStringStopsReading();
    void optionWriterEncodeAndDecode();
    void optionHelperEncodeAndDecode();
    void zInfoHelperEncodeOrder();
    void zInfoHelperRoundTrip();
    void zInfoHelperRequiredMembers_data();
    void zInfoHelperRequiredMembers();
    void zInfoHelperStringsOptional();

private:
    static std::string zoneJsonWithout(const char *key);
};

void TestJsonRecords::optionWriterWithoutVersion()
{
    OptionWriter option("", "", 0);
    std::string message;
    // The result is 2, yet both strings have been taken over, because they are read before
    // version. A caller must not assume that a failed Decode left the record alone.
    QCOMPARE(option.Decode("{\"LastloginName\":\"alice\",\"LastloginPwd\":\"secret\"}", message), 2);
    QCOMPARE(message, std::string("json has not a member of version"));
    QCOMPARE(option.lastloginName(), std::string("alice"));
    QCOMPARE(option.lastloginPwd(), std::string("secret"));
    QCOMPARE(option.version(), 0u);
}

// Invalid JSON is found before any member is read, so all three constructor values remain.
void TestJsonRecords::optionWriterNotJson()
{
    OptionWriter option("name", "pwd", 1);
    std::string message;
    QCOMPARE(option.Decode("LastloginName=alice", message), 1);
    QCOMPARE(message, std::string("json obj has parse error"));
    QCOMPARE(option.lastloginName(), std::string("name"));
    QCOMPARE(option.lastloginPwd(), std::string("pwd"));
    QCOMPARE(option.version(), 1u);
}

void TestJsonRecords::optionWriterNonObjectRoot_data()
{
    QTest::addColumn<QByteArray>("text");
    // Holds the member names as array elements, which must not count as members.
    QTest::newRow("array") << QByteArray("[\"LastloginName\",\"version\",1]");
    QTest::newRow("number") << QByteArray("1");
    QTest::newRow("string") << QByteArray("\"version\"");
    QTest::newRow("null") << QByteArray("null");
}

void TestJsonRecords::optionWriterNonObjectRoot()
{
    // Valid JSON that is not an object has no members: the required version is missing.
    QFETCH(QByteArray, text);
    OptionWriter option("name", "pwd", 1);
    std::string message;
    QCOMPARE(option.Decode(text.toStdString(), message), 2);
    QCOMPARE(message, std::string("json has not a member of version"));
    QCOMPARE(option.lastloginName(), std::string("name"));
    QCOMPARE(option.version(), 1u);
}

void TestJsonRecords::optionWriterVersion_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<uint>("expected");
    QTest::newRow("0") << QByteArray("0") << 0u;
    QTest::newRow("1") << QByteArray("1") << 1u;
    QTest::newRow("largest") << QByteArray("4294967295") << 4294967295u;
    // From here on the values are no unsigned 32-bit integers. Each gives version 0 and still a
    // successful Decode.
    QTest::newRow("-1") << QByteArray("-1") << 0u;
    QTest::newRow("1.5") << QByteArray("1.5") << 0u;
    // Equal to 1 in value, but the decimal point makes the parser store a floating-point number,
    // so it is not accepted as an integer.
    QTest::newRow("1.0") << QByteArray("1.0") << 0u;
    QTest::newRow("string 1") << QByteArray("\"1\"") << 0u;
    QTest::newRow("too large") << QByteArray("4294967296") << 0u;
    QTest::newRow("true") << QByteArray("true") << 0u;
    QTest::newRow("null") << QByteArray("null") << 0u;
}

void TestJsonRecords::optionWriterVersion()
{
    QFETCH(QByteArray, value);
    QFETCH(uint, expected);
    // Starts at 7, so an expected 0 proves that version was reset and not just left alone.
    OptionWriter option("", "", 7);
    std::string message;
    QCOMPARE(option.Decode("{\"LastloginName\":\"n\",\"version\":" + value.toStdString() + "}", message), 0);
    QCOMPARE(option.version(), expected);
    QCOMPARE(option.lastloginName(), std::string("n"));
}

// Absent strings keep the values from the constructor, and the call still succeeds because version
// is present.
void TestJsonRecords::optionWriterStringsOptional()
{
    OptionWriter option("name", "pwd", 0);
    std::string message = "untouched";
    QCOMPARE(option.Decode("{\"version\":1}", message), 0);
    QCOMPARE(option.lastloginName(), std::string("name"));
    QCOMPARE(option.lastloginPwd(), std::string("pwd"));
    QCOMPARE(option.version(), 1u);
}

void TestJsonRecords::optionWriterNonStringStopsReading()
{
    // "LastloginPwd" is read first; its failure leaves the name and version unread.
    OptionWriter option("name", "pwd", 3);
    std::string message;
    // The name comes first in the text, yet it stays unread: the order of the reader counts, not
    // that of the text.
    QCOMPARE(option.Decode("{\"LastloginName\":\"new\",\"LastloginPwd\":12,\"version\":1}", message), 2);
    QCOMPARE(message, std::string("LastloginPwd is not a string"));
    QCOMPARE(option.lastloginName(), std::string("name"));
    QCOMPARE(option.lastloginPwd(), std::string("pwd"));
    QCOMPARE(option.version(), 3u);

    // Now the password is valid and is stored before the name fails, while version is still not
    // reached and remains 3.
    QCOMPARE(option.Decode("{\"LastloginName\":false,\"LastloginPwd\":\"p2\",\"version\":1}", message), 2);
    QCOMPARE(message, std::string("LastloginName is not a string"));
    QCOMPARE(option.lastloginPwd(), std::string("p2"));
    QCOMPARE(option.version(), 3u);
}

void TestJsonRecords::optionWriterEncodeAndDecode()
{
    // Contains a non-ASCII letter, quotes and, in the password, a backslash, so both escaping and
    // its reversal are tested.
    OptionWriter option("Z\xc3\xbc"
                        "rich \"one\"",
        "p\\w", 1);
    std::string text;
    option.Encode(text);
    // The password comes before the name, the same order in which Decode reads them.
    QCOMPARE(text,
        std::string("{\"LastloginPwd\":\"p\\\\w\",\"LastloginName\":\"Z\xc3\xbc"
                    "rich \\\"one\\\"\","
                    "\"version\":1}"));

    // Starts from empty strings and 0, so matching values can only come from the decoded text.
    OptionWriter read("", "", 0);
    std::string message;
    QCOMPARE(read.Decode(text, message), 0);
    QCOMPARE(read.lastloginName(), option.lastloginName());
    QCOMPARE(read.lastloginPwd(), option.lastloginPwd());
    QCOMPARE(read.version(), 1u);
}

void TestJsonRecords::optionHelperEncodeAndDecode()
{
    OptionHelper option("bob", "pw");
    std::string text;
    option.Encode(text);
    // Here the user name is written first, the reverse of OptionWriter, and the member is called
    // LastloginUsr instead of LastloginName.
    QCOMPARE(text, std::string("{\"LastloginUsr\":\"bob\",\"LastloginPwd\":\"pw\"}"));

    OptionHelper read;
    std::string message;
    QCOMPARE(read.Decode(text, message), 0);
    QCOMPARE(read.lastloginUsr(), std::string("bob"));
    QCOMPARE(read.lastloginPwd(), std::string("pw"));

    // Both members are optional; a present one of the wrong kind is an error.
    QCOMPARE(read.Decode("{}", message), 0);
    QCOMPARE(read.lastloginUsr(), std::string("bob"));
    // The user name is read first and is already "carol" when the array in place of the password
    // ends the reading. The password keeps its value from the earlier call.
    QCOMPARE(read.Decode("{\"LastloginUsr\":\"carol\",\"LastloginPwd\":[]}", message), 2);
    QCOMPARE(message, std::string("LastloginPwd is not a string"));
    QCOMPARE(read.lastloginUsr(), std::string("carol"));
    QCOMPARE(read.lastloginPwd(), std::string("pw"));
}

namespace {

// Fills each member that the tests compare, with negative numbers and type limits among them, so
// that a wrong width or sign in one member shows up.
ZoneRecord sampleZone()
{
    ZoneRecord zone;
    zone.zoneid = 1001;
    zone.serverid = -2;
    zone.maxusernum = 500;
    zone.channelid = 2147483647;
    zone.appmodel = 3;
    zone.blockflag = 0;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int constant.
    zone.indentity = -2147483647 - 1;
    // The largest unsigned 64-bit value; it would lose digits if it passed through a
    // floating-point number.
    zone.creator = 18446744073709551615ull;
    zone.defaultgroup = 42;
    zone.zonename = "Lounge \xe2\x98\x85";
    zone.createtime = "2014-05-06 07:08:09";
    zone.zone_desc = "a \"quiet\" room";
    zone.zone_img = "http://img.example/1.png";
    return zone;
}

} // namespace

// The order of the encoded members is part of the expected result and differs from the order in
// which sampleZone fills them.
void TestJsonRecords::zInfoHelperEncodeOrder()
{
    ZInfoHelper helper(sampleZone());
    std::string text;
    helper.Encode(text);
    QCOMPARE(text,
        std::string("{\"zoneid\":1001,\"zonename\":\"Lounge \xe2\x98\x85\",\"creator\":18446744073709551615,"
                    "\"defaultgroup\":42,\"serverid\":-2,\"maxusernum\":500,\"channelid\":2147483647,"
                    "\"appmodel\":3,\"blockflag\":0,\"indentity\":-2147483648,"
                    "\"createtime\":\"2014-05-06 07:08:09\",\"zone_desc\":\"a \\\"quiet\\\" room\","
                    "\"zone_img\":\"http://img.example/1.png\"}"));
}

void TestJsonRecords::zInfoHelperRoundTrip()
{
    const ZoneRecord zone = sampleZone();
    ZInfoHelper helper(zone);
    std::string text;
    helper.Encode(text);

    ZInfoHelper read;
    std::string message;
    QCOMPARE(read.Decode(text, message), 0);
    const ZoneRecord &got = read.zone();
    // Fields are compared one at a time, so that a failure names the member that was lost or mixed
    // up.
    QCOMPARE(got.zoneid, zone.zoneid);
    QCOMPARE(got.serverid, zone.serverid);
    QCOMPARE(got.maxusernum, zone.maxusernum);
    QCOMPARE(got.channelid, zone.channelid);
    QCOMPARE(got.appmodel, zone.appmodel);
    QCOMPARE(got.blockflag, zone.blockflag);
    QCOMPARE(got.indentity, zone.indentity);
    QCOMPARE(got.creator, zone.creator);
    QCOMPARE(got.defaultgroup, zone.defaultgroup);
    QCOMPARE(got.zonename, zone.zonename);
    QCOMPARE(got.createtime, zone.createtime);
    QCOMPARE(got.zone_desc, zone.zone_desc);
    QCOMPARE(got.zone_img, zone.zone_img);
}

// Builds a text that lacks exactly one member: encodes the full sample, parses it, removes the key
// and writes it out again. Starting from Encode keeps the test data in step with the record.
std::string TestJsonRecords::zoneJsonWithout(const char *key)
{
    ZInfoHelper helper(sampleZone());
    std::string text;
    helper.Encode(text);
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    // RapidJSON fills the gap with the last member, so the order can change. That does no harm
    // here, because Decode finds members by name.
    document.RemoveMember(key);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return buffer.GetString();
}

void TestJsonRecords::zInfoHelperRequiredMembers_data()
{
    QTest::addColumn<QByteArray>("key");
    // These are the numeric members. A new number in the record belongs in this list as well as in
    // sampleZone.
    for (const char *key : { "zoneid", "creator", "defaultgroup", "serverid", "maxusernum", "channelid", "appmodel",
             "blockflag", "indentity" })
        QTest::newRow(key) << QByteArray(key);
}

void TestJsonRecords::zInfoHelperRequiredMembers()
{
    QFETCH(QByteArray, key);
    ZInfoHelper read;
    std::string message;
    // All other members are present and valid, so the message must name precisely the removed key.
    QCOMPARE(read.Decode(zoneJsonWithout(key.constData()), message), 2);
    QCOMPARE(message, "json has not a member of " + key.toStdString());
}

void TestJsonRecords::zInfoHelperStringsOptional()
{
    ZInfoHelper read;
    std::string message;
    // Leaves out one string at a time; Decode must succeed on each of the four texts.
    for (const char *key : { "zonename", "createtime", "zone_desc", "zone_img" })
        QCOMPARE(read.Decode(zoneJsonWithout(key), message), 0);
    // Most required numbers are missing here too, but the error names zonename: reading stops
    // there, right after zoneid was stored as 1.
    QCOMPARE(read.Decode("{\"zoneid\":1,\"zonename\":7}", message), 2);
    QCOMPARE(message, std::string("zonename is not a string"));
    QCOMPARE(read.zone().zoneid, 1);
}

HALVI_TEST_MAIN(TestJsonRecords)
#include "tst_JsonRecords.moc"

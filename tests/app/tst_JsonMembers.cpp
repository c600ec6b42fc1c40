/*
 * Tests the functions that put single members into a RapidJSON object and get them out again. The
 * getters treat the kinds differently: a number must be present but falls back to 0 when its value
 * does not fit, whereas a string may be absent but must be a string when it is there. Errors are
 * thrown as std::string, which thrownBy turns into a return value so that tests can compare it.
 * The table-driven tests parse a small text, run one getter on a field with a known start value,
 * and check both the error and the field.
 */
#include "support/TestMain.h"
#include "tests/app/StdStringCompare.h"

#include "app/JsonMembers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <limits>

using namespace JSON_NS;

namespace {

// Does not report a parse failure itself, so tests check HasParseError() before using the result.
// The document is moved out, as RapidJSON documents cannot be copied.
rapidjson::Document parsed(const char *text)
{
    rapidjson::Document document;
    document.Parse(text);
    return document;
}

// Writes without blanks and in stored order, so a plain string comparison also checks the order of
// the members.
std::string compact(const rapidjson::Value &value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

// Runs a member operation and returns the text it threw, or "" when it did not throw.
std::string thrownBy(const std::function<void()> &operation)
{
    // Catches std::string alone; an exception of another type passes through and is not mistaken
    // for a member error.
    try {
        operation();
    } catch (const std::string &message) {
        // A thrown empty text gets a visible substitute, since an empty return value means that
        // nothing was thrown.
        return message.empty() ? std::string("(empty message)") : message;
    }
    return std::string();
}

} // namespace

class TestJsonMembers : public QObject
{
    Q_OBJECT

private slots:
    void getNumber_data();
    void getNumber();
    void getString_data();
    void getString();
    void getFromNonObject();
    void putIntoObject();
    void putIntoNonObject_data();
    void putIntoNonObject();
};

void TestJsonMembers::getNumber_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("error");

    // An empty error column means that the getter must not throw.
    const QByteArray none;
    const QByteArray missing("json has not a member of n");
    // Each field starts at 99, so a row expecting 0 shows the field was reset.
    QTest::newRow("uint") << "uint" << QByteArray("{\"n\":7}") << "7" << none;
    QTest::newRow("uint max") << "uint" << QByteArray("{\"n\":4294967295}") << "4294967295" << none;
    // One above the largest 32-bit value, 4294967295. It must give 0, not wrap around, and it is
    // not an error.
    QTest::newRow("uint too large") << "uint" << QByteArray("{\"n\":4294967296}") << "0" << none;
    QTest::newRow("uint negative") << "uint" << QByteArray("{\"n\":-1}") << "0" << none;
    QTest::newRow("uint fractional") << "uint" << QByteArray("{\"n\":1.5}") << "0" << none;
    // A number in quotes is not converted: the field becomes 0, just as for true, null or an
    // array.
    QTest::newRow("uint string") << "uint" << QByteArray("{\"n\":\"1\"}") << "0" << none;
    QTest::newRow("uint bool") << "uint" << QByteArray("{\"n\":true}") << "0" << none;
    QTest::newRow("uint null") << "uint" << QByteArray("{\"n\":null}") << "0" << none;
    QTest::newRow("uint array") << "uint" << QByteArray("{\"n\":[1]}") << "0" << none;
    // Absence is the one case that throws, and then the field keeps its 99 instead of being reset.
    QTest::newRow("uint absent") << "uint" << QByteArray("{\"m\":1}") << "99" << missing;
    QTest::newRow("int min") << "int" << QByteArray("{\"n\":-2147483648}") << "-2147483648" << none;
    QTest::newRow("int max") << "int" << QByteArray("{\"n\":2147483647}") << "2147483647" << none;
    QTest::newRow("int too large") << "int" << QByteArray("{\"n\":2147483648}") << "0" << none;
    // One below the smallest 32-bit value, so it is reset to 0 instead of wrapping to 2147483647.
    QTest::newRow("int too small") << "int" << QByteArray("{\"n\":-2147483649}") << "0" << none;
    QTest::newRow("int fractional") << "int" << QByteArray("{\"n\":-1.5}") << "0" << none;
    QTest::newRow("int string") << "int" << QByteArray("{\"n\":\"5\"}") << "0" << none;
    QTest::newRow("int absent") << "int" << QByteArray("{}") << "99" << missing;
    QTest::newRow("uint64 max") << "uint64" << QByteArray("{\"n\":18446744073709551615}") << "18446744073709551615"
                                << none;
    // This is 2 to the power of 64, one too many for the type. The parser holds it as a
    // floating-point number, so the getter sees no unsigned integer.
    QTest::newRow("uint64 too large") << "uint64" << QByteArray("{\"n\":18446744073709551616}") << "0" << none;
    QTest::newRow("uint64 negative") << "uint64" << QByteArray("{\"n\":-1}") << "0" << none;
    QTest::newRow("uint64 fractional") << "uint64" << QByteArray("{\"n\":2.5}") << "0" << none;
    QTest::newRow("uint64 object") << "uint64" << QByteArray("{\"n\":{}}") << "0" << none;
    // The text has "N" while the getter asks for "n": names are matched with regard to case.
    QTest::newRow("uint64 absent") << "uint64" << QByteArray("{\"N\":1}") << "99" << missing;
}

void TestJsonMembers::getNumber()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QFETCH(QByteArray, error);

    const rapidjson::Document document = parsed(json.constData());
    // Confirms that the text in the row is valid, so that an error further down can only come from
    // the getter.
    QVERIFY(!document.HasParseError());
    // Holding the result as text lets one expected column serve three field types, up to the full
    // unsigned 64-bit range.
    QString value;
    std::string thrown;
    if (type == "uint") {
        uint32_t field = 99;
        thrown = thrownBy([&] { JsonGetUint(document, "n", field); });
        value = QString::number(field);
    } else if (type == "int") {
        int32_t field = 99;
        thrown = thrownBy([&] { JsonGetInt(document, "n", field); });
        value = QString::number(field);
    } else {
        uint64_t field = 99;
        thrown = thrownBy([&] { JsonGetUint64(document, "n", field); });
        value = QString::number(field);
    }
    QCOMPARE(QByteArray::fromStdString(thrown), error);
    QCOMPARE(value, expected);
}

void TestJsonMembers::getString_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("error");

    const QByteArray none;
    QTest::newRow("string") << QByteArray("{\"s\":\"text\"}") << QByteArray("text") << none;
    QTest::newRow("empty string") << QByteArray("{\"s\":\"\"}") << QByteArray() << none;
    QTest::newRow("escaped to UTF-8") << QByteArray("{\"s\":\"\\u00e9\\\"\"}") << QByteArray("\xc3\xa9\"") << none;
    // The length 3 must be given, because a QByteArray built from the literal alone would stop at
    // the zero byte. The getter has to keep the text behind it.
    QTest::newRow("embedded NUL") << QByteArray("{\"s\":\"a\\u0000b\"}") << QByteArray("a\0b", 3) << none;
    // An absent string is no error and leaves the field alone, whereas an absent number throws.
    QTest::newRow("absent keeps") << QByteArray("{\"S\":\"x\"}") << QByteArray("old") << none;
    // A present value of another kind throws and keeps the old text; the number getters would
    // reset the field without an error.
    QTest::newRow("number") << QByteArray("{\"s\":1}") << QByteArray("old") << QByteArray("s is not a string");
    QTest::newRow("null") << QByteArray("{\"s\":null}") << QByteArray("old") << QByteArray("s is not a string");
    QTest::newRow("array") << QByteArray("{\"s\":[\"x\"]}") << QByteArray("old") << QByteArray("s is not a string");
}

void TestJsonMembers::getString()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, error);

    const rapidjson::Document document = parsed(json.constData());
    QVERIFY(!document.HasParseError());
    std::string field = "old";
    const std::string thrown = thrownBy([&] { JsonGetString(document, "s", field); });
    QCOMPARE(QByteArray::fromStdString(thrown), error);
    QCOMPARE(QByteArray::fromStdString(field), expected);
}

void TestJsonMembers::getFromNonObject()
{
    // A parsed root need not be an object; it then has no members at all.
    for (const char *json : { "[\"s\", 1]", "5", "\"s\"", "null" }) {
        // Some of these roots contain "s" as an element or as the whole value. That must not be
        // taken for a member name.
        const rapidjson::Document document = parsed(json);
        QVERIFY(!document.HasParseError());
        std::string text = "old";
        QCOMPARE(thrownBy([&] { JsonGetString(document, "s", text); }), std::string());
        QCOMPARE(text, std::string("old"));
        uint32_t number = 99;
        // The required number is reported as missing, just as in an object without it, while the
        // optional string above passes silently.
        QCOMPARE(thrownBy([&] { JsonGetUint(document, "n", number); }), std::string("json has not a member of n"));
        QCOMPARE(number, 99u);
        QVERIFY(!JsonFindMember(document, "s"));
    }
}

void TestJsonMembers::putIntoObject()
{
    rapidjson::Document document;
    rapidjson::Value object(rapidjson::kObjectType);
    {
        // The text and key live only here: the document must hold copies.
        std::string text = "a\"b\xc3\xa9";
        std::string key = "s";
        JsonPutString(object, key.c_str(), text, document.GetAllocator());
        // Overwrites both strings at the same length before they go out of scope. Had the object
        // merely pointed at them, the comparison below would show x characters.
        text.assign(text.size(), 'x');
        key.assign(key.size(), 'x');
    }
    // The largest or smallest value of each type shows that none of them is narrowed or changes
    // its sign on the way.
    JsonPutUint64(object, "u64", std::numeric_limits<uint64_t>::max(), document.GetAllocator());
    JsonPutUint(object, "u", std::numeric_limits<uint32_t>::max(), document.GetAllocator());
    JsonPutInt(object, "i", std::numeric_limits<int32_t>::min(), document.GetAllocator());
    QCOMPARE(compact(object),
        std::string("{\"s\":\"a\\\"b\xc3\xa9\",\"u64\":18446744073709551615,\"u\":4294967295,\"i\":-2147483648}"));
}

void TestJsonMembers::putIntoNonObject_data()
{
    // The number selects a case in the switch of the test below; 3 is handled by its default
    // branch.
    QTest::addColumn<int>("writer");
    QTest::newRow("string") << 0;
    QTest::newRow("uint64") << 1;
    QTest::newRow("uint") << 2;
    QTest::newRow("int") << 3;
}

void TestJsonMembers::putIntoNonObject()
{
    QFETCH(int, writer);

    rapidjson::Document document;
    // Covers an array, null and a string as targets. Each must be refused, since members can be
    // added to an object only.
    for (rapidjson::Type type : { rapidjson::kArrayType, rapidjson::kNullType, rapidjson::kStringType }) {
        rapidjson::Value target(type);
        auto &allocator = document.GetAllocator();
        const std::string thrown = thrownBy([&] {
            switch (writer) {
            case 0:
                JsonPutString(target, "zone_img", "x", allocator);
                break;
            case 1:
                JsonPutUint64(target, "zone_img", 1, allocator);
                break;
            case 2:
                JsonPutUint(target, "zone_img", 1, allocator);
                break;
            default:
                JsonPutInt(target, "zone_img", 1, allocator);
                break;
            }
        });
        // The message names the key, which is how a caller can tell which member of a larger
        // record failed.
        QCOMPARE(thrown, std::string("encode error: jobj is not a obj, key is zone_img"));
        // The refused target keeps its type; null in particular is not turned into an object.
        QCOMPARE(target.GetType(), type);
    }
}

HALVI_TEST_MAIN(TestJsonMembers)
#include "tst_JsonMembers.moc"

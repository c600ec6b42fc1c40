/*
 * Checks how JsonInterface turns a record into JSON text and back, using a small subclass that
 * supplies the member writer and reader. Encode must give compact text in the order of the writer,
 * or an empty text if the writer throws. Decode returns 0 on success, 1 when the text is not valid
 * JSON and 2 when reading a member fails, with the reason in the message. Parsing comes before any
 * member is read, so a parse error leaves the record as it was, while a member error keeps
 * whatever was read before it.
 */
#include "support/TestMain.h"
#include "tests/app/StdStringCompare.h"

#include "app/JsonInterface.h"
#include "app/JsonMembers.h"

#include <new>
#include <stdexcept>

using namespace JSON_NS;

namespace {

// A record of every member kind, with switches that make its member writers and readers fail.
class SampleRecord final : public JsonInterface
{
public:
    // The first two failures apply to writeFailure and StdException to readFailure; a value set on
    // the wrong switch has no effect.
    enum Failure { NoFailure, NonObjectTarget, OutOfMemory, StdException };

    void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) override
    {
        JsonPutString(object, "text", text, allocator);
        JsonPutUint64(object, "big", big, allocator);
        // Both failures come after two members have been written, so the test can tell that
        // partial output is discarded. Putting a member into an array makes JsonPutString throw.
        if (writeFailure == NonObjectTarget) {
            rapidjson::Value list(rapidjson::kArrayType);
            JsonPutString(list, "inner", text, allocator);
        } else if (writeFailure == OutOfMemory) {
            throw std::bad_alloc();
        }
        JsonPutUint(object, "count", count, allocator);
        JsonPutInt(object, "delta", delta, allocator);
    }

    void ReadMembers(const rapidjson::Value &object) override
    {
        // The order of these calls, not the order in the JSON text, decides which members are
        // already stored when a later one fails.
        JsonGetString(object, "text", text);
        JsonGetUint64(object, "big", big);
        // Throws after text and big are read and before count and delta, using a type derived from
        // std::exception rather than the std::string the member functions throw.
        if (readFailure == StdException)
            throw std::runtime_error("reader gave up");
        JsonGetUint(object, "count", count);
        JsonGetInt(object, "delta", delta);
    }

    std::string text;
    uint64_t big = 0;
    uint32_t count = 0;
    int32_t delta = 0;
    Failure writeFailure = NoFailure;
    Failure readFailure = NoFailure;
};

} // namespace

class TestJsonInterface : public QObject
{
    Q_OBJECT

private slots:
    void encodeIsCompactInWriteOrder();
    void encodeFailureGivesEmptyText_data();
    void encodeFailureGivesEmptyText();
    void decodeReadsAllMembers();
    void decodeParseError_data();
    void decodeParseError();
    void decodeMemberErrorKeepsEarlierMembers();
    void decodeOtherExceptionIsMemberError();
    void decodeDeepNestingDoesNotCrash();
};

void TestJsonInterface::encodeIsCompactInWriteOrder()
{
    SampleRecord record;
    // The line feed and the quote must be escaped, while the three bytes of the UTF-8 character
    // pass through as they are.
    record.text = "line\nquote\" \xe4\xbd\xa0";
    record.big = 18446744073709551615ull;
    record.count = 3;
    record.delta = -12;
    // Encode must replace earlier content instead of appending to it.
    std::string text = "stale";
    record.Encode(text);
    QCOMPARE(text,
        std::string("{\"text\":\"line\\nquote\\\" \xe4\xbd\xa0\",\"big\":18446744073709551615,"
                    "\"count\":3,\"delta\":-12}"));

    // A long text outgrows the initial output buffer without loss.
    record.text.assign(100000, 'z');
    record.Encode(text);
    QCOMPARE(text, "{\"text\":\"" + record.text + "\",\"big\":18446744073709551615,\"count\":3,\"delta\":-12}");
}

void TestJsonInterface::encodeFailureGivesEmptyText_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("member into a non-object") << int(SampleRecord::NonObjectTarget);
    QTest::newRow("out of memory") << int(SampleRecord::OutOfMemory);
}

// No exception may escape Encode; the caller learns of the failure only from the empty text, which
// also replaces the stale one.
void TestJsonInterface::encodeFailureGivesEmptyText()
{
    QFETCH(int, failure);
    SampleRecord record;
    record.text = "written before the failure";
    record.writeFailure = SampleRecord::Failure(failure);
    std::string text = "stale";
    record.Encode(text);
    QCOMPARE(text, std::string());
}

void TestJsonInterface::decodeReadsAllMembers()
{
    SampleRecord record;
    std::string message = "untouched";
    QCOMPARE(
        record.Decode("{ \"delta\" : -7, \"count\":9, \"big\":5, \"text\":\"\\u4f60\", \"other\":[1,2] }", message), 0);
    QCOMPARE(record.text, std::string("\xe4\xbd\xa0"));
    QCOMPARE(record.big, uint64_t(5));
    QCOMPARE(record.count, 9u);
    QCOMPARE(record.delta, -7);

    // What Encode writes, Decode reads back.
    SampleRecord copy;
    std::string text;
    record.Encode(text);
    QCOMPARE(copy.Decode(text, message), 0);
    QCOMPARE(copy.text, record.text);
    QCOMPARE(copy.big, record.big);
    QCOMPARE(copy.count, record.count);
    QCOMPARE(copy.delta, record.delta);
}

void TestJsonInterface::decodeParseError_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray("  \n ");
    QTest::newRow("words") << QByteArray("not json");
    QTest::newRow("unterminated") << QByteArray("{\"text\":\"a\"");
    QTest::newRow("trailing comma") << QByteArray("{\"text\":\"a\",}");
    // Each half is valid by itself, but a text may hold one root value only.
    QTest::newRow("two roots") << QByteArray("{}{}");
    QTest::newRow("text after root") << QByteArray("{\"count\":1} x");
    QTest::newRow("single quotes") << QByteArray("{'count':1}");
}

// The record starts with values of its own, so the last two checks show that no reader ran.
void TestJsonInterface::decodeParseError()
{
    QFETCH(QByteArray, text);
    SampleRecord record;
    record.text = "kept";
    record.count = 4;
    std::string message = "stale";
    QCOMPARE(record.Decode(text.toStdString(), message), 1);
    QCOMPARE(message, std::string("json obj has parse error"));
    QCOMPARE(record.text, std::string("kept"));
    QCOMPARE(record.count, 4u);
}

void TestJsonInterface::decodeMemberErrorKeepsEarlierMembers()
{
    SampleRecord record;
    record.delta = 8;
    std::string message;
    // A number member of the wrong kind is set to 0 and reading goes on, so count is still stored.
    // The missing delta is what ends the call with 2, and it keeps its old 8.
    QCOMPARE(record.Decode("{\"text\":\"new\",\"big\":\"x\",\"count\":2}", message), 2);
    QCOMPARE(message, std::string("json has not a member of delta"));
    QCOMPARE(record.text, std::string("new"));
    QCOMPARE(record.big, uint64_t(0));
    QCOMPARE(record.count, 2u);
    QCOMPARE(record.delta, 8);
}

// Exceptions from the standard library get the same result code as member errors, with what() as
// the message.
void TestJsonInterface::decodeOtherExceptionIsMemberError()
{
    SampleRecord record;
    record.readFailure = SampleRecord::StdException;
    std::string message;
    QCOMPARE(record.Decode("{\"text\":\"t\",\"big\":1}", message), 2);
    QCOMPARE(message, std::string("reader gave up"));
    QCOMPARE(record.text, std::string("t"));
}

void TestJsonInterface::decodeDeepNestingDoesNotCrash()
{
    // A million nested arrays would exhaust the stack of a recursive parser.
    const size_t depth = 1000000;
    std::string text(depth, '[');
    SampleRecord record;
    std::string message;
    // Unclosed arrays are a parse error. Once closed they are valid JSON, but an array root has no
    // members: the optional text is passed over and big is the first required one to be missed.
    QCOMPARE(record.Decode(text, message), 1);
    text.append(depth, ']');
    QCOMPARE(record.Decode(text, message), 2);
    QCOMPARE(message, std::string("json has not a member of big"));
}

HALVI_TEST_MAIN(TestJsonInterface)
#include "tst_JsonInterface.moc"

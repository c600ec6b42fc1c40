/*
 * Checks Base64 encoding and decoding in fixed tables of cases, in round trips and against Qt's
 * own Base64 functions as an independent reference. Most cases go through two helpers that ask
 * CBase64 for a buffer size, append guard bytes and turn a write past that size into a marker text
 * no table expects. The stated sizes are thus tested together with the conversions that depend on
 * them. Lenient decoding skips foreign characters, while strict decoding must refuse them and
 * leave the output untouched.
 */
#include "support/TestMain.h"

#include "app/CBase64.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char kGuard = '\x7F';
const int kGuardBytes = 16;

QByteArray encodeBytes(const QByteArray &data, bool noLineBreaks)
{
    // The size includes the terminator, so even empty data gets one byte and the guard starts
    // right behind the closing zero.
    const int size = CBase64::EncodedSize(data.size());
    // Guard bytes behind the stated size show any write past it.
    QByteArray buffer(size + kGuardBytes, kGuard);
    CBase64::Encode(
        reinterpret_cast<const unsigned char *>(data.constData()), data.size(), buffer.data(), noLineBreaks);
    // The marker is returned as a value so that the caller's comparison fails and displays it.
    if (buffer.mid(size) != QByteArray(kGuardBytes, kGuard))
        return "<overrun>";
    return QByteArray(buffer.constData()); // up to the terminator
}

// The text is passed as a C string, so it ends at its first zero byte. The count may be below the
// stated size, because skipped characters are included in the size but yield no bytes.
QByteArray decodeText(const QByteArray &text, int *written = nullptr)
{
    const int size = CBase64::DecodedSize(text.constData());
    QByteArray buffer(size + kGuardBytes, kGuard);
    const int count = CBase64::Decode(text.constData(), reinterpret_cast<unsigned char *>(buffer.data()));
    if (written)
        *written = count;
    if (count > size || buffer.mid(size) != QByteArray(kGuardBytes, kGuard))
        return "<overrun>";
    return buffer.left(count);
}

// The standard text of the data with CR LF after each full line of 76 characters.
QByteArray withLineBreaks(const QByteArray &data)
{
    const QByteArray plain = data.toBase64();
    QByteArray out;
    for (int i = 0; i < plain.size(); i += 76) {
        const QByteArray line = plain.mid(i, 76);
        out += line;
        // Only a line holding 57 whole bytes gets a break, even when it is the last one. 56 bytes
        // also give 76 characters, but the line ends in '=' and stays without CR LF.
        if (line.size() == 76 && !line.endsWith('='))
            out += "\r\n";
    }
    return out;
}

// The step 37 is odd, so any 256 consecutive bytes contain each value exactly once; with seed 0
// the data runs 0, 37, 74 and so on, and 259 wraps to 3.
QByteArray bytes(int count, int seed = 0)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data += static_cast<char>((i * 37 + seed) & 0xFF);
    return data;
}

} // namespace

// Qt Test pairs each slot with the one of the same name plus _data: the latter fills the table,
// and the test then runs once per row.
class tst_CBase64 : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void encodedSize_data();
    void encodedSize();
    void decode_data();
    void decode();
    void decodeStrict_data();
    void decodeStrict();
    void decodedSize_data();
    void decodedSize();
    void decodeGroup_data();
    void decodeGroup();
    void roundTripEveryByteValue();
    void roundTripEveryLength();
    void allocZeroFilled();
};

void tst_CBase64::encode_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("noLineBreaks");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    QTest::newRow("1 byte, two fill characters") << QByteArray("f") << false << QByteArray("Zg==");
    QTest::newRow("2 bytes, one fill character") << QByteArray("fo") << false << QByteArray("Zm8=");
    QTest::newRow("3 bytes, no fill") << QByteArray("foo") << false << QByteArray("Zm9v");
    // The 24 bits split into 62, 63, 62, 63, the last two letters of the alphabet, and all three
    // bytes are negative where char is signed.
    QTest::newRow("high bits") << QByteArray("\xFB\xFF\xBF") << false << QByteArray("+/+/");

    // 57 bytes are 19 groups of 3 and so 19 * 4 = 76 characters, exactly one full line.
    const QByteArray line = bytes(57);
    const QByteArray lineText = line.toBase64();
    QVERIFY(lineText.size() == 76);
    QTest::newRow("57 bytes end with CR LF") << line << false << lineText + "\r\n";
    QTest::newRow("57 bytes without line breaks") << line << true << lineText;
    QTest::newRow("58 bytes: a line, CR LF, 4 more") << bytes(58) << false << withLineBreaks(bytes(58));
    QTest::newRow("114 bytes: two lines") << bytes(114) << false << withLineBreaks(bytes(114));
    QTest::newRow("200 bytes without line breaks") << bytes(200) << true << bytes(200).toBase64();
}

void tst_CBase64::encode()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, noLineBreaks);
    QFETCH(QByteArray, expected);

    QCOMPARE(encodeBytes(data, noLineBreaks), expected);
}

void tst_CBase64::encodedSize_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");

    QTest::newRow("0: terminator only") << 0 << 1;
    QTest::newRow("1") << 1 << 5;
    QTest::newRow("3") << 3 << 5;
    // 19 groups make 76 characters, plus 2 for CR LF and 1 for the terminator. The size does not
    // look at the fill character that suppresses the break.
    QTest::newRow("56: room for a break not written") << 56 << 79;
    QTest::newRow("57: a line and CR LF") << 57 << 79;
    QTest::newRow("58") << 58 << 83;
    QTest::newRow("negative counts as 0") << -5 << 1;
    // The text would need about 4/3 of INT_MAX characters, so the answer must be -1 and not a
    // wrapped number.
    QTest::newRow("too large for an int") << INT_MAX << -1;
}

void tst_CBase64::encodedSize()
{
    QFETCH(int, n);
    QFETCH(int, expected);

    QCOMPARE(CBase64::EncodedSize(n), expected);
}

void tst_CBase64::decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("full group") << QByteArray("Zm9v") << QByteArray("foo");
    QTest::newRow("group ending == gives 1 byte") << QByteArray("Zg==") << QByteArray("f");
    QTest::newRow("group ending = gives 2 bytes") << QByteArray("Zm8=") << QByteArray("fo");
    QTest::newRow("line break inside a group") << QByteArray("Zm\r\n9v") << QByteArray("foo");
    // '-' is skipped too, so the URL-safe alphabet is not accepted as a substitute for '+'.
    QTest::newRow("blanks and foreign characters") << QByteArray(" Z!m\t9-v ") << QByteArray("foo");
    QTest::newRow("8-bit characters skipped") << QByteArray("\xC4Zm9v\xFF") << QByteArray("foo");
    QTest::newRow("trailing 3-character group ignored") << QByteArray("Zm9vYmE") << QByteArray("foo");
    QTest::newRow("3 characters alone give nothing") << QByteArray("Zm9") << QByteArray();
    // Fill ends its own group but not the decoding, so each group adds one byte.
    QTest::newRow("padded groups one after another") << QByteArray("Zg==Zg==") << QByteArray("ff");
    QTest::newRow("lines of the encoder") << withLineBreaks(bytes(130)) << bytes(130);
    // Fill characters after a complete group form no group of their own.
    QTest::newRow("stray fill after a group") << QByteArray("Zm9v==") << QByteArray("foo");
    // Ten characters count as two whole groups, 6 bytes. Taking one off for the '=' would leave 5,
    // and the six decoded bytes would be reported as an overrun.
    QTest::newRow("stray fill after two groups") << QByteArray("Zm9v Zm9v=") << QByteArray("foofoo");
}

void tst_CBase64::decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    int written = -1;
    QCOMPARE(decodeText(text, &written), expected);
    // Checked separately because left() treats a negative count as 0, so -1 would look like a
    // correct empty result.
    QCOMPARE(written, expected.size());
}

void tst_CBase64::decodeStrict_data()
{
    QTest::addColumn<QByteArray>("text");
    // Null for a text that is refused.
    QTest::addColumn<QByteArray>("expected");

    // QByteArray("") is empty but not null. With QByteArray() this row would expect a refusal.
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("full group") << QByteArray("Zm9v") << QByteArray("foo");
    QTest::newRow("==") << QByteArray("Zg==") << QByteArray("f");
    QTest::newRow("=") << QByteArray("Zm8=") << QByteArray("fo");
    QTest::newRow("lines of the encoder") << withLineBreaks(bytes(130)) << bytes(130);
    QTest::newRow("every byte value") << bytes(256).toBase64() << bytes(256);
    QTest::newRow("blank") << QByteArray("Zm9v Zm9v") << QByteArray();
    QTest::newRow("foreign character") << QByteArray("Zm9v!") << QByteArray();
    QTest::newRow("8-bit character") << QByteArray("\xC4Zm9v") << QByteArray();
    QTest::newRow("incomplete group") << QByteArray("Zm9vYmE") << QByteArray();
    QTest::newRow("one character") << QByteArray("Z") << QByteArray();
    QTest::newRow("padding alone") << QByteArray("====") << QByteArray();
    QTest::newRow("three padding characters") << QByteArray("Z===") << QByteArray();
    // Lenient decoding accepts this same text as two bytes; strict decoding allows padding only at
    // the very end.
    QTest::newRow("padding before the end") << QByteArray("Zg==Zg==") << QByteArray();
    QTest::newRow("padding after a full group") << QByteArray("Zm9v==") << QByteArray();
    // 'h' is 33, binary 100001, and only its top two bits belong to the byte. The low four must be
    // zero, as in "Zg==", where 'g' is 32.
    QTest::newRow("bits under ==") << QByteArray("Zh==") << QByteArray();
    // '9' is 61, binary 111101, and its low two bits are unused here; "Zm8=" has 60 with both
    // clear.
    QTest::newRow("bits under =") << QByteArray("Zm9=") << QByteArray();
}

void tst_CBase64::decodeStrict()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    const int size = CBase64::DecodedSize(text.constData());
    QByteArray buffer(size + kGuardBytes, kGuard);
    const int written = CBase64::DecodeStrict(text.constData(), reinterpret_cast<unsigned char *>(buffer.data()));
    if (expected.isNull()) {
        QCOMPARE(written, -1);
        // A refusal must leave the whole buffer untouched, even for "Zm9v!", where a valid group
        // precedes the bad character. Writing while still checking would break this.
        QCOMPARE(buffer, QByteArray(size + kGuardBytes, kGuard));
    } else {
        QCOMPARE(written, expected.size());
        QCOMPARE(buffer.left(written), expected);
        QCOMPARE(buffer.mid(size), QByteArray(kGuardBytes, kGuard));
    }
}

void tst_CBase64::decodedSize_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("full group") << QByteArray("Zm9v") << 3;
    QTest::newRow("ends in =") << QByteArray("Zm8=") << 2;
    QTest::newRow("ends in ==") << QByteArray("Zg==") << 1;
    // Ten characters hold two whole groups, hence 6. With more line breaks the result becomes an
    // upper bound: two CR LF pairs count as one extra group, 3 bytes.
    QTest::newRow("line breaks count in the length") << QByteArray("Zm9vYmFy\r\n") << 6;
    QTest::newRow("trailing 3-character group") << QByteArray("Zm9vYmE") << 3;
    QTest::newRow("fill alone") << QByteArray("=") << 0;
    // Subtracting 2 for the "==" would give 1, too little for the three bytes that decoding
    // writes.
    QTest::newRow("stray fill after a group still holds the group") << QByteArray("Zm9v==") << 3;
}

void tst_CBase64::decodedSize()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);

    QCOMPARE(CBase64::DecodedSize(text.constData()), expected);
}

void tst_CBase64::decodeGroup_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("3 bytes") << QByteArray("QUJD") << QByteArray("ABC");
    QTest::newRow("2 bytes") << QByteArray("QUI=") << QByteArray("AB");
    QTest::newRow("1 byte") << QByteArray("QQ==") << QByteArray("A");
}

void tst_CBase64::decodeGroup()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, expected);

    // The filler is neither zero nor a byte of any expected result, so padding the output with
    // zeros would be noticed as well.
    unsigned char out[3] = { 0xEE, 0xEE, 0xEE };
    const int count = CBase64::DecodeGroup(group.constData(), out);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out), count), expected);
    // Nothing is written past the bytes the group holds.
    for (int i = count; i < 3; ++i)
        QCOMPARE(out[i], static_cast<unsigned char>(0xEE));
}

void tst_CBase64::roundTripEveryByteValue()
{
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);

    for (bool noLineBreaks : { false, true }) {
        const QByteArray text = encodeBytes(all, noLineBreaks);
        // 256 bytes encode to 344 characters, more than one line, so CR LF must appear exactly
        // when breaks are allowed.
        QCOMPARE(text.contains("\r\n"), !noLineBreaks);
        QCOMPARE(decodeText(text), all);
        // By default Qt's decoder skips characters outside the alphabet, so it reads the text with
        // line breaks too.
        QCOMPARE(QByteArray::fromBase64(text), all);
    }
}

void tst_CBase64::roundTripEveryLength()
{
    // The range passes three full lines, at 57, 114 and 171 bytes, with each remainder of 3 on
    // both sides. Using the length as seed also varies the content.
    for (int length = 0; length <= 180; ++length) {
        const QByteArray data = bytes(length, length);
        const QByteArray text = encodeBytes(data, false);
        QCOMPARE(text, withLineBreaks(data));
        QCOMPARE(decodeText(text), data);
    }
}

void tst_CBase64::allocZeroFilled()
{
    char *encoded = nullptr;
    const int encodedSize = CBase64::AllocEncoded(58, &encoded);
    QCOMPARE(encodedSize, CBase64::EncodedSize(58));
    QVERIFY(encoded);
    // This has to run before Encode fills the buffer. The range includes the terminator's byte.
    QVERIFY(std::all_of(encoded, encoded + encodedSize, [](char c) { return c == 0; }));
    const QByteArray data = bytes(58);
    CBase64::Encode(reinterpret_cast<const unsigned char *>(data.constData()), data.size(), encoded, false);

    unsigned char *decoded = nullptr;
    const int decodedSize = CBase64::AllocDecoded(encoded, &decoded);
    QCOMPARE(decodedSize, CBase64::DecodedSize(encoded));
    QVERIFY(decoded);
    QVERIFY(std::all_of(decoded, decoded + decodedSize, [](unsigned char c) { return c == 0; }));
    // The data is compared over the returned count, not the allocated size, since the CR LF in the
    // text counts towards the latter.
    const int written = CBase64::Decode(encoded, decoded);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(decoded), written), data);
    // Both buffers belong to the caller and are released with std::free, not delete.
    std::free(encoded);
    std::free(decoded);

    // An empty text still gets a buffer a caller can terminate.
    unsigned char *empty = nullptr;
    // A size of 0 is a valid answer here, so success shows in the pointer and not in the returned
    // number.
    QCOMPARE(CBase64::AllocDecoded("", &empty), 0);
    QVERIFY(empty);
    std::free(empty);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would not be linked in.
HALVI_TEST_MAIN(tst_CBase64)
#include "tst_CBase64.moc"

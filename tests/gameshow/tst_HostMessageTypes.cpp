/*
 * Checks the host message encoders and decoders against fixed bytes, then against each other, and
 * last against payloads that must be refused. Expected bytes are written out in hex or built by
 * hand with QDataStream, so a mistake shared by an encoder and its decoder still shows. The
 * refusal tests set the output first and look at it afterwards, because a failed decode must not
 * leave half a message behind.
 */
#include "platform/HostMessageTypes.h"

#include <QtTest>

using namespace HostMessage;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The announced cookie length is passed apart from the cookie's bytes, so that a row can make the
// two disagree.
QByteArray initPayload(qint32 announcedLength, const QByteArray &cookieBytes, const QString &gate1 = "10.0.0.1:80")
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kHostMessageStreamVersion);
    out << gate1 << QStringLiteral("10.0.0.2:81") << qint64(7) << announcedLength;
    // Written raw because operator<< for a QByteArray would put a second length in front of the
    // bytes.
    out.writeRawData(cookieBytes.constData(), cookieBytes.size());
    out << QStringLiteral("account") << QStringLiteral("group");
    return payload;
}

} // namespace

class tst_HostMessageTypes : public QObject
{
    Q_OBJECT

private slots:
    // The bytes on the wire, as both programs must write them.
    void bytes_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        // The length 5 counts the four letters and the closing NUL; with the 4 length bytes that
        // makes 9.
        QTest::newRow("close") << encodeLiteral(kQuit) << hex("00 00 00 05 71 75 69 74 00");
        QTest::newRow("full screen") << encodeBool(true) << hex("01");
        // Four bytes of start number, eight of window id, then a literal of 0x16 = 22 bytes, its
        // NUL included: 4 + 8 + 4 + 22 = 38.
        QTest::newRow("heart beat") << encodeHeartBeat(
            { 1, 0x104 }) << hex("00000001 0000000000000104 00000016") + QByteArray(kHeartBeat) + QByteArray(1, '\0');
        // 0x24 is 36 bytes, for 18 characters of two bytes each; text has no closing NUL.
        QByteArray speed = hex("00 00 00 24");
        // QDataStream writes a QString as big-endian UTF-16, so a Latin-1 character is preceded by
        // a zero byte.
        for (const char c : QByteArray(kNetSpeedTest))
            speed += QByteArray(1, '\0') + c;
        QTest::newRow("speed test") << encodeText(QString::fromLatin1(kNetSpeedTest)) << speed;
        QTest::newRow("window ids") << encodeWindowIds({ 0x0102, 0x0304 }) << hex("0000000000000102 0000000000000304");
        QTest::newRow("client window") << encodeWindowId(0x400001) << hex("0000000000400001");
        QTest::newRow("app state") << encodeInt32(4) << hex("00000004");
    }
    void bytes()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    void sizesOfTheExamples()
    {
        QCOMPARE(encodeLiteral(kQuit).size(), 9);
        QCOMPARE(encodeHeartBeat({ 1, 0x104 }).size(), 38);
        QCOMPARE(encodeText(QString::fromLatin1(kNetSpeedTest)).size(), 40);
        QCOMPARE(encodeWindowIds({ 1, 2 }).size(), 16);
    }

    void roundTrips()
    {
        Init init;
        init.gate1 = QStringLiteral("gate.example:8000");
        init.gate2 = QStringLiteral("10.1.2.3:9");
        init.cookieVersion = -3;
        // The explicit length 10 is needed because the first byte is a NUL, where a plain C string
        // would end.
        init.cookie = QByteArray("\x00\x01\xff secret", 10);
        init.accountName = QStringLiteral("名\"<");
        init.groupName = QString();
        Init read;
        QVERIFY(decodeInit(encodeInit(init), &read));
        QCOMPARE(read.gate1, init.gate1);
        QCOMPARE(read.gate2, init.gate2);
        QCOMPARE(read.cookieVersion, init.cookieVersion);
        QCOMPARE(read.cookie, init.cookie);
        QCOMPARE(read.accountName, init.accountName);
        QVERIFY(read.groupName.isEmpty());

        HeartBeat beat;
        // The id needs more than 32 bits, so a decoder that cut it down would be caught.
        QVERIFY(decodeHeartBeat(encodeHeartBeat({ 9, 0x7fffffff01 }), &beat));
        QCOMPARE(beat.startNumber, 9);
        QCOMPARE(beat.messageWindow, Q_INT64_C(0x7fffffff01));

        WindowIds ids;
        QVERIFY(decodeWindowIds(encodeWindowIds({ 5, 6 }), &ids));
        QCOMPARE(ids.flashWindow, 5);
        QCOMPARE(ids.messageWindow, 6);

        QByteArray literal;
        QVERIFY(decodeLiteral(encodeLiteral(kShowNormalize), &literal));
        QCOMPARE(literal, QByteArray(kShowNormalize));
    }

    // A payload that does not decode whole leaves the output untouched.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("cookie length -1") << initPayload(-1, QByteArray());
        QTest::newRow("cookie length 513") << initPayload(513, QByteArray(513, 'c'));
        // The decoder would take the account name's 4 length bytes as the rest of the cookie and
        // then read the name's letters as a length.
        QTest::newRow("fewer cookie bytes than announced") << initPayload(8, QByteArray(4, 'c'));
        // The sum is 64: two gates of 4 + 22 bytes, 8 for the version and 4 for the cookie length.
        // Eight cookie bytes are announced and none follow.
        QTest::newRow("ends inside the cookie") << initPayload(8, QByteArray(8, 'c')).left(4 + 22 + 22 + 8 + 4 + 4);
        QTest::newRow("short") << initPayload(4, QByteArray(4, 'c')).chopped(3);
        QTest::newRow("bytes left over") << initPayload(4, QByteArray(4, 'c')) + QByteArray(1, '\0');
        QTest::newRow("4097 bytes") << initPayload(4, QByteArray(4, 'c')) + QByteArray(4097, '\0');
        QTest::newRow("gate not ASCII") << initPayload(0, QByteArray(), QStringLiteral("网关:80"));
        // 61 letters and the 3 characters of the port make 64; the 63 in limitsThatStillDecode()
        // are still accepted.
        QTest::newRow("gate of 64 characters") << initPayload(0, QByteArray(), QString(61, 'a') + ":80");
        QTest::newRow("empty") << QByteArray();
    }
    void refusals()
    {
        QFETCH(QByteArray, payload);
        Init init;
        // The account name comes after the cookie on the wire, and this value shows whether a
        // failed decode wrote to the output.
        init.accountName = QStringLiteral("kept");
        QVERIFY(!decodeInit(payload, &init));
        QCOMPARE(init.accountName, QStringLiteral("kept"));
    }

    void limitsThatStillDecode()
    {
        Init init;
        QVERIFY(decodeInit(initPayload(512, QByteArray(512, 'c'), QString(60, 'a') + ":80"), &init));
        QCOMPARE(init.cookie.size(), 512);
        QVERIFY(decodeInit(initPayload(0, QByteArray()), &init));
        QVERIFY(init.cookie.isEmpty());
    }

    void otherRefusals()
    {
        qint64 id = 42;
        // Six bytes are too few for a 64-bit id, and the nine in the next check are one too many.
        QVERIFY(!decodeWindowId(hex("000000000000"), &id));
        QVERIFY(!decodeWindowId(hex("000000000000000100"), &id));
        QCOMPARE(id, 42);
        WindowIds ids;
        QVERIFY(!decodeWindowIds(encodeWindowIds({ 1, 2 }).left(12), &ids));
        bool flag = false;
        // A flag byte of 2 is refused, not read as true.
        QVERIFY(!decodeBool(hex("02"), &flag));
        QVERIFY(!decodeBool(QByteArray(), &flag));
        QByteArray literal;
        QVERIFY(!decodeLiteral(hex("00000004 71756974"), &literal)); // no NUL
        QVERIFY(!decodeLiteral(hex("00000006 7175697400"), &literal)); // short
        QString text;
        QVERIFY(!decodeText(hex("00000003 004100"), &text)); // odd byte count
        // An encoder reports data over the limit by returning an empty array; here the cookie is
        // one byte above 512.
        QVERIFY(!encodeInit({ QString(), QString(), 0, QByteArray(513, 'c'), QString(), QString() }).size());
    }
};

QTEST_GUILESS_MAIN(tst_HostMessageTypes)

#include "tst_HostMessageTypes.moc"

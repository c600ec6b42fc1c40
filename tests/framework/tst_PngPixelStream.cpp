// A PNG as the picture's decoder gets it: the chunks of the picture and of how its pixels look are handed on, the
// others (texts above all, which the PNG library inflates before it tells the size) are left out unread, a colour
// profile only when it inflates within the bound, and a file whose chunks do not fit it breaks the stream.
#include "framework/PngPixelStream.h"

#include "support/PictureFiles.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

namespace {

// A file in memory that counts the bytes read from it.
class CountingFile : public QBuffer
{
public:
    // QBuffer refuses setData while it is open, so the bytes go in first. Unbuffered sends a read
    // straight to readData with the size asked for, so no read-ahead is counted.
    explicit CountingFile(const QByteArray &bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 bytesRead = 0;

protected:
    // Counts the bytes delivered, not those asked for; a failed read gives a negative value, which
    // qMax keeps out of the sum. Data passed over by a seek does not come through here and so
    // stays uncounted.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 got = QBuffer::readData(data, maxSize);
        bytesRead += qMax<qint64>(0, got);
        return got;
    }
};

// The types of the chunks of a PNG's bytes, in order.
QList<QByteArray> chunkTypes(const QByteArray &png)
{
    QList<QByteArray> types;
    // The first chunk follows the 8 signature bytes. A chunk is 4 bytes of length, 4 of type, the
    // data and 4 of checksum, so a head with 13 data bytes at 8 puts the next chunk at 8 + 12 + 13
    // = 33. Lengths are taken as they stand, so the input must be well formed.
    for (int at = 8; at + 12 <= png.size();) {
        types.append(png.mid(at + 4, 4));
        at += 12 + int(qFromBigEndian<quint32>(png.constData() + at));
    }
    return types;
}

// Overwrites the big-endian length in the chunk's first four bytes. The PNG checksum covers type
// and data but not the length, so nothing else about the chunk becomes wrong. The chunk comes by
// value and the caller's stays whole.
QByteArray withLength(QByteArray chunk, quint32 length)
{
    qToBigEndian(length, chunk.data());
    return chunk;
}

// The reference for both pixel tests. RGB32 on both sides compares colours alone, whatever format
// the decoder picks.
QImage plainPicture()
{
    QImage picture;
    picture.loadFromData(halvi::test::pngWith(QByteArray()), "PNG");
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_PngPixelStream : public QObject
{
    Q_OBJECT

private slots:
    void handsOnWhatThePixelsNeed_data()
    {
        using namespace halvi::test;
        QTest::addColumn<QByteArray>("chunks");
        QTest::addColumn<QByteArray>("trailing");
        QTest::addColumn<QList<QByteArray>>("leftOut");
        QTest::addColumn<qint64>("profileBytes");
        const QByteArray text = pngChunk("tEXt", "Title\0a picture");
        const QByteArray small = iccProfile();
        const QByteArray profile = pngProfile(small);
        // One bit flipped in the last byte, which belongs to the checksum: the profile itself
        // still inflates, so only the checksum can be the reason to leave it out.
        QByteArray wrongChecksum = profile;
        wrongChecksum[wrongChecksum.size() - 1] = char(wrongChecksum.at(wrongChecksum.size() - 1) ^ 1);
        // The lengths are given because these bytes contain NULs, at which a plain literal would
        // end.
        const QByteArray looks = pngChunk("gAMA", QByteArray("\x00\x00\xB1\x8F", 4))
            + pngChunk("pHYs", QByteArray("\x00\x00\x0B\x13\x00\x00\x0B\x13\x01", 9))
            + pngChunk("tRNS", QByteArray(6, '\0'));
        const qint64 none = 0;
        QTest::newRow("nothing more") << QByteArray() << QByteArray() << QList<QByteArray>() << none;
        QTest::newRow("texts of every kind, a time and Exif")
            << text + pngCompressedText(1000) + pngChunk("iTXt", "Title\0\0\0\0\0a picture")
                + pngChunk("tIME", QByteArray(7, '\1')) + pngChunk("eXIf", "MM\0*")
            << QByteArray() << QList<QByteArray> { "tEXt", "zTXt", "iTXt", "tIME", "eXIf" } << none;
        QTest::newRow("texts after the data")
            << QByteArray() << pngCompressedText(1000) + text << QList<QByteArray> { "zTXt", "tEXt" } << none;
        QTest::newRow("transparency, gamma and density") << looks << QByteArray() << QList<QByteArray>() << none;
        QTest::newRow("the sRGB profile") << profile << QByteArray() << QList<QByteArray>() << qint64(small.size());
        QTest::newRow("a profile over the bound") << pngProfile(iccProfile(PngPixelStream::kProfileBytes + 1))
                                                  << QByteArray() << QList<QByteArray> { "iCCP" } << none;
        QTest::newRow("a profile of a wrong checksum")
            << wrongChecksum << QByteArray() << QList<QByteArray> { "iCCP" } << none;
        // The 13 bytes are the profile's name, its closing NUL and compression method 0, as PNG
        // lays them out; only the 200 bytes after them are no zlib data.
        QTest::newRow("a profile that does not inflate")
            << pngChunk("iCCP", QByteArray("ICC profile\0\0", 13) + QByteArray(200, 'x')) << QByteArray()
            << QList<QByteArray> { "iCCP" } << none;
        QTest::newRow("a second profile")
            << profile + profile << QByteArray() << QList<QByteArray> { "iCCP" } << qint64(small.size());
    }

    // The decoder gets the same pixels from the stream as from the file, and nothing of what is left out.
    void handsOnWhatThePixelsNeed()
    {
        QFETCH(QByteArray, chunks);
        QFETCH(QByteArray, trailing);
        QFETCH(QList<QByteArray>, leftOut);
        QFETCH(qint64, profileBytes);
        const QByteArray png = halvi::test::pngWith(chunks, trailing);
        QVERIFY(!png.isEmpty());
        CountingFile file(png);
        PngPixelStream stream(&file, png.size());
        const QByteArray handed = stream.readAll();
        QVERIFY(!stream.isBroken());
        QCOMPARE(stream.leftOut(), leftOut);
        QCOMPARE(stream.profileBytes(), profileBytes);
        // One entry goes for each chunk left out: of two iCCP chunks with one left out, one must
        // still be handed on. What remains must also keep the file's order.
        QList<QByteArray> kept = chunkTypes(png);
        for (const QByteArray &type : leftOut)
            kept.removeOne(type);
        QCOMPARE(chunkTypes(handed), kept);
        QImage picture;
        QVERIFY(picture.loadFromData(handed, "PNG"));
        QVERIFY(picture.textKeys().isEmpty());
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), plainPicture());
        if (profileBytes > 0)
            QCOMPARE(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
    }

    // Forty texts that inflate to 7.9 MB each: the stream reads their heads, not their data.
    void readsNoneOfWhatItLeavesOut()
    {
        const QByteArray text = halvi::test::pngCompressedText(7900000);
        const QByteArray png = halvi::test::pngWith(text.repeated(40));
        // Each text must stay bulky even when compressed, or the byte count below would prove
        // little.
        QVERIFY(png.size() > 40 * 7000);
        CountingFile file(png);
        PngPixelStream stream(&file, png.size());
        QImageReader reader(&stream, "png");
        QCOMPARE(reader.size(), QSize(64, 64));
        const QImage picture = reader.read();
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), plainPicture());
        QCOMPARE(stream.leftOut().size(), 40);
        // text.size() - 12 is one chunk's data without length, type and checksum. The bound
        // therefore allows for the rest of the file and at most those 12 bytes a text; reading the
        // data of a single text, some 7,000 bytes, would go past it.
        QVERIFY2(file.bytesRead < png.size() - 40 * (text.size() - 12),
            qPrintable(QStringLiteral("%1 of %2 bytes read").arg(file.bytesRead).arg(png.size())));
    }

    void breaksOnAFileItsChunksDoNotFit_data()
    {
        using namespace halvi::test;
        QTest::addColumn<QByteArray>("png");
        const QByteArray plain = pngWith(QByteArray());
        const QByteArray text = pngChunk("tEXt", "Title\0a picture");
        QByteArray notSigned = plain;
        notSigned[1] = 'J';
        QTest::newRow("no PNG signature") << notSigned;
        QTest::newRow("a chunk before the head's") << plain.left(8) + text + plain.mid(8);
        // The chunk claims as many data bytes as the whole plain picture has. It starts behind the
        // signature and the head, so its end lies past the end of the file.
        QTest::newRow("a length past the file's end") << pngWith(withLength(text, quint32(plain.size())));
        // PNG lengths stop at 2^31 - 1; this one would turn negative in a signed 32-bit integer.
        QTest::newRow("a length over 31 bits") << pngWith(withLength(text, 0x80000010u));
        QByteArray numbered = text;
        // Bytes 4 to 7 hold the type, so tEXt becomes t9Xt, and PNG allows only letters there.
        numbered[5] = '9';
        QTest::newRow("a type that is no name") << pngWith(numbered);
        // In PNG a capital first letter marks a chunk that a decoder must understand, so this one
        // cannot be left out as tEXt can.
        QTest::newRow("a chunk the picture needs that no decoder knows") << pngWith(pngChunk("ABCD", "data"));
        // The signature, the whole head chunk (12 + 13 bytes) and 6 of the 8 bytes of the next
        // chunk's length and type.
        QTest::newRow("cut inside a chunk's head") << plain.left(8 + 25 + 6);
        QTest::newRow("more chunks left out than a file holds")
            << pngWith(text.repeated(PngPixelStream::kMaxLeftOut + 1));
    }

    // The stream fails, and the decoder puts out nothing.
    void breaksOnAFileItsChunksDoNotFit()
    {
        QFETCH(QByteArray, png);
        QBuffer file(&png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        PngPixelStream stream(&file, png.size());
        QImageReader reader(&stream, "png");
        // The read comes before the check of isBroken because it is what pulls the file through
        // the stream.
        QVERIFY(reader.read().isNull());
        QVERIFY(stream.isBroken());
    }
};

HALVI_TEST_MAIN(tst_PngPixelStream)
#include "tst_PngPixelStream.moc"

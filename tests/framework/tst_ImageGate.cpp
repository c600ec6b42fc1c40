// The image gate: which files it takes for a mic card and for a photo that is scaled down before its upload, and
// that a file is decoded only in the part asked for, only when its head is within the limits: a picture whose
// decoding would take more memory than the bound is refused before a pixel is decoded, a large JPEG is decoded
// only as finely as the fit needs, and a JPEG is judged as the JPEG decoder judges it.
#include "framework/ImageGate.h"
#include "framework/PictureRead.h"

#include "support/PictureFiles.h"
#include "support/ProcessStatus.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include <jpeglib.h>
// After the library's head, whose configuration decides which message codes there are.
#include <jerror.h>

namespace {

// Where a test keeps a block of the C library's heap, so that the compiler keeps its allocation.
void *volatile heldBlock = nullptr;

// A progressive JPEG whose head claims the size: a small real one with the frame's height and width rewritten.
QByteArray progressiveHeadClaiming(int width, int height)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        return QByteArray();
    const int frame = bytes.indexOf("\xFF\xC2");
    if (frame < 0)
        return QByteArray();
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

// What the system's image reader reports while it decodes: the JPEG library's warnings reach it as messages.
QStringList &readerMessages()
{
    static QStringList messages;
    return messages;
}

void keepReaderMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        readerMessages().append(message);
}

// The JPEG library's text of a message, up to its first argument.
QString libraryMessage(int code)
{
    jpeg_error_mgr errors;
    jpeg_std_error(&errors);
    if (code < 0 || code > errors.last_jpeg_message)
        return QString();
    return QString::fromLatin1(errors.jpeg_message_table[code]).section(QLatin1Char('%'), 0, 0);
}

} // namespace

Q_DECLARE_METATYPE(ImageGate::Verdict)
Q_DECLARE_METATYPE(halvi::test::JpegKind)
Q_DECLARE_METATYPE(QImage::Format)

class tst_ImageGate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        using namespace halvi::test;
        qRegisterMetaType<ImageGate::Verdict>();
        QVERIFY(m_dir.isValid());
        QVERIFY(!writePicture(file("small.png"), 300, 200).isEmpty());
        // A camera's photo: more than the card's 3 MiB.
        QVERIFY(!writePicture(file("camera.jpg"), 4000, 3000, "JPEG", true).isEmpty());
        QVERIFY(QFileInfo(file("camera.jpg")).size() > ImageGate::kCardLimits.bytes);
        writeBytes(file("wide.png"), pngHeadClaiming(6000, 6000));
        writeBytes(file("claims20000.png"), pngHeadClaiming(20000, 20000));
        writeBytes(file("text.png"), "just some text, not a picture");
        writeBytes(file("empty.png"), QByteArray());
        QVERIFY(writeSparse(file("huge.png"), pngHeadClaiming(100, 100), ImageGate::kPhotoLimits.bytes + 1));
        QVERIFY(QDir().mkpath(file("folder.png")));
        QVERIFY(makeFifo(file("fifo.png")));
        // Under the 200-megapixel limit, small on disk: decoded whole, the PNG would take 784 MB.
        QVERIFY(writeBigPng(file("14000.png"), 14000, 14000));
        QVERIFY(QFileInfo(file("14000.png")).size() < 1024 * 1024);
        // 4200 x 4200: 71 MB decoded with 8 bits a sample; 16 bits make 8 bytes a pixel, and the copy that is
        // scaled as many again.
        QVERIFY(writeBigPng(file("4200.png"), 4200, 4200, 8));
        QVERIFY(writeBigPng(file("4200x16.png"), 4200, 4200, 16));
        QVERIFY(writeBigJpeg(file("12000.jpg"), 12000, 9000));
        QVERIFY(QFileInfo(file("12000.jpg")).size() < 2 * 1024 * 1024);
        const QByteArray claims = progressiveHeadClaiming(12000, 9000);
        QVERIFY(!claims.isEmpty());
        writeBytes(file("progressive.jpg"), claims);
        // A phone's photo cut short, and one with wrong bytes in its data: Qt's reader gives a picture of each.
        QVERIFY(!writePicture(file("phone.jpg"), 800, 600, "JPEG", true).isEmpty());
        writeBytes(file("truncated.jpg"), truncatedJpeg());
        writeBytes(file("damaged.jpg"), damagedJpeg());
        QVERIFY(!QImage(file("truncated.jpg")).isNull() && !QImage(file("damaged.jpg")).isNull());
    }

    void check_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using V = ImageGate::Verdict;
        QTest::newRow("card: small picture") << "small.png" << false << V::Acceptable;
        QTest::newRow("photo: small picture") << "small.png" << true << V::Acceptable;
        QTest::newRow("card: camera photo over 3 MiB") << "camera.jpg" << false << V::TooManyBytes;
        QTest::newRow("photo: camera photo over 3 MiB") << "camera.jpg" << true << V::Acceptable;
        QTest::newRow("card: 6000 x 6000") << "wide.png" << false << V::TooManyPixels;
        QTest::newRow("photo: 6000 x 6000") << "wide.png" << true << V::Acceptable;
        QTest::newRow("card: head claims 20000 x 20000") << "claims20000.png" << false << V::TooManyPixels;
        QTest::newRow("photo: head claims 20000 x 20000") << "claims20000.png" << true << V::TooManyPixels;
        QTest::newRow("photo: over the byte limit") << "huge.png" << true << V::TooManyBytes;
        QTest::newRow("photo: text named .png") << "text.png" << true << V::NotAPicture;
        QTest::newRow("photo: empty file") << "empty.png" << true << V::NotAPicture;
        QTest::newRow("photo: a folder") << "folder.png" << true << V::NotAFile;
        QTest::newRow("photo: a FIFO") << "fifo.png" << true << V::NotAFile;
        QTest::newRow("photo: missing") << "missing.png" << true << V::NotAFile;
        QTest::newRow("photo: no path") << "" << true << V::NotAFile;
        QTest::newRow("photo: 14000 x 14000 PNG") << "14000.png" << true << V::TooMuchMemory;
        QTest::newRow("photo: 4200 x 4200 PNG, 8 bits") << "4200.png" << true << V::Acceptable;
        QTest::newRow("photo: 4200 x 4200 PNG, 16 bits") << "4200x16.png" << true << V::TooMuchMemory;
        QTest::newRow("photo: 12000 x 9000 JPEG") << "12000.jpg" << true << V::Acceptable;
        // Progressive: the decoder keeps every coefficient, 324 MB for 12000 x 9000.
        QTest::newRow("photo: progressive JPEG claims 12000 x 9000") << "progressive.jpg" << true << V::TooMuchMemory;
        QTest::newRow("card: 14000 x 14000 PNG") << "14000.png" << false << V::TooManyPixels;
    }

    void check()
    {
        QFETCH(QString, name);
        QFETCH(bool, photo);
        QFETCH(ImageGate::Verdict, verdict);
        const ImageGate::Limits &limits = photo ? ImageGate::kPhotoLimits : ImageGate::kCardLimits;
        QCOMPARE(ImageGate::check(name.isEmpty() ? QString() : file(name), limits), verdict);
    }

    // The part asked for is decoded, clipped to the picture; a refused file gives no picture and its verdict.
    void readPart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QSize>("fit");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("grey"); // of the first pixel, for the generated big pictures; -1: not looked at
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using V = ImageGate::Verdict;
        const QSize none;
        QTest::newRow("inside") << "small.png" << QRect(10, 20, 50, 40) << none << QSize(50, 40) << -1 << V::Acceptable;
        QTest::newRow("clipped") << "small.png" << QRect(250, 150, 100, 100) << none << QSize(50, 50) << -1
                                 << V::Acceptable;
        QTest::newRow("outside") << "small.png" << QRect(400, 0, 10, 10) << none << none << -1 << V::Acceptable;
        QTest::newRow("fitted") << "small.png" << QRect(10, 20, 100, 50) << QSize(50, 50) << QSize(50, 25) << -1
                                << V::Acceptable;
        QTest::newRow("camera photo") << "camera.jpg" << QRect(1000, 1000, 2000, 2000) << none << QSize(2000, 2000)
                                      << -1 << V::Acceptable;
        QTest::newRow("head claims 20000 x 20000")
            << "claims20000.png" << QRect(0, 0, 10, 10) << none << none << -1 << V::TooManyPixels;
        QTest::newRow("head only") << "wide.png" << QRect(0, 0, 10, 10) << none << none << -1 << V::NotAPicture;
        QTest::newRow("a FIFO") << "fifo.png" << QRect(0, 0, 10, 10) << none << none << -1 << V::NotAFile;
        // Blocks of 128 x 128 pixels step the grey level by one; the cut's corner lies in block (31, 23).
        QTest::newRow("12000 x 9000 JPEG whole, fitted to the stage")
            << "12000.jpg" << QRect(0, 0, 12000, 9000) << QSize(400, 400) << QSize(400, 300) << 0 << V::Acceptable;
        QTest::newRow("12000 x 9000 JPEG cut, fitted to the square")
            << "12000.jpg" << QRect(4000, 3000, 2000, 2000) << QSize(100, 100) << QSize(100, 100) << 54
            << V::Acceptable;
        // Rows are one shade each (row y: y modulo 256); the first row of the fitted cut blends rows 300 to 314.
        QTest::newRow("4200 x 4200 PNG cut, fitted")
            << "4200.png" << QRect(1000, 300, 1000, 1000) << QSize(68, 68) << QSize(68, 68) << 51 << V::Acceptable;
        QTest::newRow("14000 x 14000 PNG")
            << "14000.png" << QRect(0, 0, 100, 100) << QSize(100, 100) << none << -1 << V::TooMuchMemory;
        QTest::newRow("12000 x 9000 JPEG whole, not fitted")
            << "12000.jpg" << QRect(0, 0, 12000, 9000) << none << none << -1 << V::TooMuchMemory;
        QTest::newRow("truncated JPEG") << "truncated.jpg" << QRect(0, 0, 800, 600) << QSize(68, 68) << none << -1
                                        << V::NotAPicture;
        QTest::newRow("damaged JPEG") << "damaged.jpg" << QRect(0, 0, 800, 600) << QSize(68, 68) << none << -1
                                      << V::NotAPicture;
        QTest::newRow("whole phone photo")
            << "phone.jpg" << QRect(0, 0, 800, 600) << QSize(68, 68) << QSize(68, 51) << -1 << V::Acceptable;
    }

    void readPart()
    {
        QFETCH(QString, name);
        QFETCH(QRect, part);
        QFETCH(QSize, fit);
        QFETCH(QSize, size);
        QFETCH(int, grey);
        QFETCH(ImageGate::Verdict, verdict);
        ImageGate::Verdict found = ImageGate::Verdict::Acceptable;
        const QImage image = ImageGate::readPart(file(name), part, fit, ImageGate::kPhotoLimits, &found);
        QCOMPARE(found, verdict);
        if (size.isValid())
            QCOMPARE(image.size(), size);
        else
            QVERIFY(image.isNull());
        if (name == QLatin1String("small.png") && size.isValid() && !fit.isValid())
            QCOMPARE(image.pixel(0, 0), qRgb(part.x(), part.y(), 0));
        if (grey >= 0)
            QVERIFY2(qAbs(qGray(image.pixel(0, 0)) - grey) <= 2, qPrintable(QString::number(qGray(image.pixel(0, 0)))));
    }

    // One rule for a JPEG, the decoder's own: a file it decodes with nothing to report is a picture, whatever
    // tables or markers it lacks; one it reports as corrupt or cut short is not, progressive or not.
    void jpegAsTheDecoderJudgesIt_data()
    {
        addJpegKinds();
        // An arithmetic-coded scan's decoder takes any marker for the end of its data and fills the rest of the
        // picture with grey, saying nothing (the system's image reader shows such a file); a file whose bytes end
        // before the last row of a scan is cut short all the same.
        QTest::newRow("arithmetic, cut in half")
            << halvi::test::JpegKind::ArithmeticCutInHalf << ImageGate::Verdict::NotAPicture;
    }

    void jpegAsTheDecoderJudgesIt()
    {
        QFETCH(halvi::test::JpegKind, kind);
        QFETCH(ImageGate::Verdict, verdict);
        const QByteArray jpeg = halvi::test::jpegOf(kind);
        QVERIFY(!jpeg.isEmpty());
        const QString path = file(QStringLiteral("kind%1.jpg").arg(int(kind)));
        halvi::test::writeBytes(path, jpeg);
        // The head alone says nothing of the data.
        QCOMPARE(ImageGate::check(path, ImageGate::kPhotoLimits), ImageGate::Verdict::Acceptable);
        for (const ImageGate::Limits &limits : { ImageGate::kPhotoLimits, ImageGate::kCardLimits }) {
            // The page's copy, decoded at a quarter, and a cut at full size.
            for (const QSize fit : { QSize(200, 200), QSize() }) {
                ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
                const QImage image = ImageGate::readPart(path, QRect(100, 100, 600, 400), fit, limits, &found);
                QCOMPARE(found, verdict);
                QCOMPARE(image.isNull(), verdict != ImageGate::Verdict::Acceptable);
            }
        }
    }

    // The gate's verdicts are the decoder's as the system's image reader runs it: that reader decodes each of these
    // files with a warning from the JPEG library (or none at all) exactly when the gate refuses it.
    void jpegVerdictsAreTheDecodersWarnings_data() { addJpegKinds(); }

    void jpegVerdictsAreTheDecodersWarnings()
    {
        QFETCH(halvi::test::JpegKind, kind);
        QFETCH(ImageGate::Verdict, verdict);
        const QString path = file(QStringLiteral("warned%1.jpg").arg(int(kind)));
        halvi::test::writeBytes(path, halvi::test::jpegOf(kind));
        readerMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepReaderMessage);
        QImageReader reader(path);
        const QImage image = reader.read();
        qInstallMessageHandler(previous);
        const bool warned = image.isNull() || !readerMessages().isEmpty();
        ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
        ImageGate::readPart(path, QRect(0, 0, 800, 600), QSize(), ImageGate::kPhotoLimits, &found);
        QVERIFY2(warned == (found != ImageGate::Verdict::Acceptable), qPrintable(readerMessages().join('\n')));
        QCOMPARE(found, verdict);
    }

    // A warning of the JPEG library refuses a file when it tells of damaged or missing data, and not when it is
    // about the head alone. Each file draws its warning from the system's image reader as well (which puts out only
    // the first warning of a file), and that reader still gives a picture of it.
    void jpegWarningKinds_data()
    {
        QTest::addColumn<halvi::test::JpegKind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using K = halvi::test::JpegKind;
        using V = ImageGate::Verdict;
        QTest::newRow("JFIF revision 2.01") << K::JfifRevision201 << int(JWRN_JFIF_MAJOR) << V::Acceptable;
        QTest::newRow("unknown Adobe transform") << K::UnknownAdobeTransform << int(JWRN_ADOBE_XFORM) << V::Acceptable;
        QTest::newRow("sequential scan of zeroes")
            << K::SequentialScanZeroed << int(JWRN_NOT_SEQUENTIAL) << V::Acceptable;
        QTest::newRow("bad Huffman code") << K::OnesInTheData << int(JWRN_HUFF_BAD_CODE) << V::NotAPicture;
        QTest::newRow("bad arithmetic code") << K::DamagedArithmetic << int(JWRN_ARITH_BAD_CODE) << V::NotAPicture;
        QTest::newRow("bytes before a marker") << K::StrayBytes << int(JWRN_EXTRANEOUS_DATA) << V::NotAPicture;
        QTest::newRow("data cut short") << K::CutInHalf << int(JWRN_HIT_MARKER) << V::NotAPicture;
        QTest::newRow("restart marker out of turn") << K::RestartOutOfTurn << int(JWRN_MUST_RESYNC) << V::NotAPicture;
        QTest::newRow("progressive scan left out") << K::ScanLeftOut << int(JWRN_BOGUS_PROGRESSION) << V::NotAPicture;
        // The end marker the decoder puts in the place of the missing bytes, read as the scan's parameters, draws
        // the warning about a sequential scan's parameters: the file was cut there.
        QTest::newRow("arithmetic, cut in the scan's head")
            << K::ArithmeticCutInScanHead << int(JWRN_NOT_SEQUENTIAL) << V::NotAPicture;
    }

    void jpegWarningKinds()
    {
        QFETCH(halvi::test::JpegKind, kind);
        QFETCH(int, code);
        QFETCH(ImageGate::Verdict, verdict);
        const QByteArray jpeg = halvi::test::jpegOf(kind);
        QVERIFY(!jpeg.isEmpty());
        const QString path = file(QStringLiteral("warning%1.jpg").arg(int(kind)));
        halvi::test::writeBytes(path, jpeg);
        readerMessages().clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepReaderMessage);
        const QImage read = QImageReader(path).read();
        qInstallMessageHandler(previous);
        const QString warning = libraryMessage(code);
        QVERIFY(!warning.isEmpty());
        QVERIFY2(readerMessages().size() == 1 && readerMessages().constFirst().startsWith(warning),
            qPrintable(readerMessages().join('\n')));
        QVERIFY(!read.isNull());
        ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
        const QImage image = ImageGate::readPart(path, QRect(0, 0, 800, 600), QSize(), ImageGate::kPhotoLimits, &found);
        QCOMPARE(found, verdict);
        QCOMPARE(image.isNull(), verdict != ImageGate::Verdict::Acceptable);
        // A warning about the head leaves the data whole: the picture is the one the system's reader gives.
        if (verdict == ImageGate::Verdict::Acceptable)
            QCOMPARE(image.convertToFormat(QImage::Format_RGB32), read.convertToFormat(QImage::Format_RGB32));
    }

    // Each scan costs the decoder a pass over every block: a small progressive JPEG of more scans than encoders
    // write is refused, and soon, on a worker as the dialogs read it; one of as many scans as a real file may have
    // is read.
    void manyScansAreRefused_data()
    {
        QTest::addColumn<int>("scans");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        QTest::newRow("20,000 scans") << 20000 << ImageGate::Verdict::NotAPicture;
        QTest::newRow("400 scans") << 400 << ImageGate::Verdict::Acceptable;
    }

    void manyScansAreRefused()
    {
        QFETCH(int, scans);
        QFETCH(ImageGate::Verdict, verdict);
        const QString path = file(QStringLiteral("scans%1.jpg").arg(scans));
        halvi::test::writeBytes(path, halvi::test::manyScanJpeg(scans));
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        QSize size;
        QCOMPARE(ImageGate::check(path, ImageGate::kCardLimits, &size), ImageGate::Verdict::Acceptable);
        QObject owner;
        PictureRead *read = PictureRead::startCopy(path, size, QSize(100, 100), ImageGate::kCardLimits, &owner);
        QSignalSpy finished(read, &PictureRead::finished);
        // Decoding every scan takes a processor half a minute.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(1).value<ImageGate::Verdict>(), verdict);
    }

    // A PNG's head holds what the picture's decoder would inflate before any limit applies: texts, each up to 8 MB,
    // and a colour profile. The gate takes the picture when its pixels fit, without the texts, and with its profile
    // only when that is small; a file whose chunks do not fit it is no picture.
    void pngHeads_data()
    {
        using namespace halvi::test;
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        QTest::addColumn<bool>("profile"); // the picture keeps its colour space
        using V = ImageGate::Verdict;
        const QByteArray bigText = pngCompressedText(7900000);
        QTest::newRow("40 texts of 7.9 MB each") << pngWith(bigText.repeated(40)) << V::Acceptable << false;
        QTest::newRow("texts after the data") << pngWith(QByteArray(), bigText + bigText) << V::Acceptable << false;
        QTest::newRow("a profile of 7.9 MB") << pngWith(pngProfile(iccProfile(7900000))) << V::Acceptable << false;
        QTest::newRow("the sRGB profile") << pngWith(pngProfile(iccProfile())) << V::Acceptable << true;
        QByteArray longer = pngChunk("tEXt", "Title\0a picture");
        longer[3] = char(0x7F);
        QTest::newRow("a text longer than the file") << pngWith(longer) << V::NotAPicture << false;
    }

    void pngHeads()
    {
        QFETCH(QByteArray, png);
        QFETCH(ImageGate::Verdict, verdict);
        QFETCH(bool, profile);
        QVERIFY(!png.isEmpty());
        QVERIFY(png.size() <= ImageGate::kCardLimits.bytes);
        const QString path = file(QStringLiteral("head%1.png").arg(QTest::currentDataTag()).remove(' '));
        halvi::test::writeBytes(path, png);
        QCOMPARE(ImageGate::check(path, ImageGate::kCardLimits), verdict);
        ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
        // The whole picture, as the decoder puts it out.
        const QImage image = ImageGate::readPart(path, QRect(0, 0, 64, 64), QSize(), ImageGate::kCardLimits, &found);
        QCOMPARE(found, verdict);
        if (verdict != ImageGate::Verdict::Acceptable) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(image.pixel(8, 4), qRgb(32, 16, 0));
        QVERIFY2(image.textKeys().isEmpty(), qPrintable(image.textKeys().join(' ')));
        QCOMPARE(image.colorSpace().isValid(), profile);
    }

    // Every kind of PNG the decoder puts out in a format of its own is decoded into the picture the gate prepares
    // for it, whole and cut, with the pixels the system's image reader gives.
    void pngKindsDecodeAsTheReaderDoes_data()
    {
        QTest::addColumn<QImage::Format>("format");
        using F = QImage::Format;
        QTest::newRow("palette") << F::Format_Indexed8;
        QTest::newRow("palette with transparency") << F::Format_Indexed8;
        QTest::newRow("grey") << F::Format_Grayscale8;
        QTest::newRow("grey, 16 bits") << F::Format_Grayscale16;
        QTest::newRow("one bit") << F::Format_Mono;
        QTest::newRow("RGB") << F::Format_RGB32;
        QTest::newRow("RGB with alpha") << F::Format_ARGB32;
        QTest::newRow("RGB with alpha, 16 bits") << F::Format_RGBA64;
    }

    void pngKindsDecodeAsTheReaderDoes()
    {
        QFETCH(QImage::Format, format);
        QImage source(700, 500, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgba(x % 256, y % 256, (x + y) % 256, (x * y) % 256));
        }
        QImage picture = source.convertToFormat(format);
        if (QTest::currentDataTag() == QByteArray("palette with transparency")) {
            QVector<QRgb> table = picture.colorTable();
            table[0] = qRgba(0, 0, 0, 0);
            picture.setColorTable(table);
        }
        const QString path = file(QStringLiteral("kind%1.png").arg(QTest::currentDataTag()).remove(' '));
        QVERIFY(picture.save(path, "PNG"));
        const QImage expected = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!expected.isNull());
        for (const QRect &part : { QRect(0, 0, 700, 500), QRect(101, 53, 400, 300) }) {
            ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
            const QImage image = ImageGate::readPart(path, part, QSize(), ImageGate::kPhotoLimits, &found);
            QCOMPARE(found, ImageGate::Verdict::Acceptable);
            QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), expected.copy(part));
        }
    }

    // The C library maps a large block on its own only above a bound it raises to the largest block freed so far,
    // so that a program that allocates and frees the same large blocks again and again (a video frame's copy) reuses
    // them; a read of a large picture leaves that rule as it was for everything else in the client.
    void aLargeReadLeavesTheHeapsRulesAlone()
    {
        const QString path = file("progressive2000.jpg");
        QVERIFY(halvi::test::writeProgressiveJpeg(path, 2000));
        ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
        QVERIFY(!ImageGate::readPart(path, QRect(0, 0, 2000, 2000), QSize(), ImageGate::kPhotoLimits, &found).isNull());
        QCOMPARE(found, ImageGate::Verdict::Acceptable);
        constexpr std::size_t kFrame = 8 * 1024 * 1024;
        // Freed, the first block raises the bound above its size, if it was below.
        heldBlock = std::malloc(kFrame);
        QVERIFY(heldBlock);
        std::memset(heldBlock, 1, kFrame);
        std::free(heldBlock);
        const std::size_t mappedBefore = mallinfo2().hblkhd;
        heldBlock = std::malloc(kFrame);
        QVERIFY(heldBlock);
        const std::size_t mapped = mallinfo2().hblkhd;
        std::free(heldBlock);
        heldBlock = nullptr;
        QCOMPARE(mapped, mappedBefore);
    }

    // Reading any picture the gate takes grows the client by no more than the bound: the peak resident size
    // while the large ones are read whole for the stage and cut for the square.
    void readingStaysWithinTheMemoryBound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QSize>("fit");
        QTest::newRow("12000 x 9000 JPEG whole") << "12000.jpg" << QRect(0, 0, 12000, 9000) << QSize(400, 400);
        QTest::newRow("12000 x 9000 JPEG cut") << "12000.jpg" << QRect(333, 777, 8500, 8100) << QSize(68, 68);
        QTest::newRow("4200 x 4200 PNG whole") << "4200.png" << QRect(0, 0, 4200, 4200) << QSize(400, 400);
    }

    void readingStaysWithinTheMemoryBound()
    {
        QFETCH(QString, name);
        QFETCH(QRect, part);
        QFETCH(QSize, fit);
        QVERIFY(halvi::test::resetPeak());
        const qint64 before = halvi::test::statusKb("VmRSS:") * 1024;
        QVERIFY(before > 0);
        ImageGate::Verdict found = ImageGate::Verdict::NotAFile;
        const QImage image = ImageGate::readPart(file(name), part, fit, ImageGate::kPhotoLimits, &found);
        const qint64 grown = halvi::test::statusKb("VmHWM:") * 1024 - before;
        QCOMPARE(found, ImageGate::Verdict::Acceptable);
        QVERIFY(!image.isNull());
        QVERIFY2(grown <= ImageGate::kReadMemory, qPrintable(QStringLiteral("%1 MiB").arg(grown >> 20)));
    }

private:
    // The kinds of JPEG file whose verdicts the JPEG library's warnings decide, as the system's image reader shows
    // them too.
    void addJpegKinds()
    {
        QTest::addColumn<halvi::test::JpegKind>("kind");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using K = halvi::test::JpegKind;
        using V = ImageGate::Verdict;
        QTest::newRow("whole") << K::Whole << V::Acceptable;
        QTest::newRow("whole, progressive") << K::WholeProgressive << V::Acceptable;
        QTest::newRow("no Huffman tables") << K::NoHuffmanTables << V::Acceptable;
        QTest::newRow("no end marker") << K::NoEndMarker << V::Acceptable;
        // The decoder reads a byte or two past the end of a scan's data as data, and says nothing of them; more are
        // bytes where a marker must stand.
        QTest::newRow("one stray byte before the end marker") << K::StrayByte << V::Acceptable;
        QTest::newRow("stray bytes before the end marker") << K::StrayBytes << V::NotAPicture;
        QTest::newRow("wrong bytes in the data") << K::DamagedSequential << V::NotAPicture;
        QTest::newRow("wrong bytes in a progressive scan") << K::DamagedProgressive << V::NotAPicture;
        QTest::newRow("cut in half") << K::CutInHalf << V::NotAPicture;
        QTest::newRow("progressive, cut in half") << K::ProgressiveCutInHalf << V::NotAPicture;
        QTest::newRow("arithmetic, cut in the scan's head") << K::ArithmeticCutInScanHead << V::NotAPicture;
        QTest::newRow("arithmetic") << K::ArithmeticWhole << V::Acceptable;
        QTest::newRow("arithmetic, no end marker") << K::ArithmeticNoEndMarker << V::Acceptable;
    }
};

HALVI_TEST_MAIN(tst_ImageGate)
#include "tst_ImageGate.moc"

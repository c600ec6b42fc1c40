// A picture whose pixels the reader maps itself is the picture Qt would make: a conversion done a few rows at a
// time gives the pixels of Qt's own conversion of the whole, its colour table and colour space followed, and a copy
// of a part gives the pixels of Qt's copy; pictures above the bound live outside the C library's heap.
#include "framework/MappedMemory.h"

#include "support/TestMain.h"

#include <QColorSpace>
#include <QRandomGenerator>
#include <QtTest>

#include <malloc.h>

namespace {

// A picture of random pixels (a random colour table of 256 entries for an indexed one).
QImage noise(const QSize &size, QImage::Format format)
{
    QImage picture(size, format);
    QRandomGenerator random(3);
    if (format == QImage::Format_Indexed8) {
        QVector<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(random.generate());
        picture.setColorTable(table);
    }
    for (int y = 0; y < picture.height(); ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < picture.bytesPerLine(); ++x)
            line[x] = uchar(random.bounded(256));
    }
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return picture;
}

} // namespace

Q_DECLARE_METATYPE(QImage::Format)

class tst_MappedMemory : public QObject
{
    Q_OBJECT

private slots:
    void conversionIsQtsOwn_data()
    {
        QTest::addColumn<QImage::Format>("from");
        QTest::addColumn<QImage::Format>("to");
        QTest::addColumn<QSize>("size");
        using F = QImage::Format;
        // Wide enough for one row a band, and small enough for many rows a band with a last band cut short.
        QTest::newRow("indexed, wide") << F::Format_Indexed8 << F::Format_RGB32 << QSize(20011, 13);
        QTest::newRow("indexed, narrow") << F::Format_Indexed8 << F::Format_ARGB32_Premultiplied << QSize(300, 1001);
        QTest::newRow("with alpha, narrow") << F::Format_ARGB32 << F::Format_ARGB32_Premultiplied << QSize(301, 999);
        QTest::newRow("grey") << F::Format_Grayscale8 << F::Format_RGB32 << QSize(1500, 1100);
        QTest::newRow("16 bits a sample") << F::Format_RGBA64 << F::Format_RGBA64_Premultiplied << QSize(700, 500);
        QTest::newRow("small, from the heap") << F::Format_RGB888 << F::Format_RGB32 << QSize(30, 20);
    }

    void conversionIsQtsOwn()
    {
        QFETCH(QImage::Format, from);
        QFETCH(QImage::Format, to);
        QFETCH(QSize, size);
        const QImage picture = noise(size, from);
        const QImage converted = MappedMemory::converted(picture, to);
        QCOMPARE(converted.format(), to);
        QCOMPARE(converted, picture.convertToFormat(to));
        QCOMPARE(converted.colorSpace(), picture.colorSpace());
    }

    void copyIsQtsOwn_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRect>("part");
        using F = QImage::Format;
        QTest::newRow("inside") << F::Format_RGB32 << QRect(13, 7, 1500, 900);
        QTest::newRow("indexed") << F::Format_Indexed8 << QRect(1, 2, 1999, 1000);
        QTest::newRow("past the edges") << F::Format_ARGB32 << QRect(-10, 500, 3000, 3000);
        QTest::newRow("1 bit a pixel") << F::Format_Mono << QRect(3, 3, 1000, 900);
    }

    void copyIsQtsOwn()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QRect, part);
        const QImage picture = noise(QSize(2000, 1200), format);
        const QImage copied = MappedMemory::copy(picture, part);
        QCOMPARE(copied, picture.copy(part.intersected(picture.rect())));
        QCOMPARE(copied.colorTable(), picture.colorTable());
    }

    // A large picture's pixels are mapped for it alone, and given back to the system as its last copy goes.
    void aLargePictureIsMappedAndUnmapped()
    {
        const std::size_t heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
        QImage picture = MappedMemory::image(QSize(4000, 3000), QImage::Format_RGB32);
        QVERIFY(!picture.isNull());
        picture.fill(Qt::red);
        QImage shared = picture;
        QVERIFY(mallinfo2().uordblks + mallinfo2().hblkhd - heapBefore < 1024 * 1024);
        picture = QImage();
        QCOMPARE(shared.pixel(3999, 2999), qRgb(255, 0, 0));
        shared = QImage();
        QVERIFY(MappedMemory::image(QSize(0, 10), QImage::Format_RGB32).isNull());
    }
};

HALVI_TEST_MAIN(tst_MappedMemory)
#include "tst_MappedMemory.moc"

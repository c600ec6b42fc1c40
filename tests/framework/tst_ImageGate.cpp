// The image gate: which files it takes for a mic card and for a photo that is scaled down before its upload, and
// that a file is decoded only in the part asked for, only when its head is within the limits.
#include "framework/ImageGate.h"

#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ImageGate::Verdict)

class tst_ImageGate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        using namespace halvi::test;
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
        QTest::addColumn<QSize>("size");
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using V = ImageGate::Verdict;
        QTest::newRow("inside") << "small.png" << QRect(10, 20, 50, 40) << QSize(50, 40) << V::Acceptable;
        QTest::newRow("clipped") << "small.png" << QRect(250, 150, 100, 100) << QSize(50, 50) << V::Acceptable;
        QTest::newRow("outside") << "small.png" << QRect(400, 0, 10, 10) << QSize() << V::Acceptable;
        QTest::newRow("camera photo") << "camera.jpg" << QRect(1000, 1000, 2000, 2000) << QSize(2000, 2000)
                                      << V::Acceptable;
        QTest::newRow("head claims 20000 x 20000")
            << "claims20000.png" << QRect(0, 0, 10, 10) << QSize() << V::TooManyPixels;
        QTest::newRow("head only") << "wide.png" << QRect(0, 0, 10, 10) << QSize() << V::NotAPicture;
        QTest::newRow("a FIFO") << "fifo.png" << QRect(0, 0, 10, 10) << QSize() << V::NotAFile;
    }

    void readPart()
    {
        QFETCH(QString, name);
        QFETCH(QRect, part);
        QFETCH(QSize, size);
        QFETCH(ImageGate::Verdict, verdict);
        ImageGate::Verdict found = ImageGate::Verdict::Acceptable;
        const QImage image = ImageGate::readPart(file(name), part, ImageGate::kPhotoLimits, &found);
        QCOMPARE(found, verdict);
        if (size.isValid())
            QCOMPARE(image.size(), size);
        else
            QVERIFY(image.isNull());
        if (name == QLatin1String("small.png") && size.isValid())
            QCOMPARE(image.pixel(0, 0), qRgb(part.x(), part.y(), 0));
    }
};

HALVI_TEST_MAIN(tst_ImageGate)
#include "tst_ImageGate.moc"

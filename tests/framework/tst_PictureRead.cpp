// A picture read off the GUI thread: the part asked for, clipped to the picture, fitted into the size (enlarged
// as well as shrunk) unless it is exactly that size, with its pixels kept; a cut that misses the picture and a
// file that is none give no picture, and the answer comes on the thread that started the read. A newer choice
// never waits behind an older read that nobody wants any more: a read that is deleted gives up its decoding,
// and one abandoned before its turn never decodes.
#include "framework/PictureRead.h"

#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

Q_DECLARE_METATYPE(ImageGate::Verdict)

class tst_PictureRead : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ImageGate::Verdict>();
        QVERIFY(m_dir.isValid());
        QVERIFY(!halvi::test::writePicture(file("small.png"), 300, 200).isEmpty());
        QVERIFY(!halvi::test::writePicture(file("photo.jpg"), 4000, 3000, "JPEG", true).isEmpty());
        // Small on disk and within the card's limits, but each of its 20,000 scans is a pass over every block.
        halvi::test::writeBytes(file("scans.jpg"), halvi::test::manyScanJpeg(20000));
        // Pixel (x, y) has red x and green y (modulo 256).
        QVERIFY(!halvi::test::writePicture(file("source.png"), 600, 400).isEmpty());
        halvi::test::writeBytes(file("text.png"), "not a picture");
    }

    // The user picks the slow file, then a small picture a moment later: the small one shows at once.
    void aNewerChoiceDoesNotWaitBehindTheOneItReplaces()
    {
        QObject dialog;
        QPointer<PictureRead> older = PictureRead::startCopy(
            file("scans.jpg"), QSize(4096, 4096), QSize(400, 400), ImageGate::kCardLimits, &dialog);
        QSignalSpy olderFinished(older.data(), &PictureRead::finished);
        // A newer choice drops the read of the older one, as the picture dialogs do.
        delete older;
        PictureRead *newer = PictureRead::startCopy(
            file("small.png"), QSize(300, 200), QSize(400, 400), ImageGate::kCardLimits, &dialog);
        QSignalSpy newerFinished(newer, &PictureRead::finished);
        // Behind the older read it would wait half a minute.
        QTRY_COMPARE_WITH_TIMEOUT(newerFinished.count(), 1, 10000);
        QCOMPARE(newerFinished.at(0).at(1).value<ImageGate::Verdict>(), ImageGate::Verdict::Acceptable);
        QVERIFY(!newer->png().isEmpty());
        QCOMPARE(olderFinished.count(), 0);
    }

    // A read abandoned before its turn to decode gives no picture, however good the file.
    void anAbandonedReadDecodesNothing()
    {
        const std::atomic_bool abandoned { true };
        ImageGate::Verdict verdict = ImageGate::Verdict::Acceptable;
        const QImage picture = ImageGate::readPart(
            file("photo.jpg"), QRect(0, 0, 4000, 3000), QSize(400, 400), ImageGate::kPhotoLimits, &verdict, &abandoned);
        QVERIFY(picture.isNull());
        const std::atomic_bool wanted { false };
        QVERIFY(!ImageGate::readPart(
            file("photo.jpg"), QRect(0, 0, 4000, 3000), QSize(400, 400), ImageGate::kPhotoLimits, &verdict, &wanted)
                     .isNull());
        QCOMPARE(verdict, ImageGate::Verdict::Acceptable);
    }

    void cardCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<QSize>("size"); // invalid: no picture
        QTest::addColumn<ImageGate::Verdict>("verdict");
        using V = ImageGate::Verdict;
        const QSize none;
        QTest::newRow("exactly the card's size")
            << "source.png" << QRect(10, 20, 284, 170) << QSize(284, 170) << V::Acceptable;
        QTest::newRow("wide") << "source.png" << QRect(0, 0, 568, 170) << QSize(284, 85) << V::Acceptable;
        QTest::newRow("tall") << "source.png" << QRect(0, 0, 100, 340) << QSize(50, 170) << V::Acceptable;
        QTest::newRow("small is enlarged") << "source.png" << QRect(0, 0, 142, 85) << QSize(284, 170) << V::Acceptable;
        // Only the part inside the picture is cut: 142 x 85 of this one, then enlarged.
        QTest::newRow("partly outside is clipped")
            << "source.png" << QRect(458, 315, 284, 170) << QSize(284, 170) << V::Acceptable;
        QTest::newRow("no width") << "source.png" << QRect(0, 0, 0, 10) << none << V::Acceptable;
        QTest::newRow("right of the picture") << "source.png" << QRect(600, 0, 10, 10) << none << V::Acceptable;
        QTest::newRow("above and left of it") << "source.png" << QRect(-20, -20, 10, 10) << none << V::Acceptable;
        QTest::newRow("no file named") << "" << QRect(0, 0, 10, 10) << none << V::NotAFile;
        QTest::newRow("a missing file") << "missing.png" << QRect(0, 0, 10, 10) << none << V::NotAFile;
        QTest::newRow("text named .png") << "text.png" << QRect(0, 0, 10, 10) << none << V::NotAPicture;
    }

    void cardCut()
    {
        QFETCH(QString, name);
        QFETCH(QRect, part);
        QFETCH(QSize, size);
        QFETCH(ImageGate::Verdict, verdict);
        PictureRead *read = PictureRead::start(
            name.isEmpty() ? QString() : file(name), part, QSize(284, 170), ImageGate::kCardLimits, this);
        QSignalSpy finished(read, &PictureRead::finished);
        QThread *answeredOn = nullptr;
        connect(read, &PictureRead::finished, this, [&answeredOn] { answeredOn = QThread::currentThread(); });
        QVERIFY(finished.wait(60000));
        QCOMPARE(answeredOn, thread());
        const QImage picture = finished.first().at(0).value<QImage>();
        QCOMPARE(finished.first().at(1).value<ImageGate::Verdict>(), verdict);
        if (size.isValid())
            QCOMPARE(picture.size(), size);
        else
            QVERIFY(picture.isNull());
        delete read;
    }

    // A cut of exactly the card's size keeps the file's pixels, corner to corner.
    void cutOfTheCardsSizeKeepsItsPixels()
    {
        PictureRead *read = PictureRead::start(
            file("source.png"), QRect(10, 20, 284, 170), QSize(284, 170), ImageGate::kCardLimits, this);
        QSignalSpy finished(read, &PictureRead::finished);
        QVERIFY(finished.wait(60000));
        const QImage picture = finished.first().at(0).value<QImage>();
        QCOMPARE(picture.pixel(0, 0), qRgb(10, 20, 0));
        QCOMPARE(picture.pixel(283, 169), qRgb(293 % 256, 189, 0));
        delete read;
    }
};

HALVI_TEST_MAIN(tst_PictureRead)
#include "tst_PictureRead.moc"

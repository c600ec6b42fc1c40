// A read of a picture on a worker: a newer choice never waits behind an older read that nobody wants any more. A
// read that is deleted gives up its decoding, and one abandoned before its turn never decodes.
#include "framework/PictureRead.h"

#include "support/PictureFiles.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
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
};

HALVI_TEST_MAIN(tst_PictureRead)
#include "tst_PictureRead.moc"

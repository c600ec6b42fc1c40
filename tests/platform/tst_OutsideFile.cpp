/*
 * Puts one kind of thing after another at a path and checks how OutsideFile::read sorts it: read,
 * missing or refused. Each row of read_data() names a kind, which read() sets up under the shared
 * temporary folder, or points elsewhere for, before it reads with a limit of 64 bytes.
 */
#include "support/TestMain.h"

#include "platform/files/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

Q_DECLARE_METATYPE(OutsideFile::Status)

class tst_OutsideFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row, so what the last one left is gone: a FIFO still there would block the
    // next write to the path, and a folder would make mkfifo fail. QFile::remove takes files,
    // FIFOs and links, removeRecursively a folder.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("file.ini"));
        QFile::remove(m_path);
        QDir(m_path).removeRecursively();
    }

    void read_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<OutsideFile::Status>("status");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("regular") << "regular" << OutsideFile::Status::Read << QByteArray("[LOG]\nkey=1\n");
        QTest::newRow("empty") << "empty" << OutsideFile::Status::Read << QByteArray();
        QTest::newRow("at the limit") << "limit" << OutsideFile::Status::Read << QByteArray(64, 'x');
        // No branch in read() handles this kind: the path stays empty as init() left it.
        QTest::newRow("missing") << "missing" << OutsideFile::Status::Missing << QByteArray();
        QTest::newRow("missing folder") << "missingFolder" << OutsideFile::Status::Missing << QByteArray();
        QTest::newRow("a folder") << "folder" << OutsideFile::Status::Refused << QByteArray();
        QTest::newRow("a FIFO with no writer") << "fifo" << OutsideFile::Status::Refused << QByteArray();
        // 65 bytes against a limit of 64: refused with no data, not cut to the first 64.
        QTest::newRow("one byte past the limit") << "over" << OutsideFile::Status::Refused << QByteArray();
        QTest::newRow("a device") << "device" << OutsideFile::Status::Refused << QByteArray();
        QTest::newRow("a link to a file") << "link" << OutsideFile::Status::Read << QByteArray("linked");
    }

    // Whatever stands at the path, the read answers at once: a FIFO or a device would otherwise block the
    // program before any window shows.
    void read()
    {
        QFETCH(QString, kind);
        QFETCH(OutsideFile::Status, status);
        QFETCH(QByteArray, data);
        QString path = m_path;
        const qint64 limit = 64;
        if (kind == "regular" || kind == "empty" || kind == "limit")
            QVERIFY(write(path, data));
        else if (kind == "missingFolder")
            path = m_dir.filePath(QStringLiteral("nowhere/file.ini"));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "over")
            QVERIFY(write(path, QByteArray(limit + 1, 'x')));
        else if (kind == "device")
            path = QStringLiteral("/dev/zero");
        else if (kind == "link") {
            const QString target = m_dir.filePath(QStringLiteral("target.ini"));
            QVERIFY(write(target, data));
            QVERIFY(QFile::link(target, path));
        }

        const OutsideFile::Result result = OutsideFile::read(path, limit);
        QCOMPARE(result.status, status);
        QCOMPARE(result.data, data);
        // A reason comes with a refusal and only then; a missing file gives none.
        QCOMPARE(result.why.isEmpty(), status != OutsideFile::Status::Refused);
    }

private:
    // True only if every byte was taken; with empty data 0 equals 0, and the file is still made.
    // The file closes on return, so the bytes are there for the read.
    static bool write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

HALVI_TEST_MAIN(tst_OutsideFile)
#include "tst_OutsideFile.moc"

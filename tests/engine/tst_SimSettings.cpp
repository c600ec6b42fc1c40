// The simulated engine's options file: every change goes to disk through a temporary file, and a change the file
// cannot take is refused with its reason and not kept, so the store never reports a value the next run would not
// read.
#include "support/Deadline.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEvents.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "engine/sim/SimSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using halvi::test::readBytes;
using zelsim::SimSettings;

class tst_SimSettings : public QObject
{
    Q_OBJECT

private slots:
    void changesAreWrittenOwnerOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarvo/options.json"));
        SimSettings settings;
        settings.load(path);
        QVERIFY(settings.setFlag(QStringLiteral("autoRun"), true));
        QVERIFY(settings.setInteger(QStringLiteral("skin"), 3));
        QVERIFY(settings.setText(QStringLiteral("micName"), QStringLiteral("Headset")));
        const QJsonObject stored = QJsonDocument::fromJson(readBytes(path)).object();
        QCOMPARE(stored.value(QStringLiteral("autoRun")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("skin")).toInt(), 3);
        QCOMPARE(stored.value(QStringLiteral("micName")).toString(), QStringLiteral("Headset"));
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // Nothing but the file is left in its folder.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Tarvo"))).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("options.json") });
    }

    // A folder that cannot be written (a file stands where it should be) and a file that cannot be replaced (a
    // folder stands where it should be): the change is refused with a reason, the store keeps the old value and
    // whatever was on disk stays as it was. Run as root, so no permission bits are involved.
    void anUnwritableFileKeepsTheOldValues_data()
    {
        QTest::addColumn<bool>("blockFolder");
        QTest::newRow("folder cannot be written") << true;
        QTest::newRow("file cannot be replaced") << false;
    }
    void anUnwritableFileKeepsTheOldValues()
    {
        QFETCH(bool, blockFolder);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tarvo"));
        const QString path = folder + QStringLiteral("/options.json");
        SimSettings settings;
        settings.load(path);
        QVERIFY(settings.setFlag(QStringLiteral("autoRun"), false));
        QVERIFY(settings.setText(QStringLiteral("micName"), QStringLiteral("Built-in")));

        const QString aside = dir.filePath(QStringLiteral("aside"));
        const QByteArray before = readBytes(path);
        if (blockFolder) {
            QVERIFY(QDir().rename(folder, aside));
            halvi::test::writeBytes(folder, QByteArray());
        } else {
            QVERIFY(QFile::rename(path, aside));
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        }

        QString why;
        QVERIFY(!settings.setFlag(QStringLiteral("autoRun"), true, &why));
        QVERIFY(!why.isEmpty());
        why.clear();
        QVERIFY(!settings.setText(QStringLiteral("micName"), QStringLiteral("Headset"), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!settings.setInteger(QStringLiteral("skin"), 3));
        // What the store reports is what the file holds.
        QCOMPARE(settings.flag(QStringLiteral("autoRun"), true), false);
        QCOMPARE(settings.text(QStringLiteral("micName")), QStringLiteral("Built-in"));
        QCOMPARE(settings.integer(QStringLiteral("skin"), 1), 1);
        if (blockFolder) {
            QCOMPARE(QFileInfo(folder).isFile(), true);
            QCOMPARE(QFileInfo(folder).size(), 0);
        } else {
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        }

        // Once the file can be written again, the next change goes to disk with the values kept so far.
        if (blockFolder) {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().rename(aside, folder));
        } else {
            QVERIFY(QDir(path).removeRecursively());
            QVERIFY(QFile::rename(aside, path));
        }
        QCOMPARE(readBytes(path), before);
        QVERIFY(settings.setInteger(QStringLiteral("skin"), 2));
        SimSettings next;
        next.load(path);
        QCOMPARE(next.flag(QStringLiteral("autoRun"), true), false);
        QCOMPARE(next.text(QStringLiteral("micName")), QStringLiteral("Built-in"));
        QCOMPARE(next.integer(QStringLiteral("skin"), 1), 2);
    }

    // A disk that fills while the options are written, made real by a limit on the size of the files this
    // process writes: the text fits in any writer's buffer, so the fault shows only at the end of the write. The
    // change is refused with the reason and the file keeps every byte.
    void aWriteCutShortKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarvo/options.json"));
        SimSettings settings;
        settings.load(path);
        QVERIFY(settings.setInteger(QStringLiteral("skin"), 2));
        const QByteArray before = readBytes(path);
        QString why;
        bool stored = true;
        {
            halvi::test::FileSizeLimit held { rlim_t(before.size()) };
            QVERIFY(held.isValid());
            stored = settings.setText(QStringLiteral("micName"), QString(300, QLatin1Char('m')), &why);
        }
        QVERIFY(!stored);
        QVERIFY(!why.isEmpty());
        QCOMPARE(settings.text(QStringLiteral("micName")), QString());
        QCOMPARE(readBytes(path), before);
        SimSettings next;
        next.load(path);
        QCOMPARE(next.integer(QStringLiteral("skin"), 1), 2);
    }

    // The file is never open to others, not even for a moment: with the umask at 0, it is made owner-only and
    // its permissions are never changed afterwards, neither when it is new nor when it is replaced.
    void theFileIsOwnerOnlyFromTheStart()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tarvo"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/options.json");
        SimSettings settings;
        settings.load(path);
        halvi::test::FolderEvents events(folder);
        QVERIFY(events.isValid());
        const mode_t umaskBefore = ::umask(0);
        const bool stored
            = settings.setFlag(QStringLiteral("autoRun"), true) && settings.setInteger(QStringLiteral("skin"), 3);
        ::umask(umaskBefore);
        QVERIFY(stored);
        const QStringList seen = events.take();
        QVERIFY2(seen.filter(QStringLiteral("attrib ")).isEmpty(), qPrintable(seen.join(QStringLiteral(", "))));
        QVERIFY2(!seen.contains(QStringLiteral("create options.json")), qPrintable(seen.join(QStringLiteral(", "))));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
    }

    // A FIFO where the options file should be (a writer may never come): the options are read at once, as
    // defaults, and the first change replaces it with a file.
    void aFifoGivesTheDefaultsAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("options.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        auto settings = std::make_shared<SimSettings>();
        QVERIFY2(halvi::test::endsWithin(std::chrono::seconds(20), [settings, path] { settings->load(path); }),
            "the options waited on the FIFO");
        QCOMPARE(settings->integer(QStringLiteral("skin"), 1), 1);
        QVERIFY(settings->setInteger(QStringLiteral("skin"), 4));
        QVERIFY(QFileInfo(path).isFile());
        SimSettings next;
        next.load(path);
        QCOMPARE(next.integer(QStringLiteral("skin"), 1), 4);
    }
};

HALVI_TEST_MAIN(tst_SimSettings)
#include "tst_SimSettings.moc"

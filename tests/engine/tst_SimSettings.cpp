// The simulated engine's options file: every change goes to disk through a temporary file, and a change the file
// cannot take is refused with its reason and not kept, so the store never reports a value the next run would not
// read.
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "engine/sim/SimSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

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
};

HALVI_TEST_MAIN(tst_SimSettings)
#include "tst_SimSettings.moc"

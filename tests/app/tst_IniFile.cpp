/*
 * Runs IniFile against real files and checks both the values it returns and the exact bytes it
 * leaves on disk. Each run of a test gets its own temporary folder, and m_path names a file in it
 * that does not exist until SetFile or writeBytes creates it. A typical test binds an object,
 * writes or reads by section and key, and then compares the file with an expected UTF-16 text.
 * Slots whose names end in _data supply the rows for the slot of the same name without that
 * ending. The last tests cover file access itself: how much is read again, and what happens when
 * the folder disappears.
 */
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

namespace {

using halvi::test::readBytes;
using halvi::test::utf16Le;
using halvi::test::writeBytes;

// UTF-16 little-endian byte order mark. A file that was missing or empty must hold exactly these
// two bytes after binding.
const QByteArray kMark("\xFF\xFE", 2);

// Bytes this process has read through system calls so far ("rchar" of /proc/self/io).
qint64 bytesRead()
{
    // Linux keeps this counter per process. Reading the file is itself counted, so the difference
    // between two calls includes a small overhead from the first one.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // "rchar:" is six characters long, so mid(6) leaves the number with its leading blank,
        // which trimmed() drops. The counter also includes reads served from the page cache, so a
        // repeated read of a cached file still shows up.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    // The same value as for a failed open; callers must check for a negative result before
    // subtracting.
    return -1;
}

} // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data slots, which it
// recognises by name. Helpers such as bindTo must therefore stay outside the slots section.
class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object from init() to cleanup(). Deleting it removes the folder with
    // everything in it, so no file carries over to the next test or data row.
    QTemporaryDir *m_dir = nullptr;
    // Set anew by init(), because the folder name changes with every run.
    QString m_path;

    // A bound file holding the given text.
    void bindTo(IniFile &ini, const QString &text)
    {
        // The content is written before SetFile, so binding meets a file that already exists and
        // is not empty.
        writeBytes(m_path, utf16Le(text));
        QVERIFY(ini.SetFile(m_path));
    }

private slots:
    // Runs before each test function and again before each of its data rows.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("Tarvo.ini");
    }

    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // Binding alone creates the file with nothing but the mark. The first write then adds the
    // section header and the key, with CRLF line ends.
    void newFileStartsWithMarkAndStaysUtf16()
    {
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        QVERIFY(ini.isBound());
        QCOMPARE(readBytes(m_path), kMark);

        QVERIFY(ini.WriteInt("LOG", "ExitResultEx", 0));
        QCOMPARE(readBytes(m_path), utf16Le("[LOG]\r\nExitResultEx=0\r\n"));
    }

    void nullPathBindsTarvoIniInDefaultFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString("");
    }

    // A null and an empty path both select Tarvo.ini in the folder passed to the constructor, and
    // the file is created there at once.
    void nullPathBindsTarvoIniInDefaultFolder()
    {
        QFETCH(QString, path);
        IniFile ini(m_dir->path());
        QVERIFY(ini.SetFile(path));
        QCOMPARE(ini.path(), QFileInfo(m_path).absoluteFilePath());
        QCOMPARE(readBytes(m_path), kMark);
    }

    void setFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("bound");

        // A missing file is acceptable because SetFile can create it, but only where its folder
        // already exists.
        QTest::newRow("missing file in existing folder") << "version.ini" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("file in missing folder") << "missing/version.ini" << false;
    }

    void setFile()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, bound);
        // Needed by the "folder" row, which must name an existing directory rather than a missing
        // file.
        QVERIFY(QDir(m_dir->path()).mkdir("folder"));

        IniFile ini;
        QCOMPARE(ini.SetFile(m_dir->filePath(relativePath)), bound);
        QCOMPARE(ini.isBound(), bound);
        // SetFile must fail without creating the missing parent folder as a side effect.
        QCOMPARE(QFileInfo(m_dir->filePath("missing")).exists(), false);
        // After a refused path there is no file to write to, so writes must report failure.
        if (!bound)
            QVERIFY(!ini.WriteString("LOG", "PlayerName", "x"));
    }

    void existingFileKeepsItsContent()
    {
        // Plain 8-bit text without a mark. Binding must not convert it or add a mark, and its
        // values must still be readable.
        const QByteArray before = QByteArray("[Config]\r\nVersion=2.1.2.000\r\n");
        writeBytes(m_path, before);
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        QCOMPARE(readBytes(m_path), before);
        QCOMPARE(ini.GetWString("Config", "Version"), QStringLiteral("2.1.2.000"));
    }

    // A file of zero bytes is treated like a new one, unlike a file with content, which binding
    // leaves as it is.
    void emptyFileGetsMark()
    {
        writeBytes(m_path, QByteArray());
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        QCOMPARE(readBytes(m_path), kMark);
    }

    void readOnlyFileIsMadeWritableWhenBound()
    {
        const QByteArray before = utf16Le("[LOG]\r\nExitResultEx=1\r\n");
        writeBytes(m_path, before);
        // Takes away the owner's write permission but leaves group read, so the test can tell
        // adding one permission from replacing the whole set.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        // The mask picks the two bits of interest; equality requires that owner write was added
        // and that group read survived.
        QCOMPARE(QFile::permissions(m_path) & (QFileDevice::WriteOwner | QFileDevice::ReadGroup),
            QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        QCOMPARE(readBytes(m_path), before);
    }

    void writeMakesReadOnlyFileWritable()
    {
        IniFile ini;
        bindTo(ini, "[LOG]\r\nExitResultEx=0\r\n");
        // The permission is removed after binding, so this time WriteInt itself has to restore it.
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));

        QVERIFY(ini.WriteInt("LOG", "ExitResultEx", 1));
        QVERIFY(QFile::permissions(m_path) & QFileDevice::WriteOwner);
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", -1), 1);
    }

    void nonAsciiRoundTrip()
    {
        // Mixes Latin, Chinese, Cyrillic and an emoji that takes two UTF-16 units, so the string
        // counts 17 units but 16 characters.
        const QString name = QString::fromUtf8("Zoë 王小明 Привет 😀");
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        QVERIFY(ini.WriteString("LOG", "PlayerName", name));

        // A second object has to load the text from disk, so the result cannot come from anything
        // the first one holds in memory.
        IniFile again;
        QVERIFY(again.SetFile(m_path));
        QCOMPARE(again.GetWString("LOG", "PlayerName"), name);
        char16_t buffer[64];
        // The return value counts UTF-16 units without the terminating zero, 17 for this name,
        // which fits the 64 units of the buffer.
        QCOMPARE(again.GetString("LOG", "PlayerName", QString(), buffer, 64), name.size());
        QCOMPARE(QString::fromUtf16(buffer), name);
        QVERIFY(readBytes(m_path).startsWith(kMark));
    }

    void writesKeepOtherKeys()
    {
        IniFile ini;
        bindTo(ini, "[LOG]\r\nLogDir=Log_20240101120000\r\n\r\n[Config]\r\nVersion=3.0.7.1\r\n");
        QVERIFY(ini.WriteString("LOG", "PlayerName", "first"));
        // Larger than 32 bits can hold, so a value narrowed to int on the way would be noticed.
        QVERIFY(ini.WriteInt64("LOG", "PlayerID", 123456789012LL));
        QVERIFY(ini.WriteInt64("LOG", "TimeLogin", 1700000000));
        // Writes an existing key again: the value must be replaced in place, not added as a second
        // line.
        QVERIFY(ini.WriteString("LOG", "PlayerName", "second"));

        QCOMPARE(ini.GetWString("LOG", "PlayerName"), QStringLiteral("second"));
        QCOMPARE(ini.GetInt64("LOG", "PlayerID", 0), 123456789012LL);
        QCOMPARE(ini.GetInt64("LOG", "TimeLogin", 0), 1700000000LL);
        QCOMPARE(ini.GetWString("LOG", "LogDir"), QStringLiteral("Log_20240101120000"));
        QCOMPARE(ini.GetWString("Config", "Version"), QStringLiteral("3.0.7.1"));
        // New keys go behind the last key of their section in the order written, before the blank
        // line that separates the next section. The other section stays byte for byte the same.
        QCOMPARE(readBytes(m_path),
            utf16Le("[LOG]\r\nLogDir=Log_20240101120000\r\nPlayerName=second\r\nPlayerID=123456789012\r\n"
                    "TimeLogin=1700000000\r\n\r\n[Config]\r\nVersion=3.0.7.1\r\n"));
    }

    void defaultSection_data()
    {
        QTest::addColumn<QString>("writeSection");
        QTest::addColumn<QString>("readSection");
        QTest::newRow("null, read as empty") << QString() << QString("");
        QTest::newRow("empty, read as null") << QString("") << QString();
        QTest::newRow("null, read by name") << QString() << QString("Setting");
    }

    // A null or empty section name stands for "Setting", for reading as well as writing. The byte
    // comparison shows the name that really lands in the file.
    void defaultSection()
    {
        QFETCH(QString, writeSection);
        QFETCH(QString, readSection);
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        QVERIFY(ini.WriteInt(writeSection, "Volume", 70));
        QCOMPARE(ini.GetInt(readSection, "Volume", 0), 70);
        QCOMPARE(readBytes(m_path), utf16Le("[Setting]\r\nVolume=70\r\n"));
    }

    // Covers a missing key, a missing section and a null key; each one yields the caller's
    // default, or an empty string when none is given.
    void missingKeysGiveDefaults()
    {
        IniFile ini;
        bindTo(ini, "[LOG]\r\nPlayerName=x\r\n");
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", 7), 7);
        QCOMPARE(ini.GetInt64("LOG", "PlayerID", -5), -5LL);
        QCOMPARE(ini.GetWString("Config", "Version"), QString());
        QCOMPARE(ini.GetWString("Config", "Version", "none"), QStringLiteral("none"));
        QCOMPARE(ini.GetWString("LOG", QString(), "none"), QStringLiteral("none"));

        // The question marks make the terminating zero visible: without it the first unit would
        // still be '?' after the call that returns 0.
        char16_t buffer[8] = { '?', '?' };
        QCOMPARE(ini.GetString("LOG", "Missing", QString(), buffer, 8), 0);
        QCOMPARE(buffer[0], char16_t(0));
        QCOMPARE(ini.GetString("LOG", "Missing", "abc", buffer, 8), 3);
        QCOMPARE(QString::fromUtf16(buffer), QStringLiteral("abc"));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<qint64>("asInt64");

        const int intMax = std::numeric_limits<int>::max();
        const int intMin = std::numeric_limits<int>::min();
        const qint64 max64 = std::numeric_limits<qint64>::max();
        const qint64 min64 = std::numeric_limits<qint64>::min();
        QTest::newRow("plain") << "42" << 42 << qint64(42);
        QTest::newRow("negative") << "-17" << -17 << qint64(-17);
        QTest::newRow("plus sign") << "+5" << 5 << qint64(5);
        QTest::newRow("blanks around") << " 8 " << 8 << qint64(8);
        QTest::newRow("digits then text") << "12abc" << 12 << qint64(12);
        QTest::newRow("text") << "abc" << 0 << qint64(0);
        // An empty value counts as missing and gives the default of -1, while the text "abc" above
        // is present and gives 0.
        QTest::newRow("empty gives default") << "" << -1 << qint64(-1);
        // GetInt clamps instead of cutting off bits: the low 32 bits of this number are all ones
        // and would read as -1.
        QTest::newRow("int64 max") << "9223372036854775807" << intMax << max64;
        QTest::newRow("int64 min") << "-9223372036854775808" << intMin << min64;
        // Beyond even 64 bits, so both getters stop at the limit of their own type.
        QTest::newRow("too large") << "99999999999999999999" << intMax << max64;
        QTest::newRow("too small") << "-99999999999999999999" << intMin << min64;
    }

    void numbers()
    {
        QFETCH(QString, stored);
        QFETCH(int, asInt);
        QFETCH(qint64, asInt64);
        IniFile ini;
        bindTo(ini, "[LOG]\r\nValue=" + stored + "\r\n");
        QCOMPARE(ini.GetInt("LOG", "Value", -1), asInt);
        QCOMPARE(ini.GetInt64("LOG", "Value", -1), asInt64);
    }

    void integersRoundTrip()
    {
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        const qint64 max64 = std::numeric_limits<qint64>::max();
        // The smallest values are the delicate ones, since their magnitude has no positive
        // counterpart in the same type.
        const qint64 min64 = std::numeric_limits<qint64>::min();
        QVERIFY(ini.WriteInt64("LOG", "Max", max64));
        QVERIFY(ini.WriteInt64("LOG", "Min", min64));
        QVERIFY(ini.WriteInt("LOG", "Int", std::numeric_limits<qint32>::min()));
        QCOMPARE(ini.GetInt64("LOG", "Max", 0), max64);
        QCOMPARE(ini.GetInt64("LOG", "Min", 0), min64);
        QCOMPARE(ini.GetInt("LOG", "Int", 0), std::numeric_limits<qint32>::min());
    }

    void getStringLimits_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");

        QTest::newRow("fits") << "abcdef" << 7 << "abcdef";
        // The size includes the terminating zero: with 4 units, three are left for text, giving
        // "abc".
        QTest::newRow("cut to size - 1") << "abcdef" << 4 << "abc";
        QTest::newRow("room for the zero only") << "abcdef" << 1 << "";
        // The text has three units, one for the letter and two for the emoji. Size 3 leaves room
        // for two, which would cut the emoji in half, so it is dropped whole.
        QTest::newRow("pair not split") << QString::fromUtf8("a😀") << 3 << "a";
        QTest::newRow("pair fits") << QString::fromUtf8("a😀") << 4 << QString::fromUtf8("a😀");
    }

    void getStringLimits()
    {
        QFETCH(QString, value);
        QFETCH(int, size);
        QFETCH(QString, expected);
        IniFile ini;
        bindTo(ini, "[LOG]\r\nValue=" + value + "\r\n");

        // Must stay longer than the largest size in the rows, 7, because the last check reads
        // buffer[size].
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        QCOMPARE(ini.GetString("LOG", "Value", QString(), buffer, size), expected.size());
        QCOMPARE(QString::fromUtf16(buffer), expected);
        // The first unit past the stated size must still hold the fill character, which shows that
        // nothing was written beyond the limit.
        QCOMPARE(buffer[size], u'#');
    }

    // With size 0 there is no room even for the terminating zero, so the buffer must stay
    // untouched. A null buffer gives 0 as well, whatever size is passed.
    void getStringWithoutRoom()
    {
        IniFile ini;
        bindTo(ini, "[LOG]\r\nValue=abc\r\n");
        char16_t buffer[2] = { u'#', u'#' };
        QCOMPARE(ini.GetString("LOG", "Value", QString(), buffer, 0), 0);
        QCOMPARE(buffer[0], u'#');
        QCOMPARE(ini.GetString("LOG", "Value", QString(), nullptr, 8), 0);
    }

    void getWStringLimit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        const QString x299(299, 'x');
        QTest::newRow("299 kept") << x299 << QString() << x299;
        QTest::newRow("300 cut") << QString(300, 'x') << QString() << x299;
        // The limit of 299 units applies to the caller's default too, not just to stored text.
        QTest::newRow("long default cut") << QString() << QString(400, 'd') << QString(299, 'd');
        // 298 letters and a two-unit emoji make 300 units. A cut at 299 would keep half the emoji,
        // so the result ends at 298.
        QTest::newRow("pair at the limit not split")
            << QString(298, 'x') + QString::fromUtf8("😀") << QString() << QString(298, 'x');
    }

    void getWStringLimit()
    {
        QFETCH(QString, stored);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        IniFile ini;
        // An empty stored value leaves the key out altogether, so that the default is used.
        bindTo(ini, stored.isEmpty() ? QString("[LOG]\r\n") : "[LOG]\r\nValue=" + stored + "\r\n");
        QCOMPARE(ini.GetWString("LOG", "Value", defaultValue), expected);
    }

    void emptyKeyIsRefused()
    {
        IniFile ini;
        bindTo(ini, "[Setting]\r\nVolume=70\r\n");
        const QByteArray before = readBytes(m_path);
        // A null section alone would mean "Setting", which exists here, so the refusal is due to
        // the null key. The file must not change.
        QVERIFY(!ini.WriteString(QString(), QString(), "x"));
        QCOMPARE(readBytes(m_path), before);
    }

    void unboundReadsDefaultsAndRefusesWrites()
    {
        IniFile ini;
        QVERIFY(!ini.isBound());
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", 3), 3);
        QVERIFY(!ini.WriteInt("LOG", "ExitResultEx", 1));
    }

    // A large file is read once: writing and reading keys does not read it again until it changes on disk.
    void keysAreWrittenWithoutReadingTheFileAgain()
    {
        QString text = "[LOG]\r\nExitResultEx=0\r\n\r\n[Filler]\r\n";
        // Grows the text to at least 1048576 characters, about 2 MB as UTF-16. The counter in each
        // name keeps the keys distinct.
        for (int i = 0; text.size() < (1 << 20); ++i)
            text += QStringLiteral("key%1=some text that fills the file\r\n").arg(i);
        writeBytes(m_path, utf16Le(text));
        const qint64 size = QFileInfo(m_path).size();
        IniFile ini;
        QVERIFY(ini.SetFile(m_path));
        // Reads once before the counter is taken, so that the first load of the file is not
        // measured.
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", -1), 0);

        const qint64 before = bytesRead();
        QVERIFY(before >= 0);
        for (int i = 1; i <= 20; ++i) {
            QVERIFY(ini.WriteInt("LOG", "ExitResultEx", i));
            QCOMPARE(ini.GetInt("LOG", "ExitResultEx", -1), i);
        }
        // Twenty writes and twenty reads together must cost less than one pass over the file, so a
        // single full reload would fail here.
        QVERIFY2(bytesRead() - before < size, qPrintable(QString::number(bytesRead() - before)));
        // Replaces in a copy, because text is needed unchanged for the step below.
        QCOMPARE(readBytes(m_path), utf16Le(QString(text).replace("ExitResultEx=0", "ExitResultEx=20")));

        // Another program's change is seen at the next read and kept by the next write.
        writeBytes(m_path, utf16Le(text + "[Other]\r\nadded=1\r\n"));
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", -1), 0);
        QVERIFY(ini.WriteInt64("LOG", "PlayerID", 7));
        // mid(2) strips the mark that utf16Le puts in front; inside the file no mark precedes this
        // line, so the search would otherwise find nothing. PlayerID must follow ExitResultEx, and
        // the foreign section must survive.
        QCOMPARE(readBytes(m_path),
            utf16Le(text + "[Other]\r\nadded=1\r\n")
                .replace(utf16Le("ExitResultEx=0\r\n").mid(2), utf16Le("ExitResultEx=0\r\nPlayerID=7\r\n").mid(2)));
    }

    void boundPathThatCannotBeCreated()
    {
        const QString folder = m_dir->filePath("gone");
        QVERIFY(QDir().mkdir(folder));
        IniFile ini;
        QVERIFY(ini.SetFile(folder + "/Tarvo.ini"));
        // Takes the folder away after a successful bind, so the object holds a path at which no
        // file can be opened or created.
        QVERIFY(QDir(folder).removeRecursively());

        // Being bound describes the accepted path, not the present state of the disk: reads fall
        // back to defaults and writes fail, without recreating the folder.
        QVERIFY(ini.isBound());
        QCOMPARE(ini.GetInt("LOG", "ExitResultEx", 9), 9);
        QCOMPARE(ini.GetWString("LOG", "PlayerName", "none"), QStringLiteral("none"));
        QVERIFY(!ini.WriteInt("LOG", "ExitResultEx", 1));
        QVERIFY(!QFileInfo::exists(folder));
    }
};

HALVI_TEST_MAIN(TestIniFile)
#include "tst_IniFile.moc"

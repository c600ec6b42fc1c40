/*
 * Pins down how ProfileFile looks up and stores values in an ini file, working on exact bytes on
 * disk. A test writes a file, calls value or setValue on a ProfileFile made for that path, and
 * compares the answer or the complete file content. init deletes the file before each row, so a
 * test that writes nothing begins without one. The rows cover the matching of names, the
 * encodings, what a write must leave alone, and the writes that must be refused with the file
 * unchanged.
 */
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using halvi::test::readBytes;
using halvi::test::utf16Le;
using halvi::test::writeBytes;

// Stands for "no value" in comparisons. value returns an optional, and value_or with this text
// keeps an absent key apart from a key whose value is empty. No row may use it as a real value.
const QString kMissing = QStringLiteral("<missing>");

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private:
    // Most tests use the default name, so they share one path and rely on init to clear it.
    QString filePath(const QString &name = QStringLiteral("test.ini")) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so the folder is the same for all rows and only the file
    // in it is replaced.
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(filePath());
    }

    // Each row queries the same text, which lookup writes. The expected value is kMissing where
    // the key must not be found.
    void lookup_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The line in the file is "  PlayerName = Ärger 名前 ", so this row also shows that blanks
        // around the key and the value are dropped.
        QTest::newRow("names without regard to case") << "log"
                                                      << "playername" << QString::fromUtf8("Ärger 名前");
        QTest::newRow("names trimmed") << " LOG "
                                       << " PlayerName " << QString::fromUtf8("Ärger 名前");
        // Quotes protect blanks: the pair is taken off after trimming, and the two spaces on each
        // side of "padded" stay.
        QTest::newRow("double quotes removed") << "LOG"
                                               << "Quoted"
                                               << "  padded  ";
        QTest::newRow("single quotes removed") << "LOG"
                                               << "Single"
                                               << "x";
        // Only a matching pair is removed, so a value with just an opening quote is returned with
        // it.
        QTest::newRow("unmatched quote kept") << "LOG"
                                              << "Half"
                                              << "\"half";
        QTest::newRow("empty value is present") << "LOG"
                                                << "Empty"
                                                << "";
        // The file holds dup=first and then DUP=second. As case does not count they are one key,
        // and the earlier line wins even though the later one matches the spelling exactly.
        QTest::newRow("first of two equal keys") << "LOG"
                                                 << "DUP"
                                                 << "first";
        QTest::newRow("commented key") << "LOG"
                                       << "commented" << kMissing;
        QTest::newRow("line without equals") << "LOG"
                                             << "noequals" << kMissing;
        // The line stands above the first section header, so it belongs to no section and cannot
        // be reached through LOG.
        QTest::newRow("key before any section") << "LOG"
                                                << "orphan" << kMissing;
        QTest::newRow("same key in another section") << "Other"
                                                     << "PlayerName"
                                                     << "other";
        QTest::newRow("key of another section") << "Other"
                                                << "Quoted" << kMissing;
        QTest::newRow("missing section") << "Nope"
                                         << "PlayerName" << kMissing;
    }

    void lookup()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        // The text holds non-ASCII characters, so it is decoded from UTF-8 first and then written
        // as UTF-16LE with a byte order mark.
        writeBytes(filePath(),
            utf16Le(QString::fromUtf8("; leading comment\r\n"
                                      "orphan=outside\r\n"
                                      "[LOG]\r\n"
                                      "  PlayerName = Ärger 名前 \r\n"
                                      "Quoted=\"  padded  \"\r\n"
                                      "Single='x'\r\n"
                                      "Half=\"half\r\n"
                                      "Empty=\r\n"
                                      "dup=first\r\n"
                                      "DUP=second\r\n"
                                      ";commented=yes\r\n"
                                      "noequals\r\n"
                                      "\r\n"
                                      "[Other]\r\n"
                                      "PlayerName=other\r\n")));
        const std::optional<QString> value = ProfileFile(filePath()).value(section, key);
        QCOMPARE(value.value_or(kMissing), expected);
    }

    void readsEachEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The emoji lies outside the 16-bit range, so it takes a surrogate pair in UTF-16 and four
        // bytes in UTF-8, which catches a decoder that handles only short forms.
        const QString text = QString::fromUtf8("[Config]\r\nVersion=2.1 版本 😀\r\n");

        QTest::newRow("UTF-16LE with mark") << utf16Le(text);
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("UTF-8 without mark") << text.toUtf8();
        // replace changes the string it is called on, so it works on a copy of the constant text.
        QTest::newRow("UTF-8 with line feeds") << QString(text).replace("\r\n", "\n").toUtf8();
    }

    void readsEachEncoding()
    {
        QFETCH(QByteArray, bytes);
        writeBytes(filePath(), bytes);
        QCOMPARE(
            ProfileFile(filePath()).value("Config", "Version").value_or(kMissing), QString::fromUtf8("2.1 版本 😀"));
    }

    // A missing file is no error for a reader: the optional is empty, just as for a missing key.
    void missingFileReadsNothing() { QVERIFY(!ProfileFile(filePath()).value("LOG", "PlayerName")); }

    // Each row gives the whole file before and after one setValue, so a change to any other byte
    // fails the comparison.
    void writeKeepsOtherLines_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Both sections have a key k. Only the one in A changes from 1 to 9; the one in B keeps
        // its 3, and j stays where it was.
        QTest::newRow("replaced in place") << QByteArray("[A]\nk=1\nj=2\n[B]\nk=3\n") << "A"
                                           << "k"
                                           << "9" << QByteArray("[A]\nk=9\nj=2\n[B]\nk=3\n");
        // The line is written anew with the key as the caller spells it and without blanks, so
        // "Key = 1" becomes "key=2". The section header keeps its own spelling.
        QTest::newRow("replaced without regard to case") << QByteArray("[A]\nKey = 1\n") << "a"
                                                         << "key"
                                                         << "2" << QByteArray("[A]\nkey=2\n");
        // The new line goes after the last line of the section that is not blank, so the gap
        // before the next section is preserved.
        QTest::newRow("new key before the blank line") << QByteArray("[A]\nk=1\n\n[B]\nx=1\n") << "A"
                                                       << "n"
                                                       << "2" << QByteArray("[A]\nk=1\nn=2\n\n[B]\nx=1\n");
        QTest::newRow("new section at the end") << QByteArray("[A]\nk=1\n") << "B"
                                                << "x"
                                                << "y" << QByteArray("[A]\nk=1\n[B]\nx=y\n");
        // The commented line ;k=old is not taken for the key k, so it stays and the real line
        // below it is replaced.
        QTest::newRow("comments and stray lines kept") << QByteArray("; c\nstray\n[A]\n;k=old\nk=1\n") << "A"
                                                       << "k"
                                                       << "2" << QByteArray("; c\nstray\n[A]\n;k=old\nk=2\n");
        // The last line has to be ended before another is added, otherwise the result would read
        // "k=1j=2".
        QTest::newRow("no line break at the end") << QByteArray("[A]\nk=1") << "A"
                                                  << "j"
                                                  << "2" << QByteArray("[A]\nk=1\nj=2\n");
        // An added line takes the line ending the file already uses, here CR LF.
        QTest::newRow("CR LF kept") << QByteArray("[A]\r\nk=1\r\n") << "A"
                                    << "j"
                                    << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
        QTest::newRow("UTF-8 mark kept") << QByteArray("\xEF\xBB\xBF[A]\n") << "A"
                                         << "k" << QString::fromUtf8("é")
                                         << QByteArray("\xEF\xBB\xBF[A]\nk=\xC3\xA9\n");
        // An empty value is stored as "k=" and does not delete the key, which matches the lookup
        // row where such a key counts as present.
        QTest::newRow("empty value") << QByteArray("[A]\nk=1\n") << "A"
                                     << "k"
                                     << "" << QByteArray("[A]\nk=\n");
    }

    void writeKeepsOtherLines()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);

        writeBytes(filePath(), before);
        QVERIFY(ProfileFile(filePath()).setValue(section, key, value));
        QCOMPARE(readBytes(filePath()), after);
    }

    // The file must stay UTF-16LE with its mark, its blank line and the text of the other section,
    // while only the PlayerName line changes.
    void writeKeepsUtf16File()
    {
        const QString before = QString::fromUtf8("[LOG]\r\nPlayerName=old\r\n\r\n[Other]\r\nx=名\r\n");
        writeBytes(filePath(), utf16Le(before));
        QVERIFY(ProfileFile(filePath()).setValue("LOG", "PlayerName", QString::fromUtf8("Zoë 王")));
        QCOMPARE(
            readBytes(filePath()), utf16Le(QString::fromUtf8("[LOG]\r\nPlayerName=Zoë 王\r\n\r\n[Other]\r\nx=名\r\n")));
    }

    void newOrEmptyFileIsWrittenAsUtf16_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }

    // With no content there is no encoding to keep, so the file starts as UTF-16LE with a mark and
    // CR LF line ends. An existing file of zero bytes is treated like a missing one.
    void newOrEmptyFileIsWrittenAsUtf16()
    {
        QFETCH(bool, exists);
        if (exists)
            writeBytes(filePath(), QByteArray());
        QVERIFY(ProfileFile(filePath()).setValue("LOG", "PlayerName", QString::fromUtf8("名前")));
        QCOMPARE(readBytes(filePath()), utf16Le(QString::fromUtf8("[LOG]\r\nPlayerName=名前\r\n")));
    }

    // An empty start means no file is written beforehand, so setValue creates one in UTF-16LE. The
    // other row starts from UTF-8 text, and the new value has to be stored in that encoding.
    void nonAsciiRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("UTF-16LE") << QByteArray();
        QTest::newRow("UTF-8") << QByteArray("[Keep]\nk=v\n");
    }

    void nonAsciiRoundTrip()
    {
        QFETCH(QByteArray, start);
        if (!start.isEmpty())
            writeBytes(filePath(), start);
        const QString text = QString::fromUtf8("Zoë Ñandú 王小明 Привет 😀");
        QVERIFY(ProfileFile(filePath()).setValue("LOG", "PlayerName", text));
        // A second ProfileFile does the reading, so the value has to come from the disk and not
        // from what the first object may hold.
        QCOMPARE(ProfileFile(filePath()).value("LOG", "PlayerName").value_or(kMissing), text);
    }

    void refusesWhatCannotBeStored_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // Written as it stands, this value would add a section header and an ExitResultEx line of
        // its own to the file.
        QTest::newRow("line feed in value") << "LOG"
                                            << "PlayerName"
                                            << "x\n[LOG]\nExitResultEx=1";
        QTest::newRow("carriage return in value") << "LOG"
                                                  << "PlayerName"
                                                  << "x\ry";
        // The first equals sign would no longer mark the end of the key, so the line could not be
        // read back under the name a=b.
        QTest::newRow("equals in key") << "LOG"
                                       << "a=b"
                                       << "v";
        QTest::newRow("empty key") << "LOG"
                                   << ""
                                   << "v";
        // Names are trimmed, so a key of blanks is as empty as the one above.
        QTest::newRow("blank key") << "LOG"
                                   << "  "
                                   << "v";
        // The resulting line ";k=v" would be a comment, and "[k]=v" in the next row would look
        // like a section header.
        QTest::newRow("comment key") << "LOG"
                                     << ";k"
                                     << "v";
        QTest::newRow("section-like key") << "LOG"
                                          << "[k]"
                                          << "v";
        QTest::newRow("bracket in section") << "A]x"
                                            << "k"
                                            << "v";
        QTest::newRow("line feed in section") << "A\nB"
                                              << "k"
                                              << "v";
    }

    void refusesWhatCannotBeStored()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);

        // The old content holds a valid PlayerName, so a write that went through even in part
        // would show as a difference in the bytes.
        const QByteArray before = utf16Le("[LOG]\r\nPlayerName=old\r\n");
        writeBytes(filePath(), before);
        QVERIFY(!ProfileFile(filePath()).setValue(section, key, value));
        QCOMPARE(readBytes(filePath()), before);
    }

    void undecodableFileIsNotRewritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // In UTF-8 the byte C3 must be followed by one from 80 to BF, and "(" is 28. In the other
        // row one extra byte leaves half a UTF-16 unit at the end.
        QTest::newRow("invalid UTF-8") << QByteArray("[A]\nk=1\nbad=\xC3(\n");
        QTest::newRow("odd UTF-16 length") << utf16Le("[A]\r\nk=1\r\n") + QByteArray("\x41");
    }

    // Reading and writing differ on purpose: the sound part can still be read, so k gives 1, but
    // setValue refuses, because writing the decoded text back would lose the bytes that could not
    // be decoded.
    void undecodableFileIsNotRewritten()
    {
        QFETCH(QByteArray, bytes);
        writeBytes(filePath(), bytes);
        ProfileFile file(filePath());
        QCOMPARE(file.value("A", "k").value_or(kMissing), QStringLiteral("1"));
        QVERIFY(!file.setValue("A", "k", "2"));
        QCOMPARE(readBytes(filePath()), bytes);
    }

    // setValue makes a missing file but not a missing folder: it returns false and leaves the disk
    // as it was.
    void missingFolderIsNotCreated()
    {
        const QString path = m_dir.filePath("no-such-folder/test.ini");
        QVERIFY(!ProfileFile(path).setValue("A", "k", "v"));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("no-such-folder")));
    }
};

HALVI_TEST_MAIN(TestProfileFile)
#include "tst_ProfileFile.moc"

/*
 * Exercises RegistryFile both ways: looking up values and keys in a hand-written text, and
 * changing that text through setValue(). init() gives each test function and data row the same
 * path in one temporary folder with no file there, and the tests that need content call
 * writeHandWritten() first. Lookups are compared as optionals, so a missing value and an empty one
 * stay apart. The write tests read values back and also look at the raw bytes, since comments and
 * duplicate headers do not show in a lookup. The default path lies outside that folder, so its
 * test removes the file itself.
 */
#include "support/TestMain.h"

#include "platform/RegistryFile.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

// These let the types travel through the data tables: addColumn() and QFETCH keep each cell by its
// metatype, so the declarations must come before the first table that uses them.
Q_DECLARE_METATYPE(RegistryFile::Root)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<RegistryFile::Root>)

namespace {

using Root = RegistryFile::Root;

// A file as a user would write it by hand: comments, blanks around "=", odd separators and case, a broken
// header, a key given twice.
const char HandWritten[] = "; settings for the test\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Macromedia\\FlashPlayerActiveX]\r\n"
                           "PlayerPath = /opt/flash/libflashplayer.so\r\n"
                           "Version=32.0.0.465\n"
                           "\n"
                           "[HKEY_CURRENT_USER\\Software\\Player One\\]\n"
                           "# the player's folder is the key's default value\n"
                           "@=/usr/lib/player one\n"
                           "Extra=a;b#c=d\n"
                           "Empty=\n"
                           "[hkey_users\\S-1\\Software\\Two]\n"
                           "Path=/x\n"
                           "[HKEY_CURRENT_USER\\Software\\Broken\n"
                           "Orphan=1\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Twice]\n"
                           "V=first\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Twice]\n"
                           "V=second\n";

// The key as callers pass it, without the root. In the text it stands after HKEY_LOCAL_MACHINE in
// the first header.
const QString FlashKey = QStringLiteral("Software\\Macromedia\\FlashPlayerActiveX");

// Gives the bytes unchanged, "\r\n" included, as no text mode is set. A file that cannot be opened
// gives an empty array, which fails the comparisons with non-empty text below.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Readable failure messages for the optional texts compared below.
char *toString(const std::optional<QString> &value)
{
    // Qt Test frees the result with delete[], so the fixed text is copied by qstrdup() rather than
    // returned as a literal. The quotes tell an empty value, shown as "", from no value.
    return value ? QTest::toString(QStringLiteral("\"%1\"").arg(*value)) : qstrdup("(none)");
}

class tst_RegistryFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. When a check fails here, it
    // skips that test.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("registry.ini"));
        QFile::remove(m_path);
    }

    void defaultFileIsInTheUsersConfigFolder()
    {
        // Built from the variable itself, so the test follows whatever configuration folder the
        // run was given.
        const QString expected = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Tarvo/registry.ini";
        QCOMPARE(RegistryFile::defaultPath(), expected);
        QCOMPARE(RegistryFile().path(), expected);

        // What a test or a user puts there is what the client reads.
        RegistryFile registry;
        QVERIFY(registry.setValue(Root::LocalMachine, FlashKey, "Version", "11.2.202"));
        QVERIFY(QFile::exists(expected));
        QCOMPARE(RegistryFile().value(Root::LocalMachine, FlashKey, "Version"), std::optional<QString>("11.2.202"));
        // init() clears only m_path, so this file would otherwise stay for later tests.
        QFile::remove(expected);
    }

    void readsHandWrittenValues_data()
    {
        QTest::addColumn<Root>("root");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("expected");

        const std::optional<QString> missing;
        // This line of the text ends in "\r\n", so the row also shows that the carriage return is
        // not part of the value.
        QTest::newRow("blanks around the equals sign")
            << Root::LocalMachine << FlashKey << "PlayerPath" << std::optional<QString>("/opt/flash/libflashplayer.so");
        QTest::newRow("names without regard to case")
            << Root::LocalMachine << "software\\MACROMEDIA\\flashplayeractivex"
            << "version" << std::optional<QString>("32.0.0.465");
        // The empty name stands for the "@" line. The header ends in a backslash and the key asked
        // for does not, yet they name the same key.
        QTest::newRow("default value by empty name") << Root::CurrentUser << "Software\\Player One"
                                                     << "" << std::optional<QString>("/usr/lib/player one");
        // Split at the backslashes, this key is "", "Software", "", "Player One", "", and only the
        // two filled segments count. In "Extra=a;b#c=d" just the first equals sign separates, and
        // ";" or "#" inside a value starts no comment.
        QTest::newRow("empty segments ignored") << Root::CurrentUser << "\\Software\\\\Player One\\"
                                                << "Extra" << std::optional<QString>("a;b#c=d");
        // The expected optional holds an empty text, unlike the one named missing, which holds
        // nothing.
        QTest::newRow("empty value is a value") << Root::CurrentUser << "Software\\Player One"
                                                << "Empty" << std::optional<QString>(QString());
        QTest::newRow("root name in lower case") << Root::Users << "S-1\\Software\\Two"
                                                 << "Path" << std::optional<QString>("/x");
        // Two sections carry the same header, with V=first and then V=second; they act as one key
        // in which the last line wins.
        QTest::newRow("later line holds") << Root::LocalMachine << "Software\\Twice"
                                          << "V" << std::optional<QString>("second");
        QTest::newRow("missing value") << Root::LocalMachine << FlashKey << "Missing" << missing;
        QTest::newRow("other root") << Root::CurrentUser << FlashKey << "Version" << missing;
        QTest::newRow("parent key holds no child value") << Root::LocalMachine << "Software\\Macromedia"
                                                         << "Version" << missing;
        QTest::newRow("missing key") << Root::LocalMachine << "Software\\Nothing"
                                     << "Version" << missing;
        // The header lacks its closing bracket, so it opens no section and the line below it
        // belongs to no key.
        QTest::newRow("value under a broken header") << Root::CurrentUser << "Software\\Broken"
                                                     << "Orphan" << missing;
        // The other half of the same rule: Orphan must not fall to Two, the last section with a
        // whole header.
        QTest::newRow("broken header ends the previous section") << Root::Users << "S-1\\Software\\Two"
                                                                 << "Orphan" << missing;
        QTest::newRow("comment is not a value") << Root::CurrentUser << "Software\\Player One"
                                                << "# the player's folder is the key's default value" << missing;
    }

    void readsHandWrittenValues()
    {
        QFETCH(Root, root);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, expected);
        writeHandWritten();

        QCOMPARE(RegistryFile(m_path).value(root, key, name), expected);
    }

    void knowsWhichKeysExist_data()
    {
        QTest::addColumn<Root>("root");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exists");

        QTest::newRow("key of its own") << Root::LocalMachine << FlashKey << true;
        // No header names this key. It exists because FlashPlayerActiveX lies below it.
        QTest::newRow("key above one") << Root::LocalMachine << "Software\\Macromedia" << true;
        QTest::newRow("key above one, other case") << Root::LocalMachine << "SOFTWARE" << true;
        // A root exists even when no header in the text mentions it, as here.
        QTest::newRow("a root") << Root::ClassesRoot << "" << true;
        QTest::newRow("same path, other root") << Root::CurrentConfig << FlashKey << false;
        // Whole segments are compared: "Software\Macro" begins the text of "Software\Macromedia"
        // but is no key above it.
        QTest::newRow("name prefix is not a parent") << Root::LocalMachine << "Software\\Macro" << false;
        QTest::newRow("missing key") << Root::LocalMachine << "Software\\Nothing" << false;
    }

    void knowsWhichKeysExist()
    {
        QFETCH(Root, root);
        QFETCH(QString, key);
        QFETCH(bool, exists);
        writeHandWritten();

        QCOMPARE(RegistryFile(m_path).hasKey(root, key), exists);
    }

    void missingFileHasNoValues()
    {
        const RegistryFile registry(m_path);
        QCOMPARE(registry.value(Root::LocalMachine, FlashKey, "Version"), std::optional<QString>());
        QVERIFY(!registry.hasKey(Root::LocalMachine, FlashKey));
        // Asking must not create the file; only setValue() does.
        QVERIFY(!QFile::exists(m_path));
    }

    void setValueKeepsTheRestOfTheFile()
    {
        writeHandWritten();
        RegistryFile registry(m_path);

        // The four calls cover the different cases: a value found under another case, the default
        // value, a new name in an existing section, and a section that is not there yet.
        QVERIFY(registry.setValue(Root::LocalMachine, FlashKey, "version", "11.1.0"));
        QVERIFY(registry.setValue(Root::CurrentUser, "Software\\Player One", "", "/opt/player"));
        QVERIFY(registry.setValue(Root::CurrentUser, "Software\\Player One", "Added", "yes"));
        QVERIFY(registry.setValue(Root::Users, "S-1\\Software\\Three", "Path", "/three"));

        QCOMPARE(registry.value(Root::LocalMachine, FlashKey, "Version"), std::optional<QString>("11.1.0"));
        QCOMPARE(registry.value(Root::LocalMachine, FlashKey, "PlayerPath"),
            std::optional<QString>("/opt/flash/libflashplayer.so"));
        QCOMPARE(registry.value(Root::CurrentUser, "Software\\Player One", ""), std::optional<QString>("/opt/player"));
        QCOMPARE(registry.value(Root::CurrentUser, "Software\\Player One", "Added"), std::optional<QString>("yes"));
        QCOMPARE(registry.value(Root::CurrentUser, "Software\\Player One", "Extra"), std::optional<QString>("a;b#c=d"));
        QCOMPARE(registry.value(Root::Users, "S-1\\Software\\Three", "Path"), std::optional<QString>("/three"));
        QCOMPARE(registry.value(Root::Users, "S-1\\Software\\Two", "Path"), std::optional<QString>("/x"));

        const QByteArray text = readAll(m_path);
        QVERIFY(text.contains("; settings for the test\n"));
        QVERIFY(text.contains("# the player's folder is the key's default value\n"));
        QVERIFY(text.contains("@=/opt/player\n"));
        // A second header for the same key would still read back correctly, because the later line
        // holds. Only the count shows that the existing section was changed in place.
        QCOMPARE(text.count("FlashPlayerActiveX]"), 1);
    }

    // Neither "new" nor "folder" exists, so setValue() has to make both before the file.
    void setValueCreatesFolderAndFile()
    {
        const QString path = m_dir.filePath("new/folder/registry.ini");
        RegistryFile registry(path);
        QVERIFY(registry.setValue(Root::CurrentUser, "Software\\Päämies", "Kansio", "/home/ääkkönen"));
        // A new object reads this from the disk, so the letters survive the file's encoding. Ä
        // must also match ä, which comparing case for ASCII alone would miss.
        QCOMPARE(RegistryFile(path).value(Root::CurrentUser, "software\\PÄÄMIES", "kansio"),
            std::optional<QString>("/home/ääkkönen"));
    }

    // Each row would read back as something else if it were written. "V=W" with the text "x" gives
    // the line "V=W=x", read as V holding "W=x"; " padded" would lose its blank, and ";V=x" would
    // be a comment.
    void setValueRefusesWhatTheFileCannotHold_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("line break in text") << "Software\\A"
                                            << "V"
                                            << "one\ntwo";
        QTest::newRow("carriage return in text") << "Software\\A"
                                                 << "V"
                                                 << "one\rtwo";
        QTest::newRow("blank around text") << "Software\\A"
                                           << "V"
                                           << " padded";
        QTest::newRow("equals sign in name") << "Software\\A"
                                             << "V=W"
                                             << "x";
        QTest::newRow("blank around name") << "Software\\A"
                                           << "V "
                                           << "x";
        QTest::newRow("name reads as comment") << "Software\\A"
                                               << ";V"
                                               << "x";
        QTest::newRow("name reads as header") << "Software\\A"
                                              << "[V]"
                                              << "x";
        // The header would close after "Software\A" and the rest, "V=x]", would become a value
        // line that nobody asked to set.
        QTest::newRow("closing bracket in key") << "Software\\A]\nV=x"
                                                << "V"
                                                << "x";
    }

    void setValueRefusesWhatTheFileCannotHold()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, text);
        writeHandWritten();

        QVERIFY(!RegistryFile(m_path).setValue(Root::LocalMachine, key, name, text));
        // The refusal must come before any writing: the file stays the same byte for byte.
        QCOMPARE(readAll(m_path), QByteArray(HandWritten));
    }

    void rootNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<Root>>("root");

        QTest::newRow("current user") << "HKEY_CURRENT_USER" << std::optional<Root>(Root::CurrentUser);
        QTest::newRow("local machine, lower case") << "hkey_local_machine" << std::optional<Root>(Root::LocalMachine);
        QTest::newRow("users, mixed case") << "HKEY_Users" << std::optional<Root>(Root::Users);
        QTest::newRow("classes root") << "HKEY_CLASSES_ROOT" << std::optional<Root>(Root::ClassesRoot);
        QTest::newRow("current config") << "HKEY_CURRENT_CONFIG" << std::optional<Root>(Root::CurrentConfig);
        QTest::newRow("short form") << "HKCU" << std::optional<Root>();
        // Names are matched whole, without trimming; only case is ignored.
        QTest::newRow("trailing blank") << "HKEY_USERS " << std::optional<Root>();
        QTest::newRow("empty") << "" << std::optional<Root>();
    }

    void rootNames()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<Root>, root);

        QCOMPARE(RegistryFile::rootFromName(name), root);
        // The names are compared without case because some rows are not in the spelling rootName()
        // gives back. Rows that name no root have nothing to convert.
        if (root)
            QCOMPARE(RegistryFile::rootName(*root).compare(name, Qt::CaseInsensitive), 0);
    }

private:
    void writeHandWritten()
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes up to the terminating zero, without it. The file is closed, and so flushed, when
        // it goes out of scope, before the caller reads it.
        file.write(HandWritten);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

HALVI_TEST_MAIN(tst_RegistryFile)
#include "tst_RegistryFile.moc"

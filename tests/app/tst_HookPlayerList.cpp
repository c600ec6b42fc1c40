/*
 * Checks how a list of players read from a JSON file is matched with registry values to give the
 * name, path and id of installed players, sorted by id. Before a test or data row runs, the
 * fixture deletes the old list and registry file and writes a known set of registry values. The
 * test then writes its JSON, builds a HookPlayerList on it and compares what Get hands back as
 * flat strings. Get fills two lists that can differ: names holds what the file lists, players what
 * the registry could resolve. The last two tests use the shipped list file instead, one of them
 * through GetHookPlayers, whose cached lists outlive a call.
 */
#include "support/TestMain.h"

#include "app/HookPlayerList.h"
#include "platform/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The C++ escape leaves one backslash here. The JSON texts below write two inside raw strings, and
// the JSON parser turns those into one, so both spell the same key.
const QString kTesterKey = QStringLiteral("Software\\Tester");
// One slash and 126 letters make 127 units, the longest value the rows below expect to resolve.
// kLong128 is one unit longer and marks the other side of that limit.
const QString kLong127 = QStringLiteral("/") + QString(126, QLatin1Char('a'));
const QString kLong128 = QStringLiteral("/") + QString(127, QLatin1Char('a'));

// "id|name|path" per player, so a failing comparison shows the whole list.
QStringList describe(const std::vector<PlayerPath> &players)
{
    QStringList result;
    for (const PlayerPath &player : players) {
        result << QString::number(player.id) + QLatin1Char('|') + QString::fromStdU16String(player.name)
                + QLatin1Char('|') + QString::fromStdU16String(player.path);
    }
    return result;
}

QStringList describe(const std::vector<std::u16string> &names)
{
    QStringList result;
    for (const std::u16string &name : names)
        result << QString::fromStdU16String(name);
    return result;
}

// Filled in before Get is called, so that a test can tell a list that was cleared from one that
// was left untouched. An empty start would hide the difference.
std::vector<PlayerPath> stalePlayers()
{
    return { { u"stale", u"/stale", 9 } };
}

std::vector<std::u16string> staleNames()
{
    return { u"stale" };
}

} // namespace

// Qt Test runs the private slots as tests, feeding a slot from the one with the same name plus
// _data. The name init is reserved for the set-up step and is not a test itself.
class TestHookPlayerList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void playerMembers_data();
    void playerMembers();
    void sortedByIdKeepingFileOrder();
    void fileWithoutPlayers_data();
    void fileWithoutPlayers();
    void unreadableFile_data();
    void unreadableFile();
    void cachedUntilReload();
    void shippedListThroughGetHookPlayers();
    void shippedListLeavesMenuIdsFree();

private:
    // Replaces the list file in m_dir and returns its path, ready for the HookPlayerList
    // constructor.
    QString writeList(const QByteArray &text);

    // Shared by all tests of the object, so a list file written by one test would still be there
    // for the next if init did not remove it.
    QTemporaryDir m_dir;
};

// Runs before each test function and again before each data row. A failed check here keeps that
// row from running on half-written values.
void TestHookPlayerList::init()
{
    QVERIFY(m_dir.isValid());
    QFile::remove(m_dir.filePath(QStringLiteral("HookPlayer.json")));
    // Values added by an earlier test, such as the Late key, must be gone, or players meant to be
    // missing would resolve.
    QFile::remove(RegistryFile::defaultPath());

    // InstallDir is written under three roots with three different folders, so the resolved path
    // alone shows which root was read.
    RegistryFile registry;
    using Root = RegistryFile::Root;
    QVERIFY(
        registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("InstallDir"), QStringLiteral("/opt/tester")));
    QVERIFY(
        registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("Path"), QStringLiteral("/usr/bin/tester")));
    QVERIFY(registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("Slash"), QStringLiteral("/opt/tester/")));
    QVERIFY(registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("Back"), QStringLiteral("/opt/tester\\")));
    // An empty value name stands for the default value of the key, which the row with an empty
    // "key" reads.
    QVERIFY(registry.setValue(Root::CurrentUser, kTesterKey, QString(), QStringLiteral("/opt/default")));
    QVERIFY(registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("Long127"), kLong127));
    QVERIFY(registry.setValue(Root::CurrentUser, kTesterKey, QStringLiteral("Long128"), kLong128));
    QVERIFY(registry.setValue(
        Root::LocalMachine, kTesterKey, QStringLiteral("InstallDir"), QStringLiteral("/opt/machine")));
    QVERIFY(registry.setValue(Root::Users, kTesterKey, QStringLiteral("InstallDir"), QStringLiteral("/opt/users")));
}

QString TestHookPlayerList::writeList(const QByteArray &text)
{
    const QString path = m_dir.filePath(QStringLiteral("HookPlayer.json"));
    QFile file(path);
    // Opened without the Text flag, so line ends reach the file as given. QVERIFY cannot be used
    // here because it leaves with a plain return, which does not fit a function returning QString.
    // The file closes on return, so buffered bytes are written before a list reads them.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write the player list fixture");
    return path;
}

// Each row is one JSON player object with the name and path it must give. Rows that expect no path
// still expect the name.
void TestHookPlayerList::playerMembers_data()
{
    QTest::addColumn<QByteArray>("player");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved"); // "id|name|path", empty when the player is not installed

    // Ends in a comma and a space, so a row must add at least one more member after it to stay
    // valid JSON.
    const QByteArray user = R"("reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester", )";

    QTest::newRow("folder and file name")
        << R"({"name": "T", )" + user + R"("key": "InstallDir", "ext": "tester", "id": 2})"
        << "T"
        << "2|T|/opt/tester/tester";
    // The slash is already there, so none is added: "/opt/tester/" and "tester" give
    // "/opt/tester/tester".
    QTest::newRow("folder ending in a slash")
        << R"({"name": "T", )" + user + R"("key": "Slash", "ext": "tester", "id": 2})"
        << "T"
        << "2|T|/opt/tester/tester";
    // A closing backslash counts as a separator too and is kept, so no slash is put between the
    // two parts.
    QTest::newRow("folder ending in a backslash")
        << R"({"name": "T", )" + user + R"("key": "Back", "ext": "tester", "id": 2})"
        << "T"
        << "2|T|/opt/tester\\tester";
    // With an empty ext the value is taken as it stands and no separator is appended.
    QTest::newRow("value is the full path") << R"({"name": "T", )" + user + R"("key": "Path", "ext": "", "id": 2})"
                                            << "T"
                                            << "2|T|/usr/bin/tester";
    QTest::newRow("ext missing") << R"({"name": "T", )" + user + R"("key": "Path", "id": 2})"
                                 << "T"
                                 << "2|T|/usr/bin/tester";
    QTest::newRow("ext not a string") << R"({"name": "T", )" + user + R"("key": "Path", "ext": 5, "id": 2})"
                                      << "T"
                                      << "2|T|/usr/bin/tester";
    QTest::newRow("empty key reads the default value")
        << R"({"name": "T", )" + user + R"("key": "", "ext": "tester", "id": 2})"
        << "T"
        << "2|T|/opt/default/tester";
    // The column holds QByteArray, and Qt Test stores a bare literal as QString. Rows not joined
    // with the user fragment therefore need the explicit QByteArray.
    QTest::newRow("member names in any case")
        << QByteArray(R"({"NAME": "T", "Reg_Root": "HKEY_CURRENT_USER", "INSTALL": "Software\\Tester",
                          "Key": "InstallDir", "EXT": "tester", "Id": 2})")
        << "T"
        << "2|T|/opt/tester/tester";
    // Names match in any case, so "name" and "Name" are the same member and the second value
    // replaces "first".
    QTest::newRow("later member of the same name holds")
        << R"({"name": "first", "Name": "T", )" + user + R"("key": "Path", "id": 2})"
        << "T"
        << "2|T|/usr/bin/tester";
    QTest::newRow("other members ignored")
        << R"({"name": "T", "path": "/elsewhere", )" + user + R"("key": "Path", "id": 2})"
        << "T"
        << "2|T|/usr/bin/tester";
    QTest::newRow("UTF-8 name") << R"({"name": "Spieler \u00e9 ★", )" + user + R"("key": "Path", "id": 2})"
                                << QString::fromUtf8("Spieler \u00e9 ★")
                                << QString::fromUtf8("2|Spieler \u00e9 ★|/usr/bin/tester");
    // A name of the wrong type becomes an empty name. The player is neither dropped from the names
    // nor kept from resolving.
    QTest::newRow("name not a string") << R"({"name": 7, )" + user + R"("key": "Path", "id": 2})"
                                       << ""
                                       << "2||/usr/bin/tester";

    QTest::newRow("users root in any case")
        << QByteArray(R"({"name": "T", "reg_root": "hkey_users", "install": "Software\\Tester", "key": "InstallDir",
                          "ext": "tester", "id": 2})")
        << "T"
        << "2|T|/opt/users/tester";
    QTest::newRow("machine root") << QByteArray(
        R"({"name": "T", "reg_root": "HKEY_LOCAL_MACHINE", "install": "Software\\Tester",
                          "key": "InstallDir", "ext": "tester", "id": 2})")
                                  << "T"
                                  << "2|T|/opt/machine/tester";
    // An unknown root name falls back to the machine root, as does a root that is not text. A root
    // that is absent behaves differently, see the row without one.
    QTest::newRow("other root name means the machine root")
        << QByteArray(R"({"name": "T", "reg_root": "HKEY_CLASSES_ROOT", "install": "Software\\Tester",
                          "key": "InstallDir", "ext": "tester", "id": 2})")
        << "T"
        << "2|T|/opt/machine/tester";
    QTest::newRow("root not a string means the machine root")
        << QByteArray(R"({"name": "T", "reg_root": 1, "install": "Software\\Tester", "key": "InstallDir",
                          "ext": "tester", "id": 2})")
        << "T"
        << "2|T|/opt/machine/tester";
    // The machine root does hold this InstallDir value, so an empty result shows that a missing
    // root gets no fallback.
    QTest::newRow("no root: listed, never resolved")
        << QByteArray(R"({"name": "T", "install": "Software\\Tester", "key": "InstallDir", "ext": "tester", "id": 2})")
        << "T"
        << "";

    // The fixture writes no Software\Nobody key, so the lookup fails at the key rather than at the
    // value.
    QTest::newRow("key missing") << QByteArray(R"({"name": "T", "reg_root": "HKEY_CURRENT_USER",
                                                   "install": "Software\\Nobody", "key": "InstallDir", "id": 2})")
                                 << "T"
                                 << "";
    QTest::newRow("value missing") << R"({"name": "T", )" + user + R"("key": "Nothing", "ext": "tester", "id": 2})"
                                   << "T"
                                   << "";
    QTest::newRow("value of 127 units") << R"({"name": "T", )" + user + R"("key": "Long127", "id": 2})"
                                        << "T"
                                        << "2|T|" + kLong127;
    // A value over the limit is not cut short: the player is treated as not installed.
    QTest::newRow("value of 128 units does not fit") << R"({"name": "T", )" + user + R"("key": "Long128", "id": 2})"
                                                     << "T"
                                                     << "";

    // 300 is 256 + 44, so 44 is left. In the same way -1 leaves 255.
    QTest::newRow("id 300 keeps its low 8 bits") << R"({"name": "T", )" + user + R"("key": "Path", "id": 300})"
                                                 << "T"
                                                 << "44|T|/usr/bin/tester";
    QTest::newRow("id -1 keeps its low 8 bits") << R"({"name": "T", )" + user + R"("key": "Path", "id": -1})"
                                                << "T"
                                                << "255|T|/usr/bin/tester";
    // An id that is not a whole number, or is absent, ends as 255, the same as -1. The text "4" is
    // not converted to a number.
    QTest::newRow("id as text") << R"({"name": "T", )" + user + R"("key": "Path", "id": "4"})"
                                << "T"
                                << "255|T|/usr/bin/tester";
    QTest::newRow("id with a fraction") << R"({"name": "T", )" + user + R"("key": "Path", "id": 4.5})"
                                        << "T"
                                        << "255|T|/usr/bin/tester";
    QTest::newRow("id missing") << R"({"name": "T", )" + user + R"("key": "Path"})"
                                << "T"
                                << "255|T|/usr/bin/tester";
}

void TestHookPlayerList::playerMembers()
{
    QFETCH(QByteArray, player);
    QFETCH(QString, name);
    QFETCH(QString, resolved);

    HookPlayerList list(writeList(R"({"player": [)" + player + "]}"));
    std::vector<PlayerPath> players;
    std::vector<std::u16string> names;
    list.Get(players, &names, false);

    QCOMPARE(describe(names), QStringList { name });
    // An empty expectation stands for an empty list, not for a list with one empty entry.
    QCOMPARE(describe(players), resolved.isEmpty() ? QStringList() : QStringList { resolved });
}

// A and C share id 5 to show that equal ids keep their file order. The array items that are not
// objects must be skipped without ending the read.
void TestHookPlayerList::sortedByIdKeepingFileOrder()
{
    // Written with Windows line ends, which the reader joins away.
    const QByteArray text
        = "{\r\n  \"player\": [\r\n"
          R"(    {"name": "A", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester", "key": "Path", "id": 5},)"
          "\r\n"
          R"(    {"name": "NoId", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester", "key": "Slash"},)"
          "\r\n"
          R"(    {"name": "B", "install": "Software\\Tester", "key": "Path", "id": 3},)"
          "\r\n"
          R"(    "not a player", 12, null, [],)"
          "\r\n"
          R"(    {"name": "C", "reg_root": "HKEY_LOCAL_MACHINE", "install": "Software\\Tester", "key": "InstallDir", "id": 5},)"
          "\r\n"
          R"(    {"name": "D", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester", "key": "InstallDir", "id": 300})"
          "\r\n  ]\r\n}\r\n";

    HookPlayerList list(writeList(text));
    std::vector<PlayerPath> players;
    std::vector<std::u16string> names;
    list.Get(players, &names, false);

    // The ids in file order are 5, none, 3, 5 and 300, which become 5, 255, 3, 5 and 44. Sorting
    // gives B, A, C, D, NoId.
    QCOMPARE(describe(names), QStringList({ "B", "A", "C", "D", "NoId" }));
    // B is absent because it has no root. NoId has no ext, so its folder keeps the closing slash.
    QCOMPARE(describe(players),
        QStringList({ "5|A|/usr/bin/tester", "5|C|/opt/machine", "44|D|/opt/tester", "255|NoId|/opt/tester/" }));
}

// These texts are valid JSON but hold no array under "player" at the top level, or an empty one.
void TestHookPlayerList::fileWithoutPlayers_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("no player member") << QByteArray(R"({"players": [{"name": "T"}]})");
    QTest::newRow("empty player array") << QByteArray(R"({"player": []})");
    QTest::newRow("player is an object") << QByteArray(R"({"player": {"name": "T"}})");
    QTest::newRow("player is text") << QByteArray(R"({"player": "T"})");
    QTest::newRow("root is an array") << QByteArray(R"([{"player": [{"name": "T"}]}])");
}

// Such a file counts as loaded, so the first Get clears both lists. Compare unreadableFile, where
// the old names survive that call.
void TestHookPlayerList::fileWithoutPlayers()
{
    QFETCH(QByteArray, text);

    HookPlayerList list(writeList(text));
    std::vector<PlayerPath> players = stalePlayers();
    std::vector<std::u16string> names = staleNames();
    list.Get(players, &names, false);

    QVERIFY(players.empty());
    QVERIFY(names.empty());
}

void TestHookPlayerList::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exists");

    // The text is not used in this row. The file is absent because init removed it.
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("broken JSON") << QByteArray(R"({"player": [{"name": "T", "id": 2})") << true;
    QTest::newRow("not JSON") << QByteArray("[player]\nname=T\n") << true;
}

// Covers three calls in a row: the failed load, a call without reload after the file was mended,
// and a call with reload.
void TestHookPlayerList::unreadableFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, exists);

    const QString path = m_dir.filePath(QStringLiteral("HookPlayer.json"));
    if (exists)
        writeList(text);
    HookPlayerList list(path);
    std::vector<PlayerPath> players = stalePlayers();
    std::vector<std::u16string> names = staleNames();
    list.Get(players, &names, false);

    QVERIFY(players.empty());
    // The call that fails to load clears the players but leaves the caller's names as they were.
    QCOMPARE(describe(names), QStringList { "stale" });

    // A failed load is not retried until a reload is asked; the answer then comes from the empty lists.
    writeList(R"({"player": [{"name": "T", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester",
                              "key": "Path", "id": 2}]})");
    list.Get(players, &names, false);
    QVERIFY(players.empty());
    QVERIFY(names.empty());

    list.Get(players, &names, true);
    QCOMPARE(describe(players), QStringList { "2|T|/usr/bin/tester" });
    QCOMPARE(describe(names), QStringList { "T" });
}

// Both the file contents and the registry answers are held between calls, so a new installation
// shows up after a reload and not before.
void TestHookPlayerList::cachedUntilReload()
{
    HookPlayerList list(writeList(R"({"player": [
        {"name": "Late", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Late", "key": "InstallDir",
         "ext": "late", "id": 3},
        {"name": "T", "reg_root": "HKEY_CURRENT_USER", "install": "Software\\Tester", "key": "Path", "id": 2}]})"));
    std::vector<PlayerPath> players;
    std::vector<std::u16string> names;
    list.Get(players, &names, false);
    QCOMPARE(describe(players), QStringList { "2|T|/usr/bin/tester" });
    QCOMPARE(describe(names), QStringList({ "T", "Late" }));

    // Late was listed but had no registry key until now. From here its path could resolve to
    // "/opt/late/late".
    QVERIFY(RegistryFile().setValue(RegistryFile::Root::CurrentUser, QStringLiteral("Software\\Late"),
        QStringLiteral("InstallDir"), QStringLiteral("/opt/late")));
    // A null names pointer is accepted, and the players still come from the cache without Late.
    list.Get(players, nullptr, false);
    QCOMPARE(describe(players), QStringList { "2|T|/usr/bin/tester" });

    list.Get(players, &names, true);
    QCOMPARE(describe(players), QStringList({ "2|T|/usr/bin/tester", "3|Late|/opt/late/late" }));
    QCOMPARE(describe(names), QStringList({ "T", "Late" }));

    // A player whose installation is gone leaves the list at the next reload but keeps its name.
    QFile::remove(RegistryFile::defaultPath());
    list.Get(players, &names, true);
    QVERIFY(players.empty());
    QCOMPARE(describe(names), QStringList({ "T", "Late" }));
}

// Init writes no keys for real players, so just the two added here can resolve, whatever else the
// shipped file lists.
void TestHookPlayerList::shippedListThroughGetHookPlayers()
{
    QVERIFY(QFile::exists(HookPlayerList::DefaultFilePath()));
    QVERIFY(RegistryFile().setValue(RegistryFile::Root::CurrentUser, QStringLiteral("Software\\Audacious"),
        QStringLiteral("InstallDir"), QStringLiteral("/usr/bin")));
    QVERIFY(RegistryFile().setValue(RegistryFile::Root::LocalMachine, QStringLiteral("Software\\VideoLAN\\VLC"),
        QStringLiteral("InstallDir"), QStringLiteral("/usr/bin/")));

    std::vector<PlayerPath> players;
    std::vector<std::u16string> names;
    // The reload is needed because the lists behind this function are kept between calls and could
    // predate the registry values written above.
    GetHookPlayers(players, &names, true);

    QCOMPARE(describe(players), QStringList({ "2|Audacious|/usr/bin/audacious", "4|VLC media player|/usr/bin/vlc" }));
    QVERIFY(names.size() > players.size());
    // Just the first three names are compared, so players with higher ids can be added to the
    // shipped file. Rhythmbox is named although it has no registry value here.
    QCOMPARE(describe(names).mid(0, 3), QStringList({ "Audacious", "Rhythmbox", "VLC media player" }));

    // Without a reload the cached lists are handed out again, even with no names asked.
    QFile::remove(RegistryFile::defaultPath());
    std::vector<PlayerPath> again;
    GetHookPlayers(again);
    QCOMPARE(describe(again), describe(players));
}

void TestHookPlayerList::shippedListLeavesMenuIdsFree()
{
    // Ids 0 and 1 are the music menu's own entries (all sound, the hint), so players must not take them.
    QFile file(HookPlayerList::DefaultFilePath());
    // Parsed directly instead of through HookPlayerList, which cuts ids to 8 bits: an id of 258
    // would come back as 2 and pass.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray list = document.object().value(QStringLiteral("player")).toArray();
    QVERIFY(!list.isEmpty());
    QSet<int> ids;
    for (const QJsonValue &player : list) {
        // A missing, textual or fractional id gives -1 and fails the range check. This lookup is
        // case-sensitive, so the shipped file must spell its members in lower case.
        const int id = player.toObject().value(QStringLiteral("id")).toInt(-1);
        // 255 is excluded because it is what an unusable id turns into.
        QVERIFY2(id >= 2 && id <= 254, qPrintable(QString::number(id)));
        QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
        ids.insert(id);
        // A player without a root would be listed but could not resolve.
        QVERIFY(!player.toObject().value(QStringLiteral("reg_root")).toString().isEmpty());
    }
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it.
HALVI_TEST_MAIN(TestHookPlayerList)
#include "tst_HookPlayerList.moc"

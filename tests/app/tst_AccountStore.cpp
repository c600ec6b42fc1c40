#include "support/BlockedKeyFolder.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEvents.h"
#include "support/MainLog.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/AccountStore.h"
#include "app/CLogManager.h"
#include "platform/UserDataProtector.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QScopeGuard>

#include <sys/stat.h>
#include <sys/types.h>

// For tables of cases.
Q_DECLARE_METATYPE(AccountStore::Kept::Lost)
Q_DECLARE_METATYPE(std::vector<std::string>)

using halvi::test::readBytes;
using halvi::test::writeBytes;

namespace {

using Accounts = std::vector<std::string>;

QJsonObject listFile()
{
    return QJsonDocument::fromJson(readBytes(AccountStore::listPath())).object();
}

// Each account of the list with its "password" text as the file holds it.
QMap<QString, QString> storedPasswords()
{
    QMap<QString, QString> stored;
    for (const QJsonValue &entry : listFile().value("userlist").toArray())
        stored.insert(entry.toObject().value("account").toString(), entry.toObject().value("password").toString());
    return stored;
}

QJsonObject withoutMembers(QJsonObject object, const QStringList &names)
{
    for (const QString &name : names)
        object.remove(name);
    return object;
}

// Whether the keys come in the text in this order (each after the one before).
bool keysInOrder(const QByteArray &text, const QList<QByteArray> &keys)
{
    int at = 0;
    for (const QByteArray &key : keys) {
        at = text.indexOf('"' + key + "\":", at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The text of the account's entry in the list as written, up to the next entry.
QByteArray entryText(const QByteArray &text, const QByteArray &account)
{
    const int from = text.indexOf("\"account\": \"" + account + '"');
    if (from < 0)
        return QByteArray();
    const int to = text.indexOf("\"account\":", from + 1);
    return text.mid(from, to < 0 ? -1 : to - from);
}

// Three accounts whose passwords were saved, demo the last to sign in.
void saveThreeAccounts()
{
    AccountStore::AddAccountPwd("alice", "alice123");
    AccountStore::AddAccountPwd("guest", "guest123");
    AccountStore::AddAccountPwd("demo", "demo123");
}

} // namespace

class tst_AccountStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The main log and its INI files go to the test's own folder.
        CLogManager::SetApplicationDir(QDir::homePath() + "/app");
        QVERIFY(CLogManager::Init(QString()));
    }

    void init()
    {
        QFile::remove(AccountStore::listPath());
        QFile::remove(AccountStore::listPath() + ".bad");
        for (int number = 2; number <= 4; ++number)
            QFile::remove(AccountStore::listPath() + QString("-%1.bad").arg(number));
        QFile::remove(AccountStore::legacyPath());
    }

    void nothingStored()
    {
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "" });
        QCOMPARE(AccountStore::GetPassword("anyone"), std::string());
        QVERIFY(!AccountStore::HasPassword("anyone"));
    }

    void folderIsPerUserAndEndsWithSeparator()
    {
        const QString folder = GetUserDataDir();
        QVERIFY(folder.endsWith('/'));
        QVERIFY(folder.contains("/Tarvo/"));
        QVERIFY(QDir(folder).exists());
    }

    void legacyFileIsReadUntilTheListExists_data()
    {
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("utf-8 name") << QByteArray(R"({"LastloginName":"小明","LastloginPwd":"pw1","version":1})")
                                    << QString::fromUtf8("小明") << "pw1";
        QTest::newRow("latin-1 name") << QByteArray(
            "{\"LastloginName\":\"caf\xc3\xa9\",\"LastloginPwd\":\"x\",\"version\":0}")
                                      << QString::fromLatin1("caf\xc3\xa9") << "x";
        QTest::newRow("other version") << QByteArray(R"({"LastloginName":"bob","LastloginPwd":"x","version":7})") << ""
                                       << "x";
        QTest::newRow("no version keeps the name, not the password")
            << QByteArray(R"({"LastloginName":"bob","LastloginPwd":"x"})") << "bob"
            << "";
        QTest::newRow("lines are joined")
            << QByteArray("{\"LastloginName\":\n\"bob\",\r\n\"LastloginPwd\":\"p\",\"version\":1}") << "bob"
            << "p";
        QTest::newRow("not json") << QByteArray("garbage") << ""
                                  << "";
    }

    void legacyFileIsReadUntilTheListExists()
    {
        QFETCH(QByteArray, legacy);
        QFETCH(QString, name);
        QFETCH(QString, password);
        writeBytes(AccountStore::legacyPath(), legacy);
        QCOMPARE(AccountStore::GetAccounts(), Accounts { name.toStdString() });
        // The older file's password belongs to its last login name only; without a name it belongs to nobody.
        const std::string expected = name.isEmpty() ? std::string() : password.toStdString();
        QCOMPARE(AccountStore::GetPassword(name.toStdString()), expected);
        QCOMPARE(AccountStore::HasPassword(name.toStdString()), !expected.empty());
        QCOMPARE(AccountStore::GetPassword("someone-else"), std::string());
        QVERIFY(!AccountStore::HasPassword("someone-else"));
        QCOMPARE(AccountStore::GetPassword(""), std::string());
    }

    void firstAddEndsTheMigration()
    {
        writeBytes(AccountStore::legacyPath(), R"({"LastloginName":"old","LastloginPwd":"pw","version":1})");
        AccountStore::AddAccount("new");
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "new" });
        QCOMPARE(AccountStore::GetPassword("old"), std::string());
        QVERIFY(QFile::exists(AccountStore::legacyPath()));
    }

    void reusedAccountMovesToTheEnd()
    {
        AccountStore::AddAccountPwd("a", "1");
        AccountStore::AddAccount("b");
        AccountStore::AddAccountPwd("c", "3");
        AccountStore::AddAccountPwd("a", "11");
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "b", "c", "a" }));
        QCOMPARE(AccountStore::GetPassword("a"), std::string("11"));
        QCOMPARE(AccountStore::GetPassword("c"), std::string("3"));
    }

    void addWithoutPasswordForgetsTheSavedOne()
    {
        AccountStore::AddAccountPwd("a", "secret");
        QVERIFY(AccountStore::HasPassword("a"));
        AccountStore::AddAccount("a");
        QVERIFY(!AccountStore::HasPassword("a"));
        QCOMPARE(AccountStore::GetPassword("a"), std::string());
    }

    void accountsDifferingInCaseAreSeparate()
    {
        AccountStore::AddAccountPwd("Bob", "1");
        AccountStore::AddAccountPwd("bob", "2");
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "Bob", "bob" }));
        QCOMPARE(AccountStore::GetPassword("Bob"), std::string("1"));
    }

    void fileLayoutAndPasswordsAreNeverInTheClear()
    {
        AccountStore::AddAccountPwd(u8"用户", u8"pässwörd");
        const QByteArray text = readBytes(AccountStore::listPath());
        QVERIFY(!text.contains("p\xc3\xa4ssw"));
        QVERIFY(text.indexOf("\"userlist\"") < text.indexOf("\"version\""));
        QVERIFY(text.contains('\n'));
        const QJsonObject root = listFile();
        QCOMPARE(root.value("version").toObject().value("version").toString(), QString("1.1.0"));
        const QJsonObject entry = root.value("userlist").toArray().at(0).toObject();
        QCOMPARE(entry.value("account").toString(), QString::fromUtf8("用户"));
        const QByteArray stored = QByteArray::fromBase64(entry.value("password").toString().toLatin1());
        QCOMPARE(UserDataProtector().unprotect(stored).value_or(QByteArray()), QByteArray(u8"pässwörd"));
        QCOMPARE(AccountStore::GetPassword(u8"用户"), std::string(u8"pässwörd"));
    }

    void theListIsReadableByItsOwnerOnly()
    {
        AccountStore::AddAccountPwd("a", "1");
        const auto groupAndOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        const QFile::Permissions mode = QFile::permissions(AccountStore::listPath());
        QVERIFY(mode & QFile::ReadOwner && mode & QFile::WriteOwner);
        QCOMPARE(mode & groupAndOthers, QFile::Permissions());
        QFile::setPermissions(
            AccountStore::listPath(), QFile::permissions(AccountStore::listPath()) | QFile::ReadOther);
        AccountStore::AddAccount("b");
        QVERIFY(!(QFile::permissions(AccountStore::listPath()) & QFile::ReadOther));
    }

    void clearEntriesOfEarlierVersionsAreReadAndRewrittenProtected()
    {
        writeBytes(AccountStore::listPath(),
            R"({"userlist":[{"account":"a","password":"plain!"},{"account":"b","password":""}],)"
            R"("version":{"version":"1.0.0"}})");
        QCOMPARE(AccountStore::GetPassword("a"), std::string("plain!"));
        AccountStore::AddAccount("b");
        QVERIFY(!readBytes(AccountStore::listPath()).contains("plain!"));
        QCOMPARE(AccountStore::GetPassword("a"), std::string("plain!"));
    }

    // A list the store cannot read as its own (damaged, or valid JSON of another form) is kept aside, as it was,
    // by the save that replaces it (reading it writes nothing), in a file of its own that no later one overwrites;
    // the save names that file, so the user can be told once, and the main log says so.
    void aListThatCannotBeReadIsKeptAsideBeforeItIsReplaced_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("otherForm");
        // Texts kept aside before, which stay as they are.
        QTest::addColumn<int>("keptBefore");
        QTest::addColumn<QString>("aside");
        const QByteArray broken = R"({"userlist":[{"account":"alice","password":"x"},{"account":"guest")";
        const QString list = AccountStore::listPath();
        QTest::newRow("broken once") << broken << false << 0 << list + ".bad";
        QTest::newRow("broken twice") << broken << false << 1 << list + "-2.bad";
        QTest::newRow("broken a third time") << broken << false << 2 << list + "-3.bad";
        QTest::newRow("accounts where userlist stands")
            << QByteArray(R"({"accounts":[{"account":"alice","password":"alice123"}],"version":{"version":"1.1.0"}})")
            << true << 0 << list + ".bad";
        QTest::newRow("a bare array") << QByteArray(
            R"([{"account":"alice","password":"alice123"},{"account":"guest","password":""}])")
                                      << true << 0 << list + ".bad";
        QTest::newRow("a bare array, a text kept before")
            << QByteArray(R"([{"account":"alice","password":"alice123"}])") << true << 1 << list + "-2.bad";
        QTest::newRow("userlist of another type")
            << QByteArray(R"({"userlist":{"alice":"alice123"}})") << true << 0 << list + ".bad";
        QTest::newRow("a bare string") << QByteArray(R"("alice")") << true << 0 << list + ".bad";
        // An entry this version cannot read would be written back blank, or not at all.
        const QByteArray alice = R"({"account":"alice","password":"alice123"})";
        QTest::newRow("a text among the entries")
            << QByteArray(R"({"userlist":[)" + alice + R"(,"guest"]})") << true << 0 << list + ".bad";
        QTest::newRow("a null among the entries")
            << QByteArray(R"({"userlist":[)" + alice + R"(,null]})") << true << 0 << list + ".bad";
        QTest::newRow("an array among the entries")
            << QByteArray(R"({"userlist":[["guest","guest123"],)" + alice + "]}") << true << 0 << list + ".bad";
        QTest::newRow("an account that is a number")
            << QByteArray(R"({"userlist":[)" + alice + R"(,{"account":7,"password":""}]})") << true << 0
            << list + ".bad";
        QTest::newRow("an entry without an account")
            << QByteArray(R"({"userlist":[)" + alice + R"(,{"nickname":"guest","password":""}]})") << true << 0
            << list + ".bad";
        QTest::newRow("a password that is a number")
            << QByteArray(R"({"userlist":[)" + alice + R"(,{"account":"guest","password":123}]})") << true << 1
            << list + "-2.bad";
        QTest::newRow("entries of other types")
            << QByteArray(R"({"userlist":[5,{"account":7},{"account":"x","password":3}],"other":1})") << true << 0
            << list + ".bad";
    }
    void aListThatCannotBeReadIsKeptAsideBeforeItIsReplaced()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, otherForm);
        QFETCH(int, keptBefore);
        QFETCH(QString, aside);
        const QString list = AccountStore::listPath();
        QStringList before;
        for (int number = 1; number <= keptBefore; ++number) {
            before.append(number == 1 ? list + ".bad" : list + QString("-%1.bad").arg(number));
            writeBytes(before.last(), "kept before " + QByteArray::number(number));
        }
        writeBytes(list, text);
        QCOMPARE(AccountStore::GetAccounts(), Accounts {});
        QVERIFY(!AccountStore::HasPassword("alice"));
        QVERIFY(!QFile::exists(aside));
        const int from = halvi::test::mainLog().size();

        const AccountStore::Kept kept = AccountStore::AddAccountPwd("demo", "demo123");
        QCOMPARE(kept.lost, AccountStore::Kept::Lost::Nothing);
        QCOMPARE(kept.setAside, aside);
        QCOMPARE(kept.setAsideOtherForm, otherForm);
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "demo" });
        QCOMPARE(readBytes(aside), text);
        for (int number = 1; number <= keptBefore; ++number)
            QCOMPARE(readBytes(before.at(number - 1)), "kept before " + QByteArray::number(number));
        // The list that could not be read may hold saved passwords: the copy is the owner's alone, as the list is.
        QCOMPARE(QFile::permissions(aside) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString logged = halvi::test::mainLog().mid(from);
        QVERIFY2(logged.contains("The remembered accounts in " + list + " could not be read ("
                     + (otherForm ? "it is not a list of this client" : "it is damaged")
                     + "): it is replaced, its old text kept in " + aside),
            qPrintable(logged));
        // Once replaced, the list is whole: nothing more is kept aside or told.
        QVERIFY(AccountStore::AddAccount("guest").setAside.isEmpty());
        QVERIFY(!QFile::exists(list + QString("-%1.bad").arg(keptBefore + 2)));
    }

    // Lists the client writes, or wrote, are its own and never kept aside, whatever their entries hold: a blank
    // file, an empty list, one without its version, one with members of no use.
    void ownListsAreNotKeptAside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Accounts>("accounts");
        QTest::newRow("blanks") << QByteArray(" \n") << Accounts {};
        QTest::newRow("an empty list") << QByteArray(R"({"userlist":[],"version":{"version":"1.1.0"}})") << Accounts {};
        QTest::newRow("without a version")
            << QByteArray(R"({"userlist":[{"account":"a","password":""}]})") << Accounts { "a" };
        QTest::newRow("an entry without a password")
            << QByteArray(R"({"userlist":[{"account":"a"},{"account":"b","password":""}]})") << Accounts { "a", "b" };
        QTest::newRow("members of no use")
            << QByteArray(R"({"userlist":[{"account":"a","password":"","seen":[1,{}]}],"other":{"x":null}})")
            << Accounts { "a" };
    }
    void ownListsAreNotKeptAside()
    {
        QFETCH(QByteArray, text);
        QFETCH(Accounts, accounts);
        writeBytes(AccountStore::listPath(), text);
        QCOMPARE(AccountStore::GetAccounts(), accounts);
        QVERIFY(AccountStore::AddAccount("demo").setAside.isEmpty());
        QVERIFY(!QFile::exists(AccountStore::listPath() + ".bad"));
        accounts.push_back("demo");
        QCOMPARE(AccountStore::GetAccounts(), accounts);
    }

    // Members this version does not read, of an entry or of the list (another version's, or another program's),
    // are written back as they were by every save, whatever it changes of the entry: another account added, the
    // account itself moved last with a new password, without one, or as it was. Values inside them keep their own
    // order and every digit; the members of each object are in the alphabetical order of their keys.
    void membersThisVersionDoesNotReadAreKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<Accounts>("accounts");
        // alice's password after the change.
        QTest::addColumn<QString>("password");
        QTest::newRow("another account added") << "add other" << Accounts { "alice", "guest", "new" } << "alice123";
        QTest::newRow("a new password") << "new password" << Accounts { "guest", "alice" } << "changed";
        QTest::newRow("the same password") << "same password" << Accounts { "guest", "alice" } << "alice123";
        QTest::newRow("the password forgotten") << "forget" << Accounts { "guest", "alice" } << "";
        QTest::newRow("kept as it is") << "keep" << Accounts { "guest", "alice" } << "alice123";
    }
    void membersThisVersionDoesNotReadAreKept()
    {
        QFETCH(QString, change);
        QFETCH(Accounts, accounts);
        QFETCH(QString, password);
        const QByteArray aliceOthers
            = R"({"nickname":"Ali\tB","lastLogin":1712345678901234567,"prefs":{"z":1,"a":[true,null,2.5,"\u00e9"]}})";
        const QByteArray guestOthers = R"({"nickname":"G","lastLogin":-3})";
        const QByteArray listOthers = R"({"lastUser":"alice","zones":[12,{"id":3}]})";
        // alice's password as an earlier version wrote it, in the clear.
        writeBytes(AccountStore::listPath(),
            R"({"lastUser":"alice","userlist":[{"account":"alice","nickname":"Ali\tB","password":"alice123",)"
            R"("lastLogin":1712345678901234567,"prefs":{"z":1,"a":[true,null,2.5,"\u00e9"]}},)"
            R"({"nickname":"G","account":"guest","lastLogin":-3,"password":""}],)"
            R"("version":{"version":"1.0.0"},"zones":[12,{"id":3}]})");
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "alice", "guest" }));

        AccountStore::Kept kept;
        if (change == "add other")
            kept = AccountStore::AddAccount("new");
        else if (change == "new password")
            kept = AccountStore::AddAccountPwd("alice", "changed");
        else if (change == "same password")
            kept = AccountStore::AddAccountPwd("alice", "alice123");
        else if (change == "forget")
            kept = AccountStore::AddAccount("alice");
        else
            kept = AccountStore::KeepAccount("alice");
        QVERIFY(kept);
        QVERIFY(kept.setAside.isEmpty());

        // Twice: as the change wrote it, and as the next save writes it again after reading it.
        for (int save = 0; save < 2; ++save) {
            if (save == 1)
                QVERIFY(AccountStore::KeepAccount(accounts.back()));
            QCOMPARE(AccountStore::GetAccounts(), accounts);
            QCOMPARE(AccountStore::GetPassword("alice"), password.toStdString());
            QCOMPARE(AccountStore::GetPassword("guest"), std::string());
            const QByteArray text = readBytes(AccountStore::listPath());
            QVERIFY(!text.contains("alice123"));
            QVERIFY(!text.contains("changed"));
            const QJsonObject root = listFile();
            QCOMPARE(withoutMembers(root, { "userlist", "version" }), QJsonDocument::fromJson(listOthers).object());
            QCOMPARE(root.value("version").toObject().value("version").toString(), QString("1.1.0"));
            QMap<QString, QJsonObject> entries;
            for (const QJsonValue &entry : root.value("userlist").toArray())
                entries.insert(entry.toObject().value("account").toString(), entry.toObject());
            QCOMPARE(withoutMembers(entries.value("alice"), { "account", "password" }),
                QJsonDocument::fromJson(aliceOthers).object());
            QCOMPARE(withoutMembers(entries.value("guest"), { "account", "password" }),
                QJsonDocument::fromJson(guestOthers).object());
            if (entries.contains("new"))
                QCOMPARE(entries.value("new").keys(), (QStringList { "account", "password" }));
            // A number no double holds keeps every digit; a value inside keeps its own order.
            QVERIFY2(text.contains("1712345678901234567"), text.constData());
            QVERIFY2(text.indexOf("\"z\"") < text.indexOf("\"a\""), text.constData());
            QVERIFY2(keysInOrder(text, { "lastUser", "userlist", "version", "zones" }), text.constData());
            QVERIFY2(keysInOrder(entryText(text, "alice"), { "account", "lastLogin", "nickname", "password", "prefs" }),
                text.constData());
            QVERIFY2(keysInOrder(entryText(text, "guest"), { "account", "lastLogin", "nickname", "password" }),
                text.constData());
        }
    }

    // Where the list that could not be read cannot be kept aside (the disk is full), it is not replaced either.
    void aBrokenListThatCannotBeKeptAsideStays()
    {
        const QByteArray broken = "{\"userlist\":[{\"account\":\"alice\"";
        writeBytes(AccountStore::listPath(), broken);
        // Something at the first name is passed over, not replaced: the text would go to the next.
        QVERIFY(QDir().mkpath(AccountStore::listPath() + ".bad/inside"));
        const auto remove = qScopeGuard([] { QDir(AccountStore::listPath() + ".bad").removeRecursively(); });
        AccountStore::Kept kept;
        {
            halvi::test::FileSizeLimit full { rlim_t(broken.size() - 1) };
            QVERIFY(full.isValid());
            kept = AccountStore::AddAccountPwd("demo", "demo123");
        }
        QCOMPARE(kept.lost, AccountStore::Kept::Lost::List);
        QVERIFY(kept.setAside.isEmpty());
        QCOMPARE(readBytes(AccountStore::listPath()), broken);
        QVERIFY(!QFile::exists(AccountStore::listPath() + "-2.bad"));
        QVERIFY(QFileInfo(AccountStore::listPath() + ".bad/inside").isDir());
    }

    // The list stands there but cannot be read: a FIFO at its name, a list bigger than any list, a folder at its
    // name. The save is refused and says so; what stands there is never replaced.
    void aListThatCannotBeReadIsNeverReplaced_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a fifo at its name") << "fifo";
        QTest::newRow("a list bigger than any list") << "big";
        QTest::newRow("a folder at its name") << "folder";
    }
    void aListThatCannotBeReadIsNeverReplaced()
    {
        QFETCH(QString, obstacle);
        const QString list = AccountStore::listPath();
        saveThreeAccounts();
        QByteArray before = readBytes(list);
        const auto restore = qScopeGuard([&] {
            QDir(list).removeRecursively();
            QFile::remove(list);
        });
        if (obstacle == "fifo") {
            QVERIFY(QFile::remove(list));
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else if (obstacle == "big") {
            before.insert(before.size() - 1, QByteArray(int(AccountStore::MaxBytes), ' '));
            writeBytes(list, before);
        } else {
            QVERIFY(QFile::remove(list));
            QVERIFY(QDir().mkpath(list + "/inside"));
        }
        const int from = halvi::test::mainLog().size();

        QCOMPARE(AccountStore::GetAccounts(), Accounts {});
        const AccountStore::Kept kept = AccountStore::AddAccountPwd("demo", "demo123");
        QCOMPARE(kept.lost, AccountStore::Kept::Lost::List);
        QString folder = GetUserDataDir();
        folder.chop(1);
        QCOMPARE(kept.folder, folder);
        QCOMPARE(AccountStore::KeepAccount("demo").lost, AccountStore::Kept::Lost::List);

        const QString logged = halvi::test::mainLog().mid(from);
        QVERIFY2(logged.contains("The remembered accounts could not be saved in " + list
                     + ": the list there cannot be read, so it is left as it is"),
            qPrintable(logged));
        QFileInfo standing(list);
        if (obstacle == "fifo")
            QVERIFY(!standing.isFile() && !standing.isDir() && standing.exists());
        else if (obstacle == "big")
            QCOMPARE(readBytes(list), before);
        else
            QVERIFY(standing.isDir());
    }

    // The key that protects saved passwords is not the one they were saved with. A stored value that does not
    // unprotect is no password: none is given out, so the stored text is never taken for the password. A save
    // writes every entry it did not change back as it was, so once the key is back, so are the passwords.
    void aKeyThatCannotBeHadCostsNoSavedPassword_data()
    {
        using Blocked = halvi::test::BlockedKeyFolder;
        QTest::addColumn<Blocked::Way>("way");
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<AccountStore::Kept::Lost>("lost");
        // demo's password once the key is back: the one kept, or one saved under another key, or none.
        QTest::addColumn<QString>("demoAfter");
        using Lost = AccountStore::Kept::Lost;
        QTest::newRow("a folder at the key's name, password saved")
            << Blocked::Way::FolderForKey << true << Lost::Password << "demo123";
        QTest::newRow("a folder at the key's name, password not saved")
            << Blocked::Way::FolderForKey << false << Lost::Nothing << "";
        QTest::newRow("a link to nowhere at the key's name")
            << Blocked::Way::LinkToNowhere << true << Lost::Password << "demo123";
        QTest::newRow("the key gone") << Blocked::Way::NoKey << true << Lost::Nothing << "";
        QTest::newRow("a key of other bytes") << Blocked::Way::OtherKey << true << Lost::Nothing << "";
    }
    void aKeyThatCannotBeHadCostsNoSavedPassword()
    {
        using Blocked = halvi::test::BlockedKeyFolder;
        QFETCH(Blocked::Way, way);
        QFETCH(bool, savePassword);
        QFETCH(AccountStore::Kept::Lost, lost);
        QFETCH(QString, demoAfter);
        saveThreeAccounts();
        const QMap<QString, QString> before = storedPasswords();
        {
            const Blocked blocked(way);
            QVERIFY(blocked.isValid());
            for (const char *account : { "alice", "guest", "demo" }) {
                QCOMPARE(AccountStore::GetPassword(account), std::string());
                QVERIFY(!AccountStore::HasPassword(account));
            }
            const AccountStore::Kept kept
                = savePassword ? AccountStore::AddAccountPwd("demo", "demo123") : AccountStore::AddAccount("demo");
            QCOMPARE(kept.lost, lost);
            QVERIFY(kept.passwordUnread);
            QCOMPARE(kept.folder, Blocked::folder());
            QCOMPARE(AccountStore::GetAccounts(), (Accounts { "alice", "guest", "demo" }));
            const QMap<QString, QString> after = storedPasswords();
            QCOMPARE(after.value("alice"), before.value("alice"));
            QCOMPARE(after.value("guest"), before.value("guest"));
            if (lost == AccountStore::Kept::Lost::Password)
                QCOMPARE(after.value("demo"), before.value("demo"));
            else if (savePassword)
                QCOMPARE(AccountStore::GetPassword("demo"), std::string("demo123"));
        }
        QCOMPARE(AccountStore::GetPassword("alice"), std::string("alice123"));
        QCOMPARE(AccountStore::GetPassword("guest"), std::string("guest123"));
        QCOMPARE(AccountStore::GetPassword("demo"), demoAfter.toStdString());
    }

    // Keeping an account as it is (a sign-in without a password of its own) moves it last with its stored text,
    // whether or not that can be read now.
    void keepingAnAccountKeepsItsStoredPassword()
    {
        saveThreeAccounts();
        const QMap<QString, QString> before = storedPasswords();
        {
            const halvi::test::BlockedKeyFolder blocked(halvi::test::BlockedKeyFolder::Way::OtherKey);
            QVERIFY(blocked.isValid());
            const AccountStore::Kept kept = AccountStore::KeepAccount("alice");
            QVERIFY(kept);
            QVERIFY(!kept.passwordUnread);
            QVERIFY(AccountStore::KeepAccount("new"));
        }
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "guest", "demo", "alice", "new" }));
        QCOMPARE(storedPasswords().value("alice"), before.value("alice"));
        QCOMPARE(AccountStore::GetPassword("alice"), std::string("alice123"));
        QCOMPARE(storedPasswords().value("new"), QString());
    }

    // A password an earlier version wrote in the clear is taken as written and protected at the next save; while
    // no key can be had it stays as it was rather than being lost.
    void aClearEntryStaysWhileNoKeyCanBeHad()
    {
        writeBytes(AccountStore::listPath(), R"({"userlist":[{"account":"a","password":"plain!"}]})");
        {
            const halvi::test::BlockedKeyFolder blocked(halvi::test::BlockedKeyFolder::Way::FileForFolder);
            QVERIFY(blocked.isValid());
            QVERIFY(AccountStore::AddAccount("b"));
            QCOMPARE(AccountStore::GetPassword("a"), std::string("plain!"));
        }
        QVERIFY(AccountStore::AddAccount("b"));
        QVERIFY(!readBytes(AccountStore::listPath()).contains("plain!"));
        QCOMPARE(AccountStore::GetPassword("a"), std::string("plain!"));
    }

    // The list cannot be written: a file stands where the per-user folder should be, or a folder where the list
    // should be (as root no permission bits would stop the write). The older list stays whole, nothing is left
    // half-written beside it, and the main log names the file and the reason.
    void anUnwritableListIsLoggedAndKept_data()
    {
        QTest::addColumn<bool>("blockFolder");
        QTest::newRow("folder cannot be written") << true;
        QTest::newRow("file cannot be replaced") << false;
    }
    void anUnwritableListIsLoggedAndKept()
    {
        QFETCH(bool, blockFolder);
        AccountStore::AddAccountPwd("kept", "pw");
        const QString list = AccountStore::listPath();
        const QByteArray before = readBytes(list);
        QString folder = GetUserDataDir();
        folder.chop(1);
        const QString blocked = blockFolder ? folder : list;
        const QString aside = blocked + ".aside";
        {
            QVERIFY(QDir().rename(blocked, aside));
            // The next cases find the folder as it was, whatever happens here.
            const auto restore = qScopeGuard([&] {
                if (blockFolder)
                    QFile::remove(folder);
                else
                    QDir(list).removeRecursively();
                QDir().rename(aside, blocked);
            });
            if (blockFolder)
                writeBytes(folder, QByteArray());
            else
                QVERIFY(QDir().mkpath(list + "/inside"));
            const int from = halvi::test::mainLog().size();

            AccountStore::AddAccount("new");
            AccountStore store;
            const AccountStore::Kept kept = store.Save("other", "", "1.1.0");
            QVERIFY(!kept);
            // What was left out is the list, and the folder to name is the list's.
            QCOMPARE(kept.lost, AccountStore::Kept::Lost::List);
            QCOMPARE(kept.folder, folder);

            const QString logged = halvi::test::mainLog().mid(from);
            QVERIFY2(
                logged.contains("The remembered accounts could not be saved in " + list + ": "), qPrintable(logged));
            if (!blockFolder)
                QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "rec_userlist.json.aside" });
        }
        QCOMPARE(readBytes(list), before);
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "kept" });
    }

    // A password that cannot be protected is not saved: the key file cannot be made (before the case below, which
    // leaves the main log unwritable for the rest of the run). The account is remembered
    // without it in the list's usual form, the save says that not all was kept, and the main log says why.
    void aPasswordThatCannotBeProtectedIsNotKept_data()
    {
        using Blocked = halvi::test::BlockedKeyFolder;
        QTest::addColumn<Blocked::Way>("way");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a file where the key's folder should be")
            << Blocked::Way::FileForFolder << "the folder " + Blocked::folder() + " cannot be made";
        QTest::newRow("a link to nowhere at the key's name")
            << Blocked::Way::LinkToNowhere << "the key file " + Blocked::keyPath() + " is there but cannot be read";
    }
    void aPasswordThatCannotBeProtectedIsNotKept()
    {
        using Blocked = halvi::test::BlockedKeyFolder;
        QFETCH(Blocked::Way, way);
        QFETCH(QString, reason);
        const Blocked blocked(way);
        QVERIFY(blocked.isValid());
        const int from = halvi::test::mainLog().size();

        const AccountStore::Kept kept = AccountStore::AddAccountPwd("demo", "demo123");
        QVERIFY(!kept);
        // The list was written; only the password is missing, and the folder to name is the key's.
        QCOMPARE(kept.lost, AccountStore::Kept::Lost::Password);
        QCOMPARE(kept.folder, Blocked::folder());

        const QString logged = halvi::test::mainLog().mid(from);
        QVERIFY2(logged.contains("The password of demo is not saved: it cannot be protected, " + reason),
            qPrintable(logged));
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "demo" });
        QVERIFY(!AccountStore::HasPassword("demo"));
        const QJsonArray list = listFile().value("userlist").toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value("password"), QJsonValue(QString()));
        // With no password to protect, the same account is kept whole.
        QVERIFY(AccountStore::AddAccount("demo"));
    }

    // A disk that fills while the list is written, made real by a limit on the size of the files this process
    // writes: the new list fits in any writer's buffer, so the fault shows only at the end of the write. The save
    // says it failed and the older list keeps every byte.
    void aWriteCutShortKeepsTheList()
    {
        AccountStore::AddAccountPwd("kept", "pw");
        const QByteArray before = readBytes(AccountStore::listPath());
        bool saved = true;
        {
            halvi::test::FileSizeLimit held { rlim_t(before.size()) };
            QVERIFY(held.isValid());
            AccountStore store;
            saved = bool(store.Save("other", "secret", "1.1.0"));
        }
        QVERIFY(!saved);
        QCOMPARE(readBytes(AccountStore::listPath()), before);
        QCOMPARE(AccountStore::GetAccounts(), Accounts { "kept" });
        QCOMPARE(QDir(GetUserDataDir()).entryList({ "rec_userlist.json*" }, QDir::Files | QDir::Hidden),
            QStringList { "rec_userlist.json" });
    }

    // The list is never open to others, not even for a moment: with the umask at 0 it is made owner-only and its
    // permissions are never changed afterwards, neither when it is new nor when it is replaced.
    void theListIsOwnerOnlyFromTheStart()
    {
        halvi::test::FolderEvents events(GetUserDataDir());
        QVERIFY(events.isValid());
        const mode_t umaskBefore = ::umask(0);
        AccountStore::AddAccount("first");
        AccountStore::AddAccountPwd("second", "pw");
        ::umask(umaskBefore);
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "first", "second" }));
        const QStringList seen = events.take();
        QVERIFY2(seen.filter("attrib ").isEmpty(), qPrintable(seen.join(", ")));
        QVERIFY2(!seen.contains("create rec_userlist.json"), qPrintable(seen.join(", ")));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(AccountStore::listPath()).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
    }

    void storeObjectSaveAppendsAnAccount()
    {
        AccountStore::AddAccount("one");
        AccountStore store;
        QCOMPARE(store.entries().size(), size_t(1));
        QVERIFY(store.Save("two", "pw", "1.1.0"));
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "one", "two" }));
        QCOMPARE(AccountStore::GetPassword("two"), std::string("pw"));
    }
};

HALVI_TEST_MAIN(tst_AccountStore)
#include "tst_AccountStore.moc"

/*
 * Checks sealing and opening bytes under a key kept in a file: protect() gives a sealed block and
 * unprotect() the plain bytes, or either gives no value on failure. The first protect() makes the
 * key file, while unprotect() must not. Tests on the default path share one key file, which init()
 * removes before each run, data rows included. Those that need a second or a damaged key point an
 * object at a path in a temporary folder.
 */
#include "support/TestMain.h"

#include "platform/UserDataProtector.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The bytes sealing adds: one for the version, then the nonce, with the tag counted too. The text
// itself keeps its length, so the 6 bytes of "secret" seal to Overhead + 6.
constexpr int Overhead = 1 + UserDataProtector::NonceSize + UserDataProtector::TagSize;

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// A file that cannot be opened reads as empty, just like an empty one, so callers compare with
// known content or check the file first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_UserDataProtector : public QObject
{
    Q_OBJECT

    enum Damage { Empty, TooShort, LastByteCut, ByteAppended, UnknownVersion, ClearText };

private slots:
    void init()
    {
        // Each test starts without a key, as a new user does.
        QFile::remove(UserDataProtector::defaultKeyPath());
    }

    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("plain");

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray("secret");
        QTest::newRow("non-ASCII UTF-8") << QStringLiteral("pässwörd 密码 🔑").toUtf8();
        // The length is given because the constructor would otherwise stop at the first zero byte
        // and leave only "a".
        QTest::newRow("zero bytes") << QByteArray("a\0b\0", 4);
        QTest::newRow("10 KB") << randomBytes(10 * 1024);
    }

    void roundTrips()
    {
        QFETCH(QByteArray, plain);
        const UserDataProtector protector;

        const std::optional<QByteArray> sealed = protector.protect(plain);
        QVERIFY(sealed);
        QCOMPARE(sealed->size(), Overhead + plain.size());
        QCOMPARE(sealed->at(0), UserDataProtector::FormatVersion);
        // An empty array counts as contained in anything, and a very short text could turn up in
        // the sealed bytes by chance. The row of exactly 4 bytes is still checked.
        if (plain.size() >= 4)
            QVERIFY(!sealed->contains(plain));

        // A later run reads it back with a new object over the same key file.
        const std::optional<QByteArray> opened = UserDataProtector().unprotect(*sealed);
        QVERIFY(opened);
        QCOMPARE(*opened, plain);
    }

    void sameInputGivesNewOutputEachTime()
    {
        const UserDataProtector protector;
        const std::optional<QByteArray> first = protector.protect("password");
        const std::optional<QByteArray> second = protector.protect("password");
        QVERIFY(first && second);
        // A repeated nonce under one key would give away both passwords.
        QVERIFY(first->mid(1, UserDataProtector::NonceSize) != second->mid(1, UserDataProtector::NonceSize));
        QVERIFY(*first != *second);
    }

    void keyFileIsPrivateAndKept()
    {
        const QString expected = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Tarvo/userdata.key";
        QCOMPARE(UserDataProtector::defaultKeyPath(), expected);
        QVERIFY(!QFile::exists(expected));

        QVERIFY(UserDataProtector().protect("x"));
        struct stat info;
        QCOMPARE(stat(QFile::encodeName(expected).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        // The mask keeps the permission, set-id and sticky bits and drops the file type, so the
        // mode must be exactly read and write for the owner.
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(info.st_size, off_t(UserDataProtector::KeySize));

        // Later use keeps the key, so what was protected before stays readable.
        const QByteArray key = readAll(expected);
        QVERIFY(UserDataProtector().protect("y"));
        QCOMPARE(readAll(expected), key);
    }

    void anotherUsersKeyCannotUnprotect()
    {
        const std::optional<QByteArray> sealed = UserDataProtector().protect("mine");
        QVERIFY(sealed);

        QTemporaryDir otherConfig;
        const UserDataProtector other(otherConfig.filePath("Tarvo/userdata.key"));
        // Without a key of its own nothing opens, and no key is made just to fail.
        QVERIFY(!other.unprotect(*sealed));
        QVERIFY(!QFile::exists(other.keyPath()));

        // The folder in this path does not exist yet, so protect() has to make it along with the
        // key.
        QVERIFY(other.protect("theirs"));
        QVERIFY(QFile::exists(other.keyPath()));
        // A key is present now, so this failure comes from the wrong key and not from a missing
        // one.
        QVERIFY(!other.unprotect(*sealed));
        QCOMPARE(UserDataProtector().unprotect(*sealed), std::optional<QByteArray>("mine"));
    }

    void anyChangedByteFails()
    {
        const UserDataProtector protector;
        const std::optional<QByteArray> sealed = protector.protect("short password");
        QVERIFY(sealed);
        // Covers the version, the nonce, the tag and the sealed text alike. Flipping the lowest
        // bit guarantees that the byte differs.
        for (int i = 0; i < sealed->size(); ++i) {
            QByteArray changed = *sealed;
            changed[i] = char(changed.at(i) ^ 0x01);
            QVERIFY2(!protector.unprotect(changed), qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        }
    }

    void malformedInputFails_data()
    {
        // The enum is not registered as a metatype, so it travels as an int and is cast back in
        // the test.
        QTest::addColumn<int>("damage");
        QTest::newRow("empty") << int(Empty);
        QTest::newRow("shorter than nonce and tag") << int(TooShort);
        QTest::newRow("last byte cut") << int(LastByteCut);
        QTest::newRow("byte appended") << int(ByteAppended);
        QTest::newRow("unknown version") << int(UnknownVersion);
        QTest::newRow("clear text") << int(ClearText);
    }

    void malformedInputFails()
    {
        QFETCH(int, damage);
        const UserDataProtector protector;
        const std::optional<QByteArray> sealed = protector.protect("password");
        QVERIFY(sealed);

        QByteArray input = *sealed;
        switch (Damage(damage)) {
        case Empty:
            input.clear();
            break;
        case TooShort:
            // One byte less than even an empty text seals to.
            input = sealed->left(Overhead - 1);
            break;
        case LastByteCut:
            // Still Overhead + 7 bytes, so a minimum length check alone would not catch it.
            input.chop(1);
            break;
        case ByteAppended:
            input += 'x';
            break;
        case UnknownVersion:
            input[0] = 2;
            break;
        case ClearText:
            input = "an old password written in clear";
            break;
        }
        QVERIFY(!protector.unprotect(input));
    }

    void damagedKeyFileIsNotReplaced()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("userdata.key");
        {
            // The inner scope closes the file, so its bytes are on disk before the protector reads
            // them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("too short");
        }
        const UserDataProtector protector(path);
        // Putting a fresh key here would make everything sealed under the old one unreadable for
        // good, so protect() must fail and leave the file as it is.
        QVERIFY(!protector.protect("x"));
        QCOMPARE(readAll(path), QByteArray("too short"));
    }
};

HALVI_TEST_MAIN(tst_UserDataProtector)
#include "tst_UserDataProtector.moc"

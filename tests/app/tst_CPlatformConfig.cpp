/*
 * Checks how CPlatformConfig turns a command line, registry values and a single sign-on file into
 * the fields the program starts with. Each test builds a fresh CPlatformConfig, feeds it one
 * source, then reads the result through GetStartParam, the public members or the copy-out
 * accessors. Functions ending in _data supply rows, and Qt Test runs the function of the same name
 * once per row. State outside the object is shared between tests: the registry values under one
 * Flash key and the static application folder of CLogManager, so tests that need them set them
 * first.
 */
#include "support/TestMain.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "platform/RegistryFile.h"

#include <QTemporaryDir>

namespace {

// Encodes the UTF-8 bytes of the text, not its UTF-16 units, which is the form the path options
// and the text keys of the sign-on file are given in below.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Reads up to the first zero unit, so it can be used only on arrays that hold a terminator. The
// sizes compared below therefore count the units before that zero.
QString field(const char16_t *units)
{
    return QString::fromUtf16(units);
}

// Puts a program path in the first place, as in a real argument list. The saved command line is
// expected to hold only what follows it.
QStringList withProgram(const QStringList &arguments)
{
    return QStringList { QStringLiteral("/opt/halvi/Halvi") } + arguments;
}

} // namespace

class tst_CPlatformConfig : public QObject
{
    Q_OBJECT

private slots:
    void startsEmpty()
    {
        CPlatformConfig config;
        const StartParam *p = config.GetStartParam();
        // The user number starts at 1, not 0. A later test relies on this to tell an ignored
        // option from one that was read.
        QCOMPARE(p->testusernum, 1);
        QCOMPARE(p->entranceApp, 0);
        QVERIFY(config.GetCmdLine().isEmpty());
    }

    // An empty flag means that no field may change. Switch names match without regard to case and
    // may carry one leading dash: "-ENTRANCEAPP" sets entranceApp, while "--entranceApp" still has
    // a dash left after the first and matches nothing.
    void switches_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("flag");
        QTest::newRow("exact") << "entranceApp"
                               << "entranceApp";
        QTest::newRow("dash and capitals") << "-ENTRANCEAPP"
                                           << "entranceApp";
        QTest::newRow("two dashes are not dropped") << "--entranceApp"
                                                    << "";
        QTest::newRow("switch names compare whole") << "entranceAppX"
                                                    << "";
        QTest::newRow("internal address") << "-internaladdress"
                                          << "inaddress";
        QTest::newRow("debug view") << "DebugView"
                                    << "debugview";
        QTest::newRow("restart switch user") << "-restartswitchuser"
                                             << "restartswitchuser";
        QTest::newRow("test video") << "testvideo"
                                    << "testvideo";
        QTest::newRow("internal start") << QString::fromLatin1(CPlatformConfig::kInternalSwitch) << "internal";
        // Upper case is applied here to show that the switches held as constants are also compared
        // without regard to case.
        QTest::newRow("restart") << QString::fromLatin1(CPlatformConfig::kRestartSwitch).toUpper()
                                 << "restartswitchuser";
        QTest::newRow("flag a") << QString::fromLatin1(CPlatformConfig::kSwitchA) << "switchFlagA";
        QTest::newRow("flag b") << QString::fromLatin1(CPlatformConfig::kSwitchB) << "switchFlagB";
        QTest::newRow("flag c") << QString::fromLatin1(CPlatformConfig::kSwitchC) << "switchFlagC";
    }

    void switches()
    {
        QFETCH(QString, argument);
        QFETCH(QString, flag);
        CPlatformConfig config;
        // Success is expected for the rows with an unknown switch too: such an argument is passed
        // over and does not fail the whole command line.
        QVERIFY(config.ProcessCmdLine(withProgram({ argument })));
        const StartParam *p = config.GetStartParam();
        const QMap<QString, int32_t> flags { { "entranceApp", p->entranceApp }, { "inaddress", p->inaddress },
            { "debugview", p->debugview }, { "restartswitchuser", p->restartswitchuser }, { "testvideo", p->testvideo },
            { "internal", p->internal }, { "switchFlagA", p->switchFlagA }, { "switchFlagB", p->switchFlagB },
            { "switchFlagC", p->switchFlagC } };
        // Checks the whole set, so a switch that also sets a neighbouring field is caught.
        // Comparing text such as "internal=1" with "internal=0" puts the name of the field into
        // the failure message, which bare numbers would not.
        for (auto it = flags.begin(); it != flags.end(); ++it)
            QCOMPARE(QString(it.key() + '=' + QString::number(it.value())),
                QString(it.key() + '=' + QString::number(it.key() == flag ? 1 : 0)));
    }

    // Unlike the switches above, this one is stored on the configuration object itself and not in
    // StartParam.
    void testflashIsKeptByTheConfiguration()
    {
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ "-TestFlash" }));
        QCOMPARE(config.testflash, 1);
    }

    void savedCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("saved");
        QTest::newRow("joined by blanks") << QStringList { "entranceApp", "-debugview" } << "entranceApp -debugview";
        QTest::newRow("log folder left out")
            << QStringList { "entranceApp", "/logdir=" + base64("/tmp/x") } << "entranceApp";
        // The blank belongs to the later argument's position, not to what was written before it:
        // with the log option first and dropped, the saved text is " entranceApp". Dropped last,
        // it leaves no blank behind.
        QTest::newRow("first left out leaves a blank")
            << QStringList { "/logdir=" + base64("/tmp/x"), "entranceApp" } << " entranceApp";
        QTest::newRow("capitals are not the log option")
            << QStringList { "/LOGDIR=abc", "entranceApp" } << "/LOGDIR=abc entranceApp";
        QTest::newRow("nothing") << QStringList {} << "";
    }

    void savedCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, saved);
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram(arguments));
        QCOMPARE(config.GetCmdLine(), saved);
        // The argument list holds no empty entry for a dropped option, so its joined form lacks
        // the leading blank that the saved text keeps. Trimming evens out that one difference.
        QCOMPARE(config.GetCmdArguments().join(' '), saved.trimmed());
    }

    // Uses the list and not the saved line, because once arguments are joined by blanks,
    // "EnterZone a b" can no longer be told from three separate arguments.
    void argumentsKeepTheirBlanks()
    {
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ "entranceApp", "url=zelaudio://action=EnterZone a b" }));
        QCOMPARE(config.GetCmdArguments(), (QStringList { "entranceApp", "url=zelaudio://action=EnterZone a b" }));
    }

    // The counterpart of the saved command line row: in capitals the option is neither dropped
    // from the saved text nor read as a folder.
    void capitalLogOptionSetsNoFolder()
    {
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ "/LOGDIR=" + base64("/tmp/x") }));
        QVERIFY(field(config.GetStartParam()->logdir).isEmpty());
    }

    void valueOptions()
    {
        CPlatformConfig config;
        // Both paths travel as base64, which lets non-ASCII names through, while the address,
        // port, user number and version are plain text. The old log path ends up in a QString
        // member, the others in StartParam.
        config.ProcessCmdLine(
            withProgram({ "/logdir=" + base64(QString::fromUtf8("/tmp/日志")), "/lastlogpath=" + base64("/tmp/old"),
                "/serverip=10.1.2.3", "/serverport=4500", "/testusernum=7", "/platver=3.0.7.1" }));
        const StartParam *p = config.GetStartParam();
        QCOMPARE(field(p->logdir), QString::fromUtf8("/tmp/日志"));
        QCOMPARE(config.lastlogpath, QStringLiteral("/tmp/old"));
        QCOMPARE(field(p->serverip), QStringLiteral("10.1.2.3"));
        QCOMPARE(p->serverport, 4500);
        QCOMPARE(p->testusernum, 7);
        QCOMPARE(field(p->platver), QStringLiteral("3.0.7.1"));
    }

    // Options with a value differ from the switches here: their prefix must match in case. The
    // user number therefore stays at its starting value of 1, not 5.
    void valuePrefixesAreCaseSensitive()
    {
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ "/ServerIp=10.1.2.3", "/TESTUSERNUM=5" }));
        QVERIFY(field(config.GetStartParam()->serverip).isEmpty());
        QCOMPARE(config.GetStartParam()->testusernum, 1);
    }

    void longValuesAreCutToTheirFields()
    {
        CPlatformConfig config;
        // 300 characters in all, the slash included. The expected 259 are what fits in 260 units
        // with the terminator.
        const QString longPath = "/" + QString(299, QLatin1Char('p'));
        config.ProcessCmdLine(withProgram({ "/logdir=" + base64(longPath), "/serverip=" + QString(400, 'x'),
            "url=zelaudio://action=" + QString(2000, 'u') }));
        const StartParam *p = config.GetStartParam();
        QCOMPARE(field(p->logdir), longPath.left(259));
        QCOMPARE(field(p->serverip).size(), 259);
        QCOMPARE(field(p->webProtocal).size(), 1023);
        // 1023 units are kept and index 1023 holds the zero, so a cut value still ends inside its
        // array.
        QCOMPARE(p->webProtocal[1023], u'\0');
    }

    void decodedValuesStopAtAZeroByteAndAtTheirBound()
    {
        CPlatformConfig config;
        // The zero byte is added as a single character, since a literal containing it would end
        // there. The encoded text covers all 14 bytes, so the cut at "/tmp/a" has to happen after
        // decoding.
        const QByteArray withZero = QByteArray("/tmp/a") + '\0' + QByteArray("/hidden");
        config.ProcessCmdLine(withProgram({ "/lastlogpath=" + QString::fromLatin1(withZero.toBase64()),
            "/configpath=" + QString::fromLatin1(QByteArray(5000, 'c').toBase64()) }));
        QCOMPARE(config.lastlogpath, QStringLiteral("/tmp/a"));
        QCOMPARE(field(config.GetStartParam()->configpath).size(), 259);
    }

    void actionUrls_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("pending");
        QTest::newRow("url form") << "url=zelaudio://action=EnterZone&zid=5" << true;
        QTest::newRow("bare action is ignored") << "zelaudio://action=EnterZone&zid=5" << false;
        QTest::newRow("capital URL prefix") << "URL=zelaudio://action=EnterZone" << false;
        QTest::newRow("other scheme") << "url=http://example.org/" << false;
    }

    void actionUrls()
    {
        QFETCH(QString, argument);
        QFETCH(bool, pending);
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ argument }));
        const StartParam *p = config.GetStartParam();
        QCOMPARE(p->webProtocalPending, pending ? 1 : 0);
        // The argument is stored whole, "url=" prefix included. A refused one leaves both the text
        // and the pending mark untouched.
        QCOMPARE(field(p->webProtocal), pending ? argument : QString());
    }

    // The presence of the option sets the mark, whether or not a path follows the equals sign.
    void configPathWithoutValueStillMarksThePlatformRun()
    {
        CPlatformConfig config;
        config.ProcessCmdLine(withProgram({ "/configpath=" }));
        QCOMPARE(config.GetStartParam()->bRunFormPlatform, 1);
        QVERIFY(field(config.GetStartParam()->configpath).isEmpty());
    }

    void platformVersion_data()
    {
        QTest::addColumn<QString>("platver");
        QTest::addColumn<uint>("number");
        // The last part is left out; the others weigh 1, 10, 100 ... from the right.
        QTest::newRow("default") << "" << 212u;
        QTest::newRow("3.0.7.1") << "3.0.7.1" << 307u;
        QTest::newRow("2.10.3.0") << "2.10.3.0" << 303u;
        QTest::newRow("two parts") << "4.9" << 4u;
        QTest::newRow("one part") << "5" << 0u;
        QTest::newRow("letters read as 0") << "a.2.b" << 2u;
    }

    void platformVersion()
    {
        QFETCH(QString, platver);
        QFETCH(uint, number);
        CPlatformConfig config;
        if (!platver.isEmpty())
            config.ProcessCmdLine(withProgram({ "/platver=" + platver }));
        QCOMPARE(config.GetPlatformVer(), uint32_t(number));
    }

    // The rows sit around 11.1. The major part decides first: 12.0 passes despite its lower minor
    // part, and 10.9 fails despite its higher one.
    void flashVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("11.0 refused") << "11.0.1.152" << false;
        QTest::newRow("11.1 accepted") << "11.1.102.55" << true;
        QTest::newRow("12.0 accepted") << "12.0.0.1" << true;
        QTest::newRow("10.9 refused") << "10.9.0.0" << false;
    }

    void flashVersion()
    {
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString player = dir.filePath("player.so");
        QFile file(player);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty file marked executable is enough to stand for the player; the version comes
        // from the registry value, not from the file.
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        RegistryFile registry;
        const QString key = "Software\\Macromedia\\FlashPlayerActiveX";
        QVERIFY(registry.setValue(RegistryFile::Root::LocalMachine, key, "PlayerPath", player));
        QVERIFY(registry.setValue(RegistryFile::Root::LocalMachine, key, "Version", version));
        CPlatformConfig config;
        // Starting from -1 proves that both numbers are written, even where the minor part is 0.
        // Reading succeeds for refused versions too; only the check on the next lines differs.
        int32_t major = -1, minor = -1;
        QVERIFY(config.ReadFlashVersion(major, minor));
        QCOMPARE(config.IsFlashVersionOk(), accepted);
        QCOMPARE(major, version.section('.', 0, 0).toInt());
        QCOMPARE(minor, version.section('.', 1, 1).toInt());
    }

    // Version 32 would pass the check, so the refusal can only come from the player path that
    // leads nowhere.
    void flashWithoutAPlayerFileIsNotRead()
    {
        RegistryFile registry;
        const QString key = "Software\\Macromedia\\FlashPlayerActiveX";
        QVERIFY(registry.setValue(RegistryFile::Root::LocalMachine, key, "PlayerPath", "/no/such/player.so"));
        QVERIFY(registry.setValue(RegistryFile::Root::LocalMachine, key, "Version", "32.0.0.1"));
        CPlatformConfig config;
        int32_t major = 0, minor = 0;
        QVERIFY(!config.ReadFlashVersion(major, minor));
        QVERIFY(!config.IsFlashVersionOk());
    }

    void singleSignOnFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sso.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray token(600, '\x5a');
        // Numbers are plain, while text and byte blocks are base64, with the byte count of each
        // block under a key of its own. The group 8589934593 is 2^33 + 1 and would shrink to 1 in
        // 32 bits, and the user id does not fit there either.
        const QByteArray lines = "[userinfo]\r\n"
                                 "runtype=1\r\nenterzone=3005\r\nentergroup=8589934593\r\nenterPassword=1\r\n"
                                 "ZoomName="
            + base64(QString::fromUtf8("大厅一")).toLatin1()
            + "\r\n"
              "userid=9000000001\r\nsex=1\r\nheadid=12\r\nExperience=-40\r\nRate=x\r\n"
              "username="
            + base64(QString::fromUtf8("abcdefghijklmnopqrst")).toLatin1()
            + "\r\n"
              "nickname="
            + base64(QString::fromUtf8("小明")).toLatin1()
            + "\r\n"
              "email="
            + QByteArray("me@example.org").toBase64()
            + "\r\n"
              "stlen=600\r\nstinfo="
            + token.toBase64()
            + "\r\n"
              "webstlen=0\r\nwebstinfo="
            + QByteArray("unused").toBase64()
            + "\r\n"
              "encodelen=3\r\nencode="
            + QByteArray("\x01\x00\x02", 3).toBase64()
            + "\r\n"
              "comuserlen=4\r\ncomuserinfo="
            + QByteArray("ABCD").toBase64() + "\r\n";
        file.write(lines);
        // Closing writes out the buffered lines; the parser opens the file by its path and must
        // find them on disk.
        file.close();

        CPlatformConfig config;
        SsoLoginRecord record {};
        QVERIFY(config.ParseAutoLoginInfo(path, &record));
        QCOMPARE(config.runtype, 1);
        QCOMPARE(config.enterzone, 3005u);
        QCOMPARE(config.entergroup, Q_INT64_C(8589934593));
        QCOMPARE(config.enterPassword, 1);
        QCOMPARE(config.ZoomName, QString::fromUtf8("大厅一"));
        QCOMPARE(record.userid, Q_INT64_C(9000000001));
        QCOMPARE(int(record.sex), 1);
        QCOMPARE(int(record.headid), 12);
        QCOMPARE(record.Experience, -40);
        // "x" is not a number and reads as 0, without failing the file.
        QCOMPARE(int(record.Rate), 0);
        // Of the 20 letters sent, 15 are kept, followed by the terminator.
        QCOMPARE(field(record.username), QStringLiteral("abcdefghijklmno"));
        QCOMPARE(field(record.nickname), QString::fromUtf8("小明"));
        QCOMPARE(QByteArray(record.email), QByteArray("me@example.org"));
        // The count is kept as read, but no more than the field holds is copied.
        QCOMPARE(record.stlen, 600);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.stinfo), 512), token.left(512));
        QCOMPARE(record.webstlen, 0);
        // The count of 0 wins over the data present under webstinfo. The record was zeroed at the
        // start, so a zero here means nothing was copied.
        QCOMPARE(record.webstinfo[0], uint8_t(0));

        uint32_t zone = 0;
        int64_t group = 0;
        int32_t password = 0;
        QString name;
        QVERIFY(config.GetAutoEnterZone(zone, group, password, name));
        QCOMPARE(zone, 3005u);
        QCOMPARE(name, QString::fromUtf8("大厅一"));

        uint8_t encode[8] = {};
        QCOMPARE(config.GetEncode(8, encode), 3);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(encode), 3), QByteArray("\x01\x00\x02", 3));
        // GetEncode takes the room in the buffer and returns the bytes copied: 8 is enough for 3,
        // while 2 yields 0 and not a shortened copy.
        QCOMPARE(config.GetEncode(2, encode), 0);
        uint8_t user[8] = {};
        // GetComUserInfo works differently: the count must equal the stored length of 4 exactly,
        // and the result is 1 for success, not a number of bytes. More room than needed is
        // refused.
        QCOMPARE(config.GetComUserInfo(8, user), 0);
        QCOMPARE(config.GetComUserInfo(4, user), 1);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(user), 4), QByteArray("ABCD"));
    }

    // The lengths are set directly, as a file could claim them. The request matches the stored
    // length in both comuserlen cases, so agreement alone is not enough: the length must also be
    // positive and within bounds.
    void copyOutAccessorsRefuseOversizedCounts()
    {
        CPlatformConfig config;
        config.comuserlen = 600;
        config.encodelen = 300;
        QByteArray buffer(1024, '\0');
        QCOMPARE(config.GetComUserInfo(600, reinterpret_cast<uint8_t *>(buffer.data())), 0);
        QCOMPARE(config.GetEncode(1024, reinterpret_cast<uint8_t *>(buffer.data())), 0);
        config.comuserlen = -4;
        QCOMPARE(config.GetComUserInfo(-4, reinterpret_cast<uint8_t *>(buffer.data())), 0);
    }

    void singleSignOnIsLoggedWithoutItsTokens()
    {
        QTemporaryDir appDir;
        // The folder has to be set before Init, so that the log is created under the temporary
        // folder.
        CLogManager::SetApplicationDir(appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        const QString sso = appDir.filePath("sso.ini");
        QFile file(sso);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray token = QByteArray("secret-session-token").toBase64();
        file.write("[userinfo]\nstlen=20\nstinfo=" + token + "\nwebstlen=20\nwebstinfo=" + token + "\n");
        file.close();

        CPlatformConfig config;
        SsoLoginRecord record {};
        QVERIFY(!config.ParseAutoLoginInfo("/no/such/sso.ini", &record));
        QVERIFY(config.ParseAutoLoginInfo(sso, &record));
        QFile log(CLogManager::GetLogPath(true) + "main.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        // These texts are matched letter by letter, spelling included, so changing the log
        // messages means changing them here. The first two come from the failed call, the third
        // from the successful one.
        QVERIFY(lines.contains("config path=/no/such/sso.ini."));
        QVERIFY(lines.contains("path no existed."));
        QVERIFY(lines.contains("pare auto logininfo finish."));
        // This is the base64 form as it stands in the file; the next line looks for the decoded
        // form, since either would reveal the session.
        QVERIFY(!lines.contains(token));
        QVERIFY(!lines.contains("secret-session-token"));
        // The folder is static and appDir deletes its directory at the end of this function, so
        // the setting must not outlive the test.
        CLogManager::SetApplicationDir(QString());
    }

    void missingSingleSignOnFile()
    {
        CPlatformConfig config;
        SsoLoginRecord record {};
        QVERIFY(!config.ParseAutoLoginInfo(QString(), &record));
        QVERIFY(!config.ParseAutoLoginInfo("/no/such/file.ini", &record));
        uint32_t zone = 0;
        int64_t group = 0;
        int32_t password = 0;
        QString name;
        // With no file parsed there is no zone to enter, and the accessor says so through its
        // return value.
        QVERIFY(!config.GetAutoEnterZone(zone, group, password, name));
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included after it.
HALVI_TEST_MAIN(tst_CPlatformConfig)
#include "tst_CPlatformConfig.moc"

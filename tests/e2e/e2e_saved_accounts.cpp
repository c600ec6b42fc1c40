// Saved accounts as a new user finds them when something happened to their files, in the real Halvi program under
// a window manager: three accounts were saved with their passwords (demo the last to sign in), then the key that
// protects the passwords or the list of accounts was made unusable. The user signs in with what the login window
// shows, then types the account and its password through XTest. The engine never gets a stored text as the
// password, no saved password is lost that a readable key would give back, and the user is told over the main
// window. An account picked from the list of saved accounts signs in with the password typed next.
#include "E2eSession.h"
#include "E2eWait.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/BlockedKeyFolder.h"
#include "support/TestFiles.h"
#include "support/TestMain.h"

#include "app/AccountStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

using halvi::test::BlockedKeyFolder;
using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::readBytes;
using halvi::test::ScreenShots;
using halvi::test::writeBytes;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;

// The login window's account and password edits, and the start of its status line under the sign-in button.
constexpr QPoint kAccountEdit { 194, 79 };
constexpr QPoint kPasswordEdit { 194, 127 };
// The arrow right of the account that opens the list of saved accounts, and the list's second row (its rows 24
// pixels high, the newest first).
constexpr QPoint kAccountListArrow { 299, 79 };
constexpr QPoint kSecondSavedAccount { 194, 127 };
constexpr QRect kLoginStatus { 88, 210, 120, 16 };

// The only sign-in the engine may see: demo's own password as typed, seven characters.
const QString kTypedLogin = QStringLiteral(R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))");

using Accounts = std::vector<std::string>;

enum class Fault {
    KeyUnreadable,
    KeyGone,
    KeyOfOtherBytes,
    ListUnreadable,
    ListBroken,
    ListBrokenTwice,
    ListOfOtherForm,
    ListBareArray
};

// A list that the client cannot read: its text is kept aside and named to the user.
bool listUnread(Fault fault)
{
    return fault == Fault::ListBroken || fault == Fault::ListBrokenTwice || fault == Fault::ListOfOtherForm
        || fault == Fault::ListBareArray;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class e2e_saved_accounts : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;
    std::unique_ptr<QProcess> m_client;

    QString pid() const { return XTool::pidOf(*m_client); }

    void stopClient()
    {
        if (m_client) {
            m_client->kill();
            m_client->waitForFinished();
            m_client.reset();
        }
    }

    // This suite reads and writes the saved accounts of the sandbox's user through the store itself.
    void becomeTheSandboxUser()
    {
        const QProcessEnvironment environment = m_session->sandbox().environment();
        for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
            qputenv(name, environment.value(QLatin1String(name)).toLocal8Bit());
    }

    // The case's row, as a file name.
    static QString shotName() { return QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'); }

    // Clears the edit at the point and types the text into it, as a hand on the keyboard does.
    bool typeInto(const QPoint &edit, const QString &text)
    {
        return XTool::handClick(pid(), edit)
            && XTool::typeKeys(QStringLiteral("{End}") + QStringLiteral("{BackSpace}").repeated(12) + text);
    }

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        QVERIFY(m_session->useWorld(QJsonObject { { QStringLiteral("livePaceMs"), 0 } }));
        QVERIFY(m_session->storeEngineOptions(QJsonObject { { QStringLiteral("savePassword"), true } }));
        becomeTheSandboxUser();
    }

    // A failed case leaves the screen as it was for a look.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            (void)m_session->shots().saveScreen(QStringLiteral("e2e_saved_accounts_failed_%1.png").arg(shotName()));
        stopClient();
    }

    // An account whose password is not saved, picked from the list of saved accounts: the password typed next and
    // Return sign it in.
    void aPickedAccountSignsInByTheKeyboard()
    {
        QVERIFY(AccountStore::AddAccount("guest"));
        QVERIFY(AccountStore::AddAccountPwd("demo", "demo123"));
        m_client = m_session->startToLoginWindow(QStringLiteral("picked"), false);
        QVERIFY(m_client);
        QVERIFY(m_session->shots().stillWindow(pid()));
        QVERIFY(XTool::handClick(pid(), kAccountListArrow));
        QVERIFY(m_session->shots().stillWindow(pid()));
        QVERIFY(XTool::handClick(pid(), kSecondSavedAccount));
        QVERIFY(XTool::typeKeys(QStringLiteral("guest123{Return}")));
        const QString login = QStringLiteral(R"(ZelAudioClientApp::login(0, 5, "guest", 8, ***, 0, 0))");
        E2E_WAIT(m_session->logs().callLogLines().contains(login), kWaitMs);
        stopClient();
    }

    void signInAfterAFault_data()
    {
        QTest::addColumn<Fault>("fault");
        // What the main log says the user was told of.
        QTest::addColumn<QString>("told");
        QTest::newRow("key unreadable") << Fault::KeyUnreadable << "the password of the remembered account demo";
        QTest::newRow("key gone") << Fault::KeyGone << "the saved password of demo, which could not be read";
        QTest::newRow("key of other bytes")
            << Fault::KeyOfOtherBytes << "the saved password of demo, which could not be read";
        QTest::newRow("list unreadable") << Fault::ListUnreadable << "the remembered account demo";
        QTest::newRow("list broken") << Fault::ListBroken << "the saved accounts, whose list could not be read";
        QTest::newRow("list broken twice")
            << Fault::ListBrokenTwice << "the saved accounts, whose list could not be read";
        QTest::newRow("list of another form")
            << Fault::ListOfOtherForm << "the saved accounts, whose list could not be read";
        QTest::newRow("list a bare array")
            << Fault::ListBareArray << "the saved accounts, whose list could not be read";
    }

    void signInAfterAFault()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, told);
        const QString list = AccountStore::listPath();
        const QString aside = list + QStringLiteral(".aside");
        QVERIFY(AccountStore::AddAccountPwd("alice", "alice123"));
        QVERIFY(AccountStore::AddAccountPwd("guest", "guest123"));
        QVERIFY(AccountStore::AddAccountPwd("demo", "demo123"));
        const QByteArray saved = readBytes(list);
        QByteArray broken = saved.left(saved.size() / 2);
        // What the list holds when it cannot be read, and where its text is kept: a text kept before stays.
        QString keptAt = list + QStringLiteral(".bad");
        if (fault == Fault::ListBrokenTwice) {
            writeBytes(keptAt, "kept before");
            keptAt = list + QStringLiteral("-2.bad");
        } else if (fault == Fault::ListOfOtherForm) {
            broken = saved;
            broken.replace("\"userlist\"", "\"accounts\"");
        } else if (fault == Fault::ListBareArray) {
            broken = QJsonDocument(QJsonDocument::fromJson(saved).object().value(QStringLiteral("userlist")).toArray())
                         .toJson();
        }

        std::optional<BlockedKeyFolder> key;
        if (fault == Fault::KeyUnreadable)
            key.emplace(BlockedKeyFolder::Way::FolderForKey);
        else if (fault == Fault::KeyGone)
            key.emplace(BlockedKeyFolder::Way::NoKey);
        else if (fault == Fault::KeyOfOtherBytes)
            key.emplace(BlockedKeyFolder::Way::OtherKey);
        QVERIFY(!key || key->isValid());
        // As root no mode keeps the list from being read: a FIFO stands at its name instead.
        if (fault == Fault::ListUnreadable) {
            QVERIFY(QDir().rename(list, aside));
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else if (listUnread(fault)) {
            writeBytes(list, broken);
        }

        m_client = m_session->startToLoginWindow(QStringLiteral("saved"), false);
        QVERIFY(m_client);
        QVERIFY(m_session->shots().stillWindow(pid()));
        // The user signs in with what the window shows.
        QVERIFY(XTool::handClick(pid(), kPasswordEdit));
        QVERIFY(XTool::typeKeys(QStringLiteral("{Return}")));
        E2E_WAIT(ScreenShots::drawn(m_session->shots().windowPart(pid(), kLoginStatus)), kWaitMs);
        // Then types the account and its password.
        QVERIFY(typeInto(kAccountEdit, QStringLiteral("demo")));
        QVERIFY(typeInto(kPasswordEdit, QStringLiteral("demo123{Return}")));
        E2E_WAIT(
            m_session->logs().logHas(QStringLiteral("saved"), QStringLiteral("receive msg C_CHANNEL_GETLIST_MSG.")),
            kWaitMs);
        for (const QString &line : m_session->logs().callLogLines()) {
            if (line.startsWith(QStringLiteral("ZelAudioClientApp::login(")))
                QCOMPARE(line, kTypedLogin);
        }

        // The user is told over the main window.
        E2E_WAIT(XTool::boxShown(pid()), kWaitMs);
        QVERIFY(m_session->logs().logHas(QStringLiteral("saved"),
            QStringLiteral("settings: the engine did not keep %1; the user is told.").arg(told)));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_saved_accounts_%1.png").arg(shotName())));
        stopClient();

        // The fault mended, no saved password is missing.
        key.reset();
        if (fault == Fault::ListUnreadable) {
            QFileInfo standing(list);
            QVERIFY(standing.exists() && !standing.isFile());
            QVERIFY(QFile::remove(list));
            QVERIFY(QDir().rename(aside, list));
            QCOMPARE(readBytes(list), saved);
        }
        if (listUnread(fault)) {
            const QStringList keptLines = m_session->logs()
                                              .logMessages(QStringLiteral("saved"))
                                              .filter(QStringLiteral("its old text kept in %1").arg(keptAt));
            QCOMPARE(keptLines.size(), 1);
            QCOMPARE(readBytes(keptAt), broken);
            if (fault == Fault::ListBrokenTwice)
                QCOMPARE(readBytes(list + QStringLiteral(".bad")), QByteArray("kept before"));
            QCOMPARE(AccountStore::GetAccounts(), Accounts { "demo" });
            QCOMPARE(AccountStore::GetPassword("demo"), std::string("demo123"));
            return;
        }
        QCOMPARE(AccountStore::GetAccounts(), (Accounts { "alice", "guest", "demo" }));
        QCOMPARE(AccountStore::GetPassword("alice"), std::string("alice123"));
        QCOMPARE(AccountStore::GetPassword("guest"), std::string("guest123"));
        // demo's password was saved again under the key of the moment, or kept as it was.
        if (fault == Fault::KeyUnreadable || fault == Fault::ListUnreadable)
            QCOMPARE(AccountStore::GetPassword("demo"), std::string("demo123"));
    }
};

HALVI_TEST_MAIN(e2e_saved_accounts)
#include "e2e_saved_accounts.moc"

/*
 * Tests how applicationLogic loads the three engine libraries, connects them, logs in through them
 * and releases them, and how AudioApplication initialises the engine and passes its notices on.
 * The engine is a simulated one: its control object loads a world, delays answers, makes calls
 * fail and logs the calls made, and many tests compare that log. Failed loads are produced by
 * pointing the loader at a temporary directory of links with one library missing or swapped. One
 * application object lives through the whole run, so init() and cleanup() bring it back to an
 * unloaded state around every test. A working engine needs loadDll(), then initAppDll(), then the
 * login.
 */
#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "app/applicationLogic.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"

#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/TestUserFolders.h"
#include "tests/engine/SimEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>

using halvi::test::EngineFixture;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);
constexpr int32_t kNeedPassword = 0x4000016;

// The application object with a count of the engine's notice callbacks; after close() every callback is late.
class CountingApplication : public AudioApplication
{
public:
    using AudioApplication::AudioApplication;

    // Counts before handing the notice to the base class, so a notice counts even if the base
    // class does nothing with it.
    int32_t onServerMsg(uint32_t code, const void *data) override
    {
        ++calls;
        if (closed)
            ++late;
        return AudioApplication::onServerMsg(code, data);
    }

    // Atomic so that the counts stay correct when a callback runs on another thread than the test
    // that reads them.
    std::atomic<int> calls { 0 };
    std::atomic<int> late { 0 };
    std::atomic<bool> closed { false };
};

// A registered window that records the notices the registry hands it.
class NoticeWindow : public SelfWnd
{
    Q_OBJECT

public:
    explicit NoticeWindow(QWidget *parent)
        : SelfWnd(parent)
    { }
    // Reads the result during the call and keeps no pointer to the data. Both lists grow together,
    // so the same index in codes and results belongs to one notice.
    void onServerMsg(uint code, DataHead *data) override
    {
        codes.append(code);
        results.append(NoticeReader(data).result());
    }
    QList<uint> codes;
    QList<int32_t> results;
};

// The unchecked cast holds only because main() creates the application as a CountingApplication.
CountingApplication &app()
{
    return *static_cast<CountingApplication *>(AudioApplication::instance());
}

applicationLogic &loader()
{
    return *app().getAppLogic();
}

QString builtLibrary(const char *baseName)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/lib") + QLatin1String(baseName)
        + QStringLiteral(".so");
}

// An application directory of its own: each entry names the file there and the built library it links to.
bool linkLibraries(const QTemporaryDir &dir, const QList<QPair<const char *, const char *>> &links)
{
    for (const auto &link : links) {
        const QString name = dir.path() + QStringLiteral("/lib") + QLatin1String(link.first) + QStringLiteral(".so");
        // Linking fails if the name already exists, so an entry that repeats a library name makes
        // the whole setup return false.
        if (!QFile::link(builtLibrary(link.second), name))
            return false;
    }
    return true;
}

QString mainLog()
{
    QFile file(CLogManager::GetLogPath(true) + QStringLiteral("main.log"));
    // An unreadable log gives an empty text, so a test that looks for an entry fails at its own
    // check.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The operation names of the call log, without their arguments.
QStringList operations(const QStringList &log)
{
    QStringList names;
    // For a line without a bracket indexOf() gives -1, and left(-1) returns the whole line.
    for (const QString &line : log)
        names.append(line.left(line.indexOf(QLatin1Char('('))));
    return names;
}

// The arguments of a logged call "Object::operation(a, b, ...)".
QStringList arguments(const QString &line)
{
    const int open = line.indexOf(QLatin1Char('('));
    const int close = line.lastIndexOf(QLatin1Char(')'));
    return line.mid(open + 1, close - open - 1).split(QStringLiteral(", "));
}

// The text of one 256-unit field of the server-address block, and whether its units after the text are zero.
QString addressField(const ServerAddressBlock &block, int index, bool *restZero)
{
    const uint8_t *field = block.bytes + ServerAddressBlock::fieldOffset(ServerAddressBlock::Field(index));
    QString text;
    int i = 0;
    for (; i < ServerAddressBlock::kFieldUnits; ++i) {
        // Units are stored as two bytes, low byte first, and are read that way whatever the byte
        // order of the machine.
        const char16_t unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    *restZero = true;
    // Starts at the terminator itself: after 255 units of text the check begins at byte 510. If no
    // zero unit was found, the text fills the field and nothing is left to check.
    for (int b = 2 * i; b < ServerAddressBlock::kFieldBytes; ++b) {
        if (field[b] != 0)
            *restZero = false;
    }
    return text;
}

} // namespace

class TestApplicationLogic : public QObject
{
    Q_OBJECT

private slots:
    // The log directory is set before the log is started. The simulated world is loaded once here,
    // and m_control then serves every test.
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        CLogManager::SetApplicationDir(m_logDir.path());
        QVERIFY(CLogManager::Init(QString()));
        m_control = loadSimControl();
        QVERIFY(m_control);
        QVERIFY(m_control->loadWorld(simtest::testWorld()));
    }

    void init()
    {
        // A test that fails halfway can leave a delay set, so it is reset here and not only at the
        // end of the test that uses it.
        m_control->setAnswerDelay(0);
        m_control->clearCallLog();
        // A new window for every test means its lists start empty. It takes the loginWidget name,
        // and notices sent to that window are recorded instead of being shown.
        m_window = app().getWndManager()->replaceWnd<NoticeWindow>(
            QStringLiteral("loginWidget"), wndManager::Showing::Hidden);
    }

    // Runs after a failed test too. The engine is released first, then pending work is waited for
    // and queued events are processed, so that no late notice lands in the next test's window.
    void cleanup()
    {
        loader().releaseDll();
        loader().setLibraryDir(QString());
        app().closed = false;
        QVERIFY(m_control->waitIdle(kWait));
        QCoreApplication::processEvents();
    }

    void cleanupTestCase()
    {
        app().uninitApp();
        CLogManager::SetApplicationDir(QString());
    }

    // Nothing has been loaded at this point, so there is no client engine object and
    // initialisation has to report false instead of calling into it.
    void initialisationNeedsAnEngine()
    {
        QVERIFY(!app().getClientApp());
        QVERIFY(!app().initAppDll());
    }

    void loadsConnectsAndStartsInOrder()
    {
        QVERIFY(loader().loadDll());
        QVERIFY(app().getClientApp());
        QVERIFY(loader().getAudioApp());
        QVERIFY(app().getRstrctObj());
        const QStringList log = m_control->callLog();
        // The order matters: the client engine gets its event filter and server address before
        // start, so it cannot send a notice that nobody receives or connect without an address.
        QCOMPARE(operations(log),
            (QStringList { QStringLiteral("ZelAudioApp::setEventFilter"), QStringLiteral("VoRstrctObj::init"),
                QStringLiteral("ZelAudioClientApp::setEventFilter"),
                QStringLiteral("ZelAudioClientApp::setServerAddress"), QStringLiteral("ZelAudioClientApp::start") }));
        QCOMPARE(log[0], QStringLiteral("ZelAudioApp::setEventFilter(ptr)"));
        QCOMPARE(log[3], QStringLiteral("ZelAudioClientApp::setServerAddress(\"gate-internal.halvi.example:8000\")"));

        // Cleared so that the initialisation call is the first and only entry, which init[0] below
        // relies on.
        m_control->clearCallLog();
        QVERIFY(app().initAppDll());
        const QStringList init = m_control->callLog();
        QCOMPARE(operations(init), QStringList { QStringLiteral("ZelAudioClientApp::initApp") });
        const CPlatformConfig &config = CPlatformConfig::instance();
        const QStringList args = arguments(init[0]);
        // In the call log text arguments stand in quotes, pointers appear as "ptr" and flags as 0
        // or 1, so the expected list is written in that form.
        QCOMPARE(args,
            (QStringList { QStringLiteral("19"), QStringLiteral("\"login.halvi.example\""),
                QLatin1Char('"') + CLogManager::GetLogPath(true) + QLatin1Char('"'), QStringLiteral("ptr"),
                QString::number(config.GetPlatformVer()), QStringLiteral("ptr"), QStringLiteral("0"),
                config.IsFlashVersionOk() ? QStringLiteral("1") : QStringLiteral("0") }));
        // mainLog() appends the file name straight to this path, so the closing slash is part of
        // the contract.
        QVERIFY(CLogManager::GetLogPath(true).endsWith(QLatin1Char('/')));
        QVERIFY(mainLog().contains(QStringLiteral("GetPlatformVer:%1").arg(config.GetPlatformVer())));
    }

    void releasesFilterThenClientThenSecondEngine()
    {
        QVERIFY(loader().loadDll());
        QVERIFY(app().initAppDll());
        m_control->clearCallLog();
        loader().releaseDll();
        QCOMPARE(m_control->callLog(),
            (QStringList { QStringLiteral("VoRstrctObj::uninit()"), QStringLiteral("ZelAudioClientApp::uninitApp()"),
                QStringLiteral("ZelAudioApp::uninitApp()") }));
        // The getters must return null once the engines are gone; otherwise callers could reach an
        // object that has been shut down.
        QVERIFY(!app().getClientApp());
        QVERIFY(!app().getRstrctObj());
        QVERIFY(!loader().getAudioApp());
        // Releasing again has nothing left to do.
        loader().releaseDll();
        // The size is still 3: the second release added no call.
        QCOMPARE(m_control->callLog().size(), 3);
    }

    // Proves that once releaseDll() has returned, no engine callback reaches the application. The
    // release has to fall into the middle of a running burst for that to mean anything.
    void noCallbackArrivesAfterRelease()
    {
        QVERIFY(loader().loadDll());
        QVERIFY(app().initAppDll());
        const int before = app().calls;
        // A burst spread over a few hundred milliseconds, so the release falls into it.
        for (int i = 1; i <= 300; ++i) {
            // The delay in force when a notice is injected is the one it gets, so raising it by
            // one each time spreads the 300 notices out.
            m_control->setAnswerDelay(i);
            EngineFixture::inject(9000, simNoticeBlock(0));
        }
        m_control->setAnswerDelay(0);
        // Waits until at least one notice of the burst has arrived. Without this the release could
        // come before the first one. The count is compared with before because initialisation may
        // already have caused callbacks.
        QTRY_VERIFY(app().calls > before);
        loader().releaseDll();
        // Set only after the release has returned, since callbacks during the release are still
        // allowed.
        app().closed = true;
        // Whatever the burst still had pending is delivered or dropped, and handed on, by now.
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(app().late.load(), 0);
    }

    void withoutTheSecondEngineTheClientEngineIsNotStarted()
    {
        QTemporaryDir dir;
        QVERIFY(linkLibraries(dir,
            { { kZelAudioClientAppLibrary, kZelAudioClientAppLibrary }, { kKemRstrctLibrary, kKemRstrctLibrary } }));
        loader().setLibraryDir(dir.path());
        QVERIFY(!loader().loadDll());
        // The temporary directory's name is part of the message, so an entry written by another
        // test cannot satisfy this check.
        QVERIFY(mainLog().contains(QStringLiteral("not find dll(%1/libZelAudioApp.so)").arg(dir.path())));
        // The client engine's object exists but has neither the callback nor a start.
        QVERIFY(app().getClientApp());
        const QStringList log = operations(m_control->callLog());
        QVERIFY(!log.contains(QStringLiteral("ZelAudioClientApp::setEventFilter")));
        QVERIFY(!log.contains(QStringLiteral("ZelAudioClientApp::start")));
        QVERIFY(!loader().getAudioApp());
        QVERIFY(!app().getRstrctObj());
    }

    void aMissingLibraryStopsTheLoading_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("client engine") << QString::fromLatin1(kZelAudioClientAppLibrary);
        QTest::newRow("word filter") << QString::fromLatin1(kKemRstrctLibrary);
    }
    void aMissingLibraryStopsTheLoading()
    {
        QFETCH(QString, missing);
        QTemporaryDir dir;
        QList<QPair<const char *, const char *>> links;
        // Links every library except the one named by the row, so the loader fails on exactly that
        // one.
        for (const char *name : { kZelAudioClientAppLibrary, kZelAudioAppLibrary, kKemRstrctLibrary }) {
            if (missing != QLatin1String(name))
                links.append(qMakePair(name, name));
        }
        QVERIFY(linkLibraries(dir, links));
        loader().setLibraryDir(dir.path());
        QVERIFY(!loader().loadDll());
        QVERIFY(mainLog().contains(QStringLiteral("not find dll(%1/lib%2.so)").arg(dir.path(), missing)));
        QVERIFY(!operations(m_control->callLog()).contains(QStringLiteral("ZelAudioClientApp::start")));
    }

    void aMissingExportFailsWithoutACall_data()
    {
        // A library file that is another engine library lacks the exports its name promises.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("linkedTo");
        QTest::addColumn<QString>("exportName");
        QTest::newRow("client engine") << QString::fromLatin1(kZelAudioClientAppLibrary)
                                       << QString::fromLatin1(kKemRstrctLibrary)
                                       << QString::fromLatin1(kGetZelAudioClientAppExport);
        QTest::newRow("second engine") << QString::fromLatin1(kZelAudioAppLibrary)
                                       << QString::fromLatin1(kKemRstrctLibrary)
                                       << QString::fromLatin1(kCreateZelAudioAppExport);
        QTest::newRow("word filter") << QString::fromLatin1(kKemRstrctLibrary)
                                     << QString::fromLatin1(kZelAudioAppLibrary)
                                     << QString::fromLatin1(kGetVoRstrctObjExport);
    }
    void aMissingExportFailsWithoutACall()
    {
        QFETCH(QString, file);
        QFETCH(QString, linkedTo);
        QFETCH(QString, exportName);
        QTemporaryDir dir;
        // The pairs in links hold bare pointers, so these byte arrays must outlive the list and
        // stay unchanged while it is used.
        const QByteArray fileName = file.toLatin1();
        const QByteArray target = linkedTo.toLatin1();
        QList<QPair<const char *, const char *>> links;
        // Every name is linked, but the one under test points to a different library. For the word
        // filter row its name leads to the second engine's library, while the other two lead to
        // their own.
        for (const char *name : { kZelAudioClientAppLibrary, kZelAudioAppLibrary, kKemRstrctLibrary })
            links.append(qMakePair(name, fileName == name ? target.constData() : name));
        QVERIFY(linkLibraries(dir, links));
        loader().setLibraryDir(dir.path());
        QVERIFY(!loader().loadDll());
        QVERIFY(mainLog().contains(QStringLiteral("not find export(%1)").arg(exportName)));
        QVERIFY(!operations(m_control->callLog()).contains(QStringLiteral("ZelAudioClientApp::start")));
        // Only the object whose export is missing is required to be null. Without the client
        // engine, initialisation has to be refused as well.
        if (file == QLatin1String(kZelAudioClientAppLibrary)) {
            QVERIFY(!app().getClientApp());
            QVERIFY(!app().initAppDll());
        }
        if (file == QLatin1String(kZelAudioAppLibrary))
            QVERIFY(!loader().getAudioApp());
        if (file == QLatin1String(kKemRstrctLibrary))
            QVERIFY(!app().getRstrctObj());
    }

    void aRefusedInitialisationIsFalse()
    {
        QVERIFY(loader().loadDll());
        // Set after loading, so the next initApp call is the one made by initAppDll() below.
        m_control->failNextCall(QStringLiteral("initApp"), 0);
        QVERIFY(!app().initAppDll());
    }

    // The lengths sit around the limit of a 256-unit field whose last unit stays zero: 255 units
    // still fit, while 256 and 300 are both cut to 255.
    void serverAddressesAreCutAndEmptyOnesStayZero_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("one unit") << 1;
        QTest::newRow("255 units") << 255;
        QTest::newRow("256 units") << 256;
        QTest::newRow("300 units") << 300;
    }
    // Builds a string bundle with one text of the given length and one empty text, loads it and
    // inspects the resulting block. No library is loaded, as the block depends only on the
    // strings.
    void serverAddressesAreCutAndEmptyOnesStayZero()
    {
        QFETCH(int, length);
        QString text;
        // The repeating alphabet makes neighbouring units differ, so a text cut or copied at the
        // wrong offset does not compare equal.
        for (int i = 0; i < length; ++i)
            text.append(QChar(u'a' + i % 26));
        if (length > 0)
            text[0] = QChar(0x4e2d); // a unit outside Latin-1 keeps its 16 bits
        QTemporaryDir dir;
        const QString bundle = dir.filePath(QStringLiteral("StringBundle.xml"));
        QFile file(bundle);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringBundle>\n"
                   "<String ID=\"IDS_UPDATE_PIC_ADDRESS\">"
            + text.toUtf8() + "</String>\n<String ID=\"IDS_URL_LOGOUT\"></String>\n</StringBundle>\n");
        file.close();
        app().parserXml(bundle, 0);

        const ServerAddressBlock block = loader().serverAddressBlock();
        bool restZero = false;
        // left(255) returns shorter texts whole, so one expectation serves all rows.
        QCOMPARE(addressField(block, 2, &restZero), text.left(255));
        QVERIFY(restZero);
        QCOMPARE(addressField(block, 3, &restZero), QString());
        QVERIFY(restZero);
        // The bundle written above names only two strings, so fields 0 and 8 must still hold their
        // usual addresses.
        QCOMPARE(addressField(block, 0, &restZero), QStringLiteral("gate-internal.halvi.example:8000"));
        QVERIFY(restZero);
        QCOMPARE(addressField(block, 8, &restZero), QStringLiteral("https://update.halvi.example"));

        // The strings belong to the shared application object, so the built bundle is loaded again
        // for the tests that follow.
        app().parserXml(QCoreApplication::applicationDirPath() + QStringLiteral("/data/StringBundle.xml"), 0);
    }

    void loginByHandReachesTheRegisteredWindow()
    {
        startEngine();
        QVERIFY(loader().login(QStringLiteral("demo"), QStringLiteral("demo123")));
        // Waits for the second notice, then until the engine is idle, so that the exact comparison
        // below would also catch a third one.
        QTRY_COMPARE(m_window->codes.size(), 2);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_window->codes, (QList<uint> { C_LOGIN_MSG, C_GATE_LOGIN_MSG }));
        QCOMPARE(m_window->results, (QList<int32_t> { 0, 0 }));
        // The login helper never shows the password to the engine's call log either.
        QVERIFY(!m_control->callLog().join(QLatin1Char('\n')).contains(QStringLiteral("demo123")));
    }

    // The login call itself still returns true, since it only sends the request. The refusal
    // arrives as a notice with a result other than 0, and no gate login notice follows it.
    void aWrongPasswordIsRefused()
    {
        startEngine();
        QVERIFY(loader().login(QStringLiteral("demo"), QStringLiteral("wrong")));
        QTRY_COMPARE(m_window->codes.size(), 1);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_window->codes, QList<uint> { C_LOGIN_MSG });
        QVERIFY(m_window->results[0] != 0);
    }

    void enteringAPasswordZoneAndFindingAZone()
    {
        startEngine();
        QVERIFY(loader().login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_COMPARE(m_window->codes.size(), 2);
        QVERIFY(EngineFixture::waitIdle());
        // Both lists are cleared together to keep their indexes matching, and the counts below
        // start from zero again.
        m_window->codes.clear();
        m_window->results.clear();

        // The call is accepted, but zone 13 needs a password and none is given, so the notice
        // carries kNeedPassword.
        QVERIFY(app().getClientApp()->enterZone(13, 3, 0, nullptr, 0));
        QTRY_COMPARE(m_window->codes.size(), 1);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_window->codes, QList<uint> { C_ENTER_ZOON_MSG });
        QCOMPARE(m_window->results, QList<int32_t> { kNeedPassword });

        QVERIFY(app().getClientApp()->findZone(2));
        // Two, because the notice from entering the zone is still in the list. Finding a zone must
        // add its own notice without entering any group.
        QTRY_COMPARE(m_window->codes.size(), 2);
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(m_window->codes.last(), C_FIND_ZONE_MSG);
        QVERIFY(!m_window->codes.contains(C_ENTER_GROUP_MSG));
    }

private:
    // Brings the engine to the point where a login can be made. Initialisation needs the client
    // engine object that loadDll() creates, so the order is fixed.
    void startEngine()
    {
        QVERIFY(loader().loadDll());
        QVERIFY(app().initAppDll());
        QVERIFY(EngineFixture::loadWorld());
    }

    QTemporaryDir m_logDir;
    ISimControl *m_control = nullptr;
    // Set anew by init() for every test, so it must not be kept from one test to the next.
    NoticeWindow *m_window = nullptr;
};

int main(int argc, char **argv)
{
    // Declared first so that the test's user folders are in place before the application is built
    // and go away only after it. The test object comes last and is destroyed while the application
    // still exists.
    halvi::test::TestUserFolders userFolders;
    CountingApplication app(argc, argv);
    TestApplicationLogic tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_applicationLogic.moc"

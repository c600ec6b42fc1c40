// The music-player hook: it finds the user's running player by its program file, follows it until it ends
// and lets go when detached.
#include "support/TestMain.h"

#include "media/MusicPlayerHook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Hands the hook back through its own destroy function, also when a failed QVERIFY leaves the case
// early.
struct HookDeleter
{
    void operator()(MusicPlayerHook *hook) const { DestroyMusicPlayerHook(hook); }
};
using Hook = std::unique_ptr<MusicPlayerHook, HookDeleter>;

// An empty text still gives a valid pointer to a terminator, so the empty path differs from the
// nullptr case. The callers' temporary string lives only until the attach() call returns.
std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

class tst_MusicPlayerHook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_program = m_folder.filePath(QStringLiteral("player"));
        // The folder outlives each case and QFile::copy() does not overwrite, so the previous copy
        // has to go first.
        QFile::remove(m_program);
        QVERIFY(QFile::copy(QStringLiteral(HALVI_FAKE_PLAYER), m_program));
    }

    void cleanup()
    {
        // A player left running would be found by the "program not running" row, and m_player
        // could not be started again.
        m_player.kill();
        m_player.waitForFinished(3000);
    }

    // The running player is found by its program's path, also when the path passes through a link.
    void attachFindsTheRunningPlayer_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("program path") << false;
        QTest::newRow("through a link") << true;
    }

    void attachFindsTheRunningPlayer()
    {
        QFETCH(bool, throughLink);

        startPlayer();
        QString path = m_program;
        if (throughLink) {
            // The path has two things to resolve: the step through "link", a real folder that must
            // exist, and the symbolic link "player-link". The process itself was started as
            // "player".
            path = m_folder.filePath(QStringLiteral("link/../player-link"));
            QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("link"))));
            QFile::remove(m_folder.filePath(QStringLiteral("player-link")));
            QVERIFY(QFile::link(m_program, m_folder.filePath(QStringLiteral("player-link"))));
        }
        Hook hook(CreateMusicPlayerHook());
        uint32_t pid = 0;
        QVERIFY(hook->attach(wide(path).c_str(), &pid));
        QCOMPARE(qint64(pid), m_player.processId());
        QVERIFY(hook->accompany(0, 100));
    }

    // A transfer fails once the player has ended, and after the hook let go.
    void accompanyFollowsThePlayer()
    {
        startPlayer();
        Hook hook(CreateMusicPlayerHook());
        uint32_t pid = 0;
        QVERIFY(hook->attach(wide(m_program).c_str(), &pid));
        m_player.kill();
        // kill() returns before the process is gone, so the wait is needed before the hook is
        // asked.
        QVERIFY(m_player.waitForFinished(3000));
        QVERIFY(!hook->accompany(0, 100));

        startPlayer();
        // The same hook attaches again, to a new process at the same path, with no detach() in
        // between.
        QVERIFY(hook->attach(wide(m_program).c_str(), &pid));
        QVERIFY(hook->accompany(1, 100));
        // The player still runs here, so only the detach can make the next transfer fail.
        hook->detach();
        QVERIFY(!hook->accompany(2, 100));
    }

    void attachRefuses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("running");

        QTest::newRow("program not running") << QStringLiteral("player") << false;
        // "other" is an identical copy that nobody started, so a match by content instead of path
        // would fail this row.
        QTest::newRow("another program") << QStringLiteral("other") << true;
        QTest::newRow("no such file") << QStringLiteral("missing") << true;
        QTest::newRow("empty path") << QString() << true;
    }

    void attachRefuses()
    {
        QFETCH(QString, path);
        QFETCH(bool, running);

        if (running)
            startPlayer();
        // From the second row on the file exists, and the copy returns false and leaves it alone.
        QFile::copy(QStringLiteral(HALVI_FAKE_PLAYER), m_folder.filePath(QStringLiteral("other")));
        Hook hook(CreateMusicPlayerHook());
        // A marker value: a refused attach must leave the caller's pid untouched.
        uint32_t pid = 77;
        // Joined to the folder, an empty name would become the folder's own path and no longer
        // test an empty one.
        const QString full = path.isEmpty() ? QString() : m_folder.filePath(path);
        QVERIFY(!hook->attach(wide(full).c_str(), &pid));
        QCOMPARE(pid, 77u);
        QVERIFY(!hook->attach(nullptr, &pid));
        QVERIFY(!hook->accompany(0, 100));
    }

    void destroyingNoHookIsHarmless() { DestroyMusicPlayerHook(nullptr); }

private:
    void startPlayer()
    {
        m_player.start(m_program, QStringList());
        // Waits until the program has started, so that its pid and path can be looked up.
        QVERIFY(m_player.waitForStarted(5000));
    }

    // Members are destroyed in reverse order, so the process ends before the folder holding its
    // program is removed.
    QTemporaryDir m_folder;
    QString m_program;
    QProcess m_player;
};

HALVI_TEST_MAIN(tst_MusicPlayerHook)
#include "tst_MusicPlayerHook.moc"

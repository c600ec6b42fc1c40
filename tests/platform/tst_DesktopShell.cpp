/*
 * Exercises DesktopShell against the real system: programs run through /bin/sh, and the removal
 * tests work on folders, files and links made in temporary folders. Link opening is the part that
 * is intercepted: initTestCase routes a list of URL schemes to one shared catcher, the opening
 * test compares what arrived there, and cleanupTestCase removes the routes. Started programs are
 * detached, so their tests learn the outcome from a file that the program leaves behind. The
 * removal tests check what must survive as well as what must go.
 */
#include "support/TestMain.h"

#include "platform/DesktopShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Stands in for the desktop's browser and every other opener: records what would have been opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Holds the URLs of the current row; the test clears it first, because one catcher serves all
    // rows.
    QList<QUrl> m_urls;

public slots:
    // Qt calls this by its name, "open", so it has to stay a slot that takes a QUrl.
    void open(const QUrl &url) { m_urls << url; }
};

// The refused schemes are listed too: if openUrl wrongly let one through, it would land in the
// catcher and fail the comparison instead of starting a program on the desktop. A new scheme in
// the data rows needs an entry here.
const char *const CaughtSchemes[] = { "http", "https", "file", "javascript", "ftp", "zelaudio", "mailto", "data" };

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file is there.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Writes each argument it is given, each ended by a zero byte, into the file named by its first argument; the
// file appears only once complete.
const QString ArgumentWriter
    = QStringLiteral("for a; do printf '%s\\0' \"$a\"; done > \"$0.part\" && mv \"$0.part\" \"$0\"");

} // namespace

class tst_DesktopShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *scheme : CaughtSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : CaughtSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void opensOnlyWebUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");

        QTest::newRow("http") << "http://example.com/page?x=1" << true;
        QTest::newRow("https") << "https://example.com" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://Example.COM/a" << true;
        QTest::newRow("user and port") << "http://user@example.com:8080/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://example.com/file" << false;
        QTest::newRow("own action scheme") << "zelaudio://action=EnterZone" << false;
        QTest::newRow("mailto") << "mailto:someone@example.com" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        // The right scheme is not enough: this URL parses with an empty host.
        QTest::newRow("http without host") << "http:///path-only" << false;
        QTest::newRow("no scheme") << "//example.com/x" << false;
        // QUrl reads this as a relative path, so it has neither a scheme nor a host.
        QTest::newRow("bare host name") << "example.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void opensOnlyWebUrls()
    {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        const QUrl url(text);
        m_catcher.m_urls.clear();

        QCOMPARE(DesktopShell::isWebUrl(url), opened);
        QCOMPARE(DesktopShell::openUrl(url), opened);
        // Compares the whole list, so an accepted URL must arrive once and unchanged, and a
        // refused one must leave the list empty.
        QCOMPARE(m_catcher.m_urls, opened ? QList<QUrl> { url } : QList<QUrl>());
    }

    void startsProgramWithArgumentsVerbatim()
    {
        QTemporaryDir folder;
        const QString output = folder.filePath("arguments");
        // Each of these would come out differently if a shell or a split at spaces got hold of it:
        // "two words" would become two arguments, $HOME would be expanded and the empty one would
        // vanish.
        const QStringList arguments = { "two words", "say \"hi\"", "it's", "$HOME", "`id`", "$(id)", "; touch pwned",
            "*", "", "back\\slash", "tab\there", "ünïcödé" };
        qint64 processId = 0;

        // With sh -c, the word after the script becomes $0 and the rest $1 onwards. So output
        // names the file to write, and the loop in the script walks through the arguments alone.
        QVERIFY(DesktopShell::startDetached(
            "/bin/sh", QStringList { "-c", ArgumentWriter, output } + arguments, QString(), &processId));
        QVERIFY(processId > 0);
        // The program may still be running when startDetached returns, hence the retry. The script
        // renames the finished file into place, so once it exists it can be read at once.
        QTRY_VERIFY(QFile::exists(output));

        QList<QByteArray> written = readAll(output).split('\0');
        // Every argument ends in a zero byte, so 12 arguments split into 13 pieces and the last is
        // empty. Just that one is taken off; the empty piece before "back\slash" is a real
        // argument.
        QCOMPARE(written.takeLast(), QByteArray());
        QStringList received;
        for (const QByteArray &argument : written)
            received << QString::fromUtf8(argument);
        QCOMPARE(received, arguments);
        QVERIFY(!QFile::exists(folder.filePath("pwned")));
    }

    void startsProgramInWorkingDirectory()
    {
        QTemporaryDir folder;
        // "relative" is $0 here, a path without a folder, so the file turns up in the temporary
        // folder only if the working directory was applied.
        QVERIFY(DesktopShell::startDetached("/bin/sh", { "-c", ArgumentWriter, "relative", "here" }, folder.path()));
        QTRY_VERIFY(QFile::exists(folder.filePath("relative")));
        // The explicit length keeps the closing zero byte in the comparison: four letters and the
        // zero make 5.
        QCOMPARE(readAll(folder.filePath("relative")), QByteArray("here\0", 5));
    }

    void failsForProgramThatCannotStart()
    {
        QVERIFY(!DesktopShell::startDetached(QString(), {}));
        QVERIFY(!DesktopShell::startDetached("/nonexistent/program", { "x" }));
    }

    void userDataFolderIsCreated()
    {
        const QString expected = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Tarvo/";
        // Removed first so that the next call has to create the folder; the second call then finds
        // it present and must give the same path.
        QDir(expected).removeRecursively();

        QCOMPARE(DesktopShell::userDataFolder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        QCOMPARE(DesktopShell::userDataFolder(), expected);
    }

    void removesTreeWithoutFollowingLinks()
    {
        QTemporaryDir sandbox;
        const QString tree = sandbox.filePath("tree");
        const QString outside = sandbox.filePath("outside");
        QVERIFY(QDir().mkpath(tree + "/deep/deeper/deepest"));
        QVERIFY(QDir().mkpath(tree + "/.hidden"));
        QVERIFY(QDir().mkpath(outside + "/kept"));
        QVERIFY(writeFile(outside + "/kept/file", "outside"));
        QVERIFY(writeFile(outside + "/lone", "outside"));
        QVERIFY(writeFile(tree + "/deep/deeper/deepest/file", "inside"));
        QVERIFY(writeFile(tree + "/.hidden/.file", "inside"));
        QVERIFY(writeFile(tree + "/read-only", "inside"));
        // On Unix, deleting a file needs write permission on its folder, not on the file, so this
        // one must go too.
        QVERIFY(QFile::setPermissions(tree + "/read-only", QFile::ReadOwner));
        // Removal has to delete the link itself; descending through it would empty the outside
        // folder.
        QVERIFY(QFile::link(outside, tree + "/deep/link-to-folder"));
        QVERIFY(QFile::link(outside + "/lone", tree + "/link-to-file"));
        // An existence check that follows links calls this one absent, yet it still keeps its
        // folder from being empty.
        QVERIFY(QFile::link(sandbox.filePath("missing"), tree + "/dangling"));

        QVERIFY(DesktopShell::removeTree(tree + "/"));

        QVERIFY(!QFileInfo::exists(tree));
        QCOMPARE(readAll(outside + "/kept/file"), QByteArray("outside"));
        QCOMPARE(readAll(outside + "/lone"), QByteArray("outside"));
    }

    void missingTreeCountsAsRemoved()
    {
        QTemporaryDir sandbox;
        QVERIFY(DesktopShell::removeTree(sandbox.filePath("never-made")));
    }

    void refusesDangerousPaths_data()
    {
        // {sandbox} and {home} are replaced by the test's folders: home is sandbox/a/b/home, so even a failing
        // row can only remove what this test made.
        QTest::addColumn<QString>("path");

        QTest::newRow("empty") << "";
        QTest::newRow("home") << "{home}";
        QTest::newRow("home with final slash") << "{home}/";
        // As text this differs from the home folder; it matches only once the dot-dot is resolved.
        QTest::newRow("home through dot-dot") << "{home}/sub/..";
        // link-to-b points to a/b, so the last part is a real folder and the link sits in the
        // middle of the path.
        QTest::newRow("home through a linked parent") << "{sandbox}/link-to-b/home";
        QTest::newRow("link to home") << "{sandbox}/link-to-home";
        QTest::newRow("folder holding home") << "{sandbox}/a/b";
        QTest::newRow("folder two above home") << "{sandbox}/a";
        QTest::newRow("a file") << "{home}/file";
    }

    void refusesDangerousPaths()
    {
        QFETCH(QString, path);
        QTemporaryDir sandbox;
        const QString home = sandbox.filePath("a/b/home");
        QVERIFY(QDir().mkpath(home + "/sub"));
        QVERIFY(writeFile(home + "/file", "kept"));
        QVERIFY(QFile::link(sandbox.filePath("a/b"), sandbox.filePath("link-to-b")));
        QVERIFY(QFile::link(home, sandbox.filePath("link-to-home")));
        const QByteArray realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        path.replace("{sandbox}", sandbox.path()).replace("{home}", home);

        const bool removed = DesktopShell::removeTree(path);
        // HOME is put back before the first check on the result, because a failing QVERIFY leaves
        // the function at once and later tests would run with the sandbox as home.
        qputenv("HOME", realHome);

        QVERIFY(!removed);
        QVERIFY(QFileInfo(home + "/sub").isDir());
        QCOMPARE(readAll(home + "/file"), QByteArray("kept"));
    }

private:
    UrlCatcher m_catcher;
};

HALVI_TEST_MAIN(tst_DesktopShell)
#include "tst_DesktopShell.moc"

/*
 * Builds a throw-away application directory and home below one temporary folder and runs the real
 * client there. The constructor does the whole set-up and marks the sandbox valid as its last
 * step, so isValid() has to be checked before anything else is used. holdPages() and setWorld()
 * swap a link to shipped files for a private folder, which must happen before start() launches the
 * client meant to see it. Afterwards logMessages(), launcherArguments() and exitResult() read back
 * files left below the same root.
 */
#include "HalviSandbox.h"

#include "app/ProfileFile.h"
#include "support/LogLine.h"
#include "support/TestUserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>

#include <unistd.h>

namespace halvi::test {

namespace {

// Relative to root(). The script below reaches the same file as "../launcher-arguments.txt" from
// the application directory, so the two names must change together.
const char *const kLauncherOutput = "/launcher-arguments.txt";

// Writes the whole list in one rename, so a reader never sees half of it.
const char *const kLauncherScript = "#!/bin/sh\n"
                                    "out=\"$(dirname \"$0\")/../launcher-arguments.txt\"\n"
                                    ": > \"$out.part\"\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                                    "mv \"$out.part\" \"$out\"\n";

bool linkOrCopy(const QString &from, const QString &to)
{
    // The program must be a real file in the folder: the client takes its application directory from where
    // the file is, links resolved.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // A hard link cannot cross file systems; when the temporary folder lies on another one, the
    // program is copied instead, its execute permission included.
    return QFile::copy(from, to);
}

} // namespace

HalviSandbox::HalviSandbox(const QString &binDir, bool withLauncher)
{
    // Each early return from here on leaves m_valid false, which is the only sign of a failed
    // set-up.
    if (!m_dir.isValid())
        return;
    const QString app = appDir();
    const QString home = root() + QStringLiteral("/home");
    const QString runtime = home + QStringLiteral("/runtime");
    if (!QDir().mkpath(app) || !QDir().mkpath(runtime) || !QDir().mkpath(root() + QStringLiteral("/logs")))
        return;
    // The XDG rules ask for a runtime folder that its owner alone can access, whatever the umask
    // gave it.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    if (!linkOrCopy(binDir + QStringLiteral("/Halvi"), app + QStringLiteral("/Halvi")))
        return;
    const QStringList shipped { QStringLiteral("webres"), QStringLiteral("data"), QStringLiteral("award"),
        QStringLiteral("plugins"), QStringLiteral("libZelAudioClientApp.so"), QStringLiteral("libZelAudioApp.so"),
        QStringLiteral("libKemRstrct.so") };
    for (const QString &name : shipped) {
        const QString target = binDir + QLatin1Char('/') + name;
        // A file the build does not have is skipped; only a link that cannot be made fails the
        // set-up.
        if (QFileInfo::exists(target) && !QFile::link(target, app + QLatin1Char('/') + name))
            return;
    }
    // The picture folder is the sandbox's own copy of the shipped pictures: the engine keeps uploaded and fetched
    // pictures there, where this sandbox's client reads them, and never in the build's folder.
    const QString shippedImages = binDir + QStringLiteral("/img");
    if (QFileInfo(shippedImages).isDir() && !TestUserFolders::copyFolder(shippedImages, pictureFolder()))
        return;
    if (withLauncher) {
        QFile script(app + QStringLiteral("/Tarvo"));
        if (!script.open(QIODevice::WriteOnly) || script.write(kLauncherScript) < 0)
            return;
        // Closing writes out the buffered text and ends the write access; Linux refuses to execute
        // a file still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }

    // Starts from the test's own environment, so variables such as DISPLAY reach the client; only
    // the ones set below differ.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("HALVI_SIM_PICTURE_DIR"), pictureFolder());
    m_valid = true;
}

QString HalviSandbox::logDirArgument(const QString &name) const
{
    const QString folder = root() + QStringLiteral("/logs/") + name;
    QDir().mkpath(folder);
    // The path travels as Base64 of its UTF-8 bytes, which keeps spaces and non-ASCII characters
    // out of the argument.
    return QStringLiteral("/logdir=") + QString::fromLatin1(folder.toUtf8().toBase64());
}

QString HalviSandbox::mainLogPath(const QString &name) const
{
    return root() + QStringLiteral("/logs/") + name + QStringLiteral("/main.log");
}

QStringList HalviSandbox::logMessages(const QString &mainLogPath)
{
    QFile file(mainLogPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // "<date> <time> [<thread>] <level> Log.Main - <message>"
    static const QRegularExpression head(QStringLiteral("^\\S+ \\S+ \\[\\d+\\] \\w+ Log\\.Main - "));
    using halvi::test::messageOrText;
    QStringList messages;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QString line;
    // A line without the head belongs to the message before it: a head line with "a" followed by a
    // bare "b" gives one entry, "a", line break, "b". Bare lines before the first head are
    // dropped.
    while (in.readLineInto(&line)) {
        const QRegularExpressionMatch match = head.match(line);
        if (match.hasMatch())
            messages << messageOrText(line.mid(match.capturedLength()).trimmed());
        else if (!messages.isEmpty())
            messages.last() += QLatin1Char('\n') + line;
    }
    return messages;
}

// Returns without waiting, so a program that could not be started still gives a non-null object;
// the caller has to look at the process's state.
std::unique_ptr<QProcess> HalviSandbox::start(const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setWorkingDirectory(root());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(appDir() + QStringLiteral("/Halvi"), arguments);
    return process;
}

bool HalviSandbox::launcherRan() const
{
    return QFileInfo::exists(root() + QLatin1String(kLauncherOutput));
}

QStringList HalviSandbox::launcherArguments() const
{
    QFile file(root() + QLatin1String(kLauncherOutput));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The script ends each argument with a line break, so "a\nb\n" splits into "a", "b" and an
    // empty rest, which is dropped. A launcher run without arguments also gives an empty list;
    // launcherRan() tells that from no run at all.
    QStringList arguments = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

QString HalviSandbox::exitResult() const
{
    return ProfileFile(appDir() + QStringLiteral("/Tarvo.ini"))
        .value(QStringLiteral("LOG"), QStringLiteral("ExitResultEx"))
        .value_or(QString());
}

QString HalviSandbox::signOnArgument() const
{
    const QString ini = root() + QStringLiteral("/signon.ini");
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The names are stored as Base64, "demo" as "ZGVtbw==". The file is closed when the function
    // returns, so its content is complete before a client can be given the argument.
    file.write("[userinfo]\r\nuserid=0\r\nusername=" + QByteArray("demo").toBase64()
        + "\r\nnickname=" + QByteArray("Demo").toBase64() + "\r\nruntype=0\r\n");
    return QStringLiteral("/configpath=") + QString::fromLatin1(ini.toUtf8().toBase64());
}

bool HalviSandbox::holdPages(const QStringList &pages, const QUrl &picture) const
{
    // A copy, not links: the client takes a page for its own only where the page's file really is below its
    // application directory's "webres".
    const QString webres = appDir() + QStringLiteral("/webres");
    // The target has to be read before the link is removed. Removing takes away only the link, not
    // the shipped folder. On a second call "webres" is a real folder without a target, so the call
    // fails.
    const QString shipped = QFileInfo(webres).symLinkTarget();
    if (shipped.isEmpty() || !QFile::remove(webres) || !TestUserFolders::copyFolder(shipped, webres))
        return false;
    const QByteArray holder = "<img alt=\"\" style=\"display:none\" src=\"" + picture.toEncoded() + "\"></body>";
    for (const QString &page : pages) {
        QFile file(webres + QLatin1Char('/') + page);
        if (!file.open(QIODevice::ReadWrite))
            return false;
        QByteArray html = file.readAll();
        // Opening for reading and writing creates a page that is not there; it is then empty, has
        // no "</body>" and fails here.
        const int end = html.lastIndexOf("</body>");
        if (end < 0)
            return false;
        html.replace(end, int(std::strlen("</body>")), holder);
        // Reading left the position at the old end, so without the seek the new text would start
        // there, behind a gap.
        if (!file.resize(0) || !file.seek(0) || file.write(html) != html.size())
            return false;
    }
    return true;
}

QString HalviSandbox::shippedWorldPath() const
{
    const QString shipped = QFileInfo(appDir() + QStringLiteral("/data")).symLinkTarget();
    return shipped.isEmpty() ? QString() : shipped + QStringLiteral("/simworld.json");
}

// Works once a sandbox: afterwards "data" is a real folder, the link target is empty and a further
// call returns false.
bool HalviSandbox::setWorld(const QByteArray &json) const
{
    const QString data = appDir() + QStringLiteral("/data");
    const QString shipped = QFileInfo(data).symLinkTarget();
    if (shipped.isEmpty() || !QFile::remove(data) || !QDir().mkpath(data))
        return false;
    // The world file is left out of the links because opening a link to it for writing would
    // overwrite the shipped one.
    for (const QFileInfo &entry : QDir(shipped).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("simworld.json")
            && !QFile::link(entry.absoluteFilePath(), data + QLatin1Char('/') + entry.fileName()))
            return false;
    }
    QFile out(data + QStringLiteral("/simworld.json"));
    return out.open(QIODevice::WriteOnly) && out.write(json) == json.size();
}

} // namespace halvi::test

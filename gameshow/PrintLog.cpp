#include "PrintLog.h"

#include "logMessageHandler.h"

#include "platform/DesktopShell.h"
#include "platform/files/PrivateFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

PrintLog::PrintLog(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_file(new QFile(this))
{
    chooseFolder(folder);
    openFile();
}

QString PrintLog::filePath() const
{
    return m_folder.isEmpty() ? QString() : m_folder + QStringLiteral("/gameshow.log");
}

void PrintLog::printLog(const QString &line)
{
    if (!m_file->isOpen() && !openFile())
        return;
    const QByteArray bytes = line.toUtf8();
    if (m_file->write(bytes) != bytes.size() || !m_file->flush()) {
        // A folder that went away: the next line opens the file again.
        m_file->close();
    }
}

// It names the rooms and anchors of the user: the log goes only where no one else can put a link at its name.
void PrintLog::chooseFolder(const QString &wanted)
{
    // The default folder, "Log" beside the program, may not exist yet; without it the first lines would be lost.
    PrivateFolder::make(wanted);
    if (PrivateFolder::isOwnersAlone(wanted)) {
        m_folder = wanted;
        return;
    }
    const QString why = QFileInfo(wanted).isDir() && !QFileInfo(wanted).isSymLink()
        ? QStringLiteral("others can write into it or replace it")
        : QStringLiteral("it is not a folder of the user's own");
    const QString fallback = DesktopShell::userDataFolder() + QStringLiteral("Log");
    if (QDir::cleanPath(fallback) != QDir::cleanPath(wanted) && PrivateFolder::make(fallback)
        && PrivateFolder::isOwnersAlone(fallback)) {
        m_folder = fallback;
        m_notUsed = QStringLiteral("log folder %1 is not used: %2; log folder is %3.").arg(wanted, why, fallback);
    } else {
        m_notUsed = QStringLiteral("log folder %1 is not used: %2; no log is written.").arg(wanted, why);
    }
    std::fprintf(stderr, "HalviLive: %s\n", m_notUsed.toLocal8Bit().constData());
}

bool PrintLog::openFile()
{
    if (m_folder.isEmpty())
        return false;
    // A folder removed while the host runs is made again.
    PrivateFolder::make(m_folder);
    if (!PrivateFolder::isOwnersAlone(m_folder)) {
        if (!m_refusalTold)
            std::fprintf(stderr, "HalviLive: %s is not used for the log: others can write into it or replace it\n",
                QFile::encodeName(m_folder).constData());
        m_refusalTold = true;
        return false;
    }
    m_file->setFileName(filePath());
    const int fd = PrivateFolder::openFile(filePath());
    if (fd < 0)
        return false;
    // Binary on purpose: each line carries its own "\r\n".
    if (!m_file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    if (!m_notUsed.isEmpty()) {
        const QByteArray note
            = formatLogLine(QCoreApplication::applicationPid(), QDateTime::currentDateTime(), m_notUsed).toUtf8();
        if (m_file->write(note) == note.size() && m_file->flush())
            m_notUsed.clear();
    }
    return true;
}

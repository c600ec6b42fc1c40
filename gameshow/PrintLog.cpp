#include "PrintLog.h"

#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cstdio>

PrintLog::PrintLog(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_file(new QFile(this))
    , m_folder(folder)
{
    openFile();
}

QString PrintLog::filePath() const
{
    return m_folder + QStringLiteral("/gameshow.log");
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

bool PrintLog::openFile()
{
    // The default folder, "Log" beside the program, may not exist yet; without it the first lines would be lost.
    PrivateFolder::make(m_folder);
    // It names the rooms and anchors of the user: the owner's alone, in a folder where no one else can put a link
    // at its name.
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
    return m_file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
}

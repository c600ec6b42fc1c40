#include "PrintLog.h"

#include "platform/files/PrivateFolder.h"

#include <QDir>
#include <QFile>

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
    m_file->setFileName(filePath());
    // It names the rooms and anchors of the user: the owner's alone.
    PrivateFolder::makeFile(filePath());
    // Binary on purpose: each line carries its own "\r\n".
    return m_file->open(QIODevice::WriteOnly | QIODevice::Append);
}

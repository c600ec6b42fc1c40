#pragma once

#include "platform/UserDataProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QString>

namespace halvi::test {

// The key that protects saved passwords cannot be had for the life of the object: a file stands where the key's
// folder should be, or a link to nowhere at the key's name (no permission bits are involved, so this holds for
// root too). The folder as it was comes back afterwards.
class BlockedKeyFolder
{
public:
    enum class Way { FileForFolder, LinkToNowhere };

    explicit BlockedKeyFolder(Way way)
    {
        m_hadFolder = QFileInfo::exists(folder());
        if (m_hadFolder && !QDir().rename(folder(), aside()))
            return;
        if (way == Way::FileForFolder) {
            QFile file(folder());
            m_valid = file.open(QIODevice::WriteOnly);
        } else {
            m_valid = QDir().mkpath(folder()) && QFile::link(folder() + QStringLiteral("/nowhere"), keyPath());
        }
    }
    ~BlockedKeyFolder()
    {
        if (QFileInfo(folder()).isDir())
            QDir(folder()).removeRecursively();
        else
            QFile::remove(folder());
        if (m_hadFolder)
            QDir().rename(aside(), folder());
    }
    BlockedKeyFolder(const BlockedKeyFolder &) = delete;
    BlockedKeyFolder &operator=(const BlockedKeyFolder &) = delete;

    bool isValid() const { return m_valid; }

    static QString keyPath() { return UserDataProtector::defaultKeyPath(); }
    static QString folder() { return QFileInfo(keyPath()).absolutePath(); }

private:
    static QString aside() { return folder() + QStringLiteral(".aside"); }

    bool m_hadFolder = false;
    bool m_valid = false;
};

} // namespace halvi::test

// For tables of cases.
Q_DECLARE_METATYPE(halvi::test::BlockedKeyFolder::Way)

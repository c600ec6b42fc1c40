#pragma once

#include "platform/UserDataProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QString>

namespace halvi::test {

// The key that protects saved passwords is not the one they were saved with, for the life of the object: a file
// stands where the key's folder should be, a link to nowhere or a folder at the key's name (no permission bits are
// involved, so these hold for root too), the key is gone, or a key of other bytes stands in its place. The folder as
// it was, with the key it held, comes back afterwards.
class BlockedKeyFolder
{
public:
    enum class Way { FileForFolder, LinkToNowhere, FolderForKey, NoKey, OtherKey };

    explicit BlockedKeyFolder(Way way)
    {
        m_hadFolder = QFileInfo::exists(folder());
        if (m_hadFolder && !QDir().rename(folder(), aside()))
            return;
        switch (way) {
        case Way::FileForFolder: {
            QFile file(folder());
            m_valid = file.open(QIODevice::WriteOnly);
            break;
        }
        case Way::LinkToNowhere:
            m_valid = QDir().mkpath(folder()) && QFile::link(folder() + QStringLiteral("/nowhere"), keyPath());
            break;
        case Way::FolderForKey:
            m_valid = QDir().mkpath(keyPath());
            break;
        case Way::NoKey:
            m_valid = QDir().mkpath(folder());
            break;
        case Way::OtherKey: {
            // Bytes of the key's size that no random key is: protected values fail their check under it.
            QFile file(keyPath());
            m_valid = QDir().mkpath(folder()) && file.open(QIODevice::WriteOnly)
                && file.write(QByteArray(UserDataProtector::KeySize, '\x5a')) == UserDataProtector::KeySize;
            break;
        }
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

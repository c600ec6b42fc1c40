#pragma once

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace halvi::test {

// A folder where the simulated engine keeps its options file, for the life of the object: no change of the
// options can be written (no permission bits are involved, so this holds for root too) and the engine keeps none.
// The file, when there was one, comes back whole afterwards.
class BlockedOptionsFile
{
public:
    BlockedOptionsFile()
    {
        m_hadFile = QFile::exists(path());
        m_valid = (!m_hadFile || QFile::rename(path(), aside())) && QDir().mkpath(path() + QStringLiteral("/inside"));
    }
    ~BlockedOptionsFile() { restore(); }
    BlockedOptionsFile(const BlockedOptionsFile &) = delete;
    BlockedOptionsFile &operator=(const BlockedOptionsFile &) = delete;

    bool isValid() const { return m_valid; }

    // Puts the file back before the object goes; whether it worked.
    bool restore()
    {
        if (m_restored)
            return true;
        m_restored = QDir(path()).removeRecursively() && (!m_hadFile || QFile::rename(aside(), path()));
        return m_restored;
    }

    // The engine's options file of the running test.
    static QString path()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Tarvo/zelsim-options.json");
    }

private:
    static QString aside() { return path() + QStringLiteral(".aside"); }

    bool m_hadFile = false;
    bool m_valid = false;
    bool m_restored = false;
};

} // namespace halvi::test

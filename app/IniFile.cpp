#include "IniFile.h"

#include "engine/include/ByteWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

QString sectionOrDefault(const QString &section)
{
    return section.isEmpty() ? QStringLiteral("Setting") : section;
}

// Reads an optional sign and the decimal digits that follow, stopping at the first other character, and
// holds the result to [min, max].
qint64 leadingDecimal(const QString &text, qint64 min, qint64 max)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulate towards the sign's own end of the range, so the most negative value is reachable.
    qint64 result = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        if (negative) {
            if (result < (min + digit) / 10)
                return min;
            result = result * 10 - digit;
        } else {
            if (result > (max - digit) / 10)
                return max;
            result = result * 10 + digit;
        }
    }
    return result;
}

// The system's "read-only" is a file its owner may not write; making it writable gives the owner read and
// write again and leaves the other permissions alone.
bool makeWritable(const QString &path)
{
    const QFileDevice::Permissions ownerRw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions current = QFile::permissions(path) & ~userBits;
    if ((current & ownerRw) != ownerRw && !QFile::setPermissions(path, current | ownerRw))
        return false;
    return QFileInfo(path).isWritable();
}

} // namespace

IniFile::IniFile(const QString &defaultFolder)
    : m_defaultFolder(defaultFolder)
{ }

bool IniFile::SetFile(const QString &path)
{
    m_bound = false;
    m_path.clear();
    m_file = ProfileFile();

    // The application directory is asked for only now: the global objects exist before the application does.
    QString target = path;
    if (target.isEmpty()) {
        const QString folder = m_defaultFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_defaultFolder;
        target = folder + QStringLiteral("/Tarvo.ini");
    }
    const QFileInfo info(target);
    if (info.exists() && !info.isFile()) {
        // A FIFO or a device would block the first read or write for ever.
        qWarning("%s is not used: %s", qPrintable(info.absoluteFilePath()),
            info.isDir() ? "it is a folder, not a file" : "it is not a regular file");
        return false;
    }
    if (info.exists())
        makeWritable(info.absoluteFilePath());
    else if (!info.absoluteDir().exists())
        return false;
    m_path = info.absoluteFilePath();
    m_bound = true;
    m_file = ProfileFile(m_path);

    // A new file starts with the byte-order mark, so every later write keeps the file in UTF-16.
    if (!info.exists() || info.size() == 0)
        m_file.create();
    return m_bound;
}

std::optional<QString> IniFile::readValue(const QString &section, const QString &key) const
{
    if (!m_bound || key.isEmpty())
        return std::nullopt;
    return m_file.value(sectionOrDefault(section), key);
}

qint64 IniFile::readNumber(
    const QString &section, const QString &key, qint64 defaultValue, qint64 min, qint64 max) const
{
    const std::optional<QString> text = readValue(section, key);
    if (!text || text->isEmpty())
        return defaultValue;
    return leadingDecimal(*text, min, max);
}

int IniFile::GetInt(const QString &section, const QString &key, int defaultValue) const
{
    return int(
        readNumber(section, key, defaultValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int IniFile::GetString(
    const QString &section, const QString &key, const QString &defaultValue, char16_t *buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    const QString text = ByteWriter::cutUnits(readValue(section, key).value_or(defaultValue), size - 1);
    for (int i = 0; i < text.size(); ++i)
        buffer[i] = text.at(i).unicode();
    buffer[text.size()] = 0;
    return text.size();
}

QString IniFile::GetWString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return ByteWriter::cutUnits(readValue(section, key).value_or(defaultValue), MaxWStringLength);
}

qint64 IniFile::GetInt64(const QString &section, const QString &key, qint64 defaultValue) const
{
    return readNumber(
        section, key, defaultValue, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!m_bound || key.isEmpty())
        return false;
    // A file that stays read-only is refused by the store, which logs why.
    if (QFileInfo::exists(m_path))
        makeWritable(m_path);
    return m_file.setValue(sectionOrDefault(section), key, value);
}

bool IniFile::WriteInt(const QString &section, const QString &key, qint32 value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteInt64(const QString &section, const QString &key, qint64 value)
{
    return WriteString(section, key, QString::number(value));
}

#include "ProfileFile.h"

#include "platform/files/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <sys/stat.h>

namespace {

const char kUtf16LeMark[] = "\xFF\xFE";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Serialises read-modify-write cycles of the process, as the system's profile functions do, and guards the
// lines each object keeps.
QMutex &writeMutex()
{
    static QMutex mutex;
    return mutex;
}

QString decodeUtf16Le(const QByteArray &bytes, bool &exact)
{
    const int units = bytes.size() / 2;
    exact = bytes.size() % 2 == 0;
    QString text(units, Qt::Uninitialized);
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (int i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
    return text;
}

QByteArray encodeUtf16Le(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    uchar *data = reinterpret_cast<uchar *>(bytes.data());
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), data + 2 * i);
    return bytes;
}

// The section name of a "[name]" line; nothing for any other line.
std::optional<QString> sectionOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    int end = trimmed.indexOf(QLatin1Char(']'));
    if (end < 0)
        end = trimmed.size();
    return trimmed.mid(1, end - 1).trimmed();
}

// The key and value of a "key=value" line; nothing for comments, section lines and lines without "=".
bool keyOf(const QString &line, QString &key, QString &value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('[')))
        return false;
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    key = trimmed.left(equals).trimmed();
    value = trimmed.mid(equals + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool notSaved(const QString &path, const QString &why)
{
    qWarning("%s was not saved: %s", qPrintable(path), qPrintable(why));
    return false;
}

// Index of the first line of the named section's header, or -1.
int findSection(const QStringList &lines, const QString &section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines.at(i));
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

} // namespace

ProfileFile::ProfileFile(const QString &path)
    : m_path(path)
{ }

bool ProfileFile::Stamp::operator==(const Stamp &other) const
{
    return m_exists == other.m_exists && m_device == other.m_device && m_inode == other.m_inode
        && m_size == other.m_size && m_modified == other.m_modified && m_changed == other.m_changed;
}

ProfileFile::Stamp ProfileFile::stampOf(const QString &path)
{
    Stamp stamp;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.m_exists = true;
    stamp.m_device = qint64(info.st_dev);
    stamp.m_inode = qint64(info.st_ino);
    stamp.m_size = qint64(info.st_size);
    stamp.m_modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.m_changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

bool ProfileFile::refresh() const
{
    // A file replaced, rewritten or touched since the last read shows in its stamp; an unchanged one is not
    // read again, however many keys are asked for or written.
    const Stamp stamp = stampOf(m_path);
    if (m_stamp && *m_stamp == stamp)
        return m_status != OutsideFile::Status::Refused;
    m_stamp = stamp;
    m_content = Content();
    const OutsideFile::Result file = OutsideFile::read(m_path, MaxBytes);
    m_status = file.status;
    if (file.status == OutsideFile::Status::Refused) {
        qWarning("%s was not read: %s", qPrintable(m_path), qPrintable(file.why));
        return false;
    }
    const QByteArray &bytes = file.data;
    Content &content = m_content;

    QString text;
    if (bytes.isEmpty()) {
        content.m_encoding = Encoding::Utf16Le;
    } else if (bytes.startsWith(kUtf16LeMark)) {
        content.m_encoding = Encoding::Utf16Le;
        text = decodeUtf16Le(bytes.mid(2), content.m_exact);
    } else {
        const bool marked = bytes.startsWith(kUtf8Mark);
        content.m_encoding = marked ? Encoding::Utf8WithMark : Encoding::Utf8;
        const QByteArray body = marked ? bytes.mid(3) : bytes;
        text = QString::fromUtf8(body);
        content.m_exact = text.toUtf8() == body;
    }

    if (text.contains(QLatin1String("\r\n")))
        content.m_lineEnd = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\n')))
        content.m_lineEnd = QStringLiteral("\n");
    content.m_lines = text.split(QLatin1Char('\n'));
    // The text after the last line break is empty when the file ends with one; it is no line of its own.
    if (content.m_lines.last().isEmpty())
        content.m_lines.removeLast();
    for (QString &line : content.m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return true;
}

OutsideFile::Status ProfileFile::status() const
{
    QMutexLocker lock(&writeMutex());
    refresh();
    return m_status;
}

std::optional<QString> ProfileFile::value(const QString &section, const QString &key) const
{
    QMutexLocker lock(&writeMutex());
    if (!refresh())
        return std::nullopt;
    const QStringList &lines = m_content.m_lines;
    const QString wantedKey = key.trimmed();
    const int header = findSection(lines, section.trimmed());
    if (header < 0)
        return std::nullopt;
    for (int i = header + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (sectionOf(line))
            break;
        QString lineKey, lineValue;
        if (keyOf(line, lineKey, lineValue) && sameName(lineKey, wantedKey))
            return lineValue;
    }
    return std::nullopt;
}

bool ProfileFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString name = section.trimmed();
    const QString wantedKey = key.trimmed();
    // A name or value spread over lines, or a key that reads as a comment or section, would not come back
    // as written and could plant other keys in the file.
    if (hasLineBreak(name) || name.contains(QLatin1Char(']')) || hasLineBreak(value))
        return false;
    if (wantedKey.isEmpty() || hasLineBreak(wantedKey) || wantedKey.contains(QLatin1Char('='))
        || wantedKey.startsWith(QLatin1Char(';')) || wantedKey.startsWith(QLatin1Char('[')))
        return false;

    QMutexLocker lock(&writeMutex());
    if (!refresh())
        return notSaved(m_path, QStringLiteral("it could not be read"));
    if (!m_content.m_exact)
        return notSaved(m_path, QStringLiteral("its text could not be read without loss; writing would change it"));
    const QFileInfo info(m_path);
    if (info.exists() && !info.isWritable())
        return notSaved(m_path, QStringLiteral("it is read-only"));

    // The kept lines are changed in place; a failed save forgets them, so the next call reads the file again.
    Content &content = m_content;
    QStringList &lines = content.m_lines;
    const QString newLine = wantedKey + QLatin1Char('=') + value;
    const int header = findSection(lines, name);
    if (header < 0) {
        lines << QLatin1Char('[') + name + QLatin1Char(']') << newLine;
        return save(content);
    }
    // A new key goes after the section's last non-blank line, so blank lines before the next section stay.
    int insertAt = header + 1;
    for (int i = header + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (sectionOf(line))
            break;
        QString lineKey, lineValue;
        if (keyOf(line, lineKey, lineValue) && sameName(lineKey, wantedKey)) {
            // A value written again unchanged leaves the file alone.
            if (line == newLine)
                return true;
            lines[i] = newLine;
            return save(content);
        }
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, newLine);
    return save(content);
}

bool ProfileFile::create()
{
    QMutexLocker lock(&writeMutex());
    m_content = Content();
    return save(m_content);
}

bool ProfileFile::save(const Content &content)
{
    QString text;
    for (const QString &line : content.m_lines)
        text += line + content.m_lineEnd;

    QByteArray bytes;
    switch (content.m_encoding) {
    case Encoding::Utf16Le:
        bytes = QByteArray(kUtf16LeMark, 2) + encodeUtf16Le(text);
        break;
    case Encoding::Utf8WithMark:
        bytes = QByteArray(kUtf8Mark, 3) + text.toUtf8();
        break;
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    }

    // The file is created when missing, but never its folder: a folder that went away is not made again.
    QString why;
    const QString folder = QFileInfo(m_path).absolutePath();
    const bool saved = QFileInfo(folder).isDir() ? StoreFile::write(m_path, bytes, &why) : false;
    if (!saved) {
        m_stamp.reset();
        return notSaved(m_path, why.isEmpty() ? QStringLiteral("%1 is not a folder").arg(folder) : why);
    }
    // Another program that replaced the file in the moment since it was written would be missed until the
    // file changes again; the client is the only writer of its INI files.
    m_stamp = stampOf(m_path);
    m_status = OutsideFile::Status::Read;
    return true;
}

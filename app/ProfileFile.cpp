#include "ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QtEndian>

namespace {

const char kUtf16LeMark[] = "\xFF\xFE";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Serialises read-modify-write cycles of the process, as the system's profile functions do.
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

std::optional<QString> ProfileFile::value(const QString &section, const QString &key) const
{
    Content content;
    if (!load(content))
        return std::nullopt;
    const QString wantedKey = key.trimmed();
    const int header = findSection(content.m_lines, section.trimmed());
    if (header < 0)
        return std::nullopt;
    for (int i = header + 1; i < content.m_lines.size(); ++i) {
        const QString &line = content.m_lines.at(i);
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
    Content content;
    if (!load(content) || !content.m_exact)
        return false;
    const QFileInfo info(m_path);
    if (info.exists() && !info.isWritable())
        return false;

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
            lines[i] = newLine;
            return save(content);
        }
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, newLine);
    return save(content);
}

bool ProfileFile::load(Content &content) const
{
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;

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

bool ProfileFile::save(const Content &content) const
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

    // The new contents replace the file only once completely written, so a failed write loses nothing.
    QSaveFile file(m_path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

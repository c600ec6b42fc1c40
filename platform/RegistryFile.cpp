/*
 * Looks up and changes values in an INI text whose sections stand for registry keys. A lookup or
 * change builds the wanted section name in one normal form, reads the whole file into lines and
 * runs each through the same line parser, so reader and writer agree on what a line means. Nothing
 * is cached between calls. A change edits the list of lines in memory and then hands the complete
 * text to StoreFile, so untouched lines, comments among them, keep their place.
 */
#include "RegistryFile.h"

#include "platform/files/OutsideFile.h"
#include "platform/files/StoreFile.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

const QLatin1Char KeySeparator('\\');
const QLatin1String DefaultValueName("@");

const struct
{
    RegistryFile::Root root;
    const char *name;
} RootNames[] = {
    { RegistryFile::Root::ClassesRoot, "HKEY_CLASSES_ROOT" },
    { RegistryFile::Root::CurrentUser, "HKEY_CURRENT_USER" },
    { RegistryFile::Root::LocalMachine, "HKEY_LOCAL_MACHINE" },
    { RegistryFile::Root::Users, "HKEY_USERS" },
    { RegistryFile::Root::CurrentConfig, "HKEY_CURRENT_CONFIG" },
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key path's non-empty segments joined by one backslash; a section header normalises the same way, its first
// segment being the root name.
QString normalKeyPath(const QString &keyPath)
{
    QStringList segments;
    for (const QString &segment : keyPath.split(KeySeparator, Qt::SkipEmptyParts)) {
        const QString trimmed = segment.trimmed();
        if (!trimmed.isEmpty())
            segments << trimmed;
    }
    return segments.join(KeySeparator);
}

QString sectionName(RegistryFile::Root root, const QString &keyPath)
{
    const QString path = normalKeyPath(keyPath);
    return path.isEmpty() ? RegistryFile::rootName(root) : RegistryFile::rootName(root) + KeySeparator + path;
}

// An explicit "@" therefore names the same value as an empty name.
QString storedValueName(const QString &valueName)
{
    return valueName.isEmpty() ? QString(DefaultValueName) : valueName;
}

struct IniLine
{
    enum class Kind { Other, Section, Value };
    Kind kind = Kind::Other;
    QString name; // normalised section name, or value name
    QString text;
};

// Sorts one line without knowing its neighbours; callers track the current section themselves.
// Blank lines, comments and lines without a usable name come back as Other, which lookups pass
// over.
IniLine parseLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return {};
    if (trimmed.startsWith(QLatin1Char('['))) {
        // A header without its "]" still opens a section, one that no key matches, so the values below it are
        // never taken for the previous section's.
        const int close = trimmed.indexOf(QLatin1Char(']'));
        return { IniLine::Kind::Section, close < 0 ? QString() : normalKeyPath(trimmed.mid(1, close - 1)), {} };
    }
    const int equals = trimmed.indexOf(QLatin1Char('='));
    // Catches both a line with no "=" (-1) and one that starts with it (0), which would have an
    // empty name.
    if (equals <= 0)
        return {};
    // Only the first "=" divides the line: "Path=a=b" is the name "Path" with the text "a=b". That
    // is why setValue refuses "=" in names but not in texts.
    return { IniLine::Kind::Value, trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed() };
}

// The file's lines without their line ends; none when it is missing or cannot be read (logged).
std::optional<QStringList> readLines(const QString &path, bool *refused = nullptr)
{
    const OutsideFile::Result file = OutsideFile::read(path, RegistryFile::MaxBytes);
    // Tells setValue a file that is there but was refused from one that is simply missing, as both
    // return no lines.
    if (refused)
        *refused = file.status == OutsideFile::Status::Refused;
    if (file.status == OutsideFile::Status::Refused)
        qWarning("%s was not read: %s", qPrintable(path), qPrintable(file.why));
    if (file.status != OutsideFile::Status::Read)
        return std::nullopt;
    QString text = QString::fromUtf8(file.data);
    // Left in place, the mark would keep a header on the first line from starting with "[", and
    // its section would be lost.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a=1\n" splits into "a=1" and an empty piece. Dropping that piece keeps repeated saves from
    // adding blank lines, since setValue puts the final newline back.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

RegistryFile::RegistryFile(const QString &path)
    : m_path(path.isEmpty() ? defaultPath() : path)
{ }

QString RegistryFile::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarvo/registry.ini");
}

QString RegistryFile::rootName(Root root)
{
    for (const auto &entry : RootNames) {
        if (entry.root == root)
            return QLatin1String(entry.name);
    }
    return QString();
}

std::optional<RegistryFile::Root> RegistryFile::rootFromName(const QString &name)
{
    for (const auto &entry : RootNames) {
        if (sameName(name, QLatin1String(entry.name)))
            return entry.root;
    }
    return std::nullopt;
}

bool RegistryFile::hasKey(Root root, const QString &keyPath) const
{
    const QString wanted = sectionName(root, keyPath);
    // Answered before the file is read, so a root exists even without a file.
    if (wanted == rootName(root))
        return true;
    const std::optional<QStringList> lines = readLines(m_path);
    if (!lines)
        return false;
    // The closing separator limits the prefix match to whole segments: "Soft" is not found through
    // a section for "Software", but is through "Soft\Player".
    const QString below = wanted + KeySeparator;
    for (const QString &line : *lines) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Kind::Section
            && (sameName(parsed.name, wanted) || parsed.name.startsWith(below, Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

std::optional<QString> RegistryFile::value(Root root, const QString &keyPath, const QString &valueName) const
{
    const std::optional<QStringList> lines = readLines(m_path);
    if (!lines)
        return std::nullopt;
    const QString wanted = sectionName(root, keyPath);
    const QString name = storedValueName(valueName);
    // The loop runs to the end instead of stopping at the first match, so with "x=1" and later
    // "x=2" the result is "2", even when a repeated header for the same key separates them.
    std::optional<QString> found;
    bool inSection = false;
    for (const QString &line : *lines) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Kind::Section)
            inSection = sameName(parsed.name, wanted);
        else if (inSection && parsed.kind == IniLine::Kind::Value && sameName(parsed.name, name))
            found = parsed.text;
    }
    return found;
}

bool RegistryFile::setValue(Root root, const QString &keyPath, const QString &valueName, const QString &text)
{
    const QString name = storedValueName(valueName);
    if (hasLineBreak(keyPath) || keyPath.contains(QLatin1Char(']')))
        return false;
    // A stored name must parse back as itself: a leading "[" would read as a header, ";" or "#" as
    // a comment, and outer blanks would be trimmed away.
    if (hasLineBreak(name) || name.contains(QLatin1Char('=')) || name.trimmed() != name
        || name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')))
        return false;
    if (hasLineBreak(text) || text.trimmed() != text)
        return false;

    bool refused = false;
    QStringList lines = readLines(m_path, &refused).value_or(QStringList());
    // Going on with the empty list here would replace the existing file with one holding just this
    // value.
    if (refused) {
        qWarning("%s was not saved: it could not be read", qPrintable(m_path));
        return false;
    }

    const QString wanted = sectionName(root, keyPath);
    const QString newLine = name + QLatin1Char('=') + text;
    int valueLine = -1;
    int sectionEnd = -1; // the line after the last non-blank line of the last matching section
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const IniLine parsed = parseLine(lines.at(i));
        if (parsed.kind == IniLine::Kind::Section) {
            inSection = sameName(parsed.name, wanted);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        // Comments count as content but blank lines don't. With a header at index 0, "x=1" at 1
        // and a blank at 2, sectionEnd is 2, so a new value goes above the blank that parts the
        // sections.
        if (!lines.at(i).trimmed().isEmpty())
            sectionEnd = i + 1;
        // Keeps the last duplicate, the one value() returns; changing an earlier one would have no
        // effect on reads.
        if (parsed.kind == IniLine::Kind::Value && sameName(parsed.name, name))
            valueLine = i;
    }

    if (valueLine >= 0) {
        lines[valueLine] = newLine;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, newLine);
    } else {
        // Parts the new section from the text before it, unless a blank line already does or the
        // file is empty.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + wanted + QLatin1Char(']') << newLine;
    }

    QString why;
    if (!StoreFile::write(m_path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &why)) {
        qWarning("%s was not saved: %s", qPrintable(m_path), qPrintable(why));
        return false;
    }
    return true;
}

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One INI file, read and written the way the Windows profile functions treat it: section and key names
// match without regard to case and around blanks, the first section and the first key of a name win, a value
// loses its surrounding blanks and one pair of surrounding quotes. A write replaces or adds exactly one line
// and keeps every other line, comment and section as it was.
//
// The file's encoding is kept: UTF-16LE with its byte-order mark, UTF-8 with or without its mark (a file
// without a mark is read as UTF-8). A missing or empty file is written as UTF-16LE with the mark.
class ProfileFile
{
public:
    explicit ProfileFile(const QString &path);

    QString path() const { return m_path; }

    // The value of the key, or nothing when the file, the section or the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Sets the key to the value, creating the file and the section when needed. False, with the file left
    // as it was, when the file cannot be read or written, when the name or value cannot be stored on one
    // line, or when the file's bytes could not be decoded without loss (rewriting would damage them).
    bool setValue(const QString &section, const QString &key, const QString &value);

private:
    enum class Encoding { Utf16Le, Utf8, Utf8WithMark };

    struct Content
    {
        QStringList m_lines;
        Encoding m_encoding = Encoding::Utf16Le;
        QString m_lineEnd = QStringLiteral("\r\n");
        // False when decoding replaced or dropped bytes, so writing the lines back would not restore them.
        bool m_exact = true;
    };

    // Reads the file; a missing file is empty content. False when the file exists but cannot be read.
    bool load(Content &content) const;
    bool save(const Content &content) const;

    QString m_path;
};

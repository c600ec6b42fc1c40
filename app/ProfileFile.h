#pragma once

#include "platform/files/OutsideFile.h"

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
//
// The object keeps the file's lines between calls and reads the file again only when it changed on disk; each
// write that changes a value writes the whole file once, through a temporary file that replaces it. Only a
// regular file of at most MaxBytes is read; anything else at the path (a folder, a FIFO, a larger file) reads
// as refused, with a line in the log naming it, once per change on disk. A write that fails is logged with
// the file and the reason.
class ProfileFile
{
public:
    // Far more than any INI file of the client holds.
    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;

    explicit ProfileFile(const QString &path = QString());

    QString path() const { return m_path; }

    // Read when the file could be read, Missing when there is none, Refused when something else stands there.
    OutsideFile::Status status() const;

    // The value of the key, or nothing when the file, the section or the key is missing or the file refused.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // Sets the key to the value, creating the file and the section when needed. False, with the file left
    // as it was, when the file cannot be read or written, when the name or value cannot be stored on one
    // line, or when the file's bytes could not be decoded without loss (rewriting would damage them).
    bool setValue(const QString &section, const QString &key, const QString &value);

    // Writes a file of no lines (the UTF-16LE byte-order mark); false when it cannot be written.
    bool create();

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

    // What tells one version of the file on disk from another: equal stamps, same content.
    struct Stamp
    {
        bool m_exists = false;
        qint64 m_device = 0;
        qint64 m_inode = 0;
        qint64 m_size = 0;
        qint64 m_modified = 0; // nanoseconds
        qint64 m_changed = 0; // nanoseconds
        bool operator==(const Stamp &other) const;
    };

    static Stamp stampOf(const QString &path);
    // Brings the kept content up to date with the file on disk (the caller holds the lock); false when the
    // file cannot be read.
    bool refresh() const;
    bool save(const Content &content);

    QString m_path;
    // The lines of the file as last read or written, the version they belong to and how that read went.
    mutable Content m_content;
    mutable std::optional<Stamp> m_stamp;
    mutable OutsideFile::Status m_status = OutsideFile::Status::Missing;
};

#pragma once

#include "ProfileFile.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// A typed view of one INI file that keeps values between runs. Every operation works on section "Setting"
// when the section given is null or empty. Text is stored as UTF-16: a file created here starts with the
// UTF-16LE byte-order mark. The file is read once and again only when it changed on disk (see ProfileFile).
class IniFile
{
public:
    // The longest text GetWString answers.
    static constexpr int MaxWStringLength = 299;

    // The folder of the default file "Tarvo.ini"; empty means the application directory.
    explicit IniFile(const QString &defaultFolder = QString());

    // Binds the file: null or empty means "Tarvo.ini" in the default folder. An existing file is made
    // readable and writable for its owner; a missing file whose folder exists is created. A folder, anything
    // else that is not a regular file (logged), or a file in a missing folder, is not bound. Answers whether
    // the object is bound.
    bool SetFile(const QString &path = QString());
    bool isBound() const { return m_bound; }
    QString path() const { return m_path; }

    // Missing keys and empty values give the default; other text is read as a signed decimal number up to
    // its first other character (0 when it has none), held to the type's range.
    int GetInt(const QString &section, const QString &key, int defaultValue) const;
    // Copies at most size - 1 units of the value (or of the default, null reading as empty) and a
    // terminating zero into the buffer; answers the number of units copied, the zero not counted.
    int GetString(
        const QString &section, const QString &key, const QString &defaultValue, char16_t *buffer, int size) const;
    // The value, or the default when the key is missing, cut to MaxWStringLength units.
    QString GetWString(const QString &section, const QString &key, const QString &defaultValue = QString()) const;
    qint64 GetInt64(const QString &section, const QString &key, qint64 defaultValue) const;

    // A null value writes an empty text. A file that is not writable is first made writable; false when that
    // fails, when the object is unbound or the key is empty, or when the file cannot be read or written (logged
    // with the reason; the file is then as it was).
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInt(const QString &section, const QString &key, qint32 value);
    bool WriteInt64(const QString &section, const QString &key, qint64 value);

private:
    std::optional<QString> readValue(const QString &section, const QString &key) const;
    qint64 readNumber(const QString &section, const QString &key, qint64 defaultValue, qint64 min, qint64 max) const;

    QString m_defaultFolder;
    bool m_bound = false;
    QString m_path;
    ProfileFile m_file;
};

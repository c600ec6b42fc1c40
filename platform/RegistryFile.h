#pragma once

#include <QString>

#include <optional>

// The system settings store the client reads at start (the Flash player's path and version, the music players'
// installation folders), kept as an INI file in the user's config folder so a user or a test can set them:
// "<config folder>/Tarvo/registry.ini".
//
// Layout (UTF-8):
//   - a section per key: the root name, a backslash and the key path with backslash separators,
//     for example  [HKEY_LOCAL_MACHINE\Software\Macromedia\FlashPlayerActiveX]
//   - a line per value:  <value name>=<text>   (the key's unnamed default value is written "@=<text>")
//   - lines starting with ";" or "#" are comments; there are no comments at the end of a line, so a value
//     may hold ";" and "#".
// Example:
//   [HKEY_LOCAL_MACHINE\Software\Macromedia\FlashPlayerActiveX]
//   PlayerPath=/opt/flash/libflashplayer.so
//   Version=32.0.0.465
//   [HKEY_CURRENT_USER\Software\SomePlayer]
//   @=/usr/lib/someplayer
// As in the system registry, root names, key paths and value names match without regard to case; empty path
// segments ("a\\b", a leading or final backslash) are ignored. Names and texts are trimmed of surrounding
// blanks. When a value appears twice, the later line holds.
//
// The file is read again on every call, so a change shows at the next read. Only a regular file of at most
// MaxBytes is read; anything else at its place (a folder, a FIFO, a larger file) reads as a missing file, with
// a line in the log. A write goes through a temporary file that replaces the old one, so a failure leaves the
// file as it was.
class RegistryFile
{
public:
    // Far more than the few keys of the file ever take.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

    // An empty path means defaultPath().
    explicit RegistryFile(const QString &path = QString());

    static QString defaultPath();
    QString path() const { return m_path; }

    // "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG".
    static QString rootName(Root root);
    // The root of that name, compared without regard to case; none for any other text.
    static std::optional<Root> rootFromName(const QString &name);

    // True when the key, or a key below it, has a section in the file. A root itself always exists.
    bool hasKey(Root root, const QString &keyPath) const;
    // The value's text; an empty value name reads the key's default value. None when the file, the key or the
    // value is missing.
    std::optional<QString> value(Root root, const QString &keyPath, const QString &valueName) const;

    // Writes one value, keeping every other line of the file; creates the file and its folder when missing.
    // False when a name or the text cannot be stored in the layout above (a line break, a "]" in the key path,
    // an "=" in the value name, surrounding blanks) or when the file cannot be read or written (logged with
    // the reason).
    bool setValue(Root root, const QString &keyPath, const QString &valueName, const QString &text);

private:
    QString m_path;
};

#pragma once

#include <QByteArray>
#include <QString>

// A file the program writes for the user (settings, remembered accounts, INI files, pictures): the new text goes
// to a temporary file in the same folder, written out, flushed to the disk and closed, which then replaces the old
// one, so that a failure (a full disk, a size limit) or a kill leaves the old file whole. A temporary file that a
// killed write left beside the file is removed by the next write of that file.
class StoreFile
{
public:
    // What a symbolic link at the file's name stands for.
    enum class Link {
        // The user's own file: a user who links it into another folder keeps it there, so the link's target is
        // replaced (the temporary file lies beside the target) and the link stays.
        Follow,
        // A file of the program's own, such as a picture it saves for an upload: a link planted at its name is
        // replaced by the new file and whatever it pointed to is left alone.
        Replace,
    };
    // Who may read the new file.
    enum class Access {
        // The old file's permissions, or the usual ones (0666 less the umask) for a new file.
        Keep,
        // The owner alone (0600), from the moment the temporary file is made.
        OwnerOnly,
    };

    // False when any step failed, with the reason in `why`; the old file is then unchanged and no temporary file
    // is left behind.
    static bool write(const QString &path, const QByteArray &data, QString *why = nullptr, Link link = Link::Follow,
        Access access = Access::Keep);
    // Writes a new file of the owner's alone where nothing stands at the name yet, and never replaces anything
    // there: not a file, a folder or a link, nor one that comes to the name while the text is written. False when
    // it was not written, with *taken telling whether something stood at the name, and the reason in `why`.
    static bool writeNew(const QString &path, const QByteArray &data, bool *taken, QString *why = nullptr);
};

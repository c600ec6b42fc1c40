#pragma once

#include <QByteArray>
#include <QString>

// A file the program writes for the user (settings, remembered accounts, INI files, pictures): the new text goes
// to a temporary file in the same folder, which then replaces the old one, so that a failure or a kill leaves
// the old file whole.
class StoreFile
{
public:
    // False when any step failed, with the reason in `why`; the old file is then unchanged.
    static bool write(const QString &path, const QByteArray &data, QString *why = nullptr);
};

#pragma once

#include <QString>

class QImage;

// A picture the program keeps as a file of its own (a cut for an upload, a room's cover): encoded as PNG in
// memory, then stored through StoreFile, so that a failed write leaves the old picture whole and a reader never
// finds half a picture. A link planted at the name is replaced, and what it pointed to is left alone.
class StorePicture
{
public:
    // False when the picture could not be encoded or stored, with the reason in `why`.
    static bool write(const QImage &picture, const QString &path, QString *why = nullptr);
    // Keeps a copy of the picture file `source`, byte for byte, in the same way; false when the source could not
    // be read or the copy not stored, with the reason in `why`.
    static bool copy(const QString &source, const QString &path, QString *why = nullptr);
};

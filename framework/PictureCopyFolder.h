#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// The files of the folder that PeerPicture keeps its copies of other people's pictures in. A copy is trusted only
// when it is what the client wrote there, and the folder is kept small: every person ever seen leaves a copy in
// each box he was shown in, and most are never seen again. A copy's modification time is the time it was last
// used; copies are read and marked by the GUI thread, the folder is trimmed on a worker.
class PictureCopyFolder
{
public:
    // A copy that no picture used for 30 days is taken away: a person not seen for a month costs one read of his
    // picture when he comes back.
    static constexpr qint64 kUnusedSeconds = 30 * 24 * 3600;
    // Beyond that the copies keep to 64 MiB, the longest unused going first: some thousands of people's pictures
    // in each of their boxes (most copies take 5 to 40 KiB), a small part of a user's cache.
    static constexpr qint64 kMostBytes = 64 * 1024 * 1024;
    // The largest box a copy is made for (PeerPicture's boxes keep within it): a file at a copy's name larger
    // than a PNG of this box can be is no copy, whatever its time.
    static constexpr QSize kLargestBox { 320, 320 };

    struct Bounds
    {
        qint64 unusedSeconds;
        qint64 mostBytes;
    };
    // What a trim left: the copies and their bytes, and how many entries it took away.
    struct Trimmed
    {
        int kept = 0;
        qint64 keptBytes = 0;
        int removed = 0;
    };

    // Whether the name is a copy's: "<24 hexadecimal digits>-<16 hexadecimal digits>.png".
    static bool isCopyName(const QString &name);

    // Takes away the copies in the folder that were last used more than the bound's time before `now`, then the
    // longest unused ones until the rest keeps to the byte bound; a copy used at `keepUsedSince` or later (by the
    // running client) stays, and so does one used again while the trim ran. Whatever stands at a copy's name and
    // is no regular file goes too (a link itself, never what it points to), as does a file there larger than any
    // copy can be (alone: it counts towards no bound) and a write's temporary file that a killed run left a day
    // ago. Times are seconds since 1970; runs on any thread.
    static Trimmed trim(const QString &folder, qint64 now, qint64 keepUsedSince, const Bounds &bounds);
    // The same within the bounds above.
    static Trimmed trim(const QString &folder, qint64 now, qint64 keepUsedSince)
    {
        return trim(folder, now, keepUsedSince, { kUnusedSeconds, kMostBytes });
    }

    // Whether the file at the path can be a copy the client wrote for the box: a regular file of the user's own
    // that is no link (and has no other name), no larger than a PNG of the box can be, whose head is a PNG's
    // fitted into the box. No part of it but the head is read.
    static bool isCopy(const QString &path, const QSize &box);

    // Which file stands at the path without following a link, to tell later that a checked copy is still the
    // same file: empty when it is no regular file of the user's own.
    static QString identity(const QString &path);

    // Marks the copy as used at `now` (its modification time); a link at its name is not followed.
    static void markUsed(const QString &path, qint64 now);
};

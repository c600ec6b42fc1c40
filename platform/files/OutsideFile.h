#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// A file the program reads from outside (an INI file, the sign-on file, the registry stand-in, the simulated
// world): it is opened only when it is a regular file, never waited on (a FIFO or a device would block the
// read for ever), and read up to a limit that no real file of its kind reaches.
class OutsideFile
{
public:
    enum class Status { Read, Missing, Refused };

    struct Result
    {
        Status status = Status::Missing;
        QByteArray data;
        QString why; // what was refused or could not be read, in a few words, for the log
    };

    static Result read(const QString &path, qint64 limit);

    // The same checks, the file left open for a reader that takes only what it needs (a picture's head, one
    // part of a picture) rather than every byte at once.
    struct Opened
    {
        Status status = Status::Missing;
        std::unique_ptr<QFile> file; // open for reading when Read
        qint64 size = 0;
        QString why;
    };

    static Opened open(const QString &path, qint64 limit);
};

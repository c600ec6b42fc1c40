#pragma once

#include <QByteArray>
#include <QString>

namespace halvi::test {

// The text as UTF-16LE bytes behind a byte-order mark, as the client's INI files hold it.
QByteArray utf16Le(const QString &text);
// Writes the bytes, replacing the file; fails the running test when the file cannot be written.
void writeBytes(const QString &path, const QByteArray &bytes);
// The file's bytes, empty when it cannot be read.
QByteArray readBytes(const QString &path);

} // namespace halvi::test

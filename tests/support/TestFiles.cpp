/*
 * Writes and reads whole files for the suites and encodes text as UTF-16LE.
 */
#include "TestFiles.h"

#include <QFile>
#include <QtTest>

namespace halvi::test {

QByteArray utf16Le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        // Low byte first: "A" (0x0041) becomes 41 00.
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this function only; the caller goes on unless it asks QTest.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace halvi::test

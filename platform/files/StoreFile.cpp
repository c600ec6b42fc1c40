#include "StoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool StoreFile::write(const QString &path, const QByteArray &data, QString *why)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder %1 cannot be made").arg(folder));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("a folder stands where the file should be"));
    QSaveFile file(path);
    // Never write into the old file itself: a failure half-way would leave it cut.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

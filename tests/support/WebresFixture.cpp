/*
 * Writes test pages below "webres"; the application object must exist before the fixture, since
 * the folder's path comes from it.
 */
#include "WebresFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace halvi::test {

WebresFixture::WebresFixture()
    : m_dir(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/.test-XXXXXX"))
{ }

QUrl WebresFixture::writePage(const QString &fileName, const QString &html)
{
    QFile file(QDir(m_dir.path()).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(html.toUtf8()) < 0)
        return QUrl();
    // The file closes on return, so the page is complete when the caller loads it.
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace halvi::test

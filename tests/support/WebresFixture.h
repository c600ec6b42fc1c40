#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace halvi::test {

// Pages of a test's own, written into a temporary folder below the application directory's "webres" folder
// so the client treats them as its own pages; the folder goes away with the object. A suite that uses it runs
// from an application directory of its own (HALVI_OWN_APP_DIR_SUITES in tests/CMakeLists.txt).
class WebresFixture
{
public:
    WebresFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // Writes the page (UTF-8) and answers its local file URL; an invalid URL when it cannot be written.
    QUrl writePage(const QString &fileName, const QString &html);

private:
    QTemporaryDir m_dir;
};

} // namespace halvi::test

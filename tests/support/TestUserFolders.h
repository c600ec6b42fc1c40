#pragma once

#include <QString>
#include <QTemporaryDir>

namespace halvi::test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so no suite reads or writes the real user's files. The simulated engine keeps the pictures it is given or
// fetches in a folder of the same place, which starts as a copy of the application directory's "img": no suite
// writes into the build's application directory.
class TestUserFolders
{
public:
    TestUserFolders();
    ~TestUserFolders();

    QString home() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }
    // A folder that stands for the application directory where the client writes its logs and INI files.
    QString logAppFolder() const { return m_dir.path() + QStringLiteral("/app"); }

    // Where the simulated engine of this process keeps its pictures ("user/", "room/", "mic/").
    static QString simPictureFolder();
    // Copies the folder with everything below it; false when something could not be copied.
    static bool copyFolder(const QString &from, const QString &to);

private:
    QTemporaryDir m_dir;
};

} // namespace halvi::test

#pragma once

#include <QString>
#include <QTemporaryDir>

namespace halvi::test {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object,
// so no suite reads or writes the real user's files.
class TestUserFolders
{
public:
    TestUserFolders();
    ~TestUserFolders();

    QString home() const { return m_dir.path(); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace halvi::test

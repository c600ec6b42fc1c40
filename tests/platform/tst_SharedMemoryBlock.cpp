/*
 * Checks memory blocks that are shared by name through ".shm" files in the user's runtime folder.
 * create() makes the file and sets its size, while open() takes only a file that is there and long
 * enough. Two objects in one process play the two sides, and each test uses block names of its
 * own, so none depends on another's files.
 */
#include "support/TestMain.h"

#include "platform/SharedMemoryBlock.h"
#include "platform/UserRuntimeFolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

class tst_SharedMemoryBlock : public QObject
{
    Q_OBJECT

private slots:
    void newBlockIsZeroedAndShared();
    void openNeedsAnExistingBlock();
    void shortFileIsNotMapped();
    void creatorSetsTheSize();
    void fileIsPrivateAndNoLinkIsFollowed();
};

void tst_SharedMemoryBlock::newBlockIsZeroedAndShared()
{
    SharedMemoryBlock creator;
    QVERIFY(creator.create("zelaudioParamMapFile", 1050));
    QCOMPARE(creator.size(), 1050);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(creator.data()), 1050), QByteArray(1050, '\0'));

    SharedMemoryBlock other;
    QVERIFY(other.open("zelaudioParamMapFile", 1050));
    // Index 1049 is the last byte of 1050. Seeing it through the creator shows that both map the
    // same memory up to the end.
    other.data()[1049] = 0x5a;
    QCOMPARE(creator.data()[1049], 0x5a);
    other.close();
    QVERIFY(!other.isOpen());
}

void tst_SharedMemoryBlock::openNeedsAnExistingBlock()
{
    SharedMemoryBlock block;
    QVERIFY(!block.open("never made", 1050));
    QVERIFY(!block.isOpen());
    QVERIFY(!QFileInfo::exists(UserRuntimeFolder::filePath("never made", ".shm")));
}

void tst_SharedMemoryBlock::shortFileIsNotMapped()
{
    // Touching a mapping past the end of its file would kill the process.
    SharedMemoryBlock small;
    QVERIFY(small.create("small", 100));
    SharedMemoryBlock block;
    QVERIFY(!block.open("small", 1050));
    // The same object can be used again after a refused open().
    QVERIFY(block.open("small", 100));
}

void tst_SharedMemoryBlock::creatorSetsTheSize()
{
    const QString path = UserRuntimeFolder::filePath("sized", ".shm");
    QFile left(path);
    QVERIFY(left.open(QIODevice::WriteOnly));
    // A longer file left behind: create() must cut it from 5000 bytes to 1050, not keep its
    // length.
    left.write(QByteArray(5000, 'x'));
    left.close();

    SharedMemoryBlock block;
    QVERIFY(block.create("sized", 1050));
    QCOMPARE(QFileInfo(path).size(), qint64(1050));
    QVERIFY(!block.create("sized", 0));
}

void tst_SharedMemoryBlock::fileIsPrivateAndNoLinkIsFollowed()
{
    SharedMemoryBlock block;
    QVERIFY(block.create("private", 1050));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(UserRuntimeFolder::filePath("private", ".shm")).constData(), &info), 0);
    // The mask keeps the permission bits alone; 0600 is reading and writing for the owner only.
    QCOMPARE(int(info.st_mode & 0777), 0600);

    const QString target = UserRuntimeFolder::path() + "/target";
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(target, UserRuntimeFolder::filePath("linked", ".shm")));
    SharedMemoryBlock linked;
    QVERIFY(!linked.create("linked", 1050));
    // Had create() followed the link, the empty target would have grown to 1050 bytes.
    QCOMPARE(QFileInfo(target).size(), qint64(0));
}

HALVI_TEST_MAIN(tst_SharedMemoryBlock)
#include "tst_SharedMemoryBlock.moc"

// Memory mapped apart from the heap: the plain blocks of pictures and engine lists, and the aligned regions that
// ask for huge pages.
#include "support/TestMain.h"

#include "platform/memory/MappedBlock.h"

#include <QFile>
#include <QtTest>

#include <cstdint>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kHuge = std::size_t(2) << 20;

// Whether the page holding the address is mapped in this process.
bool mapped(const void *address)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    void *start = reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(address) / page * page);
    return mincore(start, std::size_t(page), &resident) == 0;
}

// The process's mapped bytes.
qint64 virtualBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

class tst_MappedBlock : public QObject
{
    Q_OBJECT

private slots:
    // Every block is zero and writable from its first byte to its last; an aligned one starts on its alignment
    // and is a whole number of alignments long.
    void blocks_data()
    {
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<qulonglong>("alignment");
        QTest::addColumn<qulonglong>("size");
        QTest::newRow("one byte") << 1ull << 0ull << 1ull;
        QTest::newRow("a list of records") << 592ull * 1500 << 0ull << 592ull * 1500;
        QTest::newRow("one byte, aligned") << 1ull << qulonglong(kHuge) << qulonglong(kHuge);
        QTest::newRow("one region") << qulonglong(kHuge) << qulonglong(kHuge) << qulonglong(kHuge);
        QTest::newRow("just over a region") << qulonglong(kHuge + 1) << qulonglong(kHuge) << qulonglong(2 * kHuge);
    }

    void blocks()
    {
        QFETCH(qulonglong, bytes);
        QFETCH(qulonglong, alignment);
        QFETCH(qulonglong, size);
        MappedBlock block(bytes, alignment);
        QVERIFY(!block.isNull());
        QCOMPARE(qulonglong(block.size()), size);
        if (alignment)
            QCOMPARE(reinterpret_cast<std::uintptr_t>(block.data()) % alignment, std::uintptr_t(0));
        auto *first = static_cast<unsigned char *>(block.data());
        unsigned char *last = first + block.size() - 1;
        QCOMPARE(int(*first), 0);
        QCOMPARE(int(*last), 0);
        *first = 1;
        *last = 2;
        QCOMPARE(int(*last), 2);
    }

    void noBytesIsNull()
    {
        MappedBlock block(0);
        QVERIFY(block.isNull());
        QCOMPARE(block.size(), std::size_t(0));
        MappedBlock aligned(0, kHuge);
        QVERIFY(aligned.isNull());
    }

    // A block goes back to the system with the object that holds it last, and not before; one released goes back
    // when its holder unmaps it.
    void theMappingGoesWithItsLastHolder()
    {
        void *data = nullptr;
        {
            MappedBlock block(100000);
            data = block.data();
            MappedBlock moved(std::move(block));
            QVERIFY(block.isNull());
            QCOMPARE(moved.data(), data);
            MappedBlock assigned;
            assigned = std::move(moved);
            QVERIFY(moved.isNull());
            QVERIFY(mapped(data));
        }
        QVERIFY(!mapped(data));

        MappedBlock region(kHuge, kHuge);
        const std::size_t size = region.size();
        data = region.release();
        QVERIFY(region.isNull());
        { MappedBlock gone(std::move(region)); }
        QVERIFY(mapped(data));
        MappedBlock::unmap(data, size);
        QVERIFY(!mapped(data));
    }

    // The stretch mapped beyond an aligned block to find its alignment is given back: the process grows by the
    // block alone.
    void anAlignedBlockTakesItsOwnSizeOnly()
    {
        const qint64 before = virtualBytes();
        MappedBlock region(3 * kHuge, kHuge);
        QVERIFY(!region.isNull());
        const qint64 grown = virtualBytes() - before;
        QVERIFY2(grown >= qint64(region.size()) && grown < qint64(region.size() + kHuge / 2),
            qPrintable(QString::number(grown)));
    }
};

HALVI_TEST_MAIN(tst_MappedBlock)
#include "tst_MappedBlock.moc"

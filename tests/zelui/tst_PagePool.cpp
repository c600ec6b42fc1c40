// The page pool and the kept buffer: slots of every size are distinct, aligned and reused once freed, a size's
// chunks run over into the next chunk and the next region, larger requests go to the heap, containers work over
// the pool's allocator, and a kept buffer grows, keeps its pages and tells how far it was written, and brings its
// pages into memory ahead of use.
#include "zelui/PageBuffer.h"
#include "zelui/PagePool.h"
#include "zelui/edBase.h"

#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Minor page faults the calling thread has taken.
long threadFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Writes one byte into every page of the stretch; answers the page faults the calling thread took meanwhile.
long faultsWriting(unsigned char *bytes, std::size_t size, unsigned char value)
{
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const long before = threadFaults();
    for (std::size_t at = 0; at < size; at += page)
        bytes[at] = value;
    return threadFaults() - before;
}

} // namespace

class tst_PagePool : public QObject
{
    Q_OBJECT

private slots:
    void slotsAreDistinctAlignedAndReused_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("count"); // enough to run over several 64 KiB chunks and, for big slots, a region
        QTest::newRow("1 byte") << 1 << 10;
        QTest::newRow("16 bytes, past a chunk") << 16 << 5000;
        QTest::newRow("17 bytes, the next size") << 17 << 5000;
        QTest::newRow("an element's bytes") << int(sizeof(edBase::Block)) + 16 << 12000;
        QTest::newRow("the largest slot, past a region") << int(PagePool::kMaxSlot) << 5000;
        QTest::newRow("larger: from the heap") << int(PagePool::kMaxSlot) + 1 << 100;
    }

    void slotsAreDistinctAlignedAndReused()
    {
        QFETCH(int, bytes);
        QFETCH(int, count);
        std::vector<unsigned char *> cut;
        for (int i = 0; i < count; ++i) {
            auto *slot = static_cast<unsigned char *>(PagePool::allocate(std::size_t(bytes)));
            QVERIFY(slot);
            QCOMPARE(reinterpret_cast<std::uintptr_t>(slot) % 16, std::uintptr_t(0));
            std::memset(slot, i & 0xFF, std::size_t(bytes));
            cut.push_back(slot);
        }
        // No slot overlaps another: each still holds what was written into it.
        for (int i = 0; i < count; ++i) {
            for (int b = 0; b < bytes; ++b) {
                if (cut[std::size_t(i)][b] != (i & 0xFF))
                    QFAIL(qPrintable(QStringLiteral("slot %1 was overwritten").arg(i)));
            }
        }
        std::set<unsigned char *> freed(cut.begin(), cut.end());
        for (unsigned char *slot : cut)
            PagePool::deallocate(slot, std::size_t(bytes));
        if (bytes > int(PagePool::kMaxSlot))
            return;
        // The freed cut are handed out again before any new memory is cut.
        const std::size_t regions = PagePool::regionBytes();
        for (int i = 0; i < count; ++i) {
            void *again = PagePool::allocate(std::size_t(bytes));
            QVERIFY(freed.count(static_cast<unsigned char *>(again)));
            cut[std::size_t(i)] = static_cast<unsigned char *>(again);
        }
        QCOMPARE(PagePool::regionBytes(), regions);
        for (unsigned char *slot : cut)
            PagePool::deallocate(slot, std::size_t(bytes));
    }

    void slotBytesAreCounted()
    {
        const std::size_t before = PagePool::slotBytesInUse();
        void *a = PagePool::allocate(20); // a 32-byte slot
        void *b = PagePool::allocate(100); // a 112-byte slot
        QCOMPARE(PagePool::slotBytesInUse(), before + 32 + 112);
        PagePool::deallocate(a, 20);
        PagePool::deallocate(b, 100);
        QCOMPARE(PagePool::slotBytesInUse(), before);
    }

    // Containers and strings over the allocator, filled, emptied and filled again, from two threads at once.
    void containersOverThePool()
    {
        auto work = [](int seed, bool *ok) {
            for (int round = 0; round < 3; ++round) {
                std::map<int, std::basic_string<char16_t, std::char_traits<char16_t>, PagePoolAllocator<char16_t>>,
                    std::less<int>,
                    PagePoolAllocator<std::pair<const int,
                        std::basic_string<char16_t, std::char_traits<char16_t>, PagePoolAllocator<char16_t>>>>>
                    names;
                std::unordered_map<int, int, std::hash<int>, std::equal_to<int>,
                    PagePoolAllocator<std::pair<const int, int>>>
                    index;
                for (int i = 0; i < 20000; ++i) {
                    names[i].assign(std::size_t(i % 40 + 1), char16_t(u'a' + (i + seed) % 26));
                    index[i] = i * seed;
                }
                for (int i = 0; i < 20000; ++i) {
                    if (names[i].size() != std::size_t(i % 40 + 1) || names[i][0] != char16_t(u'a' + (i + seed) % 26)
                        || index[i] != i * seed)
                        *ok = false;
                }
            }
        };
        bool ok1 = true;
        bool ok2 = true;
        std::thread other(work, 3, &ok2);
        work(7, &ok1);
        other.join();
        QVERIFY(ok1);
        QVERIFY(ok2);
    }

    // Element lists share their bytes until written, as they did over the heap.
    void elementsOverThePool()
    {
        edBase first;
        first.setName("u1");
        first.setWideText(u"Mira");
        edBaseVector list(100, first);
        list[5].setName("u5");
        list[5].setWideText(std::u16string(u"Jonas Long Name"));
        QCOMPARE(first.name(), std::string("u1"));
        QCOMPARE(list[4].name(), std::string("u1"));
        QCOMPARE(std::u16string(list[4].wideText()), std::u16string(u"Mira"));
        QCOMPARE(list[5].name(), std::string("u5"));
        QCOMPARE(std::u16string(list[5].wideText()), std::u16string(u"Jonas Long Name"));
        edBaseVector moved = std::move(list);
        QCOMPARE(moved.size(), std::size_t(100));
        QCOMPARE(moved[5].name(), std::string("u5"));
    }

    void bufferGrowsAndKeepsItsPages()
    {
        PageBuffer buffer;
        QCOMPARE(buffer.capacity(), std::size_t(0));
        QCOMPARE(buffer.written(), std::size_t(0));
        auto *small = static_cast<unsigned char *>(buffer.reserve(100));
        QVERIFY(small);
        QVERIFY(buffer.capacity() >= 100);
        // Fresh pages are zero.
        for (int i = 0; i < 100; ++i)
            QCOMPARE(int(small[i]), 0);
        std::memset(small, 0xAB, 100);
        buffer.noteWritten(100);
        QCOMPARE(buffer.written(), std::size_t(100));
        // A request within the capacity gets the same pages, with what was written there.
        QCOMPARE(static_cast<unsigned char *>(buffer.reserve(50)), small);
        QCOMPARE(int(small[99]), 0xAB);
        buffer.noteWritten(40);
        QCOMPARE(buffer.written(), std::size_t(100));
        // Past the capacity: new pages, zero again, and nothing written yet.
        const std::size_t big = buffer.capacity() + 1;
        auto *larger = static_cast<unsigned char *>(buffer.reserve(big));
        QVERIFY(larger);
        QVERIFY(buffer.capacity() >= big);
        QCOMPARE(buffer.written(), std::size_t(0));
        QCOMPARE(int(larger[0]), 0);
        QCOMPARE(int(larger[big - 1]), 0);
        // A note past the end counts only to the end.
        buffer.noteWritten(buffer.capacity() * 2);
        QCOMPARE(buffer.written(), buffer.capacity());
    }

    // The pages a prefetch brought in cost the buffer's user no page faults: the first writes into a fresh buffer
    // take some, the same writes after a prefetch none.
    void prefetchedPagesTakeNoFaults()
    {
        const std::size_t size = 4 * PagePool::kRegionBytes;
        PageBuffer fresh;
        auto *freshBytes = static_cast<unsigned char *>(fresh.reserve(size));
        QVERIFY(freshBytes);
        QVERIFY(faultsWriting(freshBytes, size, 1) > 0);

        PageBuffer prefetched;
        prefetched.prefetch(size);
        QVERIFY(prefetched.capacity() >= size);
        auto *bytes = static_cast<unsigned char *>(prefetched.reserve(size));
        QVERIFY(bytes);
        // Still zero, as fresh pages are.
        QCOMPARE(int(bytes[0]), 0);
        QCOMPARE(int(bytes[size - 1]), 0);
        QCOMPARE(faultsWriting(bytes, size, 1), 0L);
    }

    // A prefetch keeps what an earlier use wrote, and one larger than the buffer gives new, zero pages.
    void prefetchKeepsWrittenBytesAndGrows()
    {
        PageBuffer buffer;
        auto *bytes = static_cast<unsigned char *>(buffer.reserve(100));
        QVERIFY(bytes);
        std::memset(bytes, 0xCD, 100);
        buffer.noteWritten(100);
        buffer.prefetch(buffer.capacity());
        QCOMPARE(static_cast<unsigned char *>(buffer.reserve(100)), bytes);
        QCOMPARE(int(bytes[0]), 0xCD);
        QCOMPARE(int(bytes[99]), 0xCD);
        QCOMPARE(int(bytes[100]), 0);

        const std::size_t big = buffer.capacity() + 1;
        buffer.prefetch(big);
        QVERIFY(buffer.capacity() >= big);
        QCOMPARE(buffer.written(), std::size_t(0));
        auto *larger = static_cast<unsigned char *>(buffer.reserve(big));
        QVERIFY(larger);
        QCOMPARE(int(larger[0]), 0);
        QCOMPARE(int(larger[big - 1]), 0);
        // Nothing to wait for: a buffer dropped while its prefetch may still run is given back safely.
        PageBuffer dropped;
        dropped.prefetch(2 * PagePool::kRegionBytes);
    }

    void buffersAreCounted()
    {
        const std::size_t before = PagePool::bufferBytes();
        {
            PageBuffer buffer;
            QVERIFY(buffer.reserve(3 * PagePool::kRegionBytes + 1));
            QCOMPARE(PagePool::bufferBytes(), before + 4 * PagePool::kRegionBytes);
        }
        QCOMPARE(PagePool::bufferBytes(), before);
    }

    // Slots cut after a prepare of as many bytes come from regions whose pages are in: the thread that writes them
    // takes a small part of the page faults that the same writes into slots from fresh regions take.
    void preparedSlotsTakeFewFaults()
    {
        const std::size_t bytes = 16 * PagePool::kRegionBytes;
        const std::size_t slot = 256;
        std::vector<void *> held;
        held.reserve(2 * bytes / slot);
        std::memset(held.data(), 0, held.capacity() * sizeof(void *));
        auto writeSlots = [&] {
            const long before = threadFaults();
            for (std::size_t at = 0; at < bytes; at += slot) {
                auto *bytesAt = static_cast<unsigned char *>(PagePool::allocate(slot));
                bytesAt[0] = 1;
                held.push_back(bytesAt);
            }
            return threadFaults() - before;
        };
        const long fresh = writeSlots();
        PagePool::prepare(bytes);
        PagePool::waitPrepared();
        const long prepared = writeSlots();
        for (void *slotAt : held)
            PagePool::deallocate(slotAt, slot);
        QVERIFY(fresh > 0);
        QVERIFY2(prepared * 4 <= fresh, qPrintable(QStringLiteral("%1 against %2").arg(prepared).arg(fresh)));
    }

    // A prepare counts the regions still uncut and those on their way: asked again for the same bytes, it takes
    // no further region; asked for more, only the regions beyond them.
    void prepareCountsWhatIsUncut()
    {
        const std::size_t bytes = 4 * PagePool::kRegionBytes;
        PagePool::prepare(bytes);
        PagePool::prepare(bytes);
        PagePool::waitPrepared();
        const std::size_t regions = PagePool::regionBytes();
        PagePool::prepare(bytes);
        PagePool::waitPrepared();
        QCOMPARE(PagePool::regionBytes(), regions);

        PagePool::prepare(bytes + 2 * PagePool::kRegionBytes);
        PagePool::waitPrepared();
        QVERIFY(PagePool::regionBytes() > regions);
        QVERIFY(PagePool::regionBytes() <= regions + 2 * PagePool::kRegionBytes);
    }
};

QTEST_APPLESS_MAIN(tst_PagePool)
#include "tst_PagePool.moc"

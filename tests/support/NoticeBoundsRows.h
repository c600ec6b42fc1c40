#pragma once

#include <QtTest>

namespace halvi::test {

// The bounds of a notice's data, as every reader of it must keep them: the data length the head claims, the
// offset of a 4-byte field, and whether the field lies wholly inside the data.
inline void addNoticeFieldBoundsRows()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("inside") << 16 << 8 << true;
    QTest::newRow("ends at the length") << 12 << 8 << true;
    QTest::newRow("one byte past") << 11 << 8 << false;
    QTest::newRow("starts at the length") << 8 << 8 << false;
    QTest::newRow("negative offset") << 16 << -4 << false;
    QTest::newRow("empty data") << 0 << 0 << false;
    QTest::newRow("huge offset") << 16 << 0x7FFFFFF0 << false;
}

} // namespace halvi::test

#pragma once

#include <QtTest>

#include <string>

// Lets QCOMPARE show both std::string values when they differ.
namespace QTest {
template <> inline char *toString(const std::string &text)
{
    return toString(QByteArray::fromStdString(text));
}
} // namespace QTest

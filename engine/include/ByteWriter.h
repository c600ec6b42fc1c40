#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>

// Writes little-endian fields and bounded texts at byte offsets into a fixed buffer (a record the client fills
// for the engine, or a notice's data the simulated engine builds). A write that would pass the end of the
// buffer is dropped whole, so no field spills into the next. The writer remembers the end of the furthest
// field written: a notice's data length.
class ByteWriter
{
public:
    // end, when given, receives the furthest end instead of the writer itself (a notice keeps its length).
    ByteWriter(void *buffer, int size, int *end = nullptr)
        : m_data(static_cast<uint8_t *>(buffer))
        , m_size(buffer && size > 0 ? size : 0)
        , m_endRef(end ? end : &m_end)
    { }
    ByteWriter(const ByteWriter &) = delete;
    ByteWriter &operator=(const ByteWriter &) = delete;

    template <typename T> void put(int offset, T value)
    {
        if (fits(offset, int(sizeof(T))))
            qToLittleEndian<T>(value, m_data + offset);
    }
    void u8(int offset, uint8_t value) { put<uint8_t>(offset, value); }
    void u16(int offset, uint16_t value) { put<uint16_t>(offset, value); }
    void u32(int offset, uint32_t value) { put<uint32_t>(offset, value); }
    void i32(int offset, int32_t value) { put<int32_t>(offset, value); }
    void u64(int offset, uint64_t value) { put<uint64_t>(offset, value); }

    // A zero-terminated UTF-16 text in a field of fieldUnits units, the NUL counted: at most fieldUnits - 1
    // units of text are kept, a surrogate pair kept whole or dropped whole.
    void text16Field(int offset, const QString &text, int fieldUnits)
    {
        if (fieldUnits <= 0 || !fits(offset, 2 * fieldUnits))
            return;
        const QString kept = cutUnits(text, fieldUnits - 1);
        for (int i = 0; i < kept.size(); ++i)
            qToLittleEndian<quint16>(kept.at(i).unicode(), m_data + offset + 2 * i);
        qToLittleEndian<quint16>(0, m_data + offset + 2 * kept.size());
    }

    // The text cut to at most maxUnits UTF-16 units, never inside a surrogate pair.
    static QString cutUnits(const QString &text, int maxUnits)
    {
        if (maxUnits <= 0)
            return QString();
        if (text.size() <= maxUnits)
            return text;
        return text.left(text.at(maxUnits - 1).isHighSurrogate() ? maxUnits - 1 : maxUnits);
    }

    // A zero-terminated 8-bit text in a field of fieldBytes bytes: at most fieldBytes - 1 bytes are kept.
    void text8(int offset, const QByteArray &text, int fieldBytes)
    {
        if (fieldBytes <= 0 || !fits(offset, fieldBytes))
            return;
        const int count = qMin(text.size(), fieldBytes - 1);
        if (count > 0)
            std::memcpy(m_data + offset, text.constData(), size_t(count));
        m_data[offset + count] = 0;
    }

    void bytes(int offset, const void *source, int count)
    {
        if (count > 0 && source && fits(offset, count))
            std::memcpy(m_data + offset, source, size_t(count));
    }

    // Marks the data as running at least to this offset, without writing.
    void reach(int end)
    {
        if (end > *m_endRef && end <= m_size)
            *m_endRef = end;
    }

    int end() const { return *m_endRef; }
    int size() const { return m_size; }

private:
    bool fits(int offset, int count)
    {
        if (offset < 0 || count < 0 || offset > m_size || count > m_size - offset)
            return false;
        reach(offset + count);
        return true;
    }

    uint8_t *m_data;
    int m_size;
    int m_end = 0;
    int *m_endRef;
};

#include "chat/ChatRecordWriter.h"

#include <QtEndian>

ChatRecordWriter::ChatRecordWriter(void *record, int size)
    : m_bytes(static_cast<uint8_t *>(record))
    , m_size(record ? size : 0)
{ }

void ChatRecordWriter::u32(int offset, uint32_t value)
{
    if (offset >= 0 && offset + 4 <= m_size)
        qToLittleEndian<quint32>(value, m_bytes + offset);
}

void ChatRecordWriter::u64(int offset, uint64_t value)
{
    if (offset >= 0 && offset + 8 <= m_size)
        qToLittleEndian<quint64>(value, m_bytes + offset);
}

void ChatRecordWriter::text16(int offset, const QString &text, int maxChars)
{
    const QString used = cut(text, maxChars);
    if (offset < 0 || offset + 2 * (used.size() + 1) > m_size)
        return;
    for (int i = 0; i < used.size(); ++i)
        qToLittleEndian<quint16>(used.at(i).unicode(), m_bytes + offset + 2 * i);
    qToLittleEndian<quint16>(0, m_bytes + offset + 2 * used.size());
}

QString ChatRecordWriter::cut(const QString &text, int maxChars)
{
    if (maxChars <= 0)
        return QString();
    if (text.size() <= maxChars)
        return text;
    int units = maxChars;
    if (text.at(units - 1).isHighSurrogate())
        --units;
    return text.left(units);
}

/*
 * Stores values at byte offsets in a caller's memory, which must outlive the writer; a write that
 * would not fit is silently skipped.
 */
#include "chat/ChatRecordWriter.h"

#include "framework/TextCuts.h"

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
    const QString used = cutUnits(text, maxChars);
    // Text that does not fit with its NUL is dropped whole: four units at offset 10 need a 20-byte
    // record.
    if (offset < 0 || offset + 2 * (used.size() + 1) > m_size)
        return;
    for (int i = 0; i < used.size(); ++i)
        qToLittleEndian<quint16>(used.at(i).unicode(), m_bytes + offset + 2 * i);
    qToLittleEndian<quint16>(0, m_bytes + offset + 2 * used.size());
}


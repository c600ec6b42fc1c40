#pragma once

#include <QString>

#include <cstdint>

// Writes the fields of a fixed-size engine record that the client fills (a chat message, a font): integers
// little-endian at their offsets, UTF-16 texts cut to a number of characters (never inside a surrogate pair)
// and ended with a NUL. Every write is checked against the record's size.
class ChatRecordWriter
{
public:
    ChatRecordWriter(void *record, int size);

    void u32(int offset, uint32_t value);
    void i32(int offset, int32_t value) { u32(offset, uint32_t(value)); }
    void u64(int offset, uint64_t value);
    // At most maxChars units of the text, then a NUL.
    void text16(int offset, const QString &text, int maxChars);

private:
    uint8_t *m_bytes;
    int m_size;
};

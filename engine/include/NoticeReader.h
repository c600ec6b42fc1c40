#pragma once

#include "engine/include/DataHead.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <type_traits>

// The one way to read a notice's data or an engine record. Offsets count from the first data byte after the
// head (a field given from the start of the block, head included, is at blockOffset - 8). Every read checks
// offset + size against the data length, and every text is bounded by its field.
class NoticeReader
{
public:
    // A notice's head followed by the data bytes its length names (up to kNoticeDataMax), as the engine passes
    // it or the notice queue hands it over; or null.
    explicit NoticeReader(const DataHead *head)
    {
        if (!head)
            return;
        m_data = reinterpret_cast<const uint8_t *>(head) + sizeof(DataHead);
        DataHead copy;
        std::memcpy(&copy, head, sizeof copy);
        // The engine may report a length past the 8192-byte block; clamp before any field is read.
        m_length = copy.length > kNoticeDataMax ? kNoticeDataMax : copy.length;
        m_result = copy.result;
        m_valid = true;
    }

    // A fixed-size record (no head): every field is checked against the record's size.
    NoticeReader(const void *bytes, int size)
        : m_data(static_cast<const uint8_t *>(bytes))
        , m_length(bytes && size > 0 ? size : 0)
        , m_valid(bytes != nullptr)
    { }

    bool isNull() const { return !m_valid; }
    int length() const { return m_length; }
    int32_t result() const { return m_result; }
    const uint8_t *data() const { return m_data; }

    bool contains(int offset, int size) const
    {
        return m_valid && offset >= 0 && size >= 0 && offset <= m_length && size <= m_length - offset;
    }

    // A little-endian integer field; false (and out untouched) when the field lies past the data.
    template <typename T> bool read(int offset, T &out) const
    {
        static_assert(std::is_integral<T>::value, "integer fields only");
        if (!contains(offset, int(sizeof(T))))
            return false;
        out = qFromLittleEndian<T>(m_data + offset);
        return true;
    }

    template <typename T> T value(int offset, T fallback = T()) const
    {
        T out = fallback;
        read(offset, out);
        return out;
    }

    // The field's raw bytes, or empty when the field does not lie wholly inside the data.
    QByteArray bytes(int offset, int size) const
    {
        if (!contains(offset, size))
            return QByteArray();
        return QByteArray(reinterpret_cast<const char *>(m_data + offset), size);
    }

    // A UTF-16 text field of maxUnits units: stops at the first zero unit, at the field's end and at the
    // end of the data, whichever comes first. Empty when the field starts past the data.
    QString text16(int offset, int maxUnits) const
    {
        if (maxUnits <= 0 || !contains(offset, 0))
            return QString();
        const int units = qMin(maxUnits, (m_length - offset) / 2);
        const unsigned char *first = m_data + offset;
        int length = 0;
        while (length < units && qFromLittleEndian<quint16>(first + 2 * length) != 0)
            ++length;
        // Sized once, so a long list of records costs no growing strings.
        QString out(length, Qt::Uninitialized);
        QChar *to = out.data();
        for (int i = 0; i < length; ++i)
            to[i] = QChar(qFromLittleEndian<quint16>(first + 2 * i));
        return out;
    }

    // An 8-bit text field of maxBytes bytes, bounded the same way.
    QByteArray text8(int offset, int maxBytes) const
    {
        if (maxBytes <= 0 || !contains(offset, 0))
            return QByteArray();
        const int limit = qMin(maxBytes, m_length - offset);
        const auto *start = reinterpret_cast<const char *>(m_data + offset);
        const void *zero = std::memchr(start, 0, size_t(limit));
        return QByteArray(start, zero ? int(static_cast<const char *>(zero) - start) : limit);
    }

    QString utf8(int offset, int maxBytes) const { return QString::fromUtf8(text8(offset, maxBytes)); }

private:
    const uint8_t *m_data = nullptr;
    int m_length = 0;
    int32_t m_result = 0;
    bool m_valid = false;
};

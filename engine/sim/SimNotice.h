#pragma once

#include "engine/include/DataHead.h"
#include "engine/include/ByteWriter.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelsim {

// One notice as the engine hands it to the client: the code and a full block of kNoticeBlockSize bytes,
// the DataHead (data length and result) followed by the data.
class SimNotice
{
public:
    explicit SimNotice(uint32_t code, int32_t result = 0)
        : m_code(code)
        , m_result(result)
        , m_block(kNoticeBlockSize, 0)
    { }

    // A block given whole (an injected notice): its head is passed on as it stands, even a bad length.
    static SimNotice fromBlock(uint32_t code, const QByteArray &block)
    {
        SimNotice notice(code);
        const int count = std::min(block.size(), kNoticeBlockSize);
        std::copy(block.constData(), block.constData() + count, notice.m_block.begin());
        notice.m_rawHead = true;
        notice.m_result = qFromLittleEndian<qint32>(notice.m_block.data() + 4);
        return notice;
    }

    uint32_t code() const { return m_code; }
    int32_t result() const { return m_result; }
    SimNotice &setResult(int32_t result)
    {
        m_result = result;
        return *this;
    }
    // Reports a shorter data length than was written, as a damaged notice would; the bytes stay.
    SimNotice &cut(int length)
    {
        m_length = std::max(0, std::min(m_length, length));
        return *this;
    }
    // Writes the data; the data length becomes the end of the furthest field written.
    ByteWriter data() { return ByteWriter(m_block.data() + sizeof(DataHead), kNoticeDataMax, &m_length); }

    // The block with its head filled in.
    const uint8_t *block()
    {
        if (!m_rawHead) {
            qToLittleEndian<quint16>(quint16(m_length), m_block.data() + 2);
            qToLittleEndian<qint32>(m_result, m_block.data() + 4);
        }
        return m_block.data();
    }

    // A copy of the whole block, head filled in, as a test hands it to a notice handler or injects it.
    QByteArray toBlock() { return QByteArray(reinterpret_cast<const char *>(block()), kNoticeBlockSize); }

private:
    uint32_t m_code;
    int32_t m_result;
    int m_length = 0;
    bool m_rawHead = false;
    std::vector<uint8_t> m_block;
};

} // namespace zelsim

#pragma once

#include "engine/include/DataHead.h"
#include "engine/sim/ByteWriter.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace zelsim {

// One notice as the engine hands it to the client: the code and a full block of kNoticeBlockSize bytes,
// the DataHead (data length and result) followed by the data.
class SimNotice
{
public:
    explicit SimNotice(uint32_t code, int32_t result = 0);
    // A block given whole (an injected notice): its head is passed on as it stands, even a bad length.
    static SimNotice fromBlock(uint32_t code, const QByteArray &block);

    uint32_t code() const { return m_code; }
    int32_t result() const { return m_result; }
    // Writes the data; the data length becomes the end of the furthest field written.
    ByteWriter data() { return ByteWriter(m_block.data() + sizeof(DataHead), kNoticeDataMax, &m_length); }
    // The block with its head filled in.
    const uint8_t *block();

private:
    uint32_t m_code;
    int32_t m_result;
    int m_length = 0;
    bool m_rawHead = false;
    std::vector<uint8_t> m_block;
};

} // namespace zelsim

/*
 * Builds a notice in a zeroed, fixed-size block and writes its head only when the block is asked
 * for.
 */
#include "engine/sim/SimNotice.h"

#include <QtEndian>

#include <algorithm>

namespace zelsim {

SimNotice::SimNotice(uint32_t code, int32_t result)
    : m_code(code)
    , m_result(result)
    , m_block(kNoticeBlockSize, 0)
{ }

SimNotice SimNotice::fromBlock(uint32_t code, const QByteArray &block)
{
    SimNotice notice(code);
    // A shorter block leaves zeros after it; a longer one is cut.
    const int count = std::min(block.size(), kNoticeBlockSize);
    std::copy(block.constData(), block.constData() + count, notice.m_block.begin());
    notice.m_rawHead = true;
    notice.m_result = qFromLittleEndian<qint32>(notice.m_block.data() + 4);
    return notice;
}

const uint8_t *SimNotice::block()
{
    // Writing through data() can still raise m_length, so each call fills in the head afresh.
    if (!m_rawHead) {
        qToLittleEndian<quint16>(quint16(m_length), m_block.data() + 2);
        qToLittleEndian<qint32>(m_result, m_block.data() + 4);
    }
    return m_block.data();
}

} // namespace zelsim

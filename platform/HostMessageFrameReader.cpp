#include "HostMessageFrameReader.h"

#include <QtEndian>

void HostMessageFrameReader::append(const QByteArray &bytes)
{
    if (m_oversized)
        return;
    // Consumed bytes are dropped once, here, instead of after every frame.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

HostMessageFrameReader::Result HostMessageFrameReader::next(HostMessageFrame *frame)
{
    if (m_oversized)
        return Result::Oversized;
    const int available = m_buffer.size() - m_offset;
    if (available < HostMessageFrame::kHeaderSize)
        return Result::NeedMore;
    const char *head = m_buffer.constData() + m_offset;
    const quint32 length = qFromLittleEndian<quint32>(head + 4);
    if (length > HostMessageFrame::kMaxPayload) {
        m_oversized = true;
        m_buffer.clear();
        m_offset = 0;
        return Result::Oversized;
    }
    if (quint64(available) < HostMessageFrame::kHeaderSize + quint64(length))
        return Result::NeedMore;
    frame->type = qFromLittleEndian<quint32>(head);
    frame->payload = m_buffer.mid(m_offset + HostMessageFrame::kHeaderSize, int(length));
    m_offset += HostMessageFrame::kHeaderSize + int(length);
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Result::Frame;
}

void HostMessageFrameReader::clear()
{
    m_buffer.clear();
    m_offset = 0;
    m_oversized = false;
}

#pragma once

#include "HostMessageFrame.h"

#include <QByteArray>

// Cuts the byte stream of one connection into frames. Bytes are appended as they arrive; next() hands out
// each complete frame in order. A header that announces more than the maximum payload poisons the stream for
// good, since no later frame boundary can be trusted.
class HostMessageFrameReader
{
public:
    enum class Result { Frame, NeedMore, Oversized };

    void append(const QByteArray &bytes);
    Result next(HostMessageFrame *frame);
    // Bytes of a frame that has begun but not ended are waiting.
    bool hasPartialFrame() const { return m_buffer.size() > m_offset; }
    void clear();

private:
    QByteArray m_buffer;
    int m_offset = 0;
    bool m_oversized = false;
};

#pragma once

#include <QByteArray>

#include <cstdint>

// One queued video frame; records are reused through a small pool, so the bytes are assigned, not reallocated.
struct ImageDataRecord
{
    QByteArray frame; // holds exactly the frame's size in bytes
    int32_t width = 0;
    int32_t height = 0;
};

#pragma once

#include <cstdint>

// The client's callback interface that the engine reports through, from threads of its own.
// The engine never deletes it, so the destructor is neither public nor virtual.
class IEventFilter
{
public:
    // One engine notice: the code and the kNoticeBlockSize-byte block (DataHead, then the data).
    virtual int32_t onServerMsg(uint32_t code, const void *data) = 0;
    // One decoded video frame of size bytes; the first two values carry nothing the client uses.
    virtual void onImageData(
        int32_t unused1, int32_t unused2, const uint8_t *bytes, int32_t size, int32_t width, int32_t height)
        = 0;

protected:
    ~IEventFilter() = default;
};

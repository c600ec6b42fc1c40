#pragma once

#include "engine/include/ChannelInfo.h"

#include <QString>

#include <cstdint>

class ZelAudioClientApp;

// One zone record as the client reads it: a zeroed ChannelInfo that an engine operation fills, and its fields
// read through the bounded reader at their byte offsets.
class CZoneRecord
{
public:
    CZoneRecord();

    // The buffer for the engine to fill.
    ChannelInfo *record() { return &m_record; }
    const ChannelInfo &constRecord() const { return m_record; }

    // getZoneInfo into this record; false without an engine or when the engine has no such zone. A failed
    // call leaves whatever the engine wrote, which is zeroes for an unknown zone.
    bool fetch(ZelAudioClientApp *client, uint32_t zoneId);

    uint32_t zoneId() const;
    QString name() const;
    uint32_t serverId() const;
    uint32_t role() const;
    QString description() const;
    // The extension of the zone's picture file as the engine gives it; check it before it goes into a path.
    QString pictureExtension() const;
    uint32_t members() const;
    uint32_t mode() const;
    QString cardFormat() const;
    QString welcome() const;
    uint64_t experience() const;

    // A picture extension that may go into a file path: 1 to 8 ASCII letters and digits, so nothing the
    // engine sends can reach outside the picture folder.
    static bool isPictureExtension(const QString &extension);

private:
    ChannelInfo m_record;
};

#pragma once

#include "app/JsonInterface.h"
#include "app/ZoneRecord.h"

// One zone record as JSON. Every number is required, every string optional.
class ZInfoHelper final : public JSON_NS::JsonInterface
{
public:
    ZInfoHelper() = default;
    explicit ZInfoHelper(const ZoneRecord &zone);

    // How a zone object's members are taken: Required, as the zone record reads them (every number must be
    // there; a string of another kind throws, and the members before it keep their new values), or Optional,
    // as the program lists read them (any member may be missing; one of another kind is skipped). A number
    // present but out of its field's range makes the field 0 either way; the ids are unsigned 64-bit, as
    // the record writes them.
    enum class Members { Required, Optional };
    static void ReadZone(const rapidjson::Value &object, ZoneRecord &zone, Members members);

    void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) override;
    void ReadMembers(const rapidjson::Value &object) override;

    const ZoneRecord &zone() const { return m_zone; }

private:
    ZoneRecord m_zone;
};

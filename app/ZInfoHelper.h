#pragma once

#include "app/JsonInterface.h"
#include "app/ZoneRecord.h"

// One zone record as JSON. Every number is required, every string optional.
class ZInfoHelper final : public JSON_NS::JsonInterface
{
public:
    ZInfoHelper() = default;
    explicit ZInfoHelper(const ZoneRecord &zone);

    void WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object) override;
    void ReadMembers(const rapidjson::Value &object) override;

    const ZoneRecord &zone() const { return m_zone; }

private:
    ZoneRecord m_zone;
};

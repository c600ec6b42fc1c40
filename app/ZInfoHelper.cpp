/*
 * Converts a zone record to the members of a JSON object and back, with the same keys in both
 * directions. Writing takes its values from the record held by the object. Reading goes through
 * one static routine that fills the record it is given, so the held record and records owned by
 * other callers follow the same rules. The mode passed down with each member decides whether its
 * getter runs at all.
 */
#include "app/ZInfoHelper.h"

#include "app/JsonMembers.h"

using namespace JSON_NS;

// The record is copied, so later changes to the caller's zone do not reach the JSON.
ZInfoHelper::ZInfoHelper(const ZoneRecord &zone)
    : m_zone(zone)
{ }

void ZInfoHelper::WriteMembers(rapidjson::Document::AllocatorType &allocator, rapidjson::Value &object)
{
    JsonPutInt(object, "zoneid", m_zone.zoneid, allocator);
    JsonPutString(object, "zonename", m_zone.zonename, allocator);
    JsonPutUint64(object, "creator", m_zone.creator, allocator);
    JsonPutUint64(object, "defaultgroup", m_zone.defaultgroup, allocator);
    JsonPutInt(object, "serverid", m_zone.serverid, allocator);
    JsonPutInt(object, "maxusernum", m_zone.maxusernum, allocator);
    JsonPutInt(object, "channelid", m_zone.channelid, allocator);
    JsonPutInt(object, "appmodel", m_zone.appmodel, allocator);
    JsonPutInt(object, "blockflag", m_zone.blockflag, allocator);
    // ReadZone looks up this same spelling; changed on one side alone, the value would be lost
    // between writing and reading.
    JsonPutInt(object, "indentity", m_zone.indentity, allocator);
    JsonPutString(object, "createtime", m_zone.createtime, allocator);
    JsonPutString(object, "zone_desc", m_zone.zone_desc, allocator);
    JsonPutString(object, "zone_img", m_zone.zone_img, allocator);
}

namespace {

// T is deduced from the field and from the getter, so a getter of the wrong width for its field
// does not compile.
template <typename T>
void readNumber(const rapidjson::Value &object, const char *key, T &field, ZInfoHelper::Members members,
    void (*get)(const rapidjson::Value &, const char *, T &))
{
    // Only presence is tested here. In Optional mode a missing "serverid" leaves the field as it
    // was, so a reused record keeps its earlier number.
    if (members == ZInfoHelper::Members::Required || JsonFindMember(object, key))
        get(object, key, field);
}

void readString(const rapidjson::Value &object, const char *key, std::string &field, ZInfoHelper::Members members)
{
    const rapidjson::Value *value = JsonFindMember(object, key);
    // In Optional mode being present is not enough: "zonename": 5 is found but is no string, so
    // the getter, which would throw, is not called.
    if (members == ZInfoHelper::Members::Required || (value && value->IsString()))
        JsonGetString(object, key, field);
}

} // namespace

void ZInfoHelper::ReadZone(const rapidjson::Value &object, ZoneRecord &zone, Members members)
{
    // Read in the order written.
    readNumber(object, "zoneid", zone.zoneid, members, JsonGetInt);
    readString(object, "zonename", zone.zonename, members);
    readNumber(object, "creator", zone.creator, members, JsonGetUint64);
    readNumber(object, "defaultgroup", zone.defaultgroup, members, JsonGetUint64);
    readNumber(object, "serverid", zone.serverid, members, JsonGetInt);
    readNumber(object, "maxusernum", zone.maxusernum, members, JsonGetInt);
    readNumber(object, "channelid", zone.channelid, members, JsonGetInt);
    readNumber(object, "appmodel", zone.appmodel, members, JsonGetInt);
    readNumber(object, "blockflag", zone.blockflag, members, JsonGetInt);
    readNumber(object, "indentity", zone.indentity, members, JsonGetInt);
    readString(object, "createtime", zone.createtime, members);
    readString(object, "zone_desc", zone.zone_desc, members);
    readString(object, "zone_img", zone.zone_img, members);
}

void ZInfoHelper::ReadMembers(const rapidjson::Value &object)
{
    ReadZone(object, m_zone, Members::Required);
}

#include "app/ZInfoHelper.h"

#include "app/JsonMembers.h"

using namespace JSON_NS;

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
    JsonPutInt(object, "indentity", m_zone.indentity, allocator);
    JsonPutString(object, "createtime", m_zone.createtime, allocator);
    JsonPutString(object, "zone_desc", m_zone.zone_desc, allocator);
    JsonPutString(object, "zone_img", m_zone.zone_img, allocator);
}

void ZInfoHelper::ReadMembers(const rapidjson::Value &object)
{
    // Read in the order written; the members before a failing one keep their new values.
    JsonGetInt(object, "zoneid", m_zone.zoneid);
    JsonGetString(object, "zonename", m_zone.zonename);
    JsonGetUint64(object, "creator", m_zone.creator);
    JsonGetUint64(object, "defaultgroup", m_zone.defaultgroup);
    JsonGetInt(object, "serverid", m_zone.serverid);
    JsonGetInt(object, "maxusernum", m_zone.maxusernum);
    JsonGetInt(object, "channelid", m_zone.channelid);
    JsonGetInt(object, "appmodel", m_zone.appmodel);
    JsonGetInt(object, "blockflag", m_zone.blockflag);
    JsonGetInt(object, "indentity", m_zone.indentity);
    JsonGetString(object, "createtime", m_zone.createtime);
    JsonGetString(object, "zone_desc", m_zone.zone_desc);
    JsonGetString(object, "zone_img", m_zone.zone_img);
}

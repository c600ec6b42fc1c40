#include "app/ProgramLists.h"

#include "app/JsonInterface.h"
#include "app/JsonMembers.h"

#include <QFile>

using namespace JSON_NS;

namespace {

void readInt(const rapidjson::Value &zone, const char *key, int32_t &field)
{
    const rapidjson::Value *value = JsonFindMember(zone, key);
    if (value && value->IsInt())
        field = value->GetInt();
}

void readId(const rapidjson::Value &zone, const char *key, uint64_t &field)
{
    const rapidjson::Value *value = JsonFindMember(zone, key);
    // Ids are listed as signed 64-bit numbers; the record keeps their bits unsigned, as the zone record writes them.
    if (value && value->IsInt64())
        field = static_cast<uint64_t>(value->GetInt64());
}

void readString(const rapidjson::Value &zone, const char *key, std::string &field)
{
    const rapidjson::Value *value = JsonFindMember(zone, key);
    if (value && value->IsString())
        field.assign(value->GetString(), value->GetStringLength());
}

ZoneRecord readZone(const rapidjson::Value &object)
{
    ZoneRecord zone;
    readInt(object, "zoneid", zone.zoneid);
    readInt(object, "serverid", zone.serverid);
    readInt(object, "maxusernum", zone.maxusernum);
    readInt(object, "channelid", zone.channelid);
    readInt(object, "appmodel", zone.appmodel);
    readInt(object, "blockflag", zone.blockflag);
    readInt(object, "indentity", zone.indentity);
    readId(object, "creator", zone.creator);
    readId(object, "defaultgroup", zone.defaultgroup);
    readString(object, "zonename", zone.zonename);
    readString(object, "createtime", zone.createtime);
    readString(object, "zone_desc", zone.zone_desc);
    readString(object, "zone_img", zone.zone_img);
    return zone;
}

} // namespace

void ReadProgramList(const rapidjson::Value &document, ProgramList &list)
{
    const rapidjson::Value *member = JsonFindMember(document, list.name.c_str());
    if (!member)
        return;
    list.zones.clear();
    // A member that is not an array holds no zones.
    if (!member->IsArray())
        return;
    for (const rapidjson::Value &element : member->GetArray()) {
        if (element.IsObject())
            list.zones.push_back(readZone(element));
    }
}

ProgramLists::ProgramLists() = default;

ProgramLists::~ProgramLists() = default;

bool ProgramLists::LoadFile(const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const QByteArray bytes = file.read(size);
    if (bytes.size() < size)
        return false;
    return Parse(bytes.toStdString());
}

bool ProgramLists::Parse(const std::string &text)
{
    rapidjson::Document document;
    if (!JsonParse(document, text))
        return false;
    m_lists.clear();
    for (const char *name : { "myprogram", "reserveprogram", "recentprogram" }) {
        ProgramList list;
        list.name = name;
        ReadProgramList(document, list);
        m_lists.push_back(std::move(list));
    }
    return true;
}

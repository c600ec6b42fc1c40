/*
 * Turns a JSON text into named zone lists. LoadFile reads a whole file and hands its bytes to
 * Parse, which has ReadProgramList fill each list from the root member of that name. The old lists
 * are dropped only after the text has parsed, so a failed load keeps them.
 */
#include "app/ProgramLists.h"

#include "app/JsonInterface.h"
#include "app/JsonMembers.h"

#include <QFile>

using namespace JSON_NS;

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
        if (element.IsObject()) {
            ZoneRecord zone;
            ZInfoHelper::ReadZone(element, zone, ZInfoHelper::Members::Optional);
            list.zones.push_back(std::move(zone));
        }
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
        // A list whose member is missing stays empty but is still appended, so a successful parse
        // yields three lists in this order.
        ReadProgramList(document, list);
        m_lists.push_back(std::move(list));
    }
    return true;
}

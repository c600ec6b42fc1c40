#pragma once

#include "app/OptionHelper.h"
#include "app/ProgramList.h"
#include "app/ZInfoHelper.h"

#include <rapidjson/document.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

// Fills the list from the root's member named after it, an array of zone objects, each read as the zone record
// reads one with every member optional (ZInfoHelper::ReadZone); elements that are not objects are skipped.
// A root without that member leaves the list as it was.
void ReadProgramList(const rapidjson::Value &document, ProgramList &list);

// The zone program lists: "myprogram", "reserveprogram" and "recentprogram", always in that order.
class ProgramLists
{
public:
    ProgramLists();
    ~ProgramLists();
    ProgramLists(const ProgramLists &) = delete;
    ProgramLists &operator=(const ProgramLists &) = delete;

    // False when the file is missing, cannot be read in full or does not parse.
    bool LoadFile(const QString &path);
    // False when the text does not parse; the lists are then kept as they were.
    bool Parse(const std::string &text);

    const std::vector<ProgramList> &lists() const { return m_lists; }
    OptionHelper &option() { return m_option; }
    ZInfoHelper *zoneInfo() const { return m_zoneInfo.get(); }
    void setZoneInfo(std::unique_ptr<ZInfoHelper> zoneInfo) { m_zoneInfo = std::move(zoneInfo); }

private:
    std::vector<ProgramList> m_lists;
    OptionHelper m_option;
    std::unique_ptr<ZInfoHelper> m_zoneInfo;
};

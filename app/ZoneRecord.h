#pragma once

#include <cstdint>
#include <string>

// One zone as the program lists and the zone record carry it. Strings hold UTF-8.
struct ZoneRecord
{
    int32_t zoneid = 0;
    int32_t serverid = 0;
    int32_t maxusernum = 0;
    int32_t channelid = 0;
    int32_t appmodel = 0;
    int32_t blockflag = 0;
    int32_t indentity = 0;
    uint64_t creator = 0;
    uint64_t defaultgroup = 0;
    std::string zonename;
    std::string createtime;
    std::string zone_desc;
    std::string zone_img;
};

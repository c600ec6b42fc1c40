#pragma once

#include "app/ZoneRecord.h"

#include <string>
#include <vector>

// One named list of zones, read from the program-lists member of the same name.
struct ProgramList
{
    std::string name;
    std::vector<ZoneRecord> zones;
};

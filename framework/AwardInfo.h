#pragma once

#include <QString>

// What the award table holds for one award: its picture (a file name below the application's "award" folder)
// and the tool tip shown over it.
struct AwardInfo
{
    QString file;
    QString tooltip;
};

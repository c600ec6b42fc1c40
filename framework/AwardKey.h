#pragma once

#include <QString>

// An award is named by its id and its type, both decimal texts as the engine and the award file write them.
struct AwardKey
{
    QString id;
    QString type;
};

// Keys order by type, then by id, each read as a decimal number, so "07" and "7" name the same award.
// A text that is not a number counts as 0.
bool operator<(const AwardKey &left, const AwardKey &right);

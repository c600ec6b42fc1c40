#pragma once

#include "framework/AwardInfo.h"
#include "framework/AwardKey.h"

#include <QMap>
#include <QString>

#include <map>

class QIODevice;
class QXmlStreamReader;

// The string bundle (text key -> text) and the award table ((id, type) -> picture and tool tip), read once from
// the shipped XML files and looked up for the rest of the run.
class ResourceTables
{
public:
    // What a file holds: "String" elements or "Award" elements.
    enum Mode { StringMode = 0, AwardMode = 1 };

    // Reads the open device into the table that the mode names; any other mode reads nothing. True when the whole
    // file was read without an XML error; entries read before an error stay.
    bool load(QIODevice *device, int mode);

    // The text of the key, empty when the bundle has no such key.
    QString findString(const QString &key) const;

    // The award, both texts empty when the table has no such award.
    AwardInfo findAward(const QString &id, const QString &type) const;

private:
    void readString(QXmlStreamReader &reader);
    void readAward(QXmlStreamReader &reader);

    QMap<QString, QString> m_strings;
    std::map<AwardKey, AwardInfo> m_awards;
};

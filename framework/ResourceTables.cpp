/*
 * Fills two lookup tables from XML and answers queries from them. load() steps through the
 * document and offers each start element to the reader function of its mode, which ignores
 * elements of other names. Those functions move the same reader forward, so load() goes on behind
 * what they consumed. Both lookups return empty values for an unknown key.
 */
#include "framework/ResourceTables.h"

#include <QIODevice>
#include <QXmlStreamReader>

bool ResourceTables::load(QIODevice *device, int mode)
{
    QXmlStreamReader reader(device);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (mode == StringMode)
            readString(reader);
        else if (mode == AwardMode)
            readAward(reader);
    }
    return !reader.hasError();
}

void ResourceTables::readString(QXmlStreamReader &reader)
{
    if (reader.name() != QLatin1String("String"))
        return;
    const QString id = reader.attributes().value(QLatin1String("ID")).toString();
    if (id.isEmpty())
        return;
    const QString text = reader.readElementText().trimmed();
    // An element inside the text is an error; what was read of that text is not a whole value.
    if (reader.hasError())
        return;
    // A later string with the same ID replaces the earlier one, unlike an award.
    m_strings.insert(id, text);
}

void ResourceTables::readAward(QXmlStreamReader &reader)
{
    if (reader.name() != QLatin1String("Award"))
        return;
    const QXmlStreamAttributes attributes = reader.attributes();
    AwardKey key { attributes.value(QLatin1String("ID")).toString(),
        attributes.value(QLatin1String("TYPE")).toString() };
    if (key.id.isEmpty() || key.type.isEmpty())
        return;

    // Collected here and stored only at the closing tag, so an award cut short by an XML error
    // leaves no entry.
    AwardInfo info;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // readElementText() consumes the element up to its end tag, so the loop goes on with
            // what follows it. Of repeated elements the last one counts.
            if (reader.name() == QLatin1String("file"))
                info.file = reader.readElementText().trimmed();
            else if (reader.name() == QLatin1String("tooltip"))
                info.tooltip = reader.readElementText().trimmed();
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("Award")) {
            // The first award read under a key stays.
            m_awards.emplace(std::move(key), std::move(info));
            // Returning at the award's own end leaves the next award to load().
            return;
        }
    }
}

QString ResourceTables::findString(const QString &key) const
{
    return m_strings.value(key);
}

AwardInfo ResourceTables::findAward(const QString &id, const QString &type) const
{
    const auto found = m_awards.find(AwardKey { id, type });
    return found == m_awards.end() ? AwardInfo() : found->second;
}

/*
 * Writes a function call as XML and reads one back. On the way out the value's stored type picks
 * the element, and on the way in the element's name picks the type, so numbers do not keep their
 * type: an int 2 goes out as a number element and comes back as the double 2.0.
 */
#include "FlashInvoke.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ShockwaveFlashObjects {

QString FlashInvoke::toXml(const QString &name, const QVariantList &arguments)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("invoke"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("returntype"), QStringLiteral("xml"));
    if (!arguments.isEmpty()) {
        writer.writeStartElement(QStringLiteral("arguments"));
        for (const QVariant &value : arguments) {
            switch (value.userType()) {
            case QMetaType::Bool:
                writer.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                writer.writeTextElement(QStringLiteral("number"), value.toString());
                break;
            default:
                // An invalid or null value, or one whose type has no conversion to text, still
                // gets an element, so the arguments after it keep their positions.
                if (value.canConvert<QString>() && value.isValid() && !value.isNull())
                    writer.writeTextElement(QStringLiteral("string"), value.toString());
                else
                    writer.writeEmptyElement(QStringLiteral("null"));
                break;
            }
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return xml;
}

bool FlashInvoke::fromXml(const QString &xml, FlashInvoke *invoke)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("invoke"))
        return false;
    if (!reader.attributes().hasAttribute(QStringLiteral("name")))
        return false;
    // Filled apart from the caller's object, which therefore stays unchanged when the read fails.
    FlashInvoke read;
    read.name = reader.attributes().value(QStringLiteral("name")).toString();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("arguments")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            // Copied before the element's text is read, since that moves the reader on to the end
            // tag.
            const QString element = reader.name().toString();
            // By default the reader takes a child element as an error; here the text inside
            // children is joined into the argument's own.
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            read.argumentElements.append(element);
            if (element == QLatin1String("true") || element == QLatin1String("false"))
                read.arguments.append(element == QLatin1String("true"));
            else if (element == QLatin1String("number"))
                read.arguments.append(text.toDouble());
            else if (element == QLatin1String("null") || element == QLatin1String("undefined"))
                read.arguments.append(QVariant());
            else
                read.arguments.append(text);
        }
    }
    // Both loops end alike at a closing tag and at broken XML; this check tells the two apart.
    if (reader.hasError())
        return false;
    *invoke = read;
    return true;
}

} // namespace ShockwaveFlashObjects

#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ShockwaveFlashObjects {

// One function call between a host and its movie in the control's request form:
//   <invoke name="f" returntype="xml"><arguments><string>text</string><true/><number>2</number></arguments></invoke>
// Written by an XML writer and read by an XML reader, so names and texts holding quotes or "<" travel exactly.
struct FlashInvoke
{
    QString name;
    // The element name of each argument ("string", "number", "true", "false", "null", "undefined", or whatever
    // a movie sent) and its value: the text for "string" and unknown elements, a double for "number", a bool for
    // "true" and "false", an invalid QVariant for the rest.
    QStringList argumentElements;
    QVariantList arguments;

    // The request text; strings go as <string>, bools as <true/> or <false/>, numbers as <number>, anything else
    // invalid as <null/>. Without arguments there is no <arguments> element.
    static QString toXml(const QString &name, const QVariantList &arguments);
    // False when the text is not well-formed, its root is not invoke or it has no name.
    static bool fromXml(const QString &xml, FlashInvoke *invoke);
};

} // namespace ShockwaveFlashObjects

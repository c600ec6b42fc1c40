#pragma once

#include <QDomElement>
#include <QString>

// The widget library's XML tables (themes, text styles) are read the same way: a file whose root element has the
// table's tag, or nothing.
class ZelXmlFile
{
public:
    // The root element of the file at path when it opens, parses and has the tag rootTag; a null element otherwise.
    // The element keeps its document alive.
    static QDomElement rootElement(const QString &path, const QString &rootTag);
};

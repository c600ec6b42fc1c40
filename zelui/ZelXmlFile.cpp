/*
 * Opens and parses an XML table afresh on each call; open failure, malformed XML and a wrong root
 * tag all give the same null element.
 */
#include "zelui/ZelXmlFile.h"

#include <QDomDocument>
#include <QFile>

QDomElement ZelXmlFile::rootElement(const QString &path, const QString &rootTag)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomElement();
    QDomDocument document;
    if (!document.setContent(&file))
        return QDomElement();
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootTag)
        return QDomElement();
    return root;
}

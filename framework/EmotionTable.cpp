/*
 * Loads emoticons from an XML file into a list and answers shortcut questions from it. load()
 * turns each "emotion" child of the "config" root into an item, and the lookups then walk the list
 * from its start. File order therefore decides both which duplicate wins and which shortcut is
 * removed first.
 */
#include "framework/EmotionTable.h"

#include "zelui/ZelXmlFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDomElement>

namespace {

EmotionItem readItem(const QDomElement &emotion)
{
    EmotionItem item;
    // Fields may come in any order. A repeated tag overwrites the earlier one, an unknown tag is
    // skipped and an absent one leaves its default.
    for (QDomElement field = emotion.firstChildElement(); !field.isNull(); field = field.nextSiblingElement()) {
        const QString tag = field.tagName();
        if (tag == QLatin1String("id"))
            item.id = field.text().toUInt(); // 0 when it is not a number
        else if (tag == QLatin1String("desc"))
            item.desc = field.text();
        else if (tag == QLatin1String("tooltip"))
            item.tooltip = field.text();
        else if (tag == QLatin1String("file"))
            item.file = field.text();
        else if (tag == QLatin1String("shortcut"))
            item.shortcut = field.text();
    }
    return item;
}

} // namespace

void EmotionTable::load(const QString &path)
{
    // Cleared before the file is read, so a failed load does not leave the previous file's
    // emoticons.
    m_items.clear();

    const QDomElement root = ZelXmlFile::rootElement(path, QStringLiteral("config"));
    if (root.isNull())
        return;

    try {
        for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("emotion"))
                m_items.append(readItem(child));
        }
    } catch (...) {
        // The emoticons read so far stay usable.
        qDebug("prase emotion error");
    }
}

QString EmotionTable::fileByShortcut(const QString &text) const
{
    // An emoticon without a shortcut cannot be typed, so it never answers a lookup, not even of an empty text.
    if (text.isEmpty())
        return QString();
    for (const EmotionItem &item : m_items) {
        if (item.shortcut == text)
            return QCoreApplication::applicationDirPath() + QLatin1Char('/') + item.file;
    }
    return QString();
}

QString EmotionTable::removeShortcuts(const QString &text) const
{
    QString result = text;
    for (const EmotionItem &item : m_items) {
        // Each removal works on what the earlier ones left. With ":)" listed before ":))", the
        // text ":))" becomes ")", since the longer shortcut no longer matches.
        if (!item.shortcut.isEmpty())
            result.remove(item.shortcut, Qt::CaseSensitive);
    }
    return result;
}

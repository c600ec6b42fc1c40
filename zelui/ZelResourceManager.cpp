/*
 * Reads named text styles from XML into a hash and answers lookups from it, beside a theme object
 * that it creates and owns. Loading fills a separate table and swaps it in at the end, so a
 * rejected file leaves the old styles in use. Keys are stored in lower case and lookups lower
 * their argument to match.
 */
#include "zelui/ZelResourceManager.h"

#include "zelui/ZelTheme.h"
#include "zelui/ZelXmlFile.h"

ZelResourceManager::ZelResourceManager()
    : m_theme(new ZelTheme)
{ }

ZelResourceManager::~ZelResourceManager()
{
    // Deleting needs the full ZelTheme type, which the header only declares; hence the destructor
    // is defined here.
    delete m_theme;
}

bool ZelResourceManager::loadTextStyles(const QString &path)
{
    const QDomElement root = ZelXmlFile::rootElement(path, QStringLiteral("textstyles"));
    if (root.isNull())
        return false;

    QHash<QString, ZelTextStyle> styles;
    for (QDomElement e = root.firstChildElement(QStringLiteral("style")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("style"))) {
        const QString name = e.attribute(QStringLiteral("name")).trimmed().toLower();
        if (name.isEmpty())
            continue;
        ZelTextStyle style;
        const QString family = e.attribute(QStringLiteral("family"));
        if (!family.isEmpty())
            style.font.setFamily(family);
        bool ok = false;
        // A missing or non-numeric size leaves ok false, and 0 or 201 falls outside the range; in
        // each case the default font size stays.
        const int size = e.attribute(QStringLiteral("size")).toInt(&ok);
        if (ok && size > 0 && size <= 200)
            style.font.setPixelSize(size);
        style.font.setBold(e.attribute(QStringLiteral("bold")) == QLatin1String("1"));
        style.font.setItalic(e.attribute(QStringLiteral("italic")) == QLatin1String("1"));
        const QColor colour(e.attribute(QStringLiteral("color")));
        if (colour.isValid())
            style.color = colour;
        const QString align = e.attribute(QStringLiteral("align")).toLower();
        if (align == QLatin1String("center"))
            style.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        else if (align == QLatin1String("right"))
            style.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // A repeated name replaces the earlier style, also when only the case differs.
        styles.insert(name, style);
    }
    m_styles = styles;
    return true;
}

bool ZelResourceManager::hasTextStyle(const QString &name) const
{
    return m_styles.contains(name.toLower());
}

ZelTextStyle ZelResourceManager::textStyle(const QString &name) const
{
    return m_styles.value(name.toLower(), ZelTextStyle());
}

ZelResourceManager *GetResourceManager()
{
    // Built on the first call and destroyed at program exit.
    static ZelResourceManager manager;
    return &manager;
}

/*
 * Holds the skins read from a theme file and a copy of the one in use. Loading and both setters go
 * through select, which looks a name up in the list and copies the match. The setters then emit
 * skinChanged, while load changes the current skin without a signal.
 */
#include "zelui/ZelTheme.h"

#include "zelui/ZelXmlFile.h"

namespace {

void readColour(const QDomElement &element, const char *attribute, QColor &colour)
{
    const QColor read(element.attribute(QLatin1String(attribute)));
    if (read.isValid())
        colour = read;
}

} // namespace

ZelTheme::ZelTheme(QObject *parent)
    : QObject(parent)
{
    // Until a file is loaded the list is empty and the built-in colours serve under this name,
    // which is also the first one load looks for.
    m_current.name = QStringLiteral("green");
}

bool ZelTheme::load(const QString &path)
{
    const QDomElement root = ZelXmlFile::rootElement(path, QStringLiteral("theme"));
    if (root.isNull())
        return false;

    QList<ZelSkin> skins;
    for (QDomElement e = root.firstChildElement(QStringLiteral("skin")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("skin"))) {
        ZelSkin skin;
        skin.name = e.attribute(QStringLiteral("name")).trimmed();
        if (skin.name.isEmpty())
            continue;
        readColour(e, "title", skin.title);
        readColour(e, "caption", skin.caption);
        readColour(e, "border", skin.border);
        readColour(e, "background", skin.background);
        skins.append(skin);
    }
    if (skins.isEmpty())
        return false;

    // The list must be replaced before select runs, as select searches it. The current name is
    // tried first, to pick up its new colours, then the file's default, then the first skin.
    m_skins = skins;
    const QString current = m_current.name;
    if (!select(current) && !select(root.attribute(QStringLiteral("default"))))
        select(m_skins.first().name);
    return true;
}

void ZelTheme::setSkinName(const char16_t *name)
{
    if (name && select(QString::fromUtf16(name)))
        emit skinChanged(m_current.name);
}

void ZelTheme::applySkin(const char16_t *name, int value)
{
    if (name && select(QString::fromUtf16(name))) {
        // Stored before the signal, so receivers already find the new value.
        m_value = value;
        emit skinChanged(m_current.name);
    }
}

QStringList ZelTheme::skinNames() const
{
    QStringList names;
    for (const ZelSkin &skin : m_skins)
        names.append(skin.name);
    return names;
}

bool ZelTheme::select(const QString &name)
{
    for (const ZelSkin &skin : m_skins) {
        if (skin.name.compare(name, Qt::CaseInsensitive) == 0) {
            m_current = skin;
            return true;
        }
    }
    return false;
}

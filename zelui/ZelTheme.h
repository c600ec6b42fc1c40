#pragma once

#include "zelui/ZelSkin.h"

#include <QList>
#include <QObject>
#include <QString>

// The look of all windows: a set of named skins read from the theme file, one of them current.
//
// Theme file (UTF-8 XML):
//   <theme default="green">
//     <skin name="green" title="#2aa58f" caption="#ffffff" border="#1e8a76" background="#ffffff"/>
//     ...
//   </theme>
// Colours take any form QColor reads; a missing or unreadable colour keeps the built-in one.
class ZelTheme : public QObject
{
    Q_OBJECT

public:
    explicit ZelTheme(QObject *parent = nullptr);

    // Reads the theme file. A file that is missing or not a theme leaves the skins as they were and
    // returns false. The current skin stays when the file has it, else the file's default becomes current.
    bool load(const QString &path);

    // Switches every window to the named skin (case-insensitive). An unknown or null name changes nothing.
    void setSkinName(const char16_t *name);
    // The same, keeping the value that came with the request (the skin's variant).
    void applySkin(const char16_t *name, int value);

    QString skinName() const { return m_current.name; }
    int skinValue() const { return m_value; }
    const ZelSkin &skin() const { return m_current; }
    QStringList skinNames() const;

signals:
    void skinChanged(const QString &name);

private:
    bool select(const QString &name);

    QList<ZelSkin> m_skins;
    ZelSkin m_current;
    int m_value = 0;
};

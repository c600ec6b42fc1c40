#pragma once

#include "zelui/ZelTextStyle.h"

#include <QHash>
#include <QString>

class ZelTheme;

// The process-wide resources of the widget library: the named text styles and the theme.
//
// Text-style file (UTF-8 XML):
//   <textstyles>
//     <style name="usr.group" family="Sans Serif" size="12" bold="1" italic="0" color="#333333"
//            align="left"/>
//     ...
//   </textstyles>
// size is in pixels; align is one of left, center, right (always centred vertically).
class ZelResourceManager
{
public:
    ZelResourceManager();
    ~ZelResourceManager();
    ZelResourceManager(const ZelResourceManager &) = delete;
    ZelResourceManager &operator=(const ZelResourceManager &) = delete;

    // Reads the text styles. A file that is missing or not a style file keeps the styles already
    // loaded and returns false; otherwise the file's styles replace them.
    bool loadTextStyles(const QString &path);

    bool hasTextStyle(const QString &name) const;
    // The style of that name (case-insensitive), or the plain default style.
    ZelTextStyle textStyle(const QString &name) const;

    // The theme object; the manager always has one.
    ZelTheme *theme() const { return m_theme; }

private:
    QHash<QString, ZelTextStyle> m_styles; // by lower-case name
    ZelTheme *m_theme;
};

// The one resource manager of the process.
ZelResourceManager *GetResourceManager();

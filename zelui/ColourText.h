#pragma once

#include <QString>

// Colours written as "#rrggbb" are read the same way by the client and the web plug-ins (which link Qt only, so
// this is header-only).
struct ColourText
{
    int red = 0;
    int green = 0;
    int blue = 0;

    // Reads a "#rrggbb" text into *colour; false, and *colour untouched, unless the text is a "#" and six more
    // characters. Each pair is read up to its first character that is not a hexadecimal digit, so "#1g2233" gives
    // 1 for red.
    static bool read(const QString &text, ColourText *colour)
    {
        if (text.size() != 7 || text.at(0) != QLatin1Char('#'))
            return false;
        colour->red = pair(text, 1);
        colour->green = pair(text, 3);
        colour->blue = pair(text, 5);
        return true;
    }

private:
    static int pair(const QString &text, int from)
    {
        int value = 0;
        for (int i = from; i < from + 2; ++i) {
            const ushort u = text.at(i).unicode();
            int digit = 0;
            if (u >= '0' && u <= '9')
                digit = u - '0';
            else if (u >= 'a' && u <= 'f')
                digit = u - 'a' + 10;
            else if (u >= 'A' && u <= 'F')
                digit = u - 'A' + 10;
            else
                break;
            value = value * 16 + digit;
        }
        return value;
    }
};

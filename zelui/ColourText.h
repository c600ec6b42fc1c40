#pragma once

#include <QString>

// Colours written as "#rrggbb" are read the same way by the client and the web plug-ins (which link Qt only, so
// this is header-only): each pair is read up to its first character that is not a hexadecimal digit, so "#1g2233"
// gives 1 for red. The caller checks the text's length and leading "#".
inline int colourHexPair(const QString &text, int from)
{
    int value = 0;
    for (int i = from; i < from + 2 && i < text.size(); ++i) {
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

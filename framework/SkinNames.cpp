/*
 * A plain switch turns the skin number into its name; an unmatched number yields a null QString,
 * so isNull() holds too.
 */
#include "framework/SkinNames.h"

QString skinNameOf(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("green");
    case 2:
        return QStringLiteral("blue");
    case 3:
        return QStringLiteral("black");
    case 4:
        return QStringLiteral("brown");
    default:
        return QString();
    }
}

#include "framework/AwardKey.h"

namespace {

// Award ids come from the engine as unsigned 32-bit numbers, so read them wider than int.
qint64 decimalValue(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool operator<(const AwardKey &left, const AwardKey &right)
{
    const qint64 leftType = decimalValue(left.type);
    const qint64 rightType = decimalValue(right.type);
    if (leftType != rightType)
        return leftType < rightType;
    return decimalValue(left.id) < decimalValue(right.id);
}

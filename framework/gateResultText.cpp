#include "framework/gateResultText.h"

#include "engine/include/GateResultCodes.h"
#include "framework/GetString.h"

namespace {

// The code as the unsigned 32-bit number it is on the wire, in lower-case hexadecimal without prefix.
QString hexCode(int code)
{
    return QString::number(static_cast<quint32>(code), 16);
}

} // namespace

QString gateResultText(int code)
{
    if (code == GATE_RES_HEX_ONLY)
        return QStringLiteral("0x") + hexCode(code);
    for (const GateResultKey &entry : kGateResultKeys) {
        if (entry.code == code)
            return GetString(QString::fromLatin1(entry.key));
    }
    return GetString(QStringLiteral("IDS_UNDEFINED_ERROR")) + hexCode(code);
}

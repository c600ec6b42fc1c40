#pragma once

// What the room's chat page was told to show as information and warning lines (type 1 of "on_recv_msg"), in
// order: the page's calls must be recorded first.

#include "support/PageHarness.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

namespace roomtest {

inline QStringList chatTipLines(halvi::test::PageHarness &chat)
{
    QStringList lines;
    for (const QVariant &call : chat.calls(QStringLiteral("on_recv_msg"))) {
        const QVariantList args = call.toList();
        if (args.value(0).toString() != QLatin1String("1"))
            continue;
        const QByteArray json = QByteArray::fromPercentEncoding(args.value(1).toString().toLatin1());
        lines.append(QJsonDocument::fromJson(json).object().value(QStringLiteral("content")).toString());
    }
    return lines;
}

} // namespace roomtest

#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

namespace halvi::test {

// Checks a log written across a full disk: its next-to-last line is the gap mark (`gap`, whose capture `countGroup`
// is the number of lines missing and `cutGroup` is the words saying the line before it was cut), and every line sent
// while the disk was full is either whole before the mark or counted by it, never both. A cut line, which stands
// just before the mark, is counted only by the mark. The empty string when it holds, else what is wrong.
inline QString gapCountHolds(const QStringList &lines, const QRegularExpression &gap, int countGroup, int cutGroup,
    const std::function<bool(const QString &)> &wholeLineSent, int sent)
{
    if (lines.size() < 2)
        return QStringLiteral("no gap mark in %1 lines").arg(lines.size());
    const QRegularExpressionMatch marked = gap.match(lines.at(lines.size() - 2));
    if (!marked.hasMatch())
        return QStringLiteral("not the gap mark: ") + lines.at(lines.size() - 2);
    const bool cut = !marked.captured(cutGroup).isEmpty();
    int whole = 0;
    for (int i = 0; i < lines.size() - (cut ? 3 : 2); ++i) {
        if (wholeLineSent(lines.at(i)))
            ++whole;
    }
    const int missing = marked.captured(countGroup).toInt();
    if (missing > 0 && whole + missing == sent)
        return QString();
    return QStringLiteral("%1 whole, %2 missing of %3 sent").arg(whole).arg(missing).arg(sent);
}

} // namespace halvi::test

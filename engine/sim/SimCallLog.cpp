#include "engine/sim/SimCallLog.h"

#include "platform/text/LogText.h"

#include <cstdlib>
#include <cstring>

namespace zelsim {

namespace {
// A chat line's body (511 units at most) shows whole, so that a test reads all that a line sent.
constexpr int kShownUnits = 512;

// The units of the text before its zero, looked for in the first `limit` units only.
int unitsBeforeZero(const char16_t *text, int limit)
{
    int units = 0;
    while (units < limit && text[units] != 0)
        ++units;
    return units;
}
} // namespace

QString quoted(const QString &text)
{
    // Written by the rule of every log line; the quote that ends the text is the one quote left bare.
    QString shown = LogText::escaped(text.left(kShownUnits)).replace(QLatin1Char('"'), QLatin1String("\\\""));
    if (text.size() > kShownUnits)
        shown += QStringLiteral("...");
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString text16(const char16_t *text, int units)
{
    if (!text)
        return QStringLiteral("null");
    // Only what can be shown is read; the caller's length is trusted no further than that.
    if (units < 0)
        units = unitsBeforeZero(text, kShownUnits + 1);
    return quoted(QString::fromUtf16(text, qMin(units, kShownUnits + 1)));
}

QString text16In(const char16_t *buffer, int bufferUnits)
{
    if (!buffer)
        return text16(nullptr);
    return text16(buffer, unitsBeforeZero(buffer, qBound(0, bufferUnits, kShownUnits + 1)));
}

QString text8(const char *text, int bytes)
{
    if (!text)
        return QStringLiteral("null");
    if (bytes < 0)
        bytes = int(strnlen(text, 4 * kShownUnits + 1));
    return quoted(QString::fromUtf8(text, qMin(bytes, 4 * kShownUnits + 1)));
}

QString secret()
{
    return QStringLiteral("***");
}

QString pointer(const void *p)
{
    return p ? QStringLiteral("ptr") : QStringLiteral("null");
}

SimCallLog::SimCallLog(int limit)
    : m_limit(limit)
{
    const char *path = std::getenv(kFileVariable);
    // "e": the client's child programs do not inherit the file.
    if (path && *path)
        m_file = std::fopen(path, "ae");
}

SimCallLog::~SimCallLog()
{
    if (m_file)
        std::fclose(m_file);
}

void SimCallLog::append(const QString &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
    while (int(m_lines.size()) > m_limit)
        m_lines.pop_front();
    writeLocked(line);
}

void SimCallLog::appendToFile(const QString &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    writeLocked(line);
}

void SimCallLog::writeLocked(const QString &line)
{
    if (!m_file)
        return;
    // Flushed per line: a reader sees every call made so far, and a killed client loses none.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file);
    std::fflush(m_file);
}

QStringList SimCallLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList list;
    list.reserve(int(m_lines.size()));
    for (const QString &line : m_lines)
        list.append(line);
    return list;
}

void SimCallLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

} // namespace zelsim

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <type_traits>

namespace zelsim {

// Argument texts of the call log: numbers in decimal, texts quoted (cut to a readable length, written by the rule
// of every log line, LogText, so that every call stays one line and reads back as it was, and a quote as \"),
// secrets (passwords, cookies, sign-on tickets) never shown.
template <typename T> QString num(T value)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    if constexpr (std::is_same<T, bool>::value)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_floating_point<T>::value)
        return QString::number(double(value));
    else if constexpr (std::is_signed<T>::value)
        return QString::number(qlonglong(value));
    else
        return QString::number(qulonglong(value));
}
QString quoted(const QString &text);
// A UTF-16 text given as pointer and, optionally, length in units (-1: up to its zero); null shows as null.
QString text16(const char16_t *text, int units = -1);
// A zero-terminated UTF-16 text in a buffer of bufferUnits units, as a call that names its buffer gives it: read up
// to its zero, and never past the buffer when it holds none.
QString text16In(const char16_t *buffer, int bufferUnits);
// An 8-bit text (UTF-8) given as pointer and, optionally, length in bytes.
QString text8(const char *text, int bytes = -1);
QString secret();
// A record or buffer passed by pointer: only whether it is there.
QString pointer(const void *p);

// The log of every engine call, in call order, across the three engine objects. Holds the most recent
// calls only, so a long run cannot grow it without bound. Safe to use from any thread.
//
// A test that runs the client as its own process cannot reach the log through the test control; when the
// environment variable HALVI_SIM_CALL_LOG names a file, every line is also appended there, one line per
// call, as it is logged. Clearing the log leaves the file as it is.
class SimCallLog
{
public:
    static constexpr const char *kFileVariable = "HALVI_SIM_CALL_LOG";

    explicit SimCallLog(int limit);
    ~SimCallLog();
    SimCallLog(const SimCallLog &) = delete;
    SimCallLog &operator=(const SimCallLog &) = delete;

    void append(const QString &line);
    // A line for the file only (the notices the engine hands over, when its own world was read), so the
    // in-process log stays a log of calls.
    void appendToFile(const QString &line);
    QStringList entries() const;
    void clear();

private:
    const int m_limit;
    mutable std::mutex m_mutex;
    std::deque<QString> m_lines;
    void writeLocked(const QString &line);

    std::FILE *m_file = nullptr;
};

} // namespace zelsim

#pragma once

// The helper programs' side of ReportingProcess: one report line on stdout, sent at once.

#include <QByteArray>

#include <cstdio>

inline void reportLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

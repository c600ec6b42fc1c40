#pragma once

#include <QTimer>

namespace halvi::test {

// Counts the GUI thread's turns with a timer due every millisecond: while work runs on a worker the count keeps
// growing, while the GUI thread is stuck it does not.
class GuiTurns
{
public:
    GuiTurns()
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { ++m_count; });
        m_ticks.start(1);
    }

    int count() const { return m_count; }

private:
    QTimer m_ticks;
    int m_count = 0;
};

} // namespace halvi::test

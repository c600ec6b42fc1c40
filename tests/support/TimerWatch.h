#pragma once

#include <QObject>
#include <QPointer>

namespace halvi::test {

// Watches the timers of one object: how many timer events it has received since the watch began, and which
// of its timers are still running. A test that checks nothing more happens waits for the object's timers
// to have run or stopped, not for a length of time.
class TimerWatch : public QObject
{
public:
    explicit TimerWatch(QObject *target);
    ~TimerWatch() override;

    int fired() const { return m_fired; }
    // Whether any timer of the object is running (with the given interval in milliseconds; any when < 0).
    bool running(int intervalMs = -1) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QObject> m_target;
    int m_fired = 0;
};

} // namespace halvi::test

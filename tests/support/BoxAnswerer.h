#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace halvi::test {

// Answers every message box that comes up while it lives, as a user would once its page shows it (OK or
// close), also while a blocking box runs its own event loop, and keeps the texts. Other top-level windows
// may be answered too: the hook is offered each new visible window that is no message box and says whether
// it answered it.
class BoxAnswerer : public QObject
{
public:
    using OtherWindow = std::function<bool(QWidget *)>;

    explicit BoxAnswerer(bool ok, OtherWindow other = {});

    bool answered() const { return !texts.isEmpty(); }

    QStringList texts; // the texts of the answered boxes, oldest first

private:
    void poll();

    bool m_ok;
    OtherWindow m_other;
    QTimer m_poll;
    QList<QPointer<QWidget>> m_seen;
};

} // namespace halvi::test

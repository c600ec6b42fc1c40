#pragma once

#include <QObject>
#include <QTimer>

class QScreen;

// Tells when the screens have stopped changing. One change of the monitors comes as a burst of signals over some
// milliseconds (a screen moves, its area empties, another is added, the areas are given again); what places
// windows by the screens waits for the burst to end rather than acting on a state in the middle of it. One for the
// application, made on first use; GUI thread only.
class ScreenChanges : public QObject
{
    Q_OBJECT

public:
    // How long the screens stay as they are before they count as settled.
    static constexpr int kSettleMs = 300;

    static ScreenChanges *instance();

signals:
    // The screens have changed and then stayed as they are for kSettleMs.
    void settled();

private:
    explicit ScreenChanges(QObject *parent);
    void watch(QScreen *screen);

    QTimer m_quiet;
};

#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

// A dialog's wait for the engine's answers to what its OK or Apply sent. The dialog counts the calls the engine
// took, hands on each answer as it comes and learns once, when the last one is in, whether all were accepted; a
// call the engine did not take counts as refused at once. While it waits a second press sends nothing, and a
// wait that no answer ends gives up after a while, so the dialog never stays stuck.
class EngineAnswerWait : public QObject
{
    Q_OBJECT

public:
    // The result of the whole wait: 0 when every answer was an acceptance, else the first refusal's gate code
    // (TIME_OUT when the answers did not come).
    using Finish = std::function<void(int32_t result)>;

    // How long the answers are waited for, in milliseconds (through the application's clock).
    static constexpr int kTimeoutMs = 15000;

    explicit EngineAnswerWait(QObject *parent = nullptr);

    // Starts counting calls; false (and nothing starts) while answers are still awaited.
    bool begin();
    // One call was made: taken, an answer will come; not taken, it is refused with the operate-error code.
    void sent(bool taken);
    // The calls are made: finish is called once their answers are in, at once when none is awaited.
    void end(Finish finish);
    // An awaited answer came with its result; nothing when none is awaited.
    void answer(int32_t result);

    bool isWaiting() const { return m_counting || m_pending > 0; }
    // Told true when answers start to be awaited and false when the wait ends, so the dialog can show it.
    void onBusy(std::function<void(bool)> busy) { m_busy = std::move(busy); }

private:
    void finish(int32_t result);

    bool m_counting = false;
    int m_pending = 0;
    int32_t m_result = 0;
    Finish m_finish;
    std::function<void(bool)> m_busy;
    bool m_shownBusy = false;
    QTimer m_timer;
};

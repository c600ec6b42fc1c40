#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>

class QWidget;

// A dialog's wait for the engine's answers to what one press of its OK or Apply sent. The dialog counts the calls
// the engine took, hands on each answer as it comes and learns once, when the last one is in, whether all were
// accepted; a call the engine did not take counts as refused at once. While it waits a second press sends nothing,
// and a wait that no answer ends gives up after a while, so the dialog never stays stuck.
//
// A press's answers are its own. Each call may carry a key, what its answer names of it (a property, a room id);
// an answer goes to the oldest call still unanswered that has its key, or, when it names nothing (a refusal that
// only names the group), to the oldest call still unanswered. Beyond that the engine's notices do not tell two
// presses apart, and the engine answers calls in the order it took them: so the answers of a press whose wait
// ended first (it timed out, or the dialog closed) are still its own when they come, and not the next press's.
// Once they are all in, the press's late finish is told, so that the dialog can say what became of it.
class EngineAnswerWait : public QObject
{
    Q_OBJECT

public:
    // The result of a press: 0 when every answer was an acceptance, else the first refusal's gate code (TIME_OUT
    // when the answers did not come in time).
    using Finish = std::function<void(int32_t result)>;

    // How long the answers are waited for, in milliseconds (through the application's clock).
    static constexpr int kTimeoutMs = 15000;
    // The key of a call whose answer names nothing of it, and of an answer that names nothing of its call.
    static constexpr uint64_t kNoKey = 0;
    // How many presses whose wait ended are still listened to; the oldest is forgotten beyond, so that a dialog
    // whose answers got lost does not gather them without end.
    static constexpr int kMaxLatePresses = 8;

    explicit EngineAnswerWait(QObject *parent = nullptr);

    // Starts counting the calls of a press; false (and nothing starts) while answers are still awaited.
    bool begin();
    // One call was made: taken, an answer will come (naming the key); not taken, it is refused with the
    // operate-error code.
    void sent(bool taken, uint64_t key = kNoKey);
    // The calls are made: finish is called once their answers are in, at once when none is awaited, or with
    // TIME_OUT when they did not come in time. late is called when the answers of the press come after its wait
    // ended (time-out, or the window closed), once the last one is in.
    void end(Finish finish, Finish late = nullptr);
    // An answer came with its result, naming the key of its call (kNoKey: it names none); false when no call of a
    // press, waited for or late, awaited it.
    bool answer(int32_t result, uint64_t key = kNoKey);
    // The press waited for ends without its finish: its answers, when they come, go to its late finish.
    void stop();
    // The wait stops (stop) when the window is closed, by a button or by the program; a window minimised goes on
    // waiting.
    void endWith(QWidget *window);

    bool isWaiting() const { return m_counting || (!m_presses.isEmpty() && m_presses.last().waited); }
    // Told true when answers start to be awaited and false when the wait ends, so the dialog can show it.
    void onBusy(std::function<void(bool)> busy) { m_busy = std::move(busy); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Press
    {
        QList<uint64_t> calls; // the keys of the calls not answered yet, oldest first
        int32_t result = 0;
        bool waited = true; // false once its wait ended before its answers
        Finish finish;
        Finish late;
    };

    // The press waited for ends: its finish is called with the result (late ones go on listening).
    void finishWaited(int32_t result);
    void showBusy(bool busy);

    bool m_counting = false;
    QList<Press> m_presses; // oldest first; only the last may be waited for
    std::function<void(bool)> m_busy;
    bool m_shownBusy = false;
    QTimer m_timer;
    QPointer<QWidget> m_window;
};

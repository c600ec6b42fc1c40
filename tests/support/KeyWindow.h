#pragma once

#include <QWidget>

#include <memory>

class QKeyEvent;
class QWindow;

namespace halvi::test {

// A shown, active window of the application whose one child has the keyboard focus: the place where suites
// type keys (KeyStrokes). The child counts the keys it is given and lets them go on to the window.
class KeyWindow
{
public:
    class Sink : public QWidget
    {
    public:
        explicit Sink(QWidget *parent);
        int presses = 0;
        int releases = 0;

    protected:
        void keyPressEvent(QKeyEvent *event) override;
        void keyReleaseEvent(QKeyEvent *event) override;
    };

    KeyWindow();
    ~KeyWindow();

    // Shows the window and focuses the child; false when the window did not become active or the child did
    // not get the focus.
    bool open();
    QWindow *handle() const;
    const Sink &sink() const { return *m_sink; }

private:
    std::unique_ptr<QWidget> m_window;
    Sink *m_sink = nullptr;
};

} // namespace halvi::test

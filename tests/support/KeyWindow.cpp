/*
 * Builds a window with one focusable child that counts its key events. open() must succeed before
 * keys are typed, since it brings the window up and gives the child the focus.
 */
#include "KeyWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QtTest>

namespace halvi::test {

KeyWindow::Sink::Sink(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void KeyWindow::Sink::keyPressEvent(QKeyEvent *event)
{
    ++presses;
    // An ignored key event goes on to the parent widget.
    event->ignore();
}

void KeyWindow::Sink::keyReleaseEvent(QKeyEvent *event)
{
    ++releases;
    event->ignore();
}

KeyWindow::KeyWindow()
    : m_window(std::make_unique<QWidget>())
{
    m_window->resize(200, 100);
    m_sink = new Sink(m_window.get());
}

KeyWindow::~KeyWindow() = default;

bool KeyWindow::open()
{
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        return false;
    // hasFocus() is true only in an active window, hence the wait before this.
    m_sink->setFocus();
    return QTest::qWaitFor([this] { return m_sink->hasFocus(); });
}

QWindow *KeyWindow::handle() const
{
    return m_window->windowHandle();
}

} // namespace halvi::test

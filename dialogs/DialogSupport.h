#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QWidget;
class EngineAnswerWait;
class basic_logic;

// What every room dialog does the same way: close the window of its registry name, show a failure, call its
// page, read the own user.
namespace dialogs {

// Closes (hides) the window registered under the name, and the boxes still open over it, which would otherwise
// stand over a hidden window; nothing when none is.
void closeRegisteredWnd(const QString &name);
// Closes the message boxes open over the window (those whose parent it is); nothing for a null window.
void closeBoxesOver(QWidget *window);
// A failure box over the dialog: tips kind 2, not waiting, 318 x 143, default caption and buttons; over the main
// window when the dialog is hidden.
void showFailureBox(QWidget *parent, const QString &text);
// Evaluates the script in the page object's page; invalid without a view or when the script fails.
QVariant evalPage(const basic_logic &logic, const QString &script);
// The same call for a caller that reads the page's fields: they are handed over once the call is made, at once
// from the page's own buttons, after the page's load otherwise; never once the page object is gone.
void askPage(basic_logic &logic, const QString &script, std::function<void(const QVariantMap &)> answer);
// The end of a dialog's wait for the engine's answers: a refusal (or a lost answer) keeps the dialog open, with
// a box over it that says why (the refusal text when given, else the result's); an acceptance closes it when its
// OK asked for that.
void finishSave(const QString &name, int32_t result, bool thenClose, const QString &refusal = QString());
// The answers of a press that came after its wait ended (it timed out, or the dialog was closed): the time-out's
// box over the dialog is no longer true and goes; an acceptance closes the dialog when its OK asked for that and is
// told as done, a refusal is told with its reason; the box names the dialog in its caption. It stands over the
// dialog while that is on the screen, else over the main window: never over a hidden window.
void finishLate(const QString &name, int32_t result, bool thenClose);
// The page of the logic shows the wait: its OK and Apply take no press while the engine's answer is awaited. The
// wait ends with the page's window: closed while an answer is awaited, the press's answers go to its late finish.
void showWaitOnPage(EngineAnswerWait &wait, const basic_logic &logic);
// "name("value")": a call with one string argument made safe for the script text.
QString scriptCall(const QString &function, const QString &value);

} // namespace dialogs

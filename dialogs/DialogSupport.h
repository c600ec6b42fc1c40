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

// Closes (hides) the window registered under the name; nothing when none is.
void closeRegisteredWnd(const QString &name);
// A failure box over the dialog: tips kind 2, not waiting, 318 x 143, default caption and buttons.
void showFailureBox(QWidget *parent, const QString &text);
// Evaluates the script in the page object's page; invalid without a view or when the script fails.
QVariant evalPage(const basic_logic &logic, const QString &script);
// The same call for a caller that reads the page's fields: they are handed over once the call is made, at once
// from the page's own buttons, after the page's load otherwise; never once the page object is gone.
void askPage(basic_logic &logic, const QString &script, std::function<void(const QVariantMap &)> answer);
// The end of a dialog's wait for the engine's answers: a refusal (or a lost answer) keeps the dialog open, with
// a box over it that says why; an acceptance closes it when its OK asked for that.
void finishSave(const QString &name, int32_t result, bool thenClose);
// The page of the logic shows the wait: its OK and Apply take no press while the engine's answer is awaited.
void showWaitOnPage(EngineAnswerWait &wait, const basic_logic &logic);
// "name("value")": a call with one string argument made safe for the script text.
QString scriptCall(const QString &function, const QString &value);

} // namespace dialogs

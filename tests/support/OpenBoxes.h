#pragma once

#include "framework/tipsWidget.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace halvi::test {

// Lets everything the windows have already asked for happen: queued calls, shows and closes, deferred
// deletes. What a test checks did not happen after a direct call has had its chance once this returns.
void settleWindows();
// The message boxes on screen, oldest first.
QList<tipsWidget *> openBoxes();
// The text a box shows, once its page has read it; a null text when the page never did.
QString boxText(tipsWidget *box);
// The texts of the message boxes on screen, oldest first.
QStringList boxTexts();
// Waits until exactly one box is open and its page has read what to show; null when that did not happen.
tipsWidget *waitForBox(int timeoutMs = 5000);
// Closes every message box, shown or not, and lets the closed ones go.
void closeBoxes();

} // namespace halvi::test

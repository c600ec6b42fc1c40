#pragma once

// Answers the windows the main window blocks on, for the suites of the main window.

#include "shell/small/exittipWidget.h"
#include "support/BoxAnswerer.h"

// Answers the blocking windows the main window opens, as the user would, once each is up: message boxes
// through their page (OK or close), the exit tip through its choice slots. Keeps what was asked: the
// texts of the boxes and how many exit tips were shown.
class Answerer : public halvi::test::BoxAnswerer
{
public:
    // tipOption < 0 cancels the exit tip.
    Answerer(bool boxOk, int tipOption = -1)
        : BoxAnswerer(boxOk, [this, tipOption](QWidget *widget) {
            auto *tip = qobject_cast<exittipWidget *>(widget);
            if (!tip)
                return false;
            ++tips;
            if (tipOption < 0)
                tip->btn_cancel();
            else
                tip->btn_apply(uint(tipOption), false);
            return true;
        })
    { }

    int tips = 0; // how many exit tips were shown
};

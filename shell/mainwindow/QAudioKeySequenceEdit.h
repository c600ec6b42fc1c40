#pragma once

#include "zelui/UIKeySequenceEdit.h"

// The talk-key editor: it holds one key combination, the last one pressed. A press of a modifier alone
// (Ctrl, Shift, Alt, Meta) changes nothing: the combination is complete only once its key comes.
class QAudioKeySequenceEdit : public UIKeySequenceEdit
{
    Q_OBJECT

public:
    explicit QAudioKeySequenceEdit(QWidget *parent = nullptr);

    // The combination a key event stands for: the key with its Shift, Ctrl, Alt, Meta and keypad modifiers,
    // Shift kept even where it only selects the key's character (Shift+1 is Shift with "!"). 0 for a
    // modifier key alone or an unknown key.
    static int combinationOf(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

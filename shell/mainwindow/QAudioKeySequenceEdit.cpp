#include "shell/mainwindow/QAudioKeySequenceEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

QAudioKeySequenceEdit::QAudioKeySequenceEdit(QWidget *parent)
    : UIKeySequenceEdit(parent)
{ }

int QAudioKeySequenceEdit::combinationOf(const QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return 0;
    default:
        break;
    }
    const Qt::KeyboardModifiers kept
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier;
    return key | int(event->modifiers() & kept);
}

bool QAudioKeySequenceEdit::event(QEvent *event)
{
    // Tab and Shift+Tab are talk keys like any other here, not a move to the next control.
    if (event->type() == QEvent::KeyPress) {
        auto *press = static_cast<QKeyEvent *>(event);
        if (press->key() == Qt::Key_Tab || press->key() == Qt::Key_Backtab) {
            keyPressEvent(press);
            return true;
        }
    }
    return UIKeySequenceEdit::event(event);
}

void QAudioKeySequenceEdit::keyPressEvent(QKeyEvent *event)
{
    // The base editor would gather up to four combinations and drop Shift and the keypad from some keys;
    // this one keeps exactly the last combination, as the talk key is one combination.
    event->accept();
    const int combination = combinationOf(event);
    if (combination == 0)
        return;
    if (!keySequence().isEmpty())
        clear();
    setKeySequence(QKeySequence(combination));
}

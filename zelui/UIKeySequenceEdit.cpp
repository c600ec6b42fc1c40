/*
 * Passes the parent on and leaves all behaviour to QKeySequenceEdit.
 */
#include "zelui/UIKeySequenceEdit.h"

UIKeySequenceEdit::UIKeySequenceEdit(QWidget *parent)
    : QKeySequenceEdit(parent)
{ }

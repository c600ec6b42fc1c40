/*
 * Sets up a QLineEdit whose frame is switched off.
 */
#include "zelui/UILineEdit.h"

UILineEdit::UILineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
}

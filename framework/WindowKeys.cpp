/*
 * Accepting the key event keeps Qt from passing it on to the parent widget; other keys leave the
 * event untouched.
 */
#include "framework/WindowKeys.h"

#include <QKeyEvent>

bool WindowKeys::takeDialogKeys(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}

/*
 * Passes on the QObject parent; the argument list starts empty.
 */
#include "framework/PageCallArgs.h"

PageCallArgs::PageCallArgs(QObject *parent)
    : QObject(parent)
{ }

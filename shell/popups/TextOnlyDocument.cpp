/*
 * Overrides the hook QTextDocument fetches resources through, returning an invalid variant.
 */
#include "shell/popups/TextOnlyDocument.h"

TextOnlyDocument::TextOnlyDocument(QObject *parent)
    : QTextDocument(parent)
{ }

QVariant TextOnlyDocument::loadResource(int, const QUrl &)
{
    return QVariant();
}

#include "plugins/textbox/ZelBrower.h"

#include <QMimeData>
#include <QTextCursor>

ZelBrower::ZelBrower(QWidget *parent)
    : QTextBrowser(parent)
{
    document()->setUndoRedoEnabled(true);
}

bool ZelBrower::canInsertFromMimeData(const QMimeData *source) const
{
    return QTextBrowser::canInsertFromMimeData(source);
}

void ZelBrower::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    // Emoticons copied within the client carry their pictures from its emoticon folder.
    if (source->html().contains(QLatin1String("webres/images/def"))) {
        QTextBrowser::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    textCursor().insertText(text);
}

/*
 * Filters what reaches the text editor by key and by paste. m_sendMode decides both whether Return
 * is typed or signalled and whether pasted line breaks survive.
 */
#include "zelui/UIRichEditCtrl.h"

#include <QKeyEvent>
#include <QMimeData>

UIRichEditCtrl::UIRichEditCtrl(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

void UIRichEditCtrl::keyPressEvent(QKeyEvent *event)
{
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (lineBreak && m_sendMode == 0) {
        event->accept();
        emit sendKeyPressed();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool UIRichEditCtrl::canInsertFromMimeData(const QMimeData *source) const
{
    return source && (source->hasText() || source->hasHtml());
}

void UIRichEditCtrl::insertFromMimeData(const QMimeData *source)
{
    if (!source)
        return;
    // Tested before the plain text, since a clip can offer both and the text branch would lose the
    // pictures.
    if (source->hasHtml() && source->html().contains(QLatin1String("<img"), Qt::CaseInsensitive)) {
        emit richContentPasted(source->html());
        return;
    }
    if (!source->hasText())
        return;
    QString text = source->text();
    // In this mode a pasted "a", CR, LF, "b" becomes "ab", with no space put in.
    if (m_sendMode == 0) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
    }
    textCursor().insertText(text);
}

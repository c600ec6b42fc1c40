/*
 * Wraps a UIRichEditCtrl in a box that limits its text, fits its own height to it and expands room
 * links for sending. The editor's document holds only what is shown; m_links maps each link's
 * shown text to its markup, and text() puts the markup in. Document signals drive the rest: a
 * content change leads to the cut and to the script signal, a size change to fitHeight(). The
 * length limit is measured on text(), so the link map must be up to date before the document
 * changes.
 */
#include "zelui/UIRichEdit.h"

#include "zelui/InsertedTextCut.h"
#include "zelui/TextEscapes.h"
#include "zelui/UIRichEditCtrl.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

UIRichEdit::UIRichEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new UIRichEditCtrl(this))
{
    m_edit->setObjectName(QStringLiteral("richedit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setAttribute(Qt::WA_StyledBackground);

    // Until font synchronisation is switched on the editor keeps a font of its own.
    keepOwnFont();

    connect(m_edit->document(), &QTextDocument::contentsChange, this, &UIRichEdit::onContentsChange);
    connect(m_edit->document(), &QTextDocument::contentsChanged, this,
        [this] { emit envalue(QStringLiteral("on_textchanged()")); });
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &UIRichEdit::fitHeight);
    connect(m_edit, &UIRichEditCtrl::richContentPasted, this, &UIRichEdit::insert_content_richedit);
    connect(m_edit, &UIRichEditCtrl::sendKeyPressed, this, &UIRichEdit::sendRequested);
    // The keyboard given to the box (its page asks for it after a click on a send button) goes to the editor.
    setFocusProxy(m_edit);
}

void UIRichEdit::set_send_mode(int mode)
{
    m_edit->setSendMode(mode);
}

QTextEdit *UIRichEdit::get_editctrl() const
{
    return m_edit;
}

void UIRichEdit::set_height_rang(int minHeight, int maxHeight)
{
    // Straightens odd arguments, so (-5, 40) becomes 0 to 40 and (80, 40) becomes 80 to 80.
    // std::clamp in fitHeight() needs the lower bound not to exceed the upper.
    m_minHeight = std::max(0, minHeight);
    m_maxHeight = std::max(m_minHeight, maxHeight);
    setMinimumHeight(m_minHeight);
    setMaximumHeight(m_maxHeight);
    fitHeight();
}

void UIRichEdit::syn_font(bool on)
{
    m_synFont = on;
    if (on)
        applyFont();
    else
        keepOwnFont();
}

void UIRichEdit::set_text_colour(const QColor &colour)
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, colour);
    m_edit->setPalette(palette);
}

void UIRichEdit::limit_text(int maxLength)
{
    m_limit = maxLength;
    // While this is set, onContentsChange() ignores the changes the cut itself makes, which would
    // otherwise start another cut inside this one.
    m_cutting = true;
    // characterCount() includes the document's final paragraph separator, hence the minus one:
    // five typed characters count as six.
    cutInsertedBeyond(
        m_edit->document(), 0, m_edit->document()->characterCount() - 1, m_limit, [this] { return text().size(); });
    m_cutting = false;
}

QString UIRichEdit::text() const
{
    QString content = m_edit->toPlainText();
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
        content.replace(it.key(), it.value());
    return content;
}

void UIRichEdit::set_text(const QString &text)
{
    // After a non-empty text the links stay known, so a shown link text within it is still sent as
    // markup.
    if (text.isEmpty())
        m_links.clear();
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

void UIRichEdit::insert_hyperlink(const QString &name, const QString &, const QVariant &data)
{
    QString shownName = name;
    shownName.remove(QLatin1Char('\t'));
    shownName.remove(QLatin1Char(' '));
    shownName.remove(QChar(0x3000));
    const QString shown = QStringLiteral(">>房间【%1】").arg(shownName);
    // Both values go in through one arg() call, so a %1 inside the name is not replaced. Escaping
    // makes each angle bracket four characters long, which counts towards the limit. Data that
    // holds no number gives the id 0.
    const QString markup = QStringLiteral("<a gid=\"%1\" type=\"jump\" href=\"ghop\">%2</a> ")
                               .arg(QString::number(data.toULongLong()), escapeAngleBrackets(shown));
    // A link goes in whole or not at all: a part of one would be sent as plain text.
    if (m_limit > 0 && text().size() + markup.size() > m_limit)
        return;
    // Must come before the insertion: inserting runs onContentsChange(), whose length check has to
    // see this link as its markup already.
    m_links.insert(shown, markup);
    m_edit->textCursor().insertText(shown);
    m_edit->setFocus(Qt::OtherFocusReason);
}

void UIRichEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange && m_synFont)
        applyFont();
    QWidget::changeEvent(event);
}

void UIRichEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wrapping at the new width can change the document's height, which then reaches fitHeight()
    // through documentSizeChanged.
    m_edit->document()->setTextWidth(m_edit->viewport()->width());
}

void UIRichEdit::onContentsChange(int position, int, int added)
{
    if (m_cutting)
        return;
    // The limit is on what the box sends, where a room link stands as its markup: what is shown is all sent.
    m_cutting = true;
    cutInsertedBeyond(m_edit->document(), position, added, m_limit, [this] { return text().size(); });
    m_cutting = false;
}

void UIRichEdit::fitHeight()
{
    // With the default range nothing is fitted, and the height stays as the box's owner set it.
    if (m_minHeight <= 0 && m_maxHeight == QWIDGETSIZE_MAX)
        return;
    const int margins = m_edit->frameWidth() * 2 + contentsMargins().top() + contentsMargins().bottom();
    const int wanted = static_cast<int>(m_edit->document()->size().height()) + margins;
    // With a range of 30 to 90, a wanted height of 50 is taken as it is and 200 becomes 90.
    // Resizing only on a difference keeps resize and fit from calling each other without end.
    const int h = std::clamp(wanted, m_minHeight, m_maxHeight);
    if (h != height())
        resize(width(), h);
}

void UIRichEdit::keepOwnFont()
{
    // Marking every property as set stops the box's font from reaching the editor.
    QFont own = m_edit->font();
    own.resolve(QFont::AllPropertiesResolved);
    m_edit->setFont(own);
}

void UIRichEdit::applyFont()
{
    // The font goes to three places: the editor, the document's default for text without a font of
    // its own, and the format at the cursor, which newly typed text takes.
    m_edit->setFont(font());
    m_edit->document()->setDefaultFont(font());
    QTextCharFormat format;
    format.setFont(font());
    m_edit->mergeCurrentCharFormat(format);
}

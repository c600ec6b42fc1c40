/*
 * Builds a window of fixed size around a read-only text field that is filled once, from the
 * constructor's text.
 */
#include "shell/small/sysinfoWidget.h"

#include "framework/GetString.h"
#include "framework/PageDialog.h"
#include "shell/popups/TextOnlyDocument.h"

#include <QTextEdit>
#include <QTextOption>

sysinfoWidget::sysinfoWidget(const QString &text, QWidget *parent)
    : SelfWnd(parent)
{
    // The page-window frame, with a text field where the others have their page.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Form"));
    setWindowFlags(Qt::WindowFlags(PageDialog::kDialog));
    build();
    initQss(PageDialog::styleSheetPath());
    setCapital(GetString(QStringLiteral("IDS_SYSINFO")));
    setMinimumSize(568, 384);
    setMaximumSize(568, 384);

    m_text = new QTextEdit(this);
    auto *document = new TextOnlyDocument(m_text);
    QTextOption option = document->defaultTextOption();
    option.setAlignment(Qt::AlignLeft);
    document->setDefaultTextOption(option);
    // The document goes in before the text: setText fills whichever document the field has then,
    // so the reverse order would leave this one empty.
    m_text->setDocument(document);
    // Leaves 15 pixels free at the right (568 - 15 - 538) and at the bottom (384 - 30 - 339).
    m_text->setGeometry(15, 30, 538, 339);
    m_text->setReadOnly(true);
    m_text->setStyleSheet(QStringLiteral("QTextEdit{background-color:white}"));
    m_text->setText(text);
}

sysinfoWidget::~sysinfoWidget() = default;

void sysinfoWidget::onServerMsg(uint, DataHead *)
{ }

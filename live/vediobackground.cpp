#include "live/vediobackground.h"

#include <QLabel>
#include <QVBoxLayout>

vediobackground::vediobackground(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vediobackground"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#vediobackground{background-color:rgb(0,0,0);}"
                                 "QLabel{color:rgb(200,200,200);font-size:12px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_caption = new QLabel(this);
    // The caption comes from the host program's failure report: shown as text, never as markup.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption, 0, Qt::AlignCenter);
}

QString vediobackground::tip() const
{
    return m_caption->text();
}

void vediobackground::updatetip(QString text)
{
    m_caption->setText(text);
}

#include "framework/fades_widget.h"

#include "app/CLogManager.h"
#include "framework/TipCloser.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

fades_widget::fades_widget(const QString &text, const QRect &rect, int seconds, QWidget *parent)
    : QWidget(parent)
    , m_label(nullptr)
    , m_animation(new QPropertyAnimation(this, "windowOpacity", this))
    , m_seconds(std::max(0, seconds))
{
    setStyleSheet(QStringLiteral("background-color:#2B2B2B;color:white"));
    // A tip without a body is a text missing from the bundle; the log names it so a run can catch it.
    if (text.trimmed().isEmpty())
        CLogManager::Log_Main_Append(0, u"tip window without text.");
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("fades_widget"));
    setFixedSize(rect.width(), rect.height());
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(text);
    layout->addWidget(m_label);

    move(rect.topLeft());
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::close);
    // The tip comes while the user works: it takes neither the activation nor the keys he types.
    TipCloser::keepOutOfTheWay(this);
    startFade();
}

void fades_widget::startFade()
{
    show();
    m_animation->stop();
    m_animation->setDuration(m_seconds * 1000);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

void fades_widget::focusOutEvent(QFocusEvent *event)
{
    hide();
    QWidget::focusOutEvent(event);
}

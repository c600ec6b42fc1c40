/*
 * Lays labels and a thin split line side by side and makes the whole strip act as one button. The
 * mouse handlers set m_state and recolour through applyLook, which rewrites the style sheets of
 * the strip and of the line. The labels do not handle clicks themselves; a press on one travels up
 * to the strip.
 */
#include "shell/mainwindow/SPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVariant>

namespace {
const char kGrey[] = "#A0A0A0";
const char kLight[] = "rgb(207,210,211)";
} // namespace

SPushButton::SPushButton(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    applyLook(kGrey, QStringLiteral("white"), kGrey);
}

void SPushButton::applyLook(const QString &textColour, const QString &stop0, const QString &stop1)
{
    // Reaches only labels with these two object names. A colour in a label's own style sheet wins
    // over this one, as with the labels headWidget adds.
    setStyleSheet(QStringLiteral("QLabel#roomidlabel, QLabel#head_zonename{background:transparent; border-radius:5px;"
                                 " font:12px \"Microsoft YaHei\"; color:%1;}")
                      .arg(textColour));
    if (m_splitLine)
        m_splitLine->setStyleSheet(
            QStringLiteral("QLabel{background:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
                           " stop:0.4 %1, stop:0.778409 %2);}")
                .arg(stop0, stop1));
}

void SPushButton::addLabel(QLabel *label)
{
    label->setTextFormat(Qt::PlainText);
    label->installEventFilter(this);
    m_layout->addWidget(label);
}

void SPushButton::addSplitLine(QObject *headBar)
{
    m_splitLine = new QLabel(this);
    m_splitLine->setObjectName(QStringLiteral("splitHandler"));
    m_splitLine->setProperty("ontoolbar", true);
    m_splitLine->setTextFormat(Qt::PlainText);
    m_splitLine->setFixedWidth(1);
    m_splitLine->installEventFilter(headBar);
    m_layout->addWidget(m_splitLine);
    // The constructor's call came before the line existed and could not colour it, so the look is
    // applied again.
    applyLook(kGrey, QStringLiteral("white"), kGrey);
}

bool SPushButton::eventFilter(QObject *watched, QEvent *event)
{
    // The base filter lets everything through, so the labels' events take their normal course.
    return QWidget::eventFilter(watched, event);
}

void SPushButton::enterEvent(QEvent *)
{
    m_state = 1;
    applyLook(kLight, kGrey, kLight);
}

void SPushButton::leaveEvent(QEvent *)
{
    m_state = 0;
    applyLook(kGrey, kLight, kGrey);
    // The search also finds the split line.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAlignment(Qt::AlignCenter);
}

void SPushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_state = 2;
    applyLook(kGrey, QStringLiteral("#5c5c5c"), QStringLiteral("#5c5c5c"));
}

void SPushButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_state = 1;
    applyLook(kLight, kGrey, kLight);
    // Letting go outside the strip cancels the click.
    if (rect().contains(event->pos()))
        emit clicked();
}

void SPushButton::paintEvent(QPaintEvent *)
{
    // A QWidget subclass does not draw its style-sheet background by itself; this primitive does
    // it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

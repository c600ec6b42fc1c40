// The room head bar of the main window, and leaving the room.
#include "room/roomWidget.h"

#include "app/CLogManager.h"
#include "framework/IMainWnd.h"
#include "zelui/TextEscapes.h"
#include "zelui/UIVTreeScene.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

void roomWidget::updateSaveButtons()
{
    if (!m_headBar)
        return;
    auto *save = m_headBar->findChild<QWidget *>(QStringLiteral("savezone"));
    auto *saved = m_headBar->findChild<QWidget *>(QStringLiteral("savedzone"));
    if (!save || !saved)
        return;
    const bool isSaved = m_roomLogic.isZoneSaved();
    saved->setVisible(isSaved);
    save->setVisible(!isSaved);
}

void roomWidget::refreshMemberCount()
{
    if (!m_headBar)
        return;
    if (auto *members = m_headBar->findChild<QLabel *>(QStringLiteral("members")))
        members->setText(QString::number(m_roomLogic.groupUserCount()));
}

void roomWidget::refreshZoneTitle()
{
    if (!m_headBar)
        return;
    auto *label = m_headBar->findChild<QLabel *>(QStringLiteral("head_zonename"));
    if (!label)
        return;
    const QString name = m_roomLogic.getZoneName();
    // The head bar's own face for the name, at 12 points.
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    const QFontMetrics metrics(font);
    label->setFixedHeight(metrics.height());
    if (QWidget *strip = label->parentWidget(); strip && strip != m_headBar)
        strip->setFixedHeight(metrics.height() + 4);
    // The label keeps between 50 and 195 pixels; the name is cut only when it needs more.
    const int width = std::clamp(metrics.horizontalAdvance(name) + 2, 50, 195);
    label->setFixedWidth(width);
    // A zone's name is the room owner's text: it is shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(metrics.elidedText(name, Qt::ElideRight, width, Qt::TextSingleLine | Qt::TextWrapAnywhere));
    // Qt decides by itself whether a tool tip is markup; the name is escaped whole and marked as rich text so
    // that it shows exactly as typed, character references included.
    label->setToolTip(QStringLiteral("<qt>") + htmlEscape(name) + QStringLiteral("</qt>"));
}

void roomWidget::clearHeadBar()
{
    if (!m_headBar)
        return;
    if (auto *label = m_headBar->findChild<QLabel *>(QStringLiteral("head_zonename"))) {
        label->clear();
        label->setToolTip(QString());
    }
    for (const char *name : { "airlinktip", "signintip", "savedzone" }) {
        if (auto *widget = m_headBar->findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    }
    if (auto *save = m_headBar->findChild<QWidget *>(QStringLiteral("savezone")))
        save->show();
    m_headBar->hide();
}

void roomWidget::leaveFromBottomBar()
{
    // The main window asks about the microphone first and hides its room parts; without one the view leaves.
    if (auto *main = dynamic_cast<IMainWnd *>(parentWidget()))
        main->on_logoutRoom();
    else
        on_exit2hall();
}

void roomWidget::showHallOfParent()
{
    // The main window lives above the room; only a parent that is one is asked for the hall state.
    if (auto *main = dynamic_cast<IMainWnd *>(parentWidget()))
        main->showhall();
}

/*
 * Builds a fixed-size, right-aligned row of ImageButtons, all made by one local helper that
 * derives the three picture paths from a base name. The bar handles no clicks itself; it hands the
 * buttons out through its getters.
 */
#include "shell/mainwindow/headToolBar.h"

#include "framework/GetString.h"
#include "shell/mainwindow/ImageButton.h"

#include <QHBoxLayout>
#include <QVariant>

#include <mutex>

headToolBar::headToolBar(QWidget *parent)
    : QWidget(parent)
{
    // Must run before the first button is made, because setImages loads the normal picture at once
    // to take its size.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(headbar); });
    setFixedSize(105, 18);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto make = [this, layout](const char *name, const QString &picture, const QString &tip) {
        auto *button = new ImageButton(this);
        button->setObjectName(QLatin1String(name));
        const QString base = QStringLiteral(":/client/") + picture;
        // "settings" becomes ":/client/settings_normal.png", "_hover.png" and "_down.png".
        button->setImages(base + QStringLiteral("_normal.png"), base + QStringLiteral("_hover.png"),
            base + QStringLiteral("_down.png"));
        button->setAutoDefault(false);
        button->setProperty("ontoolbar", true);
        // A click on the bar leaves the keyboard with the box the user types in.
        button->setFocusPolicy(Qt::NoFocus);
        if (!tip.isEmpty())
            button->setToolTip(tip);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    m_feedback = make("feedback", QStringLiteral("settings"), QString());
    QFont font = m_feedback->font();
    font.setPointSize(12);
    m_feedback->setFont(font);
    m_clothes = make("audioKemClothes", QStringLiteral("audioKemClothes"), GetString(QStringLiteral("CHANGE_CLOTHES")));
    m_clothes->setFlat(true);
    m_setting = make("syssetting", QStringLiteral("dropdown"), GetString(QStringLiteral("IDS_TOOL_LIST")));
    m_setting->setFlat(true);
    m_logout = make("logoutroom", QStringLiteral("logoutroom"), GetString(QStringLiteral("LOGOUT_TO_HALL")));
    m_logout->setFlat(true);
    // A hidden widget takes no room in the layout, so the others move up to the right edge until
    // this one is shown through logoutButton().
    m_logout->hide();
}

#include "zelui/UIMenu.h"

#include <QCursor>
#include <QPointer>

namespace {

UIMenu::Picker &picker()
{
    static UIMenu::Picker current;
    return current;
}

// True when the action is an enabled entry of the menu or of one of its enabled submenus.
bool isEntry(const QMenu *menu, const QAction *action)
{
    for (QAction *a : menu->actions()) {
        if (a == action)
            return a->isEnabled() && !a->isSeparator() && !a->menu();
        if (a->menu() && a->isEnabled() && isEntry(a->menu(), action))
            return true;
    }
    return false;
}

} // namespace

UIMenu::UIMenu(QWidget *parent)
    : QMenu(parent)
{ }

QAction *UIMenu::exec(const QPoint &globalPos)
{
    if (!picker())
        return QMenu::exec(globalPos);

    emit aboutToShow();
    QPointer<QAction> chosen = picker()(this, globalPos);
    emit aboutToHide();
    // Only an entry the user could have clicked counts: an enabled entry of this menu or its submenus.
    if (!chosen || !isEntry(this, chosen))
        return nullptr;
    // The menu holding the entry reports it through triggered(), and so do the menus above it that are
    // its parents, as after a click.
    chosen->activate(QAction::Trigger);
    return chosen;
}

QAction *UIMenu::exec()
{
    return exec(QCursor::pos());
}

void UIMenu::setPicker(Picker newPicker)
{
    picker() = std::move(newPicker);
}

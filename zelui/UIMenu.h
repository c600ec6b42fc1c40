#pragma once

#include <QMenu>

#include <functional>

// The client's popup menu. exec() runs the menu modally at a position and returns the chosen entry
// (null when the menu was closed without a choice); the chosen entry is triggered as with a click.
//
// Tests install a picker: exec() then asks the picker which entry to choose instead of running the
// modal loop, and triggers it the same way.
class UIMenu : public QMenu
{
    Q_OBJECT

public:
    // Receives the menu about to run and the global position it was asked to run at, and returns the
    // entry to choose (from it or one of its submenus), or null for no choice.
    using Picker = std::function<QAction *(UIMenu *menu, const QPoint &globalPos)>;

    explicit UIMenu(QWidget *parent = nullptr);

    // Runs the menu at the global position.
    QAction *exec(const QPoint &globalPos);
    // Runs the menu at the mouse cursor.
    QAction *exec();

    // Replaces the picker; an empty picker restores the modal loop.
    static void setPicker(Picker picker);
};

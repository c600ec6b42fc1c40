#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// The talk-mode dialog belongs to the main window's code, above the room; the room reaches it through this
// hook, which the shell fills at start-up. GUI thread only.
class KeyModeDialogHook
{
public:
    // Shows the stored choice in `existing` when that is a talk-mode dialog; otherwise makes a new dialog
    // under the parent with it. Answers the dialog, not yet shown.
    using Factory = std::function<QWidget *(
        QWidget *existing, uint32_t mode, uint32_t code, const QString &name, QWidget *parent)>;

    // An empty factory removes it.
    static void setFactory(Factory factory);
    // The dialog showing the choice; null while no factory is set.
    static QWidget *open(QWidget *existing, uint32_t mode, uint32_t code, const QString &name, QWidget *parent);
};

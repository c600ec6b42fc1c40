#pragma once

#include <QAction>

#include <cstdint>

// A menu entry that carries its command: the dynamic properties "menu.id" (the command id), "lparam" and
// "rparam" (the command's two values, such as user or group ids). The menu's owner reads them back from
// the entry that was chosen.
class ZelAction : public QAction
{
    Q_OBJECT

public:
    ZelAction(std::uint32_t menuId, std::uint64_t lparam, std::uint64_t rparam, const QString &text,
        QObject *parent = nullptr);

    // Each reads its property back; 0 when the property is missing.
    std::uint32_t menuId() const;
    std::uint64_t lparam() const;
    std::uint64_t rparam() const;
};

/*
 * Stores a menu command's three numbers as dynamic properties, so code holding only a QAction can
 * read them by name.
 */
#include "framework/ZelAction.h"

#include <QVariant>

ZelAction::ZelAction(
    std::uint32_t menuId, std::uint64_t lparam, std::uint64_t rparam, const QString &text, QObject *parent)
    : QAction(text, parent)
{
    setProperty("menu.id", static_cast<uint>(menuId));
    // std::uint64_t may be unsigned long, which QVariant has no constructor for; the cast picks
    // the type toULongLong() returns, keeping all 64 bits.
    setProperty("lparam", static_cast<qulonglong>(lparam));
    setProperty("rparam", static_cast<qulonglong>(rparam));
}

std::uint32_t ZelAction::menuId() const
{
    return property("menu.id").toUInt();
}

std::uint64_t ZelAction::lparam() const
{
    return property("lparam").toULongLong();
}

std::uint64_t ZelAction::rparam() const
{
    return property("rparam").toULongLong();
}

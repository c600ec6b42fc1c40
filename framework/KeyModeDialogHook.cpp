/*
 * Holds one process-wide callable: setFactory replaces it and open forwards its arguments to it,
 * so callers get null while it is empty.
 */
#include "framework/KeyModeDialogHook.h"

namespace {

KeyModeDialogHook::Factory &factory()
{
    static KeyModeDialogHook::Factory instance;
    return instance;
}

} // namespace

void KeyModeDialogHook::setFactory(Factory f)
{
    factory() = std::move(f);
}

QWidget *KeyModeDialogHook::open(QWidget *existing, uint32_t mode, uint32_t code, const QString &name, QWidget *parent)
{
    const Factory &f = factory();
    return f ? f(existing, mode, code, name, parent) : nullptr;
}

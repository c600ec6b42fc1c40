/*
 * Passes what a movie page asks of the host on as signals. The call overloads, one for each
 * argument count, gather their values into one list in the page's order, so a listener handles a
 * single form; fscommand sends its two texts on as pageCommand.
 */
#include "FlashExternal.h"

namespace ShockwaveFlashObjects {

FlashExternal::FlashExternal(QObject *parent)
    : QObject(parent)
{ }

void FlashExternal::call(const QString &name)
{
    emit pageCalled(name, {});
}

void FlashExternal::call(const QString &name, const QVariant &a1)
{
    emit pageCalled(name, { a1 });
}

void FlashExternal::call(const QString &name, const QVariant &a1, const QVariant &a2)
{
    emit pageCalled(name, { a1, a2 });
}

void FlashExternal::call(const QString &name, const QVariant &a1, const QVariant &a2, const QVariant &a3)
{
    emit pageCalled(name, { a1, a2, a3 });
}

void FlashExternal::call(
    const QString &name, const QVariant &a1, const QVariant &a2, const QVariant &a3, const QVariant &a4)
{
    emit pageCalled(name, { a1, a2, a3, a4 });
}

void FlashExternal::fscommand(const QString &command, const QString &args)
{
    emit pageCommand(command, args);
}

} // namespace ShockwaveFlashObjects

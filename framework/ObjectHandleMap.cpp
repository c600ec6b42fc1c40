/*
 * Gives objects numbers and finds them again through two hashes, one per direction, which handleOf
 * fills together and forget empties together when an object is destroyed. nativeWindowOf looks
 * numbers up in the shared map.
 */
#include "framework/ObjectHandleMap.h"

#include <QWidget>

#include "plugins/WebKitPluginInterface.h"

#include <QCoreApplication>

ObjectHandleMap *ObjectHandleMap::instance()
{
    // The application object owns the map; the guarded pointer turns null when the map is deleted,
    // so no dangling address is returned.
    static QPointer<ObjectHandleMap> map;
    if (!map) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        map = new ObjectHandleMap(app);
        map->setObjectName(QStringLiteral(WebKitPluginHandleMap_name));
    }
    return map;
}

ObjectHandleMap::ObjectHandleMap(QObject *parent)
    : QObject(parent)
{ }

qulonglong ObjectHandleMap::handleOf(QObject *object)
{
    if (!object)
        return 0;
    const auto found = m_handles.constFind(object);
    if (found != m_handles.constEnd())
        return found.value();
    // Numbers are never reused; after 2^53 - 1 of them the map hands out no more rather than wrap.
    if (m_next >= kLimit)
        return 0;
    const qulonglong handle = m_next++;
    m_objects.insert(handle, object);
    m_handles.insert(object, handle);
    // A later object at the same address must not inherit the number.
    connect(object, &QObject::destroyed, this, [this, object] { forget(object); });
    return handle;
}

QObject *ObjectHandleMap::objectOf(qulonglong handle) const
{
    return m_objects.value(handle).data();
}

void ObjectHandleMap::forget(QObject *object)
{
    // The object is already being destroyed, so its address serves only as a key.
    const qulonglong handle = m_handles.take(object);
    m_objects.remove(handle);
}

uint64_t ObjectHandleMap::nativeWindowOf(qulonglong handle)
{
    ObjectHandleMap *handles = instance();
    auto *widget = qobject_cast<QWidget *>(handles && handle != 0 ? handles->objectOf(handle) : nullptr);
    // winId() creates the native window if the widget has none yet.
    return widget ? uint64_t(widget->winId()) : 0;
}

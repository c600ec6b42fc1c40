#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <cstdint>

// The one map between live objects and the opaque numbers that pages and plug-ins hold in their place: a raw
// object address never leaves the client. A number is non-zero, below 2^53 (exact in a script's number), never
// reused, and held by a guarded pointer, so a number whose object is gone resolves to nothing.
//
// The process's map is a child of the application object named WebKitPluginHandleMap_name, which is how the
// plug-in libraries, which link nothing of the client, find it; they call its two invokable members by name.
// GUI thread only.
class ObjectHandleMap : public QObject
{
    Q_OBJECT

public:
    // The process's map, created on the first call as a child of the application object (none without one).
    static ObjectHandleMap *instance();

    explicit ObjectHandleMap(QObject *parent = nullptr);

    // The object's number, the same for as long as the object lives; 0 for null.
    Q_INVOKABLE qulonglong handleOf(QObject *object);
    // The live object of the number; null for 0, an unknown number or one whose object is gone.
    Q_INVOKABLE QObject *objectOf(qulonglong handle) const;
    // The native window id of the live widget the handle names; 0 for an unknown or stale handle, or an object
    // that is no widget.
    static uint64_t nativeWindowOf(qulonglong handle);

    // The largest number handed out, exclusive.
    static constexpr qulonglong kLimit = qulonglong(1) << 53;

private:
    void forget(QObject *object);

    QHash<qulonglong, QPointer<QObject>> m_objects;
    QHash<QObject *, qulonglong> m_handles;
    qulonglong m_next = 1;
};

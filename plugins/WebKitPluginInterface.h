#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebPluginFactory>
#include <QtPlugin>

// The interface of a web plug-in library: the root object of every library in the client's plug-in folder
// implements it, and the client's plug-in factory serves the library's MIME types to the pages through it.
// The client and every library must be built against this same header, since the interface id below is how
// the client tells a plug-in library of its own from any other shared object in the folder.
class WebKitPluginInterface
{
public:
    virtual ~WebKitPluginInterface() = default;

    // The plug-ins and MIME types the library serves.
    virtual QList<QWebPluginFactory::Plugin> plugins() const = 0;
    // A new plug-in widget for an object element of a page, or null when the MIME type is not the library's.
    // The names and values are the element's parameters, as the page wrote them; the caller owns the widget.
    virtual QObject *create(const QString &mimeType, const QUrl &url, const QStringList &argumentNames,
        const QStringList &argumentValues) const = 0;
};

#define WebKitPluginInterface_iid "plugins.halvi.example/1.0"

namespace WebKitPluginHelpers {

// The one plug-in a library serves: one MIME type with the file extension ".wdgt".
inline QList<QWebPluginFactory::Plugin> describe(
    const QString &name, const QString &mimeType, const QString &mimeDescription)
{
    QWebPluginFactory::MimeType type;
    type.name = mimeType;
    type.description = mimeDescription;
    type.fileExtensions = QStringList { QStringLiteral(".wdgt") };
    QWebPluginFactory::Plugin plugin;
    plugin.name = name;
    plugin.description = name;
    plugin.mimeTypes.append(type);
    return { plugin };
}

// Plug-ins bind to their host's members by signature (SIGNAL() and SLOT() texts); a member the object lacks is
// passed over quietly, the binding simply does not exist. With on false the binding is undone.
inline void bindBySignature(QObject *sender, const char *signal, QObject *receiver, const char *member, bool on = true,
    Qt::ConnectionType type = Qt::AutoConnection)
{
    if (!sender || !receiver || !signal || !member || !*signal || !*member)
        return;
    const QByteArray signalSignature = QMetaObject::normalizedSignature(signal + 1);
    const QByteArray memberSignature = QMetaObject::normalizedSignature(member + 1);
    if (sender->metaObject()->indexOfSignal(signalSignature.constData()) < 0
        || receiver->metaObject()->indexOfMethod(memberSignature.constData()) < 0)
        return;
    if (on)
        QObject::connect(sender, signal, receiver, member, Qt::ConnectionType(type | Qt::UniqueConnection));
    else
        QObject::disconnect(sender, signal, receiver, member);
}

} // namespace WebKitPluginHelpers

Q_DECLARE_INTERFACE(WebKitPluginInterface, WebKitPluginInterface_iid)

// Pages and plug-ins never see an object's address: the client hands out opaque numbers (handles) and keeps
// the one map between them and its live objects. The map is a child of the application object with this name
// and answers two invokable members: "handleOf(QObject*)" -> qulonglong and "objectOf(qulonglong)" -> QObject*.
#define WebKitPluginHandleMap_name "halvi.objectHandles"

namespace WebKitPluginHandles {

inline QObject *handleMap()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->findChild<QObject *>(QStringLiteral(WebKitPluginHandleMap_name), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// The handle of a live object; 0 for null or when the client publishes no map.
inline qulonglong handleOf(QObject *object)
{
    QObject *map = handleMap();
    qulonglong handle = 0;
    if (map && object)
        QMetaObject::invokeMethod(
            map, "handleOf", Qt::DirectConnection, Q_RETURN_ARG(qulonglong, handle), Q_ARG(QObject *, object));
    return handle;
}

// The live object of a handle; null for 0, an unknown or stale handle, or when the client publishes no map.
inline QObject *objectOf(qulonglong handle)
{
    QObject *map = handleMap();
    QObject *object = nullptr;
    if (map && handle != 0)
        QMetaObject::invokeMethod(
            map, "objectOf", Qt::DirectConnection, Q_RETURN_ARG(QObject *, object), Q_ARG(qulonglong, handle));
    return object;
}

} // namespace WebKitPluginHandles

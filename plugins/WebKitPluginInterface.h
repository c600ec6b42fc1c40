#pragma once

#include <QList>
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

Q_DECLARE_INTERFACE(WebKitPluginInterface, WebKitPluginInterface_iid)
